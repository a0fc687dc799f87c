/*
 * Qt Test cases for SqlTranslator. Data rows pair T-SQL input with the exact SQLite text that
 * translate() must give: TOP, IsNull, literal collation, SET DATEFORMAT dates, identity keys,
 * varchar checks, number affinities, and arithmetic and Cast. Further cases check the statement
 * count, the TsqlError text for input that is refused, and the kind and text of each token from
 * tokenize().
 */
#include "tst_translator.h"

#include "tsql/TsqlError.h"
#include "tsql/SqlTranslator.h"

#include <QTest>

void TranslatorTest::rewrites_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");

    // TOP n is dropped and LIMIT n goes after the statement's last clause, here after Order by.
    QTest::newRow("top, at the end of the statement")
        << "Select Top 1 Atendimento as prox From QN_Atendimento_Agrupado Where Cod_Filial = 1 Order by Ordem Desc"
        << "Select Atendimento as prox From QN_Atendimento_Agrupado Where Cod_Filial = 1 Order by Ordem Desc LIMIT 1";
    // The bracketed count and a DISTINCT in front work alike; LIMIT goes before the semicolon.
    QTest::newRow("distinct top (n), before the semicolon") << "select distinct TOP (5) a from t;"
                                                            << "select distinct a from t LIMIT 5;";
    // A TOP inside parentheses takes its LIMIT just before the subquery's closing parenthesis, and
    // the outer Order by is left alone.
    QTest::newRow("top in a subquery closes the subquery")
        << "Select a From t Where b in (Select Top 2 b From u Order by c) Order by a"
        << "Select a From t Where b in (Select b From u Order by c LIMIT 2) Order by a";
    // LIMIT goes before a trailing line comment, which would otherwise swallow it.
    QTest::newRow("top before a trailing comment") << "Select Top 3 a From t -- newest first\n"
                                                   << "Select a From t LIMIT 3 -- newest first\n";
    // A top with no count after it is a column name and is kept.
    QTest::newRow("a column named top stays") << "Select top From t"
                                              << "Select top From t";
    // Both spellings become ifnull, and a space before the parenthesis is kept.
    QTest::newRow("IsNull( and ISNULL (") << "Select IsNull(M.Peso_Final,0) Peso_Final, ISNULL (x, 1) From M"
                                          << "Select ifnull(M.Peso_Final,0) Peso_Final, ifnull (x, 1) From M";
    // Neither IS NULL as two words nor a bracketed name is a call, so nothing changes.
    QTest::newRow("IS NULL stays") << "Select a From t Where b IS NULL and [IsNull] = 1"
                                   << "Select a From t Where b IS NULL and [IsNull] = 1";
    // Each text literal gains COLLATE MSSQL. Words inside literals and block comments stay as
    // written.
    QTest::newRow("literals and comments are never rewritten, text literals take the collation")
        << "Select 'Select Top 5', 'IsNull(a,0)', 'it''s Top 1' /* Select Top 9 */ From t"
        << "Select 'Select Top 5' COLLATE MSSQL, 'IsNull(a,0)' COLLATE MSSQL, 'it''s Top 1' COLLATE MSSQL "
           "/* Select Top 9 */ From t";
    // The command is removed but its spaces stay. '01/02/2024 00:00:01' reads day 1, month 2, and
    // becomes '2024-02-01 00:00:01'.
    QTest::newRow("dateformat dmy with semicolon, dates after it")
        << " SET DATEFORMAT dmy;  Select a From t Where d BETWEEN '01/02/2024 00:00:01' and '29/02/2024 23:59:59'"
        << "   Select a From t Where d BETWEEN '2024-02-01 00:00:01' and '2024-02-29 23:59:59'";
    // With no semicolon the command still ends where the INSERT begins. A date with no time gets
    // 00:00:00, and :obs is left alone.
    QTest::newRow("dateformat dmy without semicolon, a bare date is midnight")
        << " SET DATEFORMAT dmy INSERT INTO T ( a, b )  VALUES ('31/12/2023', :obs)"
        << "  INSERT INTO T ( a, b )  VALUES ('2023-12-31 00:00:00', :obs)";
    // Under dmy, '5/1/2024' and '05-01-2024' give January 5th. '2024-01-05 10:11' reads year, day,
    // month and gives May 1st. The T form keeps January 5th, and its .456 becomes .457. A trailing
    // letter or a two-digit year leaves a plain string.
    QTest::newRow("date shapes under dmy")
        << "Set DateFormat dmy Select '5/1/2024', '05/01/2024x', '05-01-2024', '2024-01-05 10:11', "
           "'2024-01-05T10:11:12.456', '5/1/24'"
        << " Select '2024-01-05 00:00:00', '05/01/2024x' COLLATE MSSQL, '2024-01-05 00:00:00', '2024-05-01 10:11:00', "
           "'2024-01-05 10:11:12.457', '5/1/24' COLLATE MSSQL";
    // Before the command '05/01/2024' is read month first (May 1st); after it, day first (January
    // 5th).
    QTest::newRow("the date format applies from the command on")
        << "Select '05/01/2024'; SET DATEFORMAT dmy; Select '05/01/2024'"
        << "Select '2024-05-01 00:00:00';  Select '2024-01-05 00:00:00'";
    // The identity column becomes SQLite's INTEGER PRIMARY KEY AUTOINCREMENT, and the separate
    // PRIMARY KEY words go.
    QTest::newRow("identity key") << "Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"
                                  << "Create Table QN_Terminais( Ordem INTEGER PRIMARY KEY AUTOINCREMENT not null )";
    // The key may come after not null; it is still moved next to the type.
    QTest::newRow("identity with the key after not null")
        << "CREATE TABLE T (Ordem int IDENTITY(1,1) not null PRIMARY KEY, a int)"
        << "CREATE TABLE T (Ordem INTEGER PRIMARY KEY AUTOINCREMENT not null, a int)";
    // A varchar column gets the collation and a CHECK that calls varchar_fits with the column, its
    // length and the table and column names as text.
    QTest::newRow("varchar column added") << "Alter Table QN_Terminais add Versao_Modulo Varchar(15)"
                                          << "Alter Table QN_Terminais add Versao_Modulo Varchar(15) COLLATE MSSQL "
                                             "CHECK (varchar_fits(Versao_Modulo, 15, 'QN_Terminais', 'Versao_Modulo'))";
    QTest::newRow("types that SQLite reads back as they are") << "Alter Table T add Ativo Bit"
                                                              << "Alter Table T add Ativo Bit";
    // The renamed type contains REAL, so SQLite gives the column REAL affinity; precision and
    // scale stay.
    QTest::newRow("decimal gets REAL affinity") << "Alter Table T add Valor decimal(18,2) not null default 0"
                                                << "Alter Table T add Valor decimal_real(18,2) not null default 0";
    // The bracketed name keeps its brackets inside the CHECK's call and loses them in its quoted
    // text. money becomes money_real, and the table constraint is untouched.
    QTest::newRow("create table columns, constraints skipped")
        << "CREATE TABLE [X] (a varchar(3) not null default '', b money, [c d] char(2), PRIMARY KEY (a))"
        << "CREATE TABLE [X] (a varchar(3) COLLATE MSSQL CHECK (varchar_fits(a, 3, 'X', 'a')) not null default '', "
           "b money_real, [c d] char(2) COLLATE MSSQL CHECK (varchar_fits([c d], 2, 'X', 'c d')), PRIMARY KEY (a))";
    // Each operator becomes a nested mssql_arith call that carries its source text; Cast becomes
    // mssql_convert with the date format in force, mdy here.
    QTest::newRow("arithmetic and Cast become calls")
        << "Select a * (b + 1), Cast(c as int) From t"
        << "Select mssql_arith('*',a, (mssql_arith('+',b, 1,0,0,0,'b + 1')),0,0,0,'a * (b + 1)'), "
           "mssql_convert(c,1,10,0,0,0,'mdy',-2,'') From t";
}

void TranslatorTest::rewrites()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    // Only the SQL text of the result is compared.
    QCOMPARE(SqlTranslator::translate(tsql).sql, sqlite);
}

void TranslatorTest::countsStatements()
{
    // A removed SET DATEFORMAT is no statement.
    QCOMPARE(SqlTranslator::translate(QStringLiteral(" SET DATEFORMAT dmy;  Select 1")).statementCount, 1);
    // The semicolon inside the literal does not split, and the trailing one makes no empty
    // statement.
    QCOMPARE(SqlTranslator::translate(QStringLiteral("Insert into t values (1); Insert into t values (';');"))
                 .statementCount,
             2);
    QCOMPARE(SqlTranslator::translate(QStringLiteral("  -- nothing\n")).statementCount, 0);
    // A trigger's body is one statement with the trigger.
    QCOMPARE(SqlTranslator::translate(QStringLiteral("Create Trigger g After Insert On t Begin Select 1; Select Case "
                                                     "When 1 = 1 Then 2 End; End; Select 3"))
                 .statementCount,
             2);
}

void TranslatorTest::refusesWhatSqlServerRefuses_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("message");
    // Bad days and hours are refused when translated, not passed on to SQLite.
    QTest::newRow("no such day") << "SET DATEFORMAT dmy Select '31/02/2024'"
                                 << "resulted in an out-of-range value";
    QTest::newRow("no such hour") << "SET DATEFORMAT dmy; Select '01/02/2024 24:00:00'"
                                  << "resulted in an out-of-range value";
    // SQLite's AUTOINCREMENT exists only on an INTEGER PRIMARY KEY.
    QTest::newRow("identity without key") << "Create Table T (a int identity(1,1) not null)"
                                          << "must be the table's PRIMARY KEY";
    QTest::newRow("no such date format") << "SET DATEFORMAT xyz Select 1"
                                         << "SET DATEFORMAT";
}

void TranslatorTest::refusesWhatSqlServerRefuses()
{
    QFETCH(QString, tsql);
    QFETCH(QString, message);
    // A translate that returns fails the row; a message without the fragment is shown in the
    // failure.
    try {
        SqlTranslator::translate(tsql);
        QFAIL("translated");
    } catch (const TsqlError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TranslatorTest::tokenizesEveryKind()
{
    // One input with every token kind; spaces are left out of the comparison.
    const auto tokens =
        SqlTranslator::tokenize(QStringLiteral("Select [a b], 'it''s', :obs, 1.5e3, \"q\" -- c\n/* d */;"));
    QStringList kinds;
    for (const SqlToken &t : tokens) {
        if (t.kind != SqlToken::Space)
            kinds << QString::number(t.kind) + QLatin1Char('=') + t.text;
    }
    // Bracketed and double-quoted names share a kind, a literal keeps its doubled quote, and the
    // line comment ends before its newline.
    const QStringList expected{
        QStringLiteral("%1=Select").arg(SqlToken::Word),  QStringLiteral("%1=[a b]").arg(SqlToken::QuotedName),
        QStringLiteral("%1=,").arg(SqlToken::Punct),      QStringLiteral("%1='it''s'").arg(SqlToken::String),
        QStringLiteral("%1=,").arg(SqlToken::Punct),      QStringLiteral("%1=:obs").arg(SqlToken::Parameter),
        QStringLiteral("%1=,").arg(SqlToken::Punct),      QStringLiteral("%1=1.5e3").arg(SqlToken::Number),
        QStringLiteral("%1=,").arg(SqlToken::Punct),      QStringLiteral("%1=\"q\"").arg(SqlToken::QuotedName),
        QStringLiteral("%1=-- c").arg(SqlToken::Comment), QStringLiteral("%1=/* d */").arg(SqlToken::Comment),
        QStringLiteral("%1=;").arg(SqlToken::Punct)};
    QCOMPARE(kinds, expected);
}
