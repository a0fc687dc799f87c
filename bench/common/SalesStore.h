#pragma once

// A store of many sales for the benchmarks, built fast: the ERP script through
// the program, then a bulk load on bare sqlite3 with prepared statements, and
// the statistics the engine takes at the first open. 5 branches of 200 sales a day
// each (more when many are listed), 95 % of the history grouped; the last
// day is today. Staff member 1
// (code 10) sells 1 in 7 of the history; today `listed` of its sales in
// branch 11 qualify for the poll and five more each miss it one way. Every
// other staff member s (code 100 + s) sells in branch 11 + (s - 2) % 5 only.

#include "storage/EmbeddedEngine.h"
#include "storage/StoreConnection.h"
#include "storage/StoreScript.h"
#include "tsql/SqlFunctions.h"
#include "tsql/TsqlDatabase.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace SalesStore {

constexpr int kBranches = 5;
constexpr int kFirstBranch = 11; // Ordem 11..15; the operator's branch is 11
constexpr int kPerDay = 200 * kBranches;
constexpr int kOperator = 1; // Funcionarios.Ordem of code 10
constexpr int kOperatorCode = 10;
constexpr int kCustomers = 50;

inline int codeOf(int ordemFuncionario)
{
    return ordemFuncionario == kOperator ? kOperatorCode : 100 + ordemFuncionario;
}
// The only branch where staff member s (s > 1) sells.
inline int branchOf(int ordemFuncionario) { return kFirstBranch + (ordemFuncionario - 2) % kBranches; }

inline void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Shape {
    int sales;
    int listed;
    int staff = 51;  // a multiple of kBranches plus 1 keeps each seller in one branch
    int cleared = 1; // staff members 2, 3, ... with every sale marked: "Zerar" has nothing left for them
    // Sales a day: room for today's listed ones among the others.
    int perDay() const { return listed * 2 > kPerDay ? listed * 2 : kPerDay; }
    std::string name() const { return "sales:" + std::to_string(sales) + "/listed:" + std::to_string(listed); }
};

struct Row {
    int filial, vendedor, vendedor2 = 0, efetivado = 1, desefFin = 0, desefEst = 0;
    const char *tipo = "VND";
    const char *referencia = "";
    QDateTime when;
};

// Sale i of the store: the last perDay() are today's.
inline Row saleAt(int i, const Shape &shape, const QDate &today)
{
    Row r;
    const int others = shape.staff - 1;
    const int seller = 2 + i % others;
    r.filial = branchOf(seller);
    const int perDay = shape.perDay();
    const int daysBack = (shape.sales - 1 - i) / perDay;
    r.when = today.addDays(-daysBack).startOfDay().addSecs(qint64(i % perDay) * 86399 / perDay);
    if (daysBack > 0) {
        r.vendedor = i % 7 == 0 ? kOperator : seller;
        r.vendedor2 = i % 20 != 0;
        if (r.vendedor == kOperator)
            r.filial = kFirstBranch + i % kBranches;
        return r;
    }
    const int k = i - (shape.sales - perDay);
    r.vendedor = k < shape.listed + 5 ? kOperator : seller;
    if (r.vendedor != kOperator)
        return r;
    r.filial = kFirstBranch;
    if (k < shape.listed)
        return r;
    switch (k - shape.listed) {
    case 0:
        r.vendedor2 = 1;
        break;
    case 1:
        r.desefFin = 1;
        break;
    case 2:
        r.desefEst = 1;
        break;
    case 3:
        r.tipo = "DEV";
        break;
    case 4:
        r.referencia = "123";
        break;
    default:
        break;
    }
    return r;
}

inline void build(const QString &path, const Shape &shape)
{
    {
        StoreConnection connection(std::make_unique<EmbeddedEngine>(path));
        connection.open();
        StoreScript::run(connection, StoreScript::erpSchema());
    }
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    TsqlDatabase::registerFunctions(db);
    check(db, sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr));
    for (int i = 1; i <= shape.staff; ++i) {
        const std::string sql = "INSERT INTO Funcionarios (Ordem, Codigo, Apelido, Nome, Senha, Inativo) VALUES ("
                                + std::to_string(i) + "," + std::to_string(codeOf(i)) + ",'V" + std::to_string(i)
                                + "','VENDEDOR " + std::to_string(i) + "','',0)";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string sql = "INSERT INTO Cli_For (Ordem, Codigo, Nome) VALUES (" + std::to_string(i) + ","
                                + std::to_string(9000000000LL + i) + ",'CLIENTE " + std::to_string(i) + "')";
        check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
    }
    sqlite3_stmt *account = nullptr, *sale = nullptr;
    check(db, sqlite3_prepare_v2(db, "INSERT INTO Financeiro_Contas (Ordem, Ordem_Caixa) VALUES (?, 1)", -1, &account,
                                 nullptr));
    check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO Movimento (Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                                 "Preco_Final_Somado, Qtde_Total_Prod, Peso_Final, Ordem_Financeiro, Ordem_Cli_For, "
                                 "Ordem_Vendedor1, Ordem_Vendedor2, Efetivado_Financeiro, Data_Efetivado_Financeiro, "
                                 "Desefetivado_Financeiro, Desefetivado_Estoque, Referencia_Interna) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &sale, nullptr));
    const QDate today = QDate::currentDate();
    for (int i = 0; i < shape.sales; ++i) {
        const Row r = saleAt(i, shape, today);
        const int ordem = i + 1;
        sqlite3_bind_int(account, 1, ordem);
        check(db, sqlite3_step(account));
        sqlite3_reset(account);

        const QByteArray when = SqlFunctions::storedDateTime(r.when).toUtf8();
        sqlite3_bind_int(sale, 1, r.filial);
        sqlite3_bind_int(sale, 2, i + 1);
        sqlite3_bind_text(sale, 3, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 4, r.tipo, -1, SQLITE_STATIC);
        sqlite3_bind_double(sale, 5, 10 + i % 500);
        sqlite3_bind_double(sale, 6, 1 + i % 7);
        if (i % 9 == 0)
            sqlite3_bind_null(sale, 7);
        else
            sqlite3_bind_double(sale, 7, 0.5 * (i % 11));
        sqlite3_bind_int(sale, 8, ordem);
        sqlite3_bind_int(sale, 9, 1 + i % kCustomers);
        sqlite3_bind_int(sale, 10, r.vendedor);
        sqlite3_bind_int(sale, 11, r.vendedor2);
        sqlite3_bind_int(sale, 12, r.efetivado);
        sqlite3_bind_text(sale, 13, when.constData(), int(when.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 14, r.desefFin);
        sqlite3_bind_int(sale, 15, r.desefEst);
        sqlite3_bind_text(sale, 16, r.referencia, -1, SQLITE_STATIC);
        check(db, sqlite3_step(sale));
        sqlite3_reset(sale);
    }
    sqlite3_finalize(account);
    sqlite3_finalize(sale);
    const std::string cleared = "UPDATE Movimento SET Ordem_Vendedor2 = 1 WHERE Ordem_Vendedor1 BETWEEN 2 AND "
                                + std::to_string(1 + shape.cleared);
    check(db, sqlite3_exec(db, cleared.c_str(), nullptr, nullptr, nullptr));
    check(db, sqlite3_exec(db, "COMMIT; PRAGMA analysis_limit=0; ANALYZE", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

} // namespace SalesStore
