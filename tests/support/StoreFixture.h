#pragma once

#include "salewriter/SaleWriter.h"

#include "storage/StoreConnection.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

// A sale as a test wants it: every default qualifies for the operator's poll
// (effectivated now, not cancelled, not grouped, empty Referencia_Interna), so
// a test changes only the field it is about.
// Sales and their lines are written by the one sale writer the demo and the
// benchmarks use too.
using FixtureSale = Sale;
using FixtureLine = SaleLine;

using FixtureFields = QList<QPair<QString, QVariant>>;

// A fresh embedded store built by the ERP script in a temporary folder, with
// helpers that write the rows a test needs. Helpers return the new row's Ordem.
// Values go in as bound parameters; dates as dmy literals, as the module writes them.
class StoreFixture {
public:
    StoreFixture();
    ~StoreFixture();

    StoreConnection &connection() { return m_connection; }
    QString filePath() const;

    SqlResult exec(const QString &sql, const QList<SqlParam> &params = {});
    // INSERT INTO table (fields) with every value bound; returns Max(Ordem)
    // for tables keyed by Ordem, 0 otherwise.
    int insert(const QString &table, const FixtureFields &fields, bool keyedByOrdem = true);

    int addBranch(int ordem, int codigo, bool inativo = false, bool bloqueado = false);
    int addStaff(int codigo, const QString &apelido, const QString &senha = QString(), bool inativo = false);
    void addProfile(int codPerfil, bool administrador, bool abrirModulo, bool reimprime = false,
                    bool visualizaParam = false);
    void addUser(int codigo, int perfil);                                   // QN_Usuarios
    void permitBranch(const QString &codFilial, const QString &codUsuario); // QN_Filiais_Permitidas
    int addCustomer(qlonglong codigo, const QString &nome, const QString &fisicaJuridica = QStringLiteral("F"));
    int addUnit(const QString &nome);
    int addProduct(int codigo, const QString &nome, double pesoBruto, int ordemUnidade);
    int addSale(const FixtureSale &sale);                      // Movimento (and its account)
    void addLine(int ordemMovimento, const FixtureLine &line); // Movimento_Prod_Serv

    // The module's own tables, provisioned as the start-up does.
    void provisionModuleTables();

    // 'dd/MM/yyyy HH:mm:ss' for statements under SET DATEFORMAT dmy; NULL when invalid.
    static QString dmy(const QDateTime &when);

private:
    QTemporaryDir m_dir;
    StoreConnection m_connection;
};
