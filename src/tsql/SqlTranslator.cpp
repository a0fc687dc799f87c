/*
 * Turns a T-SQL batch into SQLite text. tokenize cuts the text into tokens whose texts join back
 * into the input, statements splits those tokens at semicolons, and translate passes each
 * statement to translateStatement with one SqlSession shared by the whole batch.
 * translateStatement first moves leading SET DATEFORMAT commands, and a whole SET IDENTITY_INSERT,
 * into the session. StatementTranslator then edits the token list in place: date literals and
 * IsNull first, then column types for statements starting with Create, Alter or Drop, or else the
 * SqlExpressions rewrite followed by Top to LIMIT. The output is the edited tokens' texts joined,
 * so anything not rewritten passes through character for character.
 */
#include "SqlTranslator.h"

#include "TsqlError.h"
#include "SqlDates.h"
#include "SqlExpressions.h"
#include "SqlServerErrors.h"

#include <QDate>
#include <QTime>

#include <algorithm>

// Matches the whole token text ignoring case, and only for Word tokens, so a quoted name such as
// [top] or a string literal never counts as a keyword.
bool SqlToken::isWord(const char *keyword) const
{
    return kind == Word && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// Returns i itself when i is already at or past end, so every caller must compare the result with
// end (or the list size) before calling at().
qsizetype SqlTokens::nextSignificant(const QList<SqlToken> &t, qsizetype i, qsizetype end)
{
    while (i < end && !t.at(i).isSignificant())
        ++i;
    return i;
}

// Expects the token at open to be '('. Example: tokens ( x ( y ) ) at indices 0 to 5 take depth 1,
// 2, 1 and back to 0 at index 5, giving 6.
qsizetype SqlTokens::matchingClose(const QList<SqlToken> &t, qsizetype open, qsizetype end)
{
    int depth = 0;
    for (qsizetype i = open; i < end; ++i) {
        if (t.at(i).isPunct('('))
            ++depth;
        else if (t.at(i).isPunct(')') && --depth == 0)
            return i + 1;
    }
    // Reached when end comes before the depth returns to zero.
    throw TsqlError(QStringLiteral("Incorrect syntax: a '(' is not closed."));
}

namespace {

using Tokens = QList<SqlToken>;

// '@' and '#' start names so that a variable such as @id or a temporary table #t stays one Word
// token.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}

// '$' and digits may follow the first character but not start a name; a leading digit starts a
// Number instead.
bool isIdentPart(QChar c) { return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// QChar::isDigit also accepts digits of other scripts; numbers here are only 0 to 9.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// End of a quoted run starting at i whose closing character is doubled to escape it.
qsizetype quotedEnd(const QString &s, qsizetype i, QChar close)
{
    // Starts just past the opening character. For 'it''s' the doubled quote is stepped over and
    // the result is the index after the last quote; an unclosed run ends at the end of the text.
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == close) {
            if (j + 1 < s.size() && s.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

// Reads digits, an optional '.' with its fraction, then an exponent only when a digit follows the
// 'e' and optional sign. Example: in 1.5e+3x the scan stops at index 6, leaving x as its own
// token, while in 1e the 'e' is not taken and becomes a Word.
qsizetype numberEnd(const QString &s, qsizetype i)
{
    qsizetype j = i;
    while (j < s.size() && isAsciiDigit(s.at(j)))
        ++j;
    if (j < s.size() && s.at(j) == QLatin1Char('.')) {
        ++j;
        while (j < s.size() && isAsciiDigit(s.at(j)))
            ++j;
    }
    if (j + 1 < s.size() && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-'))
            ++k;
        if (k < s.size() && isAsciiDigit(s.at(k))) {
            while (k < s.size() && isAsciiDigit(s.at(k)))
                ++k;
            j = k;
        }
    }
    return j;
}

using SqlTokens::matchingClose;
using SqlTokens::nextSignificant;

qsizetype nextSignificant(const Tokens &t, qsizetype i) { return nextSignificant(t, i, t.size()); }

SqlToken token(SqlToken::Kind kind, const QString &text) { return SqlToken{kind, text}; }

// Strips the first and last character when the name opens with '[' or '"', so [Order] and "Order"
// both give Order; other text is returned as is.
QString unquotedName(const QString &name)
{
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('"'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// Doubles each single quote and wraps the result, so O'Neil becomes 'O''Neil', a literal that SQL
// reads back as the original text.
QString stringLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool isOneOf(const SqlToken &t, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&t](const char *w) { return t.isWord(w); });
}

// Rewrites one statement's token list, which it owns and edits in place by index; each rewrite
// rescans the list, so an index taken before an insertion or removal must not be reused after it.
// The session and schema are held by reference and only read here.
class StatementTranslator {
public:
    StatementTranslator(Tokens tokens, const SqlSession &session, const SchemaLookup &schema)
        : m_t(std::move(tokens)), m_session(session), m_schema(schema)
    {
    }

    Tokens run()
    {
        // Runs before the Create/Alter check, so date literals take the stored form in every
        // statement, DDL included.
        rewriteLiterals();
        // Only the first significant word picks the branch; Drop takes the DDL branch, where
        // rewriteColumnTypes leaves it unchanged.
        const qsizetype first = nextSignificant(m_t, 0);
        if (first < m_t.size() && isOneOf(m_t.at(first), {"create", "alter", "drop"})) {
            rewriteColumnTypes();
            return m_t;
        }
        m_t = SqlExpressions(m_session, m_schema).rewrite(m_t);
        rewriteTop();
        return m_t;
    }

private:
    // --- Create Table / Alter Table ... add -------------------------------------------

    void rewriteColumnTypes()
    {
        const qsizetype first = nextSignificant(m_t, 0);
        if (first >= m_t.size())
            return;
        if (m_t.at(first).isWord("create"))
            rewriteCreateTable(first);
        else if (m_t.at(first).isWord("alter"))
            rewriteAlterTableAdd(first);
    }

    // Index after the table name starting at i (a dotted name keeps its last part).
    qsizetype readTableName(qsizetype i, QString &name) const
    {
        // Each part of a dotted name overwrites name, so dbo.Orders gives Orders; the loop ends at
        // the first part not followed by '.'. When no tokens remain, name keeps what it had and i
        // is returned as is.
        i = nextSignificant(m_t, i);
        while (i < m_t.size()) {
            name = unquotedName(m_t.at(i).text);
            const qsizetype dot = nextSignificant(m_t, i + 1);
            if (dot < m_t.size() && m_t.at(dot).isPunct('.')) {
                i = nextSignificant(m_t, dot + 1);
                continue;
            }
            return i + 1;
        }
        return i;
    }

    void rewriteCreateTable(qsizetype createAt)
    {
        // Only CREATE [TEMP|TEMPORARY] TABLE reaches the column rewrites; Create Index, View or
        // Trigger return at the TABLE check.
        qsizetype i = nextSignificant(m_t, createAt + 1);
        if (i < m_t.size() && isOneOf(m_t.at(i), {"temp", "temporary"}))
            i = nextSignificant(m_t, i + 1);
        if (i >= m_t.size() || !m_t.at(i).isWord("table"))
            return;
        i = nextSignificant(m_t, i + 1);
        if (i < m_t.size() && m_t.at(i).isWord("if")) // IF NOT EXISTS
            i = nextSignificant(m_t, nextSignificant(m_t, nextSignificant(m_t, i + 1) + 1) + 1);
        QString table;
        const qsizetype open = nextSignificant(m_t, readTableName(i, table));
        if (open >= m_t.size() || !m_t.at(open).isPunct('('))
            return;

        // Column definitions are the comma-separated runs at depth 1.
        QList<std::pair<qsizetype, qsizetype>> definitions;
        // The scan starts on the '(' itself, so depth is 1 inside the list and commas in type
        // arguments such as decimal(10,2) sit at depth 2 and do not split. Example: (a int, b
        // decimal(10,2)) gives two runs, each ending before its comma or the final ')'.
        int depth = 0;
        qsizetype start = open + 1;
        for (qsizetype k = open; k < m_t.size(); ++k) {
            const SqlToken &t = m_t.at(k);
            if (t.isPunct('(')) {
                ++depth;
            } else if (t.isPunct(')')) {
                if (--depth == 0) {
                    definitions.append({start, k});
                    break;
                }
            } else if (depth == 1 && t.isPunct(',')) {
                definitions.append({start, k});
                start = k + 1;
            }
        }
        // Back to front, so that the rewrites do not move the runs still to do.
        for (auto it = definitions.crbegin(); it != definitions.crend(); ++it)
            rewriteColumnDefinition(it->first, it->second, table);
    }

    void rewriteAlterTableAdd(qsizetype alterAt)
    {
        // Handles only ALTER TABLE name ADD [COLUMN] definition; any other Alter is left as is.
        const qsizetype tableWord = nextSignificant(m_t, alterAt + 1);
        if (tableWord >= m_t.size() || !m_t.at(tableWord).isWord("table"))
            return;
        QString table;
        qsizetype i = nextSignificant(m_t, readTableName(tableWord + 1, table));
        if (i >= m_t.size() || !m_t.at(i).isWord("add"))
            return;
        const qsizetype column = nextSignificant(m_t, i + 1);
        // With COLUMN the definition starts after it, otherwise right after ADD; it runs to the
        // end of the statement.
        const qsizetype start = column < m_t.size() && m_t.at(column).isWord("column") ? column + 1 : i + 1;
        rewriteColumnDefinition(start, m_t.size(), table);
    }

    void rewriteColumnDefinition(qsizetype start, qsizetype end, const QString &table)
    {
        // Table constraints (CONSTRAINT, PRIMARY KEY, UNIQUE, CHECK, FOREIGN KEY) have no column
        // type and are skipped, as is a run whose second token is not a Word.
        const qsizetype nameAt = nextSignificant(m_t, start, end);
        if (nameAt >= end || isOneOf(m_t.at(nameAt), {"constraint", "primary", "unique", "check", "foreign"}))
            return;
        const qsizetype typeAt = nextSignificant(m_t, nameAt + 1, end);
        if (typeAt >= end || m_t.at(typeAt).kind != SqlToken::Word)
            return;

        qsizetype typeEnd = typeAt + 1;
        // Only a numeric first argument counts as width: varchar(20) gives "20", varchar(max)
        // gives none and so no width check later; decimal(10,2) also yields "10", but that branch
        // does not use it.
        QString width;
        const qsizetype open = nextSignificant(m_t, typeEnd, end);
        if (open < end && m_t.at(open).isPunct('(')) {
            // typeEnd moves past the ')' so that rules are inserted after the type's arguments.
            typeEnd = matchingClose(m_t, open, end);
            const qsizetype arg = nextSignificant(m_t, open + 1, end);
            if (arg < end && m_t.at(arg).kind == SqlToken::Number)
                width = m_t.at(arg).text;
        }

        const SqlToken &type = m_t.at(typeAt);
        // Integer types change only when IDENTITY follows; text types get a collation and width
        // check inserted after the type; decimal and money types get realSuffix appended to the
        // type word, so decimal(10,2) becomes decimal_real(10,2), which SqlType::fromDeclared
        // reads back as decimal.
        if (isOneOf(type, {"int", "integer", "bigint", "smallint", "tinyint"}))
            rewriteIdentity(typeAt, typeEnd, end);
        else if (isOneOf(type, {"varchar", "nvarchar", "char", "nchar", "text", "ntext"}))
            addTextRules(typeEnd, m_t.at(nameAt).text, width, table);
        else if (isOneOf(type, {"decimal", "numeric", "money", "smallmoney"}))
            m_t[typeAt].text += QLatin1String(SqlTranslator::realSuffix);
    }

    // int identity(a,b) ... PRIMARY KEY -> INTEGER PRIMARY KEY AUTOINCREMENT ...
    void rewriteIdentity(qsizetype typeAt, qsizetype typeEnd, qsizetype end)
    {
        // Example: id int identity(1,1) primary key. First " primary key" is removed with its
        // leading blank; it lies after identityEnd, so typeAt and identityEnd stay valid for the
        // second removal, which drops int identity(1,1) and puts one Word in its place, giving id
        // INTEGER PRIMARY KEY AUTOINCREMENT. Seed and increment are dropped.
        const qsizetype identityAt = nextSignificant(m_t, typeEnd, end);
        // An integer column without IDENTITY is left as declared.
        if (identityAt >= end || !m_t.at(identityAt).isWord("identity"))
            return;
        qsizetype identityEnd = identityAt + 1;
        const qsizetype open = nextSignificant(m_t, identityEnd, end);
        if (open < end && m_t.at(open).isPunct('('))
            identityEnd = matchingClose(m_t, open, end);

        for (qsizetype p = identityEnd; p < end; ++p) {
            if (!m_t.at(p).isWord("primary"))
                continue;
            const qsizetype key = nextSignificant(m_t, p + 1, end);
            // PRIMARY not followed by KEY ends the search and reaches the throw below.
            if (key >= end || !m_t.at(key).isWord("key"))
                break;
            // p - 1 is at least typeAt here, so the check never reads before the list.
            const qsizetype from = m_t.at(p - 1).kind == SqlToken::Space ? p - 1 : p;
            m_t.remove(from, key + 1 - from);
            m_t.remove(typeAt, identityEnd - typeAt);
            m_t.insert(typeAt, token(SqlToken::Word, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")));
            return;
        }
        // Also reached when no PRIMARY KEY follows the identity within this column's run.
        throw TsqlError(QStringLiteral("An identity column must be the table's PRIMARY KEY on the embedded store."));
    }

    void addTextRules(qsizetype at, const QString &column, const QString &width, const QString &table)
    {
        // Example: name varchar(20) in table t gets COLLATE MSSQL CHECK (varchar_fits(name, 20,
        // 't', 'name')); the column goes in once as written, as the checked value, and once
        // unquoted as a string literal. The whole text is one Word token starting with a blank.
        QString rules = QStringLiteral(" COLLATE %1").arg(QLatin1String(SqlTranslator::textCollation));
        if (!width.isEmpty())
            rules += QStringLiteral(" CHECK (%1(%2, %3, %4, %5))")
                         .arg(QLatin1String(SqlTranslator::widthCheckFunction), column, width, stringLiteral(table),
                              stringLiteral(unquotedName(column)));
        m_t.insert(at, token(SqlToken::Word, rules));
    }

    // --- expressions --------------------------------------------------------------------

    // The text literals given as DateDiff's dates, which SQL Server reads as datetime2.
    QList<qsizetype> dateDiffArguments() const
    {
        // Collects indices of String tokens at top level in a DateDiff's second or later argument;
        // strings nested in parentheses are not taken. The indices stay valid in rewriteLiterals
        // because that pass only changes token texts.
        QList<qsizetype> texts;
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            if (!m_t.at(i).isWord("datediff"))
                continue;
            const qsizetype open = nextSignificant(m_t, i + 1);
            if (open >= m_t.size() || !m_t.at(open).isPunct('('))
                continue;
            const qsizetype close = matchingClose(m_t, open, m_t.size());
            int depth = 0;
            int argument = 0;
            // Stopping before close - 1 leaves out the closing ')'.
            for (qsizetype k = open + 1; k < close - 1; ++k) {
                const SqlToken &a = m_t.at(k);
                if (a.isPunct('('))
                    ++depth;
                else if (a.isPunct(')'))
                    --depth;
                else if (depth == 0 && a.isPunct(','))
                    ++argument;
                else if (depth == 0 && argument > 0 && a.kind == SqlToken::String)
                    texts << k;
            }
        }
        return texts;
    }

    // Text literals SQL Server reads as dates take the stored form, so that
    // they compare with the stored date-times as the instants do.
    void rewriteLiterals()
    {
        const QList<qsizetype> dateDiffTexts = dateDiffArguments();
        const SqlToken *previous = nullptr;
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            SqlToken &t = m_t[i];
            // A string right after AS, such as an alias written 'Total', is never read as a date.
            if (t.kind == SqlToken::String && !(previous && previous->isWord("as"))) {
                // Drops the outer quotes; a doubled quote inside stays doubled.
                const QStringView text = QStringView(t.text).mid(1, t.text.size() - 2);
                // DateDiff's date arguments get their order from datetime2Order; every other
                // literal uses the session's order set by SET DATEFORMAT.
                const SqlDates::Order order = dateDiffTexts.contains(i)
                                                  ? SqlDates::datetime2Order(text, m_session.dateOrder)
                                                  : m_session.dateOrder;
                const SqlDates::Reading reading = SqlDates::read(text, order, false);
                // Text that reads as an out-of-range date fails the statement; text that is no
                // date keeps its token unchanged.
                if (reading.status == SqlDates::Reading::OutOfRange)
                    throw SqlServerErrors::dateOutOfRange();
                if (reading.status == SqlDates::Reading::Date) {
                    // The original text is kept in dateLiteral before text is replaced by the
                    // stored form.
                    t.dateLiteral = t.text;
                    t.text = QLatin1Char('\'') + SqlDates::stored(reading.value) + QLatin1Char('\'');
                }
            }
            // previous points into m_t, which this loop never resizes, so the pointer stays valid.
            if (t.isSignificant())
                previous = &t;
        }
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            // Renamed only when a '(' follows, so a column or alias named IsNull is untouched.
            if (!m_t.at(i).isWord("isnull"))
                continue;
            const qsizetype open = nextSignificant(m_t, i + 1);
            if (open < m_t.size() && m_t.at(open).isPunct('('))
                m_t[i].text = QStringLiteral("ifnull");
        }
    }

    void rewriteTop()
    {
        // Each Select with a Top pushes its count with the parenthesis depth it sits at; the ')'
        // ending that depth, or the statement's end for depth 0, is where its LIMIT goes. Example:
        // select top 5 * from (select top 2 x from t) s becomes select * from (select x from t
        // LIMIT 2) s LIMIT 5.
        struct PendingLimit {
            int depth;
            QString count;
        };
        QList<PendingLimit> limits;
        int depth = 0;
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            const SqlToken &t = m_t.at(i);
            if (t.isWord("select")) {
                QString count;
                if (takeTop(i + 1, count))
                    limits.append({depth, count});
            } else if (t.isPunct('(')) {
                ++depth;
            } else if (t.isPunct(')')) {
                // The LIMIT goes in before this ')', moving it one place on; i is set to its new
                // index so the ')' is not seen twice and depth stays in step.
                while (!limits.isEmpty() && limits.last().depth == depth) {
                    i = appendLimit(i, limits.takeLast().count);
                }
                --depth;
            }
        }
        // Limits still pending belong to selects outside any parentheses and go at the end of the
        // statement.
        while (!limits.isEmpty())
            appendLimit(m_t.size(), limits.takeLast().count);
    }

    // Removes "[Distinct] Top n" / "Top (n)" after a Select; true when found.
    bool takeTop(qsizetype afterSelect, QString &count)
    {
        // DISTINCT stays in place; only TOP and its count are removed.
        qsizetype top = nextSignificant(m_t, afterSelect);
        if (top < m_t.size() && m_t.at(top).isWord("distinct"))
            top = nextSignificant(m_t, top + 1);
        if (top >= m_t.size() || !m_t.at(top).isWord("top"))
            return false;
        qsizetype n = nextSignificant(m_t, top + 1);
        qsizetype end = n + 1;
        // The parenthesised form needs a single Number inside: TOP (1+1) returns false at the next
        // check and TOP (@n) at the Number check, both leaving the statement unchanged.
        if (n < m_t.size() && m_t.at(n).isPunct('(')) {
            end = matchingClose(m_t, n, m_t.size());
            n = nextSignificant(m_t, n + 1);
            if (end != nextSignificant(m_t, n + 1) + 1)
                return false;
        }
        if (n >= m_t.size() || m_t.at(n).kind != SqlToken::Number)
            return false;
        count = m_t.at(n).text;
        if (end < m_t.size() && m_t.at(end).kind == SqlToken::Space)
            ++end; // the blank that followed the count
        // For TOP 10 the removal covers TOP, its blank, 10 and the blank after it, so no double
        // blank is left.
        m_t.remove(top, end - top);
        return true;
    }

    // Puts " LIMIT n" after the last significant token before index before;
    // returns the new index of the token that was at before.
    qsizetype appendLimit(qsizetype before, const QString &count)
    {
        // Steps back over trailing blanks and comments so LIMIT follows the last real token; a
        // trailing -- comment would otherwise swallow the LIMIT up to its line end.
        qsizetype at = before;
        while (at > 0 && !m_t.at(at - 1).isSignificant())
            --at;
        m_t.insert(at, token(SqlToken::Word, QStringLiteral(" LIMIT ") + count));
        // Exactly one token was inserted at or before before, so the old token there now sits one
        // place later.
        return before + 1;
    }

    Tokens m_t;
    const SqlSession &m_session;
    const SchemaLookup &m_schema;
};

// Drops leading "SET DATEFORMAT x" commands from a statement into the
// session; true when the statement held nothing else.
bool takeDateFormat(Tokens &statement, SqlSession &session)
{
    // Loops so that several SET DATEFORMAT commands in a row are all taken; the first other text
    // ends the loop with false and stays in the statement. Each removal runs from SET through the
    // format word.
    for (;;) {
        const qsizetype set = nextSignificant(statement, 0);
        if (set >= statement.size())
            return false;
        const qsizetype keyword = nextSignificant(statement, set + 1);
        if (!statement.at(set).isWord("set") || keyword >= statement.size()
            || !statement.at(keyword).isWord("dateformat"))
            return false;
        const qsizetype format = nextSignificant(statement, keyword + 1);
        // A missing format word, or one orderNamed does not know, throws; the session keeps the
        // orders taken by earlier rounds.
        const auto order = format < statement.size() ? SqlDates::orderNamed(statement.at(format).text) : std::nullopt;
        if (!order)
            throw SqlServerErrors::unsupported(QStringLiteral("this SET DATEFORMAT (mdy, dmy, ymd, ydm, myd, dym)"));
        session.dateOrder = *order;
        statement.remove(set, format + 1 - set);
        if (nextSignificant(statement, 0) >= statement.size())
            return true;
    }
}

// Takes a whole "SET IDENTITY_INSERT table ON|OFF" into the session; false
// for any other statement. One table at a time, and only one with an identity.
bool takeIdentityInsert(const Tokens &statement, SqlSession &session, const SchemaLookup &schema)
{
    // An empty statement puts keyword past the end and so gives false.
    const qsizetype set = nextSignificant(statement, 0);
    const qsizetype keyword = nextSignificant(statement, set + 1);
    if (keyword >= statement.size() || !statement.at(set).isWord("set")
        || !statement.at(keyword).isWord("identity_insert"))
        return false;
    const qsizetype name = nextSignificant(statement, keyword + 1);
    const qsizetype state = nextSignificant(statement, name + 1);
    // Only SET IDENTITY_INSERT, one name token, then ON or OFF with nothing after is accepted;
    // anything else after IDENTITY_INSERT is a syntax error.
    if (state >= statement.size() || nextSignificant(statement, state + 1) < statement.size()
        || !(statement.at(state).isWord("on") || statement.at(state).isWord("off")))
        throw TsqlError(QStringLiteral("Incorrect syntax near 'IDENTITY_INSERT'."));
    const QString table = unquotedName(statement.at(name).text);
    // Without a schema lookup every table counts as missing, giving error 208.
    const QList<SqlColumn> columns = schema ? schema(table) : QList<SqlColumn>{};
    if (columns.isEmpty())
        throw SqlServerErrors::make(208, QStringLiteral("Invalid object name '%1'.").arg(table));
    if (std::none_of(columns.cbegin(), columns.cend(), [](const SqlColumn &c) { return c.identity; }))
        throw SqlServerErrors::noIdentity(table);
    // OFF clears the setting only for the table that holds it; OFF for another table, or ON again
    // for the same table, changes nothing, while ON for a second table throws.
    if (statement.at(state).isWord("off")) {
        if (session.identityInsert.compare(table, Qt::CaseInsensitive) == 0)
            session.identityInsert.clear();
    } else if (session.identityInsert.isEmpty()) {
        session.identityInsert = table;
    } else if (session.identityInsert.compare(table, Qt::CaseInsensitive) != 0) {
        throw SqlServerErrors::identityInsertAlreadyOn(session.identityInsert, table);
    }
    return true;
}

} // namespace

QList<SqlToken> SqlTranslator::tokenize(const QString &s)
{
    // Every character lands in exactly one non-empty token and texts are taken unchanged, so
    // joining the tokens gives the input back. Anything not matched below is a one-character
    // Punct, so <= is two tokens.
    QList<SqlToken> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Looks one character ahead, giving a null QChar past the end.
    auto next = [&s, n](qsizetype k) { return k + 1 < n ? s.at(k + 1) : QChar(); };
    while (i < n) {
        const QChar c = s.at(i);
        qsizetype end = i + 1;
        SqlToken::Kind kind = SqlToken::Punct;
        if (c.isSpace()) {
            kind = SqlToken::Space;
            while (end < n && s.at(end).isSpace())
                ++end;
        } else if (c == QLatin1Char('-') && next(i) == QLatin1Char('-')) {
            kind = SqlToken::Comment;
            // A line comment stops before its newline, which becomes Space; an unclosed block
            // comment or quoted run takes the rest of the text.
            end = s.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
        } else if (c == QLatin1Char('/') && next(i) == QLatin1Char('*')) {
            kind = SqlToken::Comment;
            end = s.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'')) {
            kind = SqlToken::String;
            end = quotedEnd(s, i, QLatin1Char('\''));
        } else if (c == QLatin1Char('[')) {
            kind = SqlToken::QuotedName;
            end = quotedEnd(s, i, QLatin1Char(']'));
        } else if (c == QLatin1Char('"')) {
            kind = SqlToken::QuotedName;
            end = quotedEnd(s, i, QLatin1Char('"'));
        } else if (c == QLatin1Char(':') && isIdentStart(next(i))) {
            kind = SqlToken::Parameter;
            end = i + 2;
            while (end < n && isIdentPart(s.at(end)))
                ++end;
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(next(i)))) {
            kind = SqlToken::Number;
            end = numberEnd(s, i);
        } else if (isIdentStart(c)) {
            kind = SqlToken::Word;
            while (end < n && isIdentPart(s.at(end)))
                ++end;
        }
        tokens.append(SqlToken{kind, s.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

QList<QList<SqlToken>> SqlTranslator::statements(const QString &tsql)
{
    const QList<SqlToken> tokens = tokenize(tsql);
    QList<QList<SqlToken>> result;
    qsizetype start = 0;
    // Uses <= so a final part is always appended: "a; b;" gives "a", " b" and an empty statement,
    // and an empty batch gives one empty statement. Semicolons inside strings or comments are not
    // Punct tokens and never split.
    while (start <= tokens.size()) {
        // A trigger's BEGIN ... END body holds semicolons of its own.
        const qsizetype first = nextSignificant(tokens, start);
        // Only a statement starting with CREATE counts BEGIN and CASE against END, so semicolons
        // inside a trigger body do not end it.
        const bool create = first < tokens.size() && tokens.at(first).isWord("create");
        int depth = 0;
        qsizetype end = start;
        for (; end < tokens.size(); ++end) {
            const SqlToken &t = tokens.at(end);
            if (create && (t.isWord("begin") || t.isWord("case")))
                ++depth;
            else if (create && t.isWord("end"))
                --depth;
            else if (depth <= 0 && t.isPunct(';'))
                break;
        }
        result.append(tokens.mid(start, end - start));
        start = end + 1;
    }
    return result;
}

bool SqlTranslator::runsSomething(const QList<SqlToken> &statement)
{
    // Works on a copy with a scratch session, so neither the statement nor the caller's session
    // changes.
    Tokens rest = statement;
    SqlSession scratch;
    try {
        takeDateFormat(rest, scratch);
    } catch (const TsqlError &) {
        return true; // the error comes when it runs
    }
    return nextSignificant(rest, 0) < rest.size();
}

QString SqlTranslator::translateStatement(const QList<SqlToken> &statement, SqlSession &session,
                                          const SchemaLookup &schema)
{
    Tokens rest = statement;
    // Errors from SET DATEFORMAT reach the caller, and a format already taken stays in session
    // even when a later step throws.
    takeDateFormat(rest, session);
    // A handled SET IDENTITY_INSERT yields no SQL; its effect lives only in the session.
    if (takeIdentityInsert(rest, session, schema))
        return {};
    QString sql;
    for (const SqlToken &t : StatementTranslator(std::move(rest), session, schema).run())
        sql += t.text;
    return sql;
}

SqlTranslator::Result SqlTranslator::translate(const QString &tsql, const SchemaLookup &schema)
{
    Result result;
    // One session per call, so DATEFORMAT and IDENTITY_INSERT carry across the statements of this
    // batch but not into the next call.
    SqlSession session;
    const QList<QList<SqlToken>> parts = statements(tsql);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool something = runsSomething(parts.at(i));
        result.sql += translateStatement(parts.at(i), session, schema);
        if (something)
            ++result.statementCount;
        // A ';' follows each part that runs something, except the last; a part holding only SET
        // DATEFORMAT adds no separator and no count, so SET DATEFORMAT dmy; select 1 has a count
        // of 1 and no ';' after its first part.
        if (i + 1 < parts.size() && something)
            result.sql += QLatin1Char(';');
    }
    return result;
}
