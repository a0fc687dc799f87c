#include "SqlExpressions.h"

#include "SqlDates.h"
#include "SqlRuntime.h"
#include "SqlServerErrors.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace {

using Tokens = QList<SqlToken>;

// The lowercase words isKeyword treats as reserved: a keyword does not start an operand (LEFT or
// RIGHT before a parenthesis excepted), stops table-name scanning in collectTables, and is not
// read as an alias in walk or insertSelect.
const QSet<QString> &keywords()
{
    static const QSet<QString> words{
        QStringLiteral("select"),  QStringLiteral("distinct"), QStringLiteral("all"),       QStringLiteral("top"),
        QStringLiteral("from"),    QStringLiteral("where"),    QStringLiteral("and"),       QStringLiteral("or"),
        QStringLiteral("not"),     QStringLiteral("on"),       QStringLiteral("join"),      QStringLiteral("inner"),
        QStringLiteral("left"),    QStringLiteral("right"),    QStringLiteral("outer"),     QStringLiteral("full"),
        QStringLiteral("cross"),   QStringLiteral("group"),    QStringLiteral("order"),     QStringLiteral("by"),
        QStringLiteral("having"),  QStringLiteral("as"),       QStringLiteral("in"),        QStringLiteral("is"),
        QStringLiteral("like"),    QStringLiteral("between"),  QStringLiteral("when"),      QStringLiteral("then"),
        QStringLiteral("else"),    QStringLiteral("end"),      QStringLiteral("set"),       QStringLiteral("values"),
        QStringLiteral("into"),    QStringLiteral("insert"),   QStringLiteral("update"),    QStringLiteral("delete"),
        QStringLiteral("union"),   QStringLiteral("except"),   QStringLiteral("intersect"), QStringLiteral("exists"),
        QStringLiteral("asc"),     QStringLiteral("desc"),     QStringLiteral("limit"),     QStringLiteral("escape"),
        QStringLiteral("collate"), QStringLiteral("over"),     QStringLiteral("partition"), QStringLiteral("default"),
        QStringLiteral("with"),    QStringLiteral("offset"),   QStringLiteral("rows"),      QStringLiteral("glob")};
    return words;
}

// Only Word tokens are tested, lowercased first, so a QuotedName token is never a keyword,
// whatever its text.
bool isKeyword(const SqlToken &t) { return t.kind == SqlToken::Word && keywords().contains(t.text.toLower()); }

bool isOneOf(const SqlToken &t, std::initializer_list<const char *> words)
{
    // Each word is compared through SqlToken::isWord, so the match follows that method's rules.
    return std::any_of(words.begin(), words.end(), [&t](const char *w) { return t.isWord(w); });
}

// Functions whose result is a text: compared under the collation.
bool returnsText(const QString &function)
{
    // Looked up with the lowercased name functionCall passes on; functionType gives these calls a
    // text type, which earns them a COLLATE clause.
    static const QSet<QString> names{QStringLiteral("upper"),  QStringLiteral("lower"),     QStringLiteral("ltrim"),
                                     QStringLiteral("rtrim"),  QStringLiteral("trim"),      QStringLiteral("replace"),
                                     QStringLiteral("substr"), QStringLiteral("substring"), QStringLiteral("left"),
                                     QStringLiteral("right"),  QStringLiteral("char"),      QStringLiteral("concat")};
    return names.contains(function);
}

using SqlTokens::matchingClose;
using SqlTokens::nextSignificant;

// Depth-0 commas between begin and end split it into ranges.
QList<std::pair<qsizetype, qsizetype>> splitAtCommas(const Tokens &t, qsizetype begin, qsizetype end)
{
    QList<std::pair<qsizetype, qsizetype>> parts;
    // depth counts parentheses so that commas inside nested calls stay in their argument: "a, f(b,
    // c)" gives the ranges "a" and " f(b, c)". Each range is half-open, and its end is the
    // position of the comma that closes it, which functionCall copies back into its output.
    int depth = 0;
    qsizetype start = begin;
    for (qsizetype i = begin; i < end; ++i) {
        if (t.at(i).isPunct('('))
            ++depth;
        else if (t.at(i).isPunct(')'))
            --depth;
        else if (depth == 0 && t.at(i).isPunct(','))
            parts.append({std::exchange(start, i + 1), i});
    }
    // The last range is always appended, so an empty span still yields one empty range, and n
    // depth-0 commas yield n + 1 ranges.
    parts.append({start, end});
    return parts;
}

QString textOf(const Tokens &t, qsizetype begin, qsizetype end)
{
    QString s;
    // Token texts are joined as they stand, spaces included, and only the ends are trimmed:
    // "decimal ( 18 , 2 )" keeps its inner spaces.
    for (qsizetype i = begin; i < end; ++i)
        s += t.at(i).text;
    return s.trimmed();
}

QString unquoted(const QString &name)
{
    // Drops the first and last character of a name opened by [ or ", as in [Order Date] to Order
    // Date; any other name is returned unchanged.
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('"'))))
        return name.mid(1, name.size() - 2);
    return name;
}

SqlToken word(const QString &text) { return SqlToken{SqlToken::Word, text}; }
SqlToken punct(char c) { return SqlToken{SqlToken::Punct, QString(QLatin1Char(c))}; }
SqlToken number(long long n) { return SqlToken{SqlToken::Number, QString::number(n)}; }
SqlToken string(const QString &text)
{
    QString escaped = text;
    // Single quotes are doubled as in T-SQL, so O'Brien becomes the literal 'O''Brien'.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return SqlToken{SqlToken::String, QLatin1Char('\'') + escaped + QLatin1Char('\'')};
}

Tokens call(const char *name, const QList<Tokens> &args)
{
    Tokens out{word(QLatin1String(name)), punct('(')};
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i > 0)
            out << punct(',');
        Tokens arg = args.at(i);
        // Trailing spaces or comments of each argument are dropped so the comma or closing
        // parenthesis follows the value directly; leading ones are kept.
        while (!arg.isEmpty() && !arg.last().isSignificant())
            arg.removeLast();
        out += arg;
    }
    out << punct(')');
    return out;
}

void addCollation(Tokens &tokens)
{
    // Appends " COLLATE " and the translator's text collation as separate tokens with spaces
    // between them, so the value is compared under that collation.
    tokens << SqlToken{SqlToken::Space, QStringLiteral(" ")} << word(QStringLiteral("COLLATE"))
           << SqlToken{SqlToken::Space, QStringLiteral(" ")} << word(QLatin1String(SqlTranslator::textCollation));
}

SqlType literalType(const QString &literal)
{
    // Any exponent makes the literal a float(53), whatever its digits.
    if (literal.contains(QLatin1Char('e')) || literal.contains(QLatin1Char('E')))
        return {SqlType::Float, 53, 0};
    const qsizetype point = literal.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? literal : literal.left(point);
    // Leading zeros do not count as digits of precision: "007.50" gives the whole part "7" and
    // scale 2, hence decimal(3,2).
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (point < 0) {
        bool ok = false;
        const long long value = literal.toLongLong(&ok);
        // A whole number within int range is an int; "3000000000", or a number too long for 64
        // bits, becomes a decimal with one digit of precision per integral digit, capped at 38, so
        // that one is decimal(10,0).
        if (ok && value <= 2147483647LL)
            return SqlType::integer();
        return SqlType::decimal(qMin(int(whole.size()), 38), 0);
    }
    const int scale = int(literal.size() - point - 1);
    // Precision counts integral and fractional digits and is at least 1: "0.5" has no integral
    // digit once the zero is stripped and gives decimal(1,1).
    return SqlType::decimal(qMax(1, int(whole.size()) + scale), scale);
}

SqlType functionType(const QString &name, const QList<SqlType> &args)
{
    // args.value(0) yields a default SqlType when the call has no arguments.
    const SqlType first = args.value(0);
    if (name == QLatin1String("count") || name == QLatin1String("len") || name == QLatin1String("charindex")
        || name == QLatin1String("datediff") || name == QLatin1String("length"))
        return SqlType::integer();
    if (name == QLatin1String("sum")) {
        // SUM keeps a decimal's scale but widens it to precision 38, and turns bit into int.
        if (first.kind == SqlType::Decimal)
            return SqlType::decimal(38, first.scale);
        return first.kind == SqlType::Bit ? SqlType::integer() : first;
    }
    if (name == QLatin1String("avg")) {
        // AVG of decimal(10,2) gives decimal(38,6), since its scale is at least 6.
        if (first.kind == SqlType::Decimal)
            return SqlType::decimal(38, qMax(6, first.scale));
        return first;
    }
    if (name == QLatin1String("min") || name == QLatin1String("max") || name == QLatin1String("abs")
        || name == QLatin1String("round") || name == QLatin1String("floor") || name == QLatin1String("ceiling"))
        return first;
    if (name == QLatin1String("ifnull") || name == QLatin1String("coalesce"))
        return first.isKnown() ? first : args.value(1);
    if (name == QLatin1String("getdate"))
        return SqlType::dateTime();
    if (returnsText(name) || name == QLatin1String("format"))
        return SqlType::text();
    // Any other function gets an unknown type.
    return SqlType::unknown();
}

} // namespace

SqlExpressions::SqlExpressions(const SqlSession &session, const SchemaLookup &schema)
    : m_session(session), m_schema(schema)
{
}

QList<SqlToken> SqlExpressions::rewrite(const QList<SqlToken> &statement)
{
    // Tables must be known before the walk so columnType can type column operands; collectTables
    // adds to m_tables and m_tableOrder, which this method does not clear.
    collectTables(statement);
    const qsizetype first = nextSignificant(statement, 0, statement.size());
    // The first significant token picks the path: INSERT and UPDATE convert assigned values to
    // their columns' types, every other statement is only walked.
    if (first < statement.size() && statement.at(first).isWord("insert"))
        return insertStatement(statement, first);
    if (first < statement.size() && statement.at(first).isWord("update"))
        return updateStatement(statement, first);
    return walk(statement, 0, statement.size());
}

// --- tables and columns -------------------------------------------------------------

void SqlExpressions::collectTables(const Tokens &t)
{
    // Scans the whole statement, subqueries included, for FROM, JOIN, UPDATE and INTO; only after
    // FROM does a comma continue the table list.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isKeyword(t.at(i)))
            continue;
        const bool list = t.at(i).isWord("from");
        if (!list && !t.at(i).isWord("join") && !t.at(i).isWord("update") && !t.at(i).isWord("into"))
            continue;
        qsizetype k = i;
        do {
            k = nextSignificant(t, k + 1, t.size());
            // Stops at anything that is not a plain or quoted name, or at a keyword: "FROM (SELECT
            // ...)" records nothing here, while the inner FROM is found later by the outer loop.
            if (k >= t.size() || (t.at(k).kind != SqlToken::Word && t.at(k).kind != SqlToken::QuotedName)
                || isKeyword(t.at(k)))
                break;
            QString table = unquoted(t.at(k).text);
            k = nextSignificant(t, k + 1, t.size());
            // For dbo.Orders each dotted part replaces the one before it, so the last part names
            // the table.
            while (k + 1 < t.size() && t.at(k).isPunct('.')) { // schema.table
                k = nextSignificant(t, k + 1, t.size());
                table = unquoted(t.at(k).text);
                k = nextSignificant(t, k + 1, t.size());
            }
            // Keys are lowercased for case-insensitive lookup and map to the table's own spelling;
            // "FROM dbo.Orders o" stores orders and o, both for Orders.
            m_tables.insert(table.toLower(), table);
            // The order of appearance drives unqualified column lookups and gives updateStatement
            // its target table.
            m_tableOrder.append(table);
            // An optional AS is skipped; the next non-keyword name is taken as the alias.
            if (k < t.size() && t.at(k).isWord("as"))
                k = nextSignificant(t, k + 1, t.size());
            if (k < t.size() && (t.at(k).kind == SqlToken::Word || t.at(k).kind == SqlToken::QuotedName)
                && !isKeyword(t.at(k))) {
                m_tables.insert(unquoted(t.at(k).text).toLower(), table);
                k = nextSignificant(t, k + 1, t.size());
            }
        } while (list && k < t.size() && t.at(k).isPunct(','));
    }
}

QList<SqlColumn> SqlExpressions::columnsOf(const QString &table)
{
    // Without a schema lookup no columns are known, so columns type as unknown and INSERT falls
    // back to a plain walk.
    return m_schema ? m_schema(table) : QList<SqlColumn>{};
}

SqlType SqlExpressions::columnType(const QString &qualifier, const QString &column)
{
    // An unqualified name is searched in every recorded table in order of appearance, and the
    // first table that has it wins; a qualifier is resolved through the alias map.
    const QStringList tables = qualifier.isEmpty() ? m_tableOrder : QStringList{m_tables.value(qualifier.toLower())};
    for (const QString &table : tables) {
        for (const SqlColumn &c : columnsOf(table)) {
            // Column names match case-insensitively; the declared type text becomes the SqlType.
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return SqlType::fromDeclared(c.declaredType);
        }
    }
    return SqlType::unknown();
}

// --- expressions ---------------------------------------------------------------------

bool SqlExpressions::startsOperand(const Tokens &t, qsizetype i, qsizetype end) const
{
    // Decides whether token i can begin an operand, so walk knows where a chain starts.
    const SqlToken &tok = t.at(i);
    switch (tok.kind) {
    case SqlToken::Number:
    case SqlToken::String:
    case SqlToken::Parameter:
    case SqlToken::QuotedName:
        return true;
    case SqlToken::Word:
        if (!isKeyword(tok))
            return true;
        // LEFT and RIGHT are join keywords but functions when a parenthesis follows: LEFT(name, 2)
        // starts an operand, LEFT JOIN does not.
        if (tok.isWord("left") || tok.isWord("right")) { // the functions, not the joins
            const qsizetype open = nextSignificant(t, i + 1, end);
            return open < end && t.at(open).isPunct('(');
        }
        return tok.isWord("null") || tok.isWord("case");
    case SqlToken::Punct:
        if (tok.isPunct('('))
            return true;
        // A sign starts an operand only when one follows it, checked recursively, so "- -5" does
        // while a lone "-" before FROM does not.
        if (tok.isPunct('-') || tok.isPunct('+')) {
            const qsizetype next = nextSignificant(t, i + 1, end);
            return next < end && startsOperand(t, next, end);
        }
        return false;
    default:
        return false;
    }
}

namespace {

struct Emitted {
    // begin and end mark where an operand chain was placed in walk's output, so the passes after
    // the walk can find and replace it; dateLiteral is copied from a string token and stays empty
    // for operands that are not string literals.
    qsizetype begin, end; // in the output
    SqlType type;
    QString dateLiteral;
};

bool onlyBetween(const Tokens &out, qsizetype begin, qsizetype end, const std::function<bool(const SqlToken &)> &what)
{
    // True only when the range holds at least one significant token and each passes the test;
    // spaces alone give false, so chains with nothing between them are never paired.
    bool any = false;
    for (qsizetype i = begin; i < end; ++i) {
        if (!out.at(i).isSignificant())
            continue;
        if (!what(out.at(i)))
            return false;
        any = true;
    }
    return any;
}

// A punctuation token counts as a comparison when its text occurs within "<>=!", as "=", "<" and
// "<>" do.
bool isComparison(const SqlToken &t) { return t.kind == SqlToken::Punct && QStringLiteral("<>=!").contains(t.text); }

// A text compared with a number or a date is converted to the other side's
// type, as SQL Server's data type precedence has it: '' = 0 holds, 'abc' = 1
// fails. Which chains, and to what type.
QList<std::pair<qsizetype, SqlType>> comparedTexts(const Tokens &out, const QList<Emitted> &chains)
{
    // A text carrying a dateLiteral is not plain here, and a date outranks text only when it is
    // not such a literal; those literals are left to keepTextLiterals.
    const auto plainText = [](const Emitted &e) { return e.type.kind == SqlType::Text && e.dateLiteral.isEmpty(); };
    const auto ranksAbove = [](const Emitted &e) {
        return e.type.isNumber()
               || ((e.type.kind == SqlType::DateTime || e.type.kind == SqlType::Date) && e.dateLiteral.isEmpty());
    };
    QList<std::pair<qsizetype, SqlType>> texts;
    // Only neighbouring chains joined by comparison tokens are paired: for "code = 5" with code a
    // varchar, chain 0 is listed with int as its target type.
    for (qsizetype k = 0; k + 1 < chains.size(); ++k) {
        const Emitted &a = chains.at(k), &b = chains.at(k + 1);
        if (!onlyBetween(out, a.end, b.begin, isComparison))
            continue;
        if (plainText(a) && ranksAbove(b))
            texts.append({k, b.type});
        else if (plainText(b) && ranksAbove(a))
            texts.append({k + 1, a.type});
    }
    return texts;
}

// SQL Server reads a text literal as a date only beside a date: compared
// with a varchar (=, <>, <, ..., BETWEEN) it stays the text it was.
void keepTextLiterals(Tokens &out, const QList<Emitted> &chains)
{
    const auto comparison = isComparison;
    QList<const Emitted *> restore;
    for (qsizetype k = 0; k + 1 < chains.size(); ++k) {
        const Emitted &a = chains.at(k), &b = chains.at(k + 1);
        if (onlyBetween(out, a.end, b.begin, comparison)) {
            // A date literal beside a text across a comparison is put back as the text it was, on
            // either side.
            if (!a.dateLiteral.isEmpty() && b.type.kind == SqlType::Text)
                restore << &a;
            if (!b.dateLiteral.isEmpty() && a.type.kind == SqlType::Text)
                restore << &b;
        }
        // For "name BETWEEN x AND y" with name a text, each bound that is a date literal is
        // restored too.
        if (k + 2 < chains.size() && a.type.kind == SqlType::Text
            && onlyBetween(out, a.end, b.begin, [](const SqlToken &t) { return t.isWord("between"); })
            && onlyBetween(out, b.end, chains.at(k + 2).begin, [](const SqlToken &t) { return t.isWord("and"); })) {
            for (const Emitted *e : {&b, &chains.at(k + 2)}) {
                if (!e->dateLiteral.isEmpty())
                    restore << e;
            }
        }
    }
    // Sorting by descending position lets each replacement leave the positions still to do intact;
    // after sorting, a chain pushed twice, by a comparison and by BETWEEN, sits beside its copy,
    // and std::unique drops it.
    std::sort(restore.begin(), restore.end(), [](const Emitted *x, const Emitted *y) { return x->begin > y->begin; });
    restore.erase(std::unique(restore.begin(), restore.end()), restore.end());
    for (const Emitted *e : restore) {
        Tokens literal{SqlToken{SqlToken::String, e->dateLiteral}};
        addCollation(literal);
        // The chain's leading spaces are kept; everything from its first significant token to its
        // end becomes the literal's text plus COLLATE.
        qsizetype at = e->begin;
        while (at < e->end && !out.at(at).isSignificant())
            ++at;
        out.remove(at, e->end - at);
        for (qsizetype n = 0; n < literal.size(); ++n)
            out.insert(at + n, literal.at(n));
    }
}

} // namespace

QList<SqlToken> SqlExpressions::walk(const Tokens &t, qsizetype begin, qsizetype end, SqlType *single)
{
    // Copies the range token by token; each operand chain is replaced by chain's rewritten form
    // and recorded in emitted for the passes at the end.
    Tokens out;
    QList<Emitted> emitted;
    bool afterOperand = false;
    int chains = 0;
    bool others = false;
    SqlType last;
    const SqlToken *previous = nullptr;
    qsizetype i = begin;
    while (i < end) {
        const SqlToken &tok = t.at(i);
        if (!tok.isSignificant()) {
            out << tok;
            ++i;
            continue;
        }
        // A name right after AS is an alias, never an operand, even when it could start one.
        const bool alias = previous && previous->isWord("as");
        // afterOperand keeps a name that follows an operand, such as total in "price total", from
        // being read as a new operand.
        if (!afterOperand && !alias && startsOperand(t, i, end)) {
            Operand o = chain(t, i, end);
            emitted.append({out.size(), out.size() + o.tokens.size(), o.type, o.dateLiteral});
            out += o.tokens;
            last = o.type;
            ++chains;
            afterOperand = true;
            previous = &t.at(o.next - 1);
            i = o.next;
            continue;
        }
        out << tok;
        others = true;
        // After a plain name, a quoted name or a string alias the next name is again copied as it
        // is; a keyword or punctuation clears the flag, so in "WHERE x" or "= x" x starts a chain.
        afterOperand = (tok.kind == SqlToken::Word && !isKeyword(tok)) || tok.kind == SqlToken::QuotedName
                       || (alias && tok.kind == SqlToken::String);
        previous = &tok;
        ++i;
    }
    if (single)
        *single = chains == 1 && !others ? last : SqlType::unknown();
    const auto texts = comparedTexts(out, emitted);
    // Converted from the last pair backwards so each replacement leaves earlier positions valid;
    // the chains after it are shifted by the change in size so keepTextLiterals still finds them.
    for (auto it = texts.crbegin(); it != texts.crend(); ++it) {
        Emitted &e = emitted[it->first];
        qsizetype from = e.begin;
        while (from < e.end && !out.at(from).isSignificant())
            ++from;
        // Style -2 and no target name, as castCall uses.
        const Tokens converted = convertCallTokens(out.mid(from, e.end - from), it->second, e.type, -2, QString());
        out.remove(from, e.end - from);
        for (qsizetype n = 0; n < converted.size(); ++n)
            out.insert(from + n, converted.at(n));
        const qsizetype shift = converted.size() - (e.end - from);
        e.end += shift;
        for (qsizetype k = it->first + 1; k < emitted.size(); ++k) {
            emitted[k].begin += shift;
            emitted[k].end += shift;
        }
        // The chain now has the other side's type, so keepTextLiterals no longer treats it as a
        // text.
        e.type = it->second;
    }
    keepTextLiterals(out, emitted);
    return out;
}

SqlExpressions::Operand SqlExpressions::chain(const Tokens &t, qsizetype i, qsizetype end)
{
    // Collects operand, operator, operand, ... while a single-character arithmetic operator is
    // followed by something that can start an operand; a trailing operator is left for walk to
    // copy.
    QList<Operand> operands{operand(t, i, end)};
    QList<QChar> ops;
    for (;;) {
        const qsizetype at = nextSignificant(t, operands.last().next, end);
        if (at >= end || t.at(at).kind != SqlToken::Punct || t.at(at).text.size() != 1
            || !QStringLiteral("+-*/%").contains(t.at(at).text))
            break;
        const qsizetype next = nextSignificant(t, at + 1, end);
        if (next >= end || !startsOperand(t, next, end))
            break;
        // The operator token itself is not copied: each reduction passes it to the runtime call as
        // a string.
        ops << t.at(at).text.at(0);
        operands << operand(t, at + 1, end);
    }
    // Multiplicative operators first, then additive ones, each left to right.
    auto reduce = [&](const QString &which) {
        // After a reduction k stays put, because the merged result now sits at k and the next
        // operator has moved into k: "a + b * 2 - c" folds b * 2 first, then a plus that, then the
        // result minus c.
        for (qsizetype k = 0; k < ops.size();) {
            if (!which.contains(ops.at(k))) {
                ++k;
                continue;
            }
            const Operand &a = operands.at(k);
            const Operand &b = operands.at(k + 1);
            Operand r;
            // SqlType::arithmetic derives the result type from the operator and both operand
            // types; its kind, precision and scale go to the runtime function as numbers, and the
            // source text, rebuilt with single spaces, as a string.
            r.type = SqlType::arithmetic(ops.at(k), a.type, b.type);
            r.source = a.source + QLatin1Char(' ') + ops.at(k) + QLatin1Char(' ') + b.source;
            r.next = b.next;
            r.tokens = call(SqlRuntime::arithmeticFunction, {{string(QString(ops.at(k)))},
                                                             a.tokens,
                                                             b.tokens,
                                                             {number(r.type.kind)},
                                                             {number(r.type.precision)},
                                                             {number(r.type.scale)},
                                                             {string(r.source)}});
            // The result replaces the left operand, and the right operand and its operator are
            // removed, so operands stays one longer than ops.
            operands[k] = r;
            operands.removeAt(k + 1);
            ops.removeAt(k);
        }
    };
    reduce(QStringLiteral("*/%"));
    reduce(QStringLiteral("+-"));
    return operands.first();
}

SqlExpressions::Operand SqlExpressions::operand(const Tokens &t, qsizetype i, qsizetype end)
{
    Operand o;
    // Spaces and comments before the operand are kept in its tokens, so the space after an
    // operator survives.
    while (i < end && !t.at(i).isSignificant())
        o.tokens << t.at(i++);
    const SqlToken &tok = t.at(i);
    const qsizetype start = i;
    auto finish = [&](qsizetype next) {
        o.next = next;
        o.source = textOf(t, start, next);
        return o;
    };
    // A sign takes the type of what it precedes: -2.5 is decimal(2,1).
    if (tok.isPunct('-') || tok.isPunct('+')) {
        Operand inner = operand(t, i + 1, end);
        o.tokens << tok;
        o.tokens += inner.tokens;
        o.type = inner.type;
        return finish(inner.next);
    }
    switch (tok.kind) {
    case SqlToken::Number:
        o.tokens << tok;
        o.type = literalType(tok.text);
        return finish(i + 1);
    case SqlToken::String:
        o.tokens << tok;
        o.dateLiteral = tok.dateLiteral;
        // A string whose content, quotes stripped, has a stored date shape is typed datetime and
        // gets no collation; other strings are text and gain COLLATE unless they sit in a
        // function's argument.
        if (SqlDates::hasStoredShape(QStringView(tok.text).mid(1, tok.text.size() - 2))) {
            o.type = SqlType::dateTime();
        } else {
            o.type = SqlType::text();
            if (m_argumentDepth == 0)
                addCollation(o.tokens);
        }
        return finish(i + 1);
    // A parameter's type is left unset.
    case SqlToken::Parameter:
        o.tokens << tok;
        return finish(i + 1);
    default:
        break;
    }
    if (tok.isWord("null")) {
        o.tokens << tok;
        return finish(i + 1);
    }
    if (tok.isWord("case")) {
        // Nested CASEs are counted so the END closing this one is found; the body between CASE and
        // END is walked as its own range, and a missing END is a syntax error.
        int depth = 0;
        qsizetype k = i;
        for (; k < end; ++k) {
            if (t.at(k).isWord("case"))
                ++depth;
            else if (t.at(k).isWord("end") && --depth == 0)
                break;
        }
        if (k >= end)
            throw TsqlError(QStringLiteral("Incorrect syntax: a CASE has no END."));
        o.tokens << tok;
        o.tokens += walk(t, i + 1, k);
        o.tokens << t.at(k);
        return finish(k + 1);
    }
    if (tok.isPunct('(')) {
        // matchingClose gives the position just past the closing parenthesis, hence close - 1; the
        // inner range reports its type into o.type, so (price) types as price.
        const qsizetype close = matchingClose(t, i, end);
        o.tokens << tok;
        o.tokens += walk(t, i + 1, close - 1, &o.type);
        o.tokens << t.at(close - 1);
        return finish(close);
    }
    const qsizetype open = nextSignificant(t, i + 1, end);
    if (tok.kind == SqlToken::Word && open < end && t.at(open).isPunct('(')) {
        Operand call = functionCall(t, i, open, end);
        // Spaces read before the name go ahead of the call's tokens.
        call.tokens = o.tokens + call.tokens;
        return call;
    }
    // A column: [qualifier.]name, or qualifier.*
    qsizetype k = i;
    QString qualifier;
    QString name = unquoted(tok.text);
    o.tokens << tok;
    // Each dotted part shifts the qualifier along, so t.col reads qualifier t and column col, and
    // a three-part name keeps only its last two parts.
    while (k + 2 < end && t.at(k + 1).isPunct('.')) {
        qualifier = name;
        name = unquoted(t.at(k + 2).text);
        o.tokens << t.at(k + 1) << t.at(k + 2);
        k += 2;
    }
    // qualifier.* is not a single column, so its type is unknown.
    o.type = name == QLatin1String("*") ? SqlType::unknown() : columnType(qualifier, name);
    return finish(k + 1);
}

SqlExpressions::Operand SqlExpressions::functionCall(const Tokens &t, qsizetype nameAt, qsizetype open, qsizetype end)
{
    const QString name = t.at(nameAt).text.toLower();
    const qsizetype close = matchingClose(t, open, end);
    Operand o;
    struct ArgumentScope {
        int &depth;
        // Raising m_argumentDepth for the whole call, OVER included, keeps string literals in
        // arguments free of COLLATE; the destructor lowers it on every exit, a throw included.
        explicit ArgumentScope(int &d) : depth(++d) {}
        ~ArgumentScope() { --depth; }
    } arguments(m_argumentDepth);
    if (name == QLatin1String("cast")) {
        o = castCall(t, open, close);
    } else if (name == QLatin1String("convert")) {
        o = convertCall(t, open, close);
    } else if (name == QLatin1String("dateadd") || name == QLatin1String("datediff")) {
        o = dateCall(t, name, open, close);
    } else {
        // Other functions are copied as written, name and any tokens up to the parenthesis, with
        // each argument walked on its own and the original commas put back between them.
        o.tokens << t.at(nameAt);
        for (qsizetype k = nameAt + 1; k < open; ++k)
            o.tokens << t.at(k);
        o.tokens << t.at(open);
        QList<SqlType> argTypes;
        const auto args = splitAtCommas(t, open + 1, close - 1);
        for (qsizetype a = 0; a < args.size(); ++a) {
            if (a > 0)
                o.tokens << t.at(args.at(a - 1).second);
            SqlType type;
            o.tokens += walk(t, args.at(a).first, args.at(a).second, &type);
            argTypes << type;
        }
        o.tokens << t.at(close - 1);
        o.type = functionType(name, argTypes);
        // A text result gains COLLATE even when this call is itself an argument; FORMAT's result
        // is left without one.
        if (o.type.kind == SqlType::Text && name != QLatin1String("format"))
            addCollation(o.tokens);
    }
    qsizetype next = close;
    // An analytic function's OVER (...) belongs to it.
    const qsizetype over = nextSignificant(t, close, end);
    if (over < end && t.at(over).isWord("over")) {
        const qsizetype overOpen = nextSignificant(t, over + 1, end);
        if (overOpen < end && t.at(overOpen).isPunct('(')) {
            const qsizetype overClose = matchingClose(t, overOpen, end);
            // Tokens from the call's close through OVER's opening parenthesis are copied as they
            // are, and the content of OVER (...) is walked.
            for (qsizetype k = close; k <= overOpen; ++k)
                o.tokens << t.at(k);
            o.tokens += walk(t, overOpen + 1, overClose - 1);
            o.tokens << t.at(overClose - 1);
            next = overClose;
        }
    }
    o.next = next;
    // The source text covers the call and its OVER clause.
    o.source = textOf(t, nameAt, next);
    return o;
}

QList<SqlToken> SqlExpressions::convertCallTokens(const Tokens &value, const SqlType &target, const SqlType &source,
                                                  int style, const QString &targetName) const
{
    // The runtime conversion gets the value, target kind, precision and scale, source kind and
    // scale, the session's date order name, a style and a target name; callers pass -2 for CAST
    // and comparisons, the CONVERT style when given, and -1 with "table.column" for column writes.
    return call(SqlRuntime::convertFunction, {value,
                                              {number(target.kind)},
                                              {number(target.precision)},
                                              {number(target.scale)},
                                              {number(source.kind)},
                                              {number(source.scale)},
                                              {string(SqlDates::nameOf(m_session.dateOrder))},
                                              {number(style)},
                                              {string(targetName)}});
}

namespace {

// The type named by tokens like decimal(18,2), varchar(10), date.
SqlType namedType(const Tokens &t, qsizetype begin, qsizetype end)
{
    // The type is read from the joined token text, such as decimal(18,2); one
    // SqlType::fromDeclared does not know stops the rewrite with an unsupported-conversion error.
    const QString text = textOf(t, begin, end);
    const SqlType type = SqlType::fromDeclared(text);
    if (!type.isKnown())
        throw SqlServerErrors::unsupported(QStringLiteral("conversions to %1").arg(text));
    return type;
}

} // namespace

SqlExpressions::Operand SqlExpressions::castCall(const Tokens &t, qsizetype open, qsizetype close)
{
    qsizetype as = -1;
    int depth = 0;
    // The last depth-0 AS is taken, since the loop keeps overwriting as; an AS inside nested
    // parentheses is skipped.
    for (qsizetype k = open + 1; k < close - 1; ++k) {
        if (t.at(k).isPunct('('))
            ++depth;
        else if (t.at(k).isPunct(')'))
            --depth;
        else if (depth == 0 && t.at(k).isWord("as"))
            as = k;
    }
    if (as < 0)
        throw TsqlError(QStringLiteral("Incorrect syntax near 'Cast': AS and a type are missing."));
    Operand o;
    SqlType source;
    // The value's own type travels with it as the source type of the conversion.
    const Tokens value = walk(t, open + 1, as, &source);
    o.type = namedType(t, as + 1, close - 1);
    o.tokens = convertCallTokens(value, o.type, source, -2, QString());
    if (o.type.kind == SqlType::Text)
        addCollation(o.tokens);
    return o;
}

SqlExpressions::Operand SqlExpressions::convertCall(const Tokens &t, qsizetype open, qsizetype close)
{
    const auto args = splitAtCommas(t, open + 1, close - 1);
    if (args.size() < 2 || args.size() > 3)
        throw TsqlError(QStringLiteral("Convert takes a type, a value and an optional style."));
    Operand o;
    o.type = namedType(t, args.at(0).first, args.at(0).second);
    SqlType source;
    const Tokens value = walk(t, args.at(1).first, args.at(1).second, &source);
    // Without a third argument the style is -2, as for CAST.
    int style = -2;
    if (args.size() == 3) {
        bool ok = false;
        // The style must be a plain integer literal; an expression there is refused.
        style = textOf(t, args.at(2).first, args.at(2).second).toInt(&ok);
        if (!ok)
            throw SqlServerErrors::unsupported(QStringLiteral("a Convert style that is not a number"));
        // Only a date or datetime source has its style checked at this point.
        if (source.kind == SqlType::DateTime || source.kind == SqlType::Date)
            SqlDates::withStyle(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), style); // refuses unknown styles now
    }
    o.tokens = convertCallTokens(value, o.type, source, style, QString());
    if (o.type.kind == SqlType::Text)
        addCollation(o.tokens);
    return o;
}

SqlExpressions::Operand SqlExpressions::dateCall(const Tokens &t, const QString &name, qsizetype open, qsizetype close)
{
    const auto args = splitAtCommas(t, open + 1, close - 1);
    if (args.size() != 3)
        throw TsqlError(QStringLiteral("%1 takes a date part and two values.").arg(name));
    // The date part is taken as written, such as day, and passed to the runtime as a string.
    const QString part = textOf(t, args.at(0).first, args.at(0).second);
    SqlDates::dateAdd(part, 0, QDateTime(QDate(2000, 1, 1), QTime(0, 0))); // refuses unknown parts now
    Operand o;
    const bool add = name == QLatin1String("dateadd");
    // Both value arguments are walked on their own; their types are not used, since the result
    // type depends only on the function.
    o.tokens = call(add ? SqlRuntime::dateAddFunction : SqlRuntime::dateDiffFunction,
                    {{string(part)},
                     walk(t, args.at(1).first, args.at(1).second),
                     walk(t, args.at(2).first, args.at(2).second),
                     {string(SqlDates::nameOf(m_session.dateOrder))}});
    o.type = add ? SqlType::dateTime() : SqlType::integer();
    return o;
}

// --- writes ---------------------------------------------------------------------------

QList<SqlToken> SqlExpressions::converted(const Tokens &value, const SqlType &valueType, const SqlColumn &column,
                                          const QString &table)
{
    // A column whose declared type is not known takes the value unchanged.
    const SqlType target = SqlType::fromDeclared(column.declaredType);
    if (!target.isKnown())
        return value;
    Tokens written = value;
    // A date-shaped text literal written to a varchar stays the text it was.
    const auto literal =
        std::find_if(written.begin(), written.end(), [](const SqlToken &t) { return t.isSignificant(); });
    // Only a value that is one significant token carrying a date literal is restored when written
    // to a text column: its token text is reset to that literal and it is converted as a text.
    if (target.kind == SqlType::Text && literal != written.end() && !literal->dateLiteral.isEmpty()
        && std::count_if(written.begin(), written.end(), [](const SqlToken &t) { return t.isSignificant(); }) == 1) {
        literal->text = literal->dateLiteral;
        return convertCallTokens(written, target, SqlType::text(), -1, table + QLatin1Char('.') + column.name);
    }
    // Any other value is converted from its walked type, with style -1 and "table.column" as the
    // target name.
    return convertCallTokens(written, target, valueType, -1, table + QLatin1Char('.') + column.name);
}

QList<SqlToken> SqlExpressions::insertStatement(const Tokens &t, qsizetype insertAt)
{
    // The last dotted part of INSERT [INTO] [schema.]table names the table, and nameAt tracks it
    // so the output can be cut right after it.
    qsizetype k = nextSignificant(t, insertAt + 1, t.size());
    if (k < t.size() && t.at(k).isWord("into"))
        k = nextSignificant(t, k + 1, t.size());
    // Nothing after INSERT INTO leaves the statement unchanged.
    if (k >= t.size())
        return t;
    qsizetype nameAt = k;
    QString table = unquoted(t.at(k).text);
    k = nextSignificant(t, k + 1, t.size());
    while (k + 1 < t.size() && t.at(k).isPunct('.')) {
        nameAt = nextSignificant(t, k + 1, t.size());
        table = unquoted(t.at(nameAt).text);
        k = nextSignificant(t, nameAt + 1, t.size());
    }
    const QList<SqlColumn> tableColumns = columnsOf(table);
    if (tableColumns.isEmpty())
        return walk(t, 0, t.size()); // no such table: SQLite says so

    // Everything up to and including the table name is copied unchanged.
    Tokens out = t.mid(0, nameAt + 1);
    QList<SqlColumn> targets;
    if (k < t.size() && t.at(k).isPunct('(')) {
        const qsizetype close = matchingClose(t, k, t.size());
        for (const auto &[b, e] : splitAtCommas(t, k + 1, close - 1)) {
            const QString name = unquoted(textOf(t, b, e));
            // Each listed name is matched to a table column case-insensitively; a name not found
            // becomes a column with an empty declared type.
            const auto found = std::find_if(tableColumns.cbegin(), tableColumns.cend(), [&name](const SqlColumn &c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            targets << (found != tableColumns.cend() ? *found : SqlColumn{name, QString()});
        }
        const bool givesIdentity =
            std::any_of(targets.cbegin(), targets.cend(), [](const SqlColumn &c) { return c.identity; });
        // Giving an identity column a value needs the session's identityInsert to name this table,
        // compared case-insensitively; otherwise SQL Server's explicit-identity error is thrown.
        if (givesIdentity && m_session.identityInsert.compare(table, Qt::CaseInsensitive) != 0)
            throw SqlServerErrors::explicitIdentity(table);
        out += t.mid(nameAt + 1, close - nameAt - 1);
        k = close;
    } else {
        // SQL Server fills every column but the identity.
        QStringList names;
        for (const SqlColumn &c : tableColumns) {
            if (!c.identity) {
                targets << c;
                names << c.name;
            }
        }
        out += t.mid(nameAt + 1, k - nameAt - 1);
        // The generated list is one Word token holding the names as declared, "(a, b, c)", so each
        // value lines up with targets.
        out << SqlToken{SqlToken::Space, QStringLiteral(" ")}
            << word(QLatin1Char('(') + names.join(QLatin1String(", ")) + QLatin1Char(')'))
            << SqlToken{SqlToken::Space, QStringLiteral(" ")};
    }
    const qsizetype values = nextSignificant(t, k, t.size());
    // DEFAULT VALUES needs no conversion and is copied through.
    if (values < t.size() && t.at(values).isWord("default"))
        return out + t.mid(k);
    // INSERT ... SELECT has each select-list item converted in insertSelect.
    if (values < t.size() && t.at(values).isWord("select"))
        return out + t.mid(k, values - k) + insertSelect(t, values, targets, table);
    if (values >= t.size() || !t.at(values).isWord("values"))
        throw SqlServerErrors::unsupported(QStringLiteral("INSERT without VALUES or SELECT (EXEC)"));
    out += t.mid(k, values + 1 - k);
    k = values + 1;
    while (k < t.size()) {
        const qsizetype open = nextSignificant(t, k, t.size());
        out += t.mid(k, open - k);
        if (open >= t.size())
            break;
        // Tokens between rows, such as the commas of a multi-row VALUES, are copied as they are.
        if (!t.at(open).isPunct('(')) {
            out << t.at(open);
            k = open + 1;
            continue;
        }
        const qsizetype close = matchingClose(t, open, t.size());
        const auto items = splitAtCommas(t, open + 1, close - 1);
        // Each row must have exactly one value per target column.
        if (items.size() != targets.size())
            throw TsqlError(
                QStringLiteral("There are fewer columns in the INSERT statement than values specified in the "
                               "VALUES clause, or the other way round."));
        out << t.at(open);
        for (qsizetype n = 0; n < items.size(); ++n) {
            if (n > 0)
                out << punct(',');
            SqlType type;
            // Each value is walked, typed and wrapped in a conversion to its target column's type;
            // the commas between values are regenerated.
            const Tokens value = walk(t, items.at(n).first, items.at(n).second, &type);
            out += converted(value, type, targets.at(n), table);
        }
        out << t.at(close - 1);
        k = close;
    }
    return out;
}

QList<SqlToken> SqlExpressions::insertSelect(const Tokens &t, qsizetype selectAt, const QList<SqlColumn> &targets,
                                             const QString &table)
{
    // The select list runs to the first depth-0 FROM (or the end).
    qsizetype listBegin = nextSignificant(t, selectAt + 1, t.size());
    // DISTINCT is skipped so the list starts at its first item; TOP is refused.
    if (listBegin < t.size() && t.at(listBegin).isWord("distinct"))
        listBegin = nextSignificant(t, listBegin + 1, t.size());
    if (listBegin < t.size() && t.at(listBegin).isWord("top"))
        throw SqlServerErrors::unsupported(QStringLiteral("INSERT ... SELECT TOP"));
    qsizetype listEnd = t.size();
    int depth = 0;
    // The scan runs past FROM to the end, so a depth-0 UNION, EXCEPT or INTERSECT anywhere is
    // refused.
    for (qsizetype k = listBegin; k < t.size(); ++k) {
        if (t.at(k).isPunct('('))
            ++depth;
        else if (t.at(k).isPunct(')'))
            --depth;
        else if (depth == 0 && t.at(k).isWord("from") && listEnd == t.size())
            listEnd = k;
        else if (depth == 0 && isOneOf(t.at(k), {"union", "except", "intersect"}))
            throw SqlServerErrors::unsupported(QStringLiteral("INSERT ... SELECT ... UNION"));
    }
    const auto items = splitAtCommas(t, listBegin, listEnd);
    // Each select-list item must line up with one target column.
    if (items.size() != targets.size())
        throw TsqlError(QStringLiteral("The select list of the INSERT statement has a different number of columns than "
                                       "the insert list."));
    Tokens out = t.mid(selectAt, listBegin - selectAt);
    for (qsizetype n = 0; n < items.size(); ++n) {
        if (n > 0)
            out << punct(',');
        auto [b, e] = items.at(n);
        // A trailing "[AS] alias" names the column only: it stays outside the conversion.
        qsizetype last = e - 1;
        // last and before are the last two significant tokens of the item.
        while (last > b && !t.at(last).isSignificant())
            --last;
        qsizetype before = last - 1;
        while (before > b && !t.at(before).isSignificant())
            --before;
        qsizetype valueEnd = e;
        // An item ends in an alias when its last token is a non-keyword name preceded by a
        // significant token that is not punctuation, ')' excepted: "price * 2 AS total" and "f(x)
        // total" have one, "t.price" has none since '.' precedes price.
        const bool named = (t.at(last).kind == SqlToken::Word || t.at(last).kind == SqlToken::QuotedName)
                           && !isKeyword(t.at(last)) && before >= b && t.at(before).isSignificant()
                           && !(t.at(before).kind == SqlToken::Punct && !t.at(before).isPunct(')'));
        if (named)
            valueEnd = t.at(before).isWord("as") ? before : last;
        SqlType type;
        const Tokens value = walk(t, b, valueEnd, &type);
        out += converted(value, type, targets.at(n), table);
        if (named)
            out << SqlToken{SqlToken::Space, QStringLiteral(" ")} << t.at(last);
    }
    // The rest, from FROM on, is walked as an ordinary query.
    return out + walk(t, listEnd, t.size());
}

QList<SqlToken> SqlExpressions::updateStatement(const Tokens &t, qsizetype updateAt)
{
    // m_tableOrder's first entry is taken as the table being updated.
    const QString table = m_tableOrder.value(0);
    qsizetype set = updateAt;
    while (set < t.size() && !t.at(set).isWord("set"))
        ++set;
    // Without SET the statement is only walked.
    if (set >= t.size())
        return walk(t, 0, t.size());
    // The assignments end at the first depth-0 WHERE (or FROM, refused).
    qsizetype end = set + 1;
    int depth = 0;
    for (; end < t.size(); ++end) {
        if (t.at(end).isPunct('('))
            ++depth;
        else if (t.at(end).isPunct(')'))
            --depth;
        else if (depth == 0 && t.at(end).isWord("from"))
            throw SqlServerErrors::unsupported(QStringLiteral("UPDATE ... FROM"));
        else if (depth == 0 && t.at(end).isWord("where"))
            break;
    }
    // Everything up to SET, table name included, is copied unwalked.
    Tokens out = t.mid(0, set + 1);
    const QList<SqlColumn> tableColumns = columnsOf(table);
    const auto assignments = splitAtCommas(t, set + 1, end);
    for (qsizetype n = 0; n < assignments.size(); ++n) {
        if (n > 0)
            out << punct(',');
        const auto [b, e] = assignments.at(n);
        // Each assignment splits at its first '='; one without '=' is copied as written.
        qsizetype eq = b;
        while (eq < e && !t.at(eq).isPunct('='))
            ++eq;
        if (eq >= e) {
            out += t.mid(b, e - b);
            continue;
        }
        out += t.mid(b, eq + 1 - b);
        QString column;
        // The column is the last name token before '=', so "t.price = 1" targets price.
        for (qsizetype c = b; c < eq; ++c) {
            if (t.at(c).kind == SqlToken::Word || t.at(c).kind == SqlToken::QuotedName)
                column = unquoted(t.at(c).text);
        }
        SqlType type;
        const Tokens value = walk(t, eq + 1, e, &type);
        const auto found = std::find_if(tableColumns.cbegin(), tableColumns.cend(), [&column](const SqlColumn &c) {
            return c.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        // Only a column found in the target table has its value converted; any other value is kept
        // as walked.
        out += found != tableColumns.cend() ? converted(value, type, *found, table) : value;
    }
    // The WHERE clause and what follows are walked as an ordinary query.
    out += walk(t, end, t.size());
    return out;
}
