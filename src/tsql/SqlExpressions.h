#pragma once

#include "SqlTranslator.h"
#include "SqlType.h"

#include <QHash>

// The typed part of the translation of one INSERT, UPDATE, DELETE or
// SELECT: it knows each operand's SQL Server type (literals, the columns of
// the tables named in the statement, Cast/Convert, known functions) and
// rewrites what SQLite would answer differently:
//   a + b, a - b, a * b, a / b, a % b -> mssql_arith(...) with the result type
//   Cast(x as t), Convert(t, x[, style]) -> mssql_convert(...)
//   DateAdd/DateDiff(part, ...) -> mssql_dateadd/mssql_datediff(...)
//   every value written by INSERT ... VALUES / SELECT or UPDATE ... SET ->
//   mssql_convert(...) to its column's type (SQL Server's implicit conversion)
//   text literals and text functions -> COLLATE MSSQL, so that every text
//   comparison follows the collation (date literals stay bare: a datetime
//   column compared with a constant keeps its index).
class SqlExpressions {
public:
    SqlExpressions(const SqlSession &session, const SchemaLookup &schema);
    QList<SqlToken> rewrite(const QList<SqlToken> &statement);

private:
    using Tokens = QList<SqlToken>;
    struct Operand {
        Tokens tokens;
        SqlType type;
        qsizetype next = 0;
        QString source;
        QString dateLiteral; // the operand is a text literal read as a date
    };

    Tokens walk(const Tokens &t, qsizetype begin, qsizetype end, SqlType *single = nullptr);
    bool startsOperand(const Tokens &t, qsizetype i, qsizetype end) const;
    Operand chain(const Tokens &t, qsizetype i, qsizetype end);
    Operand operand(const Tokens &t, qsizetype i, qsizetype end);
    Operand functionCall(const Tokens &t, qsizetype nameAt, qsizetype open, qsizetype end);
    Operand castCall(const Tokens &t, qsizetype open, qsizetype close);
    Operand convertCall(const Tokens &t, qsizetype open, qsizetype close);
    Operand dateCall(const Tokens &t, const QString &name, qsizetype open, qsizetype close);

    Tokens insertStatement(const Tokens &t, qsizetype insertAt);
    Tokens insertSelect(const Tokens &t, qsizetype selectAt, const QList<SqlColumn> &targets, const QString &table);
    Tokens updateStatement(const Tokens &t, qsizetype updateAt);
    Tokens converted(const Tokens &value, const SqlType &valueType, const SqlColumn &column, const QString &table);
    Tokens convertCallTokens(const Tokens &value, const SqlType &target, const SqlType &source, int style,
                             const QString &targetName) const;

    void collectTables(const Tokens &t);
    QList<SqlColumn> columnsOf(const QString &table);
    SqlType columnType(const QString &qualifier, const QString &column);

    const SqlSession &m_session;
    const SchemaLookup &m_schema;
    // Inside a function's arguments a literal takes no collation: SQLite
    // would carry it to the function's result (Format(...) = Format(...)
    // would compare through the collation, slowly, on every row).
    int m_argumentDepth = 0;
    QHash<QString, QString> m_tables; // alias or name (lower case) -> table
    QStringList m_tableOrder;
};
