// The consultation's and the reprint's decisions and statement texts,
// without a window.
#include "consultation/ConsultationRules.h"
#include "consultation/ConsultationSql.h"
#include "session/SessaoTerminal.h"
#include "storage/DbError.h"

#include <QtTest>

using ConsultationRules::Release;
using ConsultationRules::ReleaseCandidate;

// Registers Release with Qt's meta-type system so that QTest::addColumn<Release> and QFETCH can
// carry it as a data column in release_data.
Q_DECLARE_METATYPE(Release)

namespace {
// The fixture's table: "ç0AB" reads "123".
const QString kTable = QStringLiteral("Z0ABCDEFGH");
} // namespace

// Each foo_data slot fills a table that QTest runs foo against once per newRow, printing the row's
// name when a comparison fails.
class TestConsultationRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The four rows cover every combination of the two flags, and only the row with both false
    // expects false, so reprinting at once follows either right alone.
    void reprintsAtOnce_data()
    {
        QTest::addColumn<bool>("administrador");
        QTest::addColumn<bool>("reimprime");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("administrator") << true << false << true;
        QTest::newRow("reprint right") << false << true << true;
        QTest::newRow("both") << true << true << true;
        QTest::newRow("neither: the release panel") << false << false << false;
    }
    void reprintsAtOnce()
    {
        QFETCH(bool, administrador);
        QFETCH(bool, reimprime);
        QFETCH(bool, atOnce);
        // A default OperadorInfo with only the two flags set, so each row's result comes from
        // those flags and nothing else set here.
        OperadorInfo op;
        op.Administrador = administrador;
        op.Reemprime_Agrupamento_Seq = reimprime;
        QCOMPARE(ConsultationRules::reprintsAtOnce(op), atOnce);
    }

    // The whole release: the input checks, then the staff member's row.
    void release_data()
    {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("administrador");
        QTest::addColumn<bool>("reimprime");
        QTest::addColumn<bool>("tableValid");
        QTest::addColumn<QString>("refusal"); // before the row is read
        QTest::addColumn<Release>("outcome");
        QTest::addColumn<QString>("status");

        // Rows that releaseInputRefusal stops still need a value in the outcome column; release()
        // returns before comparing it, so Silent there is never checked.
        const auto none = Release::Silent;
        // An ordem of -1 stands for a code with no staff member, refused with its own message
        // before any password is looked at.
        QTest::newRow("no staff member for the code")
            << -1 << "777" << false << "" << false << false << true << "Digite o código" << none << "";
        // An empty typed password is refused before the row is read, even though the staff member
        // exists and is an administrator.
        QTest::newRow("no password typed")
            << 20 << "" << true << "777" << true << false << true << "Digite a senha" << none << "";
        QTest::newRow("administrator releases")
            << 20 << "777" << true << "777" << true << false << true << "" << Release::Granted << "";
        QTest::newRow("holder of the right releases")
            << 21 << "Abc12" << true << "Abc12" << false << true << true << "" << Release::Granted << "";
        // The only outcome with a status text: the password matched, but the staff member holds
        // neither right.
        QTest::newRow("neither right") << 22 << "555" << true << "555" << false << false << true << ""
                                       << Release::NotAuthorized << "Usuário sem autorizaçao";
        // The typed text differs from the stored one only in letter case and is refused, so the
        // comparison is case-sensitive; like every failed match it leaves the status line empty.
        QTest::newRow("wrong password: silent")
            << 21 << "abc12" << true << "Abc12" << false << true << true << "" << Release::Silent << "";
        // A valid ordem with found false means the row went missing between the code lookup and
        // the release; the result is the same Silent as a wrong password.
        QTest::newRow("inactive since the lookup: silent")
            << 24 << "555" << false << "" << false << false << true << "" << Release::Silent << "";
        // Both rights are set, yet an empty stored password gives Silent, so the rights are never
        // reached without a stored password.
        QTest::newRow("empty stored password never matches")
            << 22 << "x" << true << "" << true << true << true << "" << Release::Silent << "";
        // A stored password in the scrambled form is turned back through kTable before the
        // comparison, so the operator types the clear text.
        QTest::newRow("scrambled, compared after de-scrambling")
            << 20 << "123" << true << "ç0AB" << true << false << true << "" << Release::Granted << "";
        // Typing the stored scrambled text literally fails, which shows the stored side is always
        // de-scrambled first.
        QTest::newRow("scrambled form typed as stored: silent")
            << 20 << "ç0AB" << true << "ç0AB" << true << false << true << "" << Release::Silent << "";
        // A stored password not in the scrambled form is compared as it stands.
        QTest::newRow("clear password compared unchanged")
            << 20 << "0AB" << true << "0AB" << true << false << true << "" << Release::Granted << "";
        // With tableValid false, a scrambled stored password cannot be read back, and the result
        // is PasswordUnreadable rather than a plain refusal.
        QTest::newRow("scrambled without a table")
            << 20 << "123" << true << "ç0AB" << true << false << false << "" << Release::PasswordUnreadable << "";
    }
    void release()
    {
        QFETCH(int, ordem);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, stored);
        QFETCH(bool, administrador);
        QFETCH(bool, reimprime);
        QFETCH(bool, tableValid);
        QFETCH(QString, refusal);
        QFETCH(Release, outcome);
        QFETCH(QString, status);

        // The input check runs on its own first; a non-empty refusal ends the row, so
        // decideRelease is exercised only with inputs that passed.
        QCOMPARE(ConsultationRules::releaseInputRefusal(ordem, typed), refusal);
        if (!refusal.isEmpty())
            return;
        ReleaseCandidate c;
        c.found = found;
        c.senha = stored;
        c.administrador = administrador;
        c.reimprime = reimprime;
        // decideRelease gets the candidate row, the typed text, the table and whether the table is
        // usable; releaseStatus then maps the outcome to the status text, empty here for every
        // outcome but NotAuthorized.
        const Release got = ConsultationRules::decideRelease(c, typed, kTable, tableValid);
        QCOMPARE(got, outcome);
        QCOMPARE(ConsultationRules::releaseStatus(got), status);
    }

    // The expected texts use a comma as decimal separator, no thousands grouping and the fewest
    // digits that give back the same double: 0.1 + 0.2 is stored as 0.30000000000000004 yet must
    // print as 0,3.
    void shortestText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("twelve and a half") << 12.5 << "12,5";
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("no grouping") << 1234567.25 << "1234567,25";
        QTest::newRow("binary noise of a sum") << (0.1 + 0.2) << "0,3";
        QTest::newRow("cents") << (19.9 + 0.05) << "19,95";
        QTest::newRow("negative") << -3.75 << "-3,75";
        // Fifteen significant digits still come back in full, so no fixed rounding shortens the
        // text.
        QTest::newRow("fifteen digits") << 1234567.89012345 << "1234567,89012345";
    }
    void shortestText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ConsultationRules::shortestText(value), text);
    }

    void statusTexts()
    {
        // With effectivated true the text is the prefix and the date, followed by the time only
        // when it is not midnight; a null QDateTime leaves the bare prefix; false gives an empty
        // string whatever the date.
        const QDateTime afternoon(QDate(2026, 3, 5), QTime(14, 7, 9));
        QCOMPARE(ConsultationRules::effectivationStatus(true, afternoon),
                 QStringLiteral("Efetivada em: 05/03/2026 14:07:09"));
        QCOMPARE(ConsultationRules::effectivationStatus(true, QDate(2026, 3, 5).startOfDay()),
                 QStringLiteral("Efetivada em: 05/03/2026"));
        QCOMPARE(ConsultationRules::effectivationStatus(true, QDateTime()), QStringLiteral("Efetivada em: "));
        QCOMPARE(ConsultationRules::effectivationStatus(false, afternoon), QString());
        // redoStatus follows the same rule: the prefix and the sequence when true, an empty string
        // when false.
        QCOMPARE(ConsultationRules::redoStatus(true, QStringLiteral("4805")),
                 QStringLiteral("Refeita na Sequência: 4805"));
        QCOMPARE(ConsultationRules::redoStatus(false, QStringLiteral("4805")), QString());
    }

    // The filter keeps the lines the store receives; a typed code never
    // changes the statement.
    void filterStatement()
    {
        // The statement comes as '\n'-separated lines: the date-format setting, padding and the
        // select with the branch and the date range; then an optional operator line; then the
        // ordering.
        const QString withOperator =
            ConsultationSql::filter(QStringLiteral("1"), QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("12"));
        const QStringList lines = withOperator.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral(" Set DateFormat dmy") + QString(76, QLatin1Char(' ')) + "Select"));
        // The range ends with a strict less-than at midnight of the day after the end date, so
        // every time within the last day is included.
        QVERIFY2(lines[0].endsWith(QStringLiteral("and A_S.Cod_Filial = 1 and Data_Hora >= '01/12/2026 00:00:00' "
                                                  "and Data_Hora < '01/01/2027 00:00:00'")),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral(" and Operador = 12"));
        QCOMPARE(lines[2], QStringLiteral(" Order by Atendimento Desc"));
        // A null operator code leaves the operator line out, giving two lines.
        QCOMPARE(ConsultationSql::filter(QStringLiteral("1"), QDate(2026, 12, 1), QDate(2026, 12, 31), QString())
                     .split(QLatin1Char('\n'))
                     .size(),
                 2);

        // Codes that are not plain digits make filter throw DbError instead of being placed in the
        // text; staffByCode applies the same check to the staff code.
        for (const QString &bad : {QStringLiteral("12 or 1=1"), QStringLiteral("1;"), QStringLiteral("x")})
            QVERIFY_THROWS_EXCEPTION(
                DbError, ConsultationSql::filter(QStringLiteral("1"), QDate(2026, 1, 1), QDate(2026, 1, 2), bad));
        QVERIFY_THROWS_EXCEPTION(DbError, ConsultationSql::staffByCode(QStringLiteral("1 or 1=1")));
    }
};

QTEST_GUILESS_MAIN(TestConsultationRules)
#include "tst_consultation_rules.moc"
