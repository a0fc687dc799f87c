#pragma once

// The poll as an engineer would write it by hand on bare sqlite3, doing the
// work the program must do and nothing more: the day as a range the (branch,
// date) index serves, the salesperson tested first, then the flags, then the
// texts (compared under the store's collation, as the file's columns declare
// it: case-insensitive, trailing blanks ignored); prepared once, values bound;
// each value read into the program's type (whole numbers, decimals as double,
// date-times as QDateTime, texts as QString) in a row of its own. The
// baseline the program's own poll is measured against.

#include "tsql/SqlDates.h"
#include "tsql/SqlFunctions.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

struct BarePollRow {
    qlonglong sequencia = 0;
    double precoFinalSomado = 0;
    double qtdeTotalProd = 0;
    qlonglong ordem = 0;
    QDateTime data;
    qlonglong ordemCaixa = 0;
    QString tipoOperacao;
    qlonglong codCli = 0;
    QString nomeCli;
    qlonglong ordemFinanceiro = 0;
    double pesoFinal = 0;
};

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

    // Reads every column of every row into rows(); returns the row count.
    int poll(int ordemFilial, int codOperador)
    {
        const QDate today = QDate::currentDate();
        const QByteArray from = SqlFunctions::storedDateTime(today.startOfDay()).toUtf8();
        const QByteArray to = SqlFunctions::storedDateTime(today.addDays(1).startOfDay()).toUtf8();
        sqlite3_bind_int(m_stmt, 1, ordemFilial);
        sqlite3_bind_text(m_stmt, 2, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, 3, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_stmt, 4, codOperador);
        m_rows.clear();
        SqlDates::StoredReader dates;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            BarePollRow r;
            r.sequencia = sqlite3_column_int64(m_stmt, 0);
            r.precoFinalSomado = sqlite3_column_double(m_stmt, 1);
            r.qtdeTotalProd = sqlite3_column_double(m_stmt, 2);
            r.ordem = sqlite3_column_int64(m_stmt, 3);
            r.data = dates.read(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, 4)),
                                               sqlite3_column_bytes(m_stmt, 4)));
            r.ordemCaixa = sqlite3_column_int64(m_stmt, 5);
            r.tipoOperacao = text(6);
            r.codCli = sqlite3_column_int64(m_stmt, 7);
            r.nomeCli = text(8);
            r.ordemFinanceiro = sqlite3_column_int64(m_stmt, 9);
            r.pesoFinal = sqlite3_column_double(m_stmt, 10);
            m_rows.append(std::move(r));
        }
        m_steps = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        sqlite3_reset(m_stmt);
        benchmark::DoNotOptimize(m_rows.data());
        return int(m_rows.size());
    }
    const QList<BarePollRow> &rows() const { return m_rows; }
    int steps() const { return m_steps; } // SQLite's virtual machine steps of the last poll

private:
    QString text(int col) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }

    // Funcionarios first: the salesperson's Ordem is known before any sale is read.
    static constexpr const char *kSql =
        "SELECT M.Sequencia, M.Preco_Final_Somado, M.Qtde_Total_Prod, M.Ordem, M.Data, FC.Ordem_Caixa, "
        "M.Tipo_Operacao, C.Codigo, C.Nome, M.Ordem_Financeiro, ifnull(M.Peso_Final, 0) "
        "FROM Funcionarios F CROSS JOIN Movimento M JOIN Financeiro_Contas FC ON FC.Ordem = M.Ordem_Financeiro "
        "JOIN Cli_For C ON C.Ordem = M.Ordem_Cli_For "
        "WHERE F.Codigo = ?4 AND M.Ordem_Filial = ?1 AND M.Data_Efetivado_Financeiro >= ?2 "
        "AND M.Data_Efetivado_Financeiro < ?3 AND M.Ordem_Vendedor1 = F.Ordem AND M.Ordem_Vendedor2 = 0 "
        "AND M.Efetivado_Financeiro = 1 AND M.Desefetivado_Financeiro = 0 AND M.Desefetivado_Estoque = 0 "
        "AND M.Tipo_Operacao IN ('VPC', 'VND') AND M.Referencia_Interna = '' ORDER BY M.Sequencia DESC";

    sqlite3_stmt *m_stmt = nullptr;
    QList<BarePollRow> m_rows;
    int m_steps = 0;
};
