#pragma once

#include <QList>
#include <QString>

// One lexical piece of a statement text. Translation works on these, so
// that nothing inside a string literal or a comment is ever rewritten.
struct SqlToken {
    enum Kind { Space, Comment, Word, QuotedName, Number, String, Parameter, Punct };
    Kind kind;
    QString text;

    bool isSignificant() const { return kind != Space && kind != Comment; }
    bool isWord(const char *keyword) const;
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text.at(0) == QLatin1Char(c); }
};

// Rewrites the module's T-SQL into SQLite where SQLite lacks the construct:
//   SET DATEFORMAT dmy (dropped; later dd/mm/yyyy[ hh:mm:ss] literals become ISO
//   date-times), Select [Distinct] Top n (LIMIT n), int identity(1,1) PRIMARY KEY
//   (INTEGER PRIMARY KEY AUTOINCREMENT), IsNull( (ifnull(), and the column types
//   of Create Table / Alter Table ... add (see EmbeddedEngine for their meaning).
// Everything else is passed through unchanged.
class SqlTranslator {
public:
    struct Result {
        QString sql;
        int statementCount = 0; // statements with something to run
    };

    static QList<SqlToken> tokenize(const QString &sql);
    // Throws DbError where SQL Server itself would refuse the text (a date
    // literal that is no date, an identity that SQLite cannot express).
    static Result translate(const QString &tsql);

    // The collation and width check given to varchar columns; EmbeddedEngine
    // registers both under these names.
    static constexpr const char *textCollation = "MSSQL";
    static constexpr const char *widthCheckFunction = "varchar_fits";
    // Suffix that gives decimal columns REAL affinity (SQLite would store 2.0
    // in a NUMERIC column as the integer 2, and then divide as integers).
    static constexpr const char *realSuffix = "_real";
};
