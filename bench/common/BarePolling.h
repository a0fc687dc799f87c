#pragma once

// The poll as an engineer would write it by hand on bare sqlite3: the day as
// a range the (branch, date) index serves, prepared once, values bound. The
// baseline the program's own poll is measured against.

#include "tsql/SqlFunctions.h"

#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

class BarePolling {
public:
    explicit BarePolling(sqlite3 *db)
    {
        if (sqlite3_prepare_v3(db, kSql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~BarePolling() { sqlite3_finalize(m_stmt); }
    BarePolling(const BarePolling &) = delete;
    BarePolling &operator=(const BarePolling &) = delete;

    // Reads every column of every row; returns the row count.
    int poll(int ordemFilial, int codOperador)
    {
        const QDate today = QDate::currentDate();
        const QByteArray from = SqlFunctions::storedDateTime(today.startOfDay()).toUtf8();
        const QByteArray to = SqlFunctions::storedDateTime(today.addDays(1).startOfDay()).toUtf8();
        sqlite3_bind_int(m_stmt, 1, ordemFilial);
        sqlite3_bind_text(m_stmt, 2, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, 3, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_stmt, 4, codOperador);
        int rows = 0;
        const int columns = sqlite3_column_count(m_stmt);
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(m_stmt, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(m_stmt, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(m_stmt, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(m_stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(m_stmt, c));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_reset(m_stmt);
        return rows;
    }

private:
    static constexpr const char *kSql =
        "SELECT M.Sequencia, M.Preco_Final_Somado, M.Qtde_Total_Prod, M.Ordem, M.Data, FC.Ordem_Caixa, "
        "M.Tipo_Operacao, C.Codigo, C.Nome, M.Ordem_Financeiro, ifnull(M.Peso_Final, 0) "
        "FROM Movimento M JOIN Funcionarios F ON F.Ordem = M.Ordem_Vendedor1 "
        "JOIN Financeiro_Contas FC ON FC.Ordem = M.Ordem_Financeiro JOIN Cli_For C ON C.Ordem = M.Ordem_Cli_For "
        "WHERE M.Ordem_Filial = ?1 AND M.Data_Efetivado_Financeiro >= ?2 AND M.Data_Efetivado_Financeiro < ?3 "
        "AND F.Codigo = ?4 AND M.Tipo_Operacao IN ('VPC', 'VND') AND M.Efetivado_Financeiro = 1 "
        "AND M.Desefetivado_Financeiro = 0 AND M.Desefetivado_Estoque = 0 AND M.Ordem_Vendedor2 = 0 "
        "AND M.Referencia_Interna = '' ORDER BY M.Sequencia DESC";

    sqlite3_stmt *m_stmt = nullptr;
};
