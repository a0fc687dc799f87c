/*
 * Gives store-level tests a fresh embedded database file in a temporary folder, created from the
 * ERP schema. Its helpers insert rows with fixed filler values, so a test names only the columns
 * it cares about. All of them funnel through insert(), which builds a named-parameter INSERT with
 * SaleWriter::insertStatement and, for tables keyed by Ordem, reads back Max(Ordem) as the result.
 * Sales and their lines go through SaleWriter, the same writer AppFixture uses.
 */
#include "StoreFixture.h"

#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "storage/EmbeddedEngine.h"
#include "storage/ModuleTables.h"
#include "storage/StoreScript.h"

#include <QStringList>

StoreFixture::StoreFixture()
{
    // Without a valid folder there is nowhere to put loja.db, so construction fails before any
    // engine is attached.
    if (!m_dir.isValid())
        throw DbError(QStringLiteral("no temporary folder for the store"));
    m_connection.setEngine(std::make_unique<EmbeddedEngine>(filePath()));
    m_connection.open();
    StoreScript::run(m_connection, StoreScript::erpSchema());
}

// The connection is closed before the temporary folder it writes in can go.
StoreFixture::~StoreFixture() { m_connection.close(); }

QString StoreFixture::filePath() const { return m_dir.filePath(QStringLiteral("loja.db")); }

SqlResult StoreFixture::exec(const QString &sql, const QList<SqlParam> &params)
{
    return m_connection.execute(sql, params);
}

// A valid time is returned in single quotes as day/month/year hour:minute:second, ready to paste
// into SQL text. An invalid one becomes the unquoted word NULL.
QString StoreFixture::dmy(const QDateTime &when)
{
    if (!when.isValid())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('\'');
}

int StoreFixture::insert(const QString &table, const FixtureFields &fields, bool keyedByOrdem)
{
    QStringList columns;
    QList<SqlParam> params;
    for (const auto &[column, value] : fields) {
        columns << column;
        // Each value is bound under a colon plus its column name, so column Codigo is bound as
        // :Codigo.
        params.append({QLatin1Char(':') + column, value});
    }
    exec(SaleWriter::insertStatement(table, columns), params);
    // Tables without an Ordem key, such as the QN_ ones, return 0.
    if (!keyedByOrdem)
        return 0;
    // This gives the highest Ordem in the table, which is the new row's key when it received the
    // largest one. An empty result converts to 0.
    const SqlResult last = exec(QStringLiteral("Select Max(Ordem) From ") + table);
    return last.rows.value(0).value(0).toInt();
}

int StoreFixture::addBranch(int ordem, int codigo, bool inativo, bool bloqueado)
{
    // The ordem is passed in explicitly. Inativo and Bloqueado are bound as booleans, and the
    // other columns get fixed text derived from codigo.
    return insert(QStringLiteral("Filiais"), {{"Ordem", ordem},
                                              {"Codigo", codigo},
                                              {"Inativo", inativo},
                                              {"Bloqueado", bloqueado},
                                              {"Nome", QStringLiteral("FILIAL %1").arg(codigo)},
                                              {"Razao_Social", QStringLiteral("LOJA DE TESTE %1 LTDA").arg(codigo)},
                                              {"Endereco", QStringLiteral("RUA DO TESTE")},
                                              {"Numero", QStringLiteral("10")},
                                              {"Bairro", QStringLiteral("CENTRO")},
                                              {"Fone", QStringLiteral("(11) 3000-0000")},
                                              {"Fax", QString()},
                                              {"Cidade", QStringLiteral("SÃO PAULO")},
                                              {"UF", QStringLiteral("SP")},
                                              {"CEP", QStringLiteral("01000-000")},
                                              {"CNPJ", QStringLiteral("00.000.000/0001-91")},
                                              {"Inscricao_Estadual", QString()},
                                              {"Inscricao_Municipal", QString()}});
}

int StoreFixture::addStaff(int codigo, const QString &apelido, const QString &senha, bool inativo)
{
    // Nome is the apelido followed by " DE TAL", and senha is stored exactly as given.
    return insert(QStringLiteral("Funcionarios"), {{"Codigo", codigo},
                                                   {"Apelido", apelido},
                                                   {"Nome", apelido + QStringLiteral(" DE TAL")},
                                                   {"Senha", senha},
                                                   {"Inativo", inativo}});
}

void StoreFixture::addProfile(int codPerfil, bool administrador, bool abrirModulo, bool reimprime, bool visualizaParam)
{
    // Vendedor is always true, and Visualiza_Agrupamento_Seq follows abrirModulo, so a profile
    // that may open the module may also view it.
    insert(QStringLiteral("QN_Perfil"),
           {{"Cod_Perfil", codPerfil},
            {"Vendedor", true},
            {"Administrador", administrador},
            {"Abrir_Modulo_Agrupamento_Seq", abrirModulo},
            {"Visualiza_Agrupamento_Seq", abrirModulo},
            {"Reemprime_Agrupamento_Seq", reimprime},
            {"Visualiza_Param_Agrupamento_Seq", visualizaParam}},
           false);
}

void StoreFixture::addUser(int codigo, int perfil)
{
    insert(QStringLiteral("QN_Usuarios"), {{"Codigo", codigo}, {"Perfil", perfil}}, false);
}

void StoreFixture::permitBranch(const QString &codFilial, const QString &codUsuario)
{
    // Both codes are bound as strings.
    insert(QStringLiteral("QN_Filiais_Permitidas"), {{"Cod_Filial", codFilial}, {"Cod_Usuario", codUsuario}}, false);
}

int StoreFixture::addCustomer(qlonglong codigo, const QString &nome, const QString &fisicaJuridica)
{
    // Every customer gets the same CPF and CNPJ. Only codigo, nome and Fisica_Juridica vary.
    return insert(QStringLiteral("Cli_For"), {{"Codigo", codigo},
                                              {"Nome", nome},
                                              {"Tipo", QStringLiteral("C")},
                                              {"Fantasia", QString()},
                                              {"Endereco", QStringLiteral("RUA A")},
                                              {"Numero", QStringLiteral("1")},
                                              {"Bairro", QStringLiteral("CENTRO")},
                                              {"Cidade", QStringLiteral("SÃO PAULO")},
                                              {"Estado", QStringLiteral("SP")},
                                              {"Cep", QStringLiteral("01000-000")},
                                              {"Fone_1", QString()},
                                              {"Fone_2", QString()},
                                              {"Rua_Proxima_1", QString()},
                                              {"Rua_Proxima_2", QString()},
                                              {"CPF", QStringLiteral("529.982.247-25")},
                                              {"CNPJ", QStringLiteral("11.222.333/0001-81")},
                                              {"RG_IE", QString()},
                                              {"Fisica_Juridica", fisicaJuridica}});
}

// The returned Ordem is what addProduct() takes as ordemUnidade.
int StoreFixture::addUnit(const QString &nome) { return insert(QStringLiteral("Unidades_Venda"), {{"Nome", nome}}); }

int StoreFixture::addProduct(int codigo, const QString &nome, double pesoBruto, int ordemUnidade)
{
    // Codigo is bound as text, built from the int with QString::number.
    return insert(QStringLiteral("Prod_Serv"), {{"Codigo", QString::number(codigo)},
                                                {"Nome", nome},
                                                {"Peso_Bruto", pesoBruto},
                                                {"Ordem_Unidade_Venda", ordemUnidade}});
}

// The Ordem returned by SaleWriter::write() is the movement key that addLine() takes as
// ordemMovimento.
int StoreFixture::addSale(const FixtureSale &sale) { return SaleWriter(m_connection).write(sale); }

void StoreFixture::addLine(int ordemMovimento, const FixtureLine &line)
{
    SaleWriter(m_connection).writeLine(ordemMovimento, line);
}

void StoreFixture::provisionModuleTables()
{
    DbQuery query(m_connection);
    // The module's own table-creation routine runs on this fixture's connection, through a DbQuery
    // built on that connection.
    ModuleTables(m_connection, query).CriaTabelasModulo();
}
