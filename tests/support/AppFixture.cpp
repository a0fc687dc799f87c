#include "AppFixture.h"

#include "ObservedEngine.h"

#include "platform/DataPaths.h"
#include "storage/AppSettings.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/StoreScript.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

QString AppFixture::passwordTable() { return QStringLiteral("Z0ABCDEFGH"); }

AppFixture::AppFixture()
{
    QDir().mkpath(DataPaths::parametersFolder());
    m_storePath = DataPaths::parametersFolder() + QStringLiteral("Loja.db");
    m_store = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(m_storePath));
    m_store->open();
    StoreScript::run(*m_store, StoreScript::erpSchema());
    StoreScript::runFile(*m_store, QStringLiteral(MARVENDO_SOURCE_DIR "/tests/fixtures/window_store.sql"));

    setSetting(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
    setSetting(QStringLiteral("Store/EmbeddedFile"), m_storePath);
    setSetting(QStringLiteral("SignIn/PasswordTable"), passwordTable());

    LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());
    setProfile(QStringLiteral("Cod_Filial"), QStringLiteral("1"));
    setProfile(QStringLiteral("Cod_Terminal"), 7);
    m_messages = std::make_unique<ModalAnswerer>();
}

AppFixture::~AppFixture() { stop(); }

void AppFixture::setSetting(const QString &key, const QVariant &value)
{
    QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
    ini.setValue(key, value);
}

void AppFixture::setProfile(const QString &column, const QVariant &value)
{
    const QString name = QStringLiteral("fixture-parameters");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DataPaths::parametersFile());
        if (!db.open())
            qFatal("parameters file: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Rede SET ") + column
                  + QStringLiteral(" = ? WHERE ID = (SELECT ID_Rede_Padrao FROM Geral LIMIT 1)"));
        q.addBindValue(value);
        if (!q.exec())
            qFatal("parameters file: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

StoreConnection &AppFixture::store() { return *m_store; }

SqlResult AppFixture::sql(const QString &statement, const QList<SqlParam> &params)
{
    return m_store->execute(statement, params);
}

QVariant AppFixture::scalar(const QString &statement)
{
    const SqlResult r = sql(statement);
    return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
}

void AppFixture::addSale(const Sale &s)
{
    const QString when = s.efetivado.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    sql(QStringLiteral("SET DATEFORMAT dmy; INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                       "Preco_Final_Somado, Qtde_Total_Prod, Peso_Final, Ordem_Financeiro, Ordem_Cli_For, "
                       "Ordem_Vendedor1, Ordem_Vendedor2, Efetivado_Financeiro, Data_Efetivado_Financeiro) "
                       "VALUES (:filial, :seq, '%1', :tipo, :valor, :qtde, :peso, 1, :cliente, :vendedor, 0, 1, '%1')")
            .arg(when),
        {{QStringLiteral(":filial"), s.ordemFilial},
         {QStringLiteral(":seq"), s.sequencia},
         {QStringLiteral(":tipo"), s.tipo},
         {QStringLiteral(":valor"), s.valor},
         {QStringLiteral(":qtde"), s.qtde},
         {QStringLiteral(":peso"), s.peso},
         {QStringLiteral(":cliente"), s.ordemCliente},
         {QStringLiteral(":vendedor"), s.ordemVendedor}});
    sql(QStringLiteral("INSERT INTO Movimento_Prod_Serv (Ordem_Movimento, Ordem_Prod_Serv, Quantidade, Preco_Unitario, "
                       "Preco_Total_Sem_Desconto, Desconto_Valor, Preco_Final) SELECT Ordem, 1, :qtde, :unit, :valor, 0, "
                       ":valor FROM Movimento WHERE Ordem_Filial = :filial AND Sequencia = :seq"),
        {{QStringLiteral(":qtde"), s.qtde},
         {QStringLiteral(":unit"), s.qtde > 0 ? s.valor / s.qtde : s.valor},
         {QStringLiteral(":valor"), s.valor},
         {QStringLiteral(":filial"), s.ordemFilial},
         {QStringLiteral(":seq"), s.sequencia}});
}

FrmPrincipal &AppFixture::start()
{
    stop();
    const AppSettings settings = AppSettings::loadDefault();
    m_form = std::make_unique<FrmPrincipal>(settings);
    m_dm = std::make_unique<DM>();
    m_form2 = std::make_unique<Form2>();
    m_form->attach(m_dm.get(), m_form2.get());
    m_form->show();
    if (!m_form->endRequested())
        activate();
    return *m_form;
}

ObservedEngine &AppFixture::observeStore()
{
    auto engine = std::make_unique<ObservedEngine>(std::make_unique<EmbeddedEngine>(m_storePath));
    ObservedEngine &observed = *engine;
    StoreConnection &connection = m_form->dm().UniConnection1;
    connection.setEngine(std::move(engine));
    connection.open();
    return observed;
}

void AppFixture::activate()
{
    if (QApplication::activeWindow() == m_form.get())
        return;
    m_form->activateWindow();
    QTest::qWaitForWindowActive(m_form.get(), 2000);
}

void AppFixture::stop()
{
    m_form2.reset();
    m_form.reset();
    m_dm.reset();
}

void AppFixture::signIn(const QString &code, const QString &password)
{
    // A message box may have taken the activation: focus moves only happen
    // in the active window.
    activate();
    auto *codeEdit = find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
    auto *passwordEdit = find<QLineEdit>(QStringLiteral("EdtSenha"));
    codeEdit->setFocus();
    codeEdit->clear();
    QTest::keyClicks(codeEdit, code);
    QTest::keyClick(codeEdit, Qt::Key_Tab);
    passwordEdit->clear();
    QTest::keyClicks(passwordEdit, password);
    QTest::keyClick(passwordEdit, Qt::Key_Return);
}
