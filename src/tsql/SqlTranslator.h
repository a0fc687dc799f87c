#pragma once

#include "SqlDates.h"

#include <QList>
#include <QString>

#include <functional>

// One lexical piece of a statement text. Translation works on these, so
// that nothing inside a string literal or a comment is ever rewritten.
struct SqlToken {
    enum Kind { Space, Comment, Word, QuotedName, Number, String, Parameter, Punct };
    Kind kind;
    QString text;
    // A text literal read as a date: the text it had, for where SQL Server
    // keeps it a text (compared with a varchar).
    QString dateLiteral = {};

    bool isSignificant() const { return kind != Space && kind != Comment; }
    bool isWord(const char *keyword) const;
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text.at(0) == QLatin1Char(c); }
};

// Walking a statement's tokens, for the translator and SqlExpressions alike.
namespace SqlTokens {
// The first significant token at or after i, or end.
qsizetype nextSignificant(const QList<SqlToken> &t, qsizetype i, qsizetype end);
// Index just past the ')' that closes the '(' at open. A '(' that is never
// closed is a syntax error, as on SQL Server.
qsizetype matchingClose(const QList<SqlToken> &t, qsizetype open, qsizetype end);
} // namespace SqlTokens

// A column as the store's catalogue declares it.
struct SqlColumn {
    QString name;
    QString declaredType;
    bool identity = false;
};
// A table's columns, empty when there is no such table.
using SchemaLookup = std::function<QList<SqlColumn>(const QString &table)>;

// What SQL Server keeps per connection and the translation depends on.
struct SqlSession {
    SqlDates::Order dateOrder = SqlDates::Order::mdy; // us_english's default
    QString identityInsert; // the table whose identity takes given values (SET IDENTITY_INSERT t ON)
};

// Rewrites the module's T-SQL into SQLite where SQLite lacks the construct:
//   SET DATEFORMAT (kept in the session; text literals that SQL Server reads
//   as dates become the stored date-time form, see SqlDates), Select [Distinct]
//   Top n (LIMIT n), int identity(1,1) PRIMARY KEY (INTEGER PRIMARY KEY
//   AUTOINCREMENT), IsNull( (ifnull(), the column types of Create Table /
//   Alter Table ... add (see TsqlDatabase for their meaning), and the typed
//   rewrites of SqlExpressions. Everything else is passed through unchanged.
class SqlTranslator {
public:
    struct Result {
        QString sql;
        int statementCount = 0; // statements with something to run
    };

    static QList<SqlToken> tokenize(const QString &sql);
    // The statements of a batch, split at the semicolons.
    static QList<QList<SqlToken>> statements(const QString &tsql);
    // True when the statement holds something to run besides SET DATEFORMAT.
    static bool runsSomething(const QList<SqlToken> &statement);
    // One statement; SET DATEFORMAT changes the session. Throws TsqlError
    // where SQL Server itself would refuse the text (a date literal that is
    // no date, an identity that SQLite cannot express) and for what the
    // embedded store cannot do.
    static QString translateStatement(const QList<SqlToken> &statement, SqlSession &session,
                                      const SchemaLookup &schema);
    // A whole batch in a fresh session; tables are looked up in schema.
    static Result translate(const QString &tsql, const SchemaLookup &schema = {});

    // The collation and width check given to varchar columns; TsqlDatabase
    // registers both under these names.
    static constexpr const char *textCollation = "MSSQL";
    static constexpr const char *widthCheckFunction = "varchar_fits";
    // Suffix that gives decimal columns REAL affinity (SQLite would store 2.0
    // in a NUMERIC column as the integer 2, and then divide as integers).
    static constexpr const char *realSuffix = "_real";
};
