// marvendo-faultdriver: the real window of one terminal, driven as a person
// would, so that scripts/fault-sweep.sh can kill it at chosen points (under
// gdb) and let the program's own next start-up do the recovery; and the
// check of what the store, the printer and the notices were left with.
//
// The data folder is the one of XDG_DATA_HOME, the printer default that of HOME.
//   prepare  <store> <queue>             new store; prints the queue's latest job id
//   sales    <store> <n>                 <n> more open sales of operator 12 (one finalization groups them all)
//   setup    <store> <queue> <terminal>  this data folder's settings and profile, this computer's printer row
//   default  <printer>                   makes <printer> the user's default
//   start                                the start-up alone; prints what it said ("said: ...")
//   finalize <obs> [<ready-file> <go-file>]
//            start-up, sign-in, F5, waits for the list; with the files: says it is
//            ready and waits for the go; types <obs>, clicks "FINALIZAR SEQUENCIA(S)".
//            Prints what was said. Exit 1 when a listed sale was left out
//            without a word, or when this program's register row is gone.
//   check    <store> <queue> <original> <after-job> <said-file>
//            default printer back, every sale grouped once and consistently,
//            every attendance either printed or named by a start-up
//            (<said-file>: what the start-ups said), no notice for an
//            attendance that was printed or does not exist. Exit 1 on a fault.
#include "app/Application.h"
#include "app/FrmPrincipal.h"
#include "maintenance/Form2.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "printing/PrintSystem.h"
#include "salewriter/SaleWriter.h"
#include "session/DM.h"
#include "storage/AppSettings.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/ModuleTables.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QTextStream out(stdout);

const QString Operador = QStringLiteral("12");
const QString Senha = QStringLiteral("Abc12");

std::unique_ptr<StoreConnection> openStore(const QString &path)
{
    auto store = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(path, 30000));
    store->open();
    return store;
}

int scalar(StoreConnection &store, const QString &sql, const QList<SqlParam> &params = {})
{
    return store.execute(sql, params).rows.value(0).value(0).toInt();
}

int prepare(const QString &path, const QString &queue)
{
    const auto store = openStore(path);
    StoreScript::run(*store, StoreScript::erpSchema());
    StoreScript::runFile(*store, QStringLiteral(MARVENDO_SOURCE_DIR "/tests/fixtures/window_store.sql"));
    DbQuery q(*store);
    ModuleTables(*store, q).CriaTabelasModulo();
    // The print system is shared: the sweep's attendance numbers start far
    // from those other programs print, so that a job names only ours.
    store->execute(QStringLiteral("INSERT INTO QN_Atendimento_Agrupado (Atendimento, Cod_Filial, Operador, Obs) "
                                  "VALUES (:n, 1, 12, 'SEMENTE')"),
                   {{QStringLiteral(":n"), 900000 + 10 * QRandomGenerator::global()->bounded(9000)}});
    out << latestJobId(queue) << Qt::endl;
    return 0;
}

int addSales(const QString &path, int n)
{
    const auto store = openStore(path);
    const int last = std::max(7000, scalar(*store, QStringLiteral("SELECT MAX(Sequencia) FROM Movimento")));
    SaleWriter writer(*store);
    for (int i = 1; i <= n; ++i) {
        Sale sale;
        sale.ordemFilial = 11;
        sale.sequencia = last + i;
        sale.ordemCliFor = 31;
        sale.ordemVendedor = 21; // JOAO, code 12
        sale.precoFinalSomado = 10 + i;
        writer.writeLine(writer.write(sale), {1, 1, 10.0 + i});
    }
    return 0;
}

int setup(const QString &path, const QString &queue, const QString &terminal)
{
    QDir().mkpath(DataPaths::parametersFolder());
    {
        QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
        ini.setValue(QStringLiteral("Store/EmbeddedFile"), path);
        ini.setValue(QStringLiteral("SignIn/PasswordTable"), QStringLiteral("Z0ABCDEFGH"));
        // Each sign-in starts an update check: a closed local port.
        ini.setValue(QStringLiteral("Update/Server"), QStringLiteral("http://127.0.0.1:1/atualizacoes/"));
    }
    LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(DataPaths::parametersFile());
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("UPDATE Rede SET Cod_Filial = '1', Cod_Terminal = %1 WHERE ID = (SELECT "
                                   "ID_Rede_Padrao FROM Geral LIMIT 1)")
                        .arg(terminal.toInt())))
            throw std::runtime_error(q.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    const auto store = openStore(path);
    const QList<SqlParam> pc{{QStringLiteral(":pc"), Platform::computerName()}, {QStringLiteral(":q"), queue}};
    if (scalar(*store,
               QStringLiteral("SELECT COUNT(*) FROM QN_Parametros_Impressoras WHERE Ordem_Filial = 11 AND "
                              "Computador = :pc"),
               pc.mid(0, 1))
        == 0)
        store->execute(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, "
                                      "Impressora_Agrupamento, Exibe_Preview) VALUES (11, :pc, :q, 0)"),
                       pc);
    return 0;
}

// The running program: its window, every message box answered and written out.
class Terminal {
public:
    Terminal() : m_settings(AppSettings::loadDefault())
    {
        m_answer.setInterval(20);
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                const QString text = box->text().simplified();
                m_said << text;
                out << "said: " << text << Qt::endl;
                box->accept();
            }
        });
        m_answer.start();
    }

    bool start()
    {
        m_form = std::make_unique<FrmPrincipal>(m_settings);
        m_dm = std::make_unique<DM>();
        m_form2 = std::make_unique<Form2>();
        m_form->attach(m_dm.get(), m_form2.get());
        m_form->show();
        // The start-up ends once it names the connection's outcome.
        return waitFor(
                   [this] {
                       const QString status = find<QLabel>("LblStatus")->text();
                       return status == QLatin1String("Conectado") || status.startsWith(QLatin1String("Erro"));
                   },
                   30000)
               && find<QLabel>("LblStatus")->text() == QLatin1String("Conectado");
    }

    template <typename T = QWidget>
    T *find(const char *name)
    {
        T *w = m_form->findChild<T *>(QLatin1String(name));
        if (!w)
            throw std::runtime_error(std::string("no control named ") + name);
        return w;
    }

    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    void signIn()
    {
        // Focus moves only in the active window.
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get(), 5000))
            throw std::runtime_error("the window never became active");
        auto *code = find<QLineEdit>("EdtCodUsuario");
        auto *password = find<QLineEdit>("EdtSenha");
        code->setFocus();
        QTest::keyClicks(code, Operador);
        QTest::keyClick(code, Qt::Key_Tab);
        // The lookup answers on the label.
        auto *nome = find<QLabel>("LblNomeLogin");
        waitFor([nome] { return !nome->text().startsWith(QLatin1String("<-")); }, 10000);
        QTest::keyClicks(password, Senha);
        QTest::keyClick(password, Qt::Key_Return);
    }

    const QStringList &said() const { return m_said; }
    FrmPrincipal &form() { return *m_form; }

private:
    AppSettings m_settings;
    QTimer m_answer;
    QStringList m_said;
    std::unique_ptr<FrmPrincipal> m_form;
    std::unique_ptr<DM> m_dm;
    std::unique_ptr<Form2> m_form2;
};

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

int startOnly()
{
    Terminal t;
    if (!t.start()) {
        out << "FAULT the start-up did not connect: " << t.find<QLabel>("LblStatus")->text() << Qt::endl;
        return 1;
    }
    // A notice may come just after the connection's outcome.
    Terminal::waitFor([] { return false; }, 500);
    return 0;
}

int finalize(const QString &obs, const QString &readyFile, const QString &goFile)
{
    Terminal t;
    if (!t.start()) {
        out << "FAULT the start-up did not connect" << Qt::endl;
        return 1;
    }
    t.signIn();
    if (!Terminal::waitFor([&t] { return t.find("PnlLogin")->isHidden(); }, 10000)) {
        out << "FAULT the sign-in did not complete" << Qt::endl;
        return 1;
    }
    QTest::keyClick(t.form().focusWidget() ? t.form().focusWidget() : &t.form(), Qt::Key_F5);
    auto *panel = t.find<ClickLabel>("PnlAguardando");
    if (!Terminal::waitFor(
            [panel] { return !panel->isHidden() && panel->text() == QLatin1String("FINALIZAR SEQUENCIA(S)"); },
            20000)) {
        out << "nothing listed" << Qt::endl;
        return 0;
    }
    if (!readyFile.isEmpty()) {
        QFile(readyFile).open(QIODevice::WriteOnly);
        Terminal::waitFor([&goFile] { return QFile::exists(goFile); }, 60000);
    }
    // The list as it stands at the click.
    QStringList listed;
    const SqlResult rows = [&] {
        const auto store = openStore(AppSettings::loadDefault().embeddedFile);
        return store->execute(QStringLiteral("SELECT Sequencia FROM Movimento WHERE Ordem_Filial = 11 AND "
                                             "Ordem_Vendedor2 = 0 AND Ordem_Vendedor1 = 21"));
    }();
    t.find<QLineEdit>("EdtObs")->setText(obs);
    Q_EMIT panel->clicked();
    auto *novo = t.find<ClickLabel>("PnlAcionamento");
    if (!Terminal::waitFor([novo] { return !novo->isHidden(); }, 60000)) {
        out << "FAULT the finalization did not end" << Qt::endl;
        return 1;
    }
    Terminal::waitFor([] { return false; }, 300);

    int faults = 0;
    const auto store = openStore(AppSettings::loadDefault().embeddedFile);
    for (const auto &row : rows.rows)
        listed << row.value(0).toString();
    // Listed sales that this terminal's attendance does not hold: another
    // terminal took them, and the person must be told.
    const QString takenSql =
        QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN QN_Atendimento_Agrupado a ON "
                       "a.Atendimento = s.Ordem_Atendimento AND a.Cod_Filial = s.Cod_Filial WHERE a.Obs = :obs");
    const int mine = scalar(*store, takenSql, {{QStringLiteral(":obs"), obs}});
    const bool toldTaken =
        t.said().join(QLatin1Char(' ')).contains(QStringLiteral("já foram agrupadas em outro terminal"));
    out << "listed " << listed.size() << " at most, recorded " << mine << (toldTaken ? ", told of sales taken" : "")
        << Qt::endl;
    if (mine == 0 && !toldTaken) {
        out << "FAULT nothing recorded and nothing said" << Qt::endl;
        ++faults;
    }
    // This program's register row: its stamp is the data folder's.
    const QString stamp = readFile(DataPaths::root() + QStringLiteral("Terminal.stamp"));
    if (scalar(*store, QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Instancia = :i"),
               {{QStringLiteral(":i"), stamp}})
        != 1) {
        out << "FAULT this terminal's register row is gone" << Qt::endl;
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}

int check(const QString &path, const QString &queue, const QString &original, int afterJob, const QString &saidFile)
{
    int faults = 0;
    const QString current = currentDefaultPrinterName();
    if (current != original) {
        out << "FAULT default printer is \"" << current << "\", not \"" << original << "\"" << Qt::endl;
        ++faults;
    }
    const auto connection = openStore(path);
    StoreConnection &store = *connection;
    const struct {
        const char *what;
        const char *sql;
    } rules[] = {
        {"sales linked more than once", "SELECT COUNT(*) FROM (SELECT Sequencia FROM QN_Agrupamento_Sequencias GROUP "
                                        "BY Sequencia HAVING COUNT(*) > 1) d"},
        {"grouped sales without a link",
         "SELECT COUNT(*) FROM Movimento m WHERE m.Ordem_Filial = 11 AND m.Ordem_Vendedor2 = 1 AND NOT EXISTS "
         "(SELECT 1 FROM QN_Agrupamento_Sequencias s WHERE s.Sequencia = m.Sequencia)"},
        {"links to an ungrouped sale",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN Movimento m ON m.Sequencia = s.Sequencia "
         "WHERE m.Ordem_Vendedor2 = 0"},
        {"sales whose observation names another attendance",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s JOIN Movimento m ON m.Sequencia = s.Sequencia "
         "WHERE m.Observacao NOT LIKE 'Agrup.: ' || s.Ordem_Atendimento || ' Obs.:%'"},
        {"attendances without sales",
         "SELECT COUNT(*) FROM QN_Atendimento_Agrupado a WHERE a.Obs <> 'SEMENTE' AND NOT EXISTS (SELECT 1 FROM "
         "QN_Agrupamento_Sequencias s WHERE s.Ordem_Atendimento = a.Atendimento AND s.Cod_Filial = a.Cod_Filial)"},
        {"links without an attendance",
         "SELECT COUNT(*) FROM QN_Agrupamento_Sequencias s WHERE NOT EXISTS (SELECT 1 FROM QN_Atendimento_Agrupado a "
         "WHERE s.Ordem_Atendimento = a.Atendimento AND s.Cod_Filial = a.Cod_Filial)"},
        {"attendance numbers used twice",
         "SELECT COUNT(*) FROM (SELECT Atendimento FROM QN_Atendimento_Agrupado GROUP BY Cod_Filial, Atendimento "
         "HAVING COUNT(*) > 1) d"},
    };
    for (const auto &rule : rules) {
        const int n = scalar(store, QString::fromLatin1(rule.sql));
        if (n != 0) {
            out << "FAULT " << n << ' ' << rule.what << Qt::endl;
            ++faults;
        }
    }

    // The attendances a start-up told the person to reprint.
    QSet<QString> named;
    static const QRegularExpression notice(QStringLiteral("agrupamento (\\d+) foi gravado"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = notice.globalMatch(readFile(saidFile)); it.hasNext();)
        named.insert(it.next().captured(1));

    const SqlResult numbers = store.execute(
        QStringLiteral("SELECT Atendimento FROM QN_Atendimento_Agrupado WHERE Obs <> 'SEMENTE' ORDER BY 1"));
    QSet<QString> existing;
    QStringList unprinted, lost, falseNotice;
    for (const auto &row : numbers.rows) {
        const QString n = row.value(0).toString();
        existing.insert(n);
        const bool printed = submittedJobId(queue, QStringLiteral("Agrupamento ") + n, afterJob) != 0;
        if (!printed)
            unprinted << n;
        if (!printed && !named.contains(n))
            lost << n;
        if (printed && named.contains(n))
            falseNotice << n;
    }
    for (const QString &n : std::as_const(named))
        if (!existing.contains(n))
            falseNotice << n;
    // One line per attendance: the sweep counts each fault once.
    for (const QString &n : std::as_const(lost)) {
        out << "FAULT attendance " << n << " recorded, neither printed nor named" << Qt::endl;
        ++faults;
    }
    for (const QString &n : std::as_const(falseNotice)) {
        out << "FAULT attendance " << n << " named for a reprint, but printed or never recorded" << Qt::endl;
        ++faults;
    }
    out << "attendances " << numbers.rows.size() << ", grouped sales "
        << scalar(store, QStringLiteral("SELECT COUNT(*) FROM Movimento WHERE Ordem_Vendedor2 = 1")) << ", not printed "
        << unprinted.size() << ", named " << named.size() << Qt::endl;
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp();
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("prepare") && args.size() == 3)
            return prepare(args[1], args[2]);
        if (command == QLatin1String("sales") && args.size() == 3)
            return addSales(args[1], args[2].toInt());
        if (command == QLatin1String("setup") && args.size() == 4)
            return setup(args[1], args[2], args[3]);
        if (command == QLatin1String("default") && args.size() == 2) {
            Altera_DefaultPrinter(args[1]);
            return currentDefaultPrinterName() == args[1] ? 0 : 1;
        }
        if (command == QLatin1String("start") && args.size() == 1)
            return startOnly();
        if (command == QLatin1String("finalize") && (args.size() == 2 || args.size() == 4))
            return finalize(args[1], args.value(2), args.value(3));
        if (command == QLatin1String("check") && args.size() == 6)
            return check(args[1], args[2], args[3], args[4].toInt(), args[5]);
    } catch (const std::exception &e) {
        out << "error: " << e.what() << Qt::endl;
        return 2;
    }
    std::fprintf(stderr, "usage: see the head of tools/faultdriver/main.cpp\n");
    return 64;
}
