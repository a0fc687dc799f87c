// The attendance's and the sign-in's decisions, and the grid's model, without
// a window.
#include "app/LogTab.h"
#include "grouping/AttendanceRules.h"
#include "grouping/SequenceListModel.h"
#include "session/SessaoTerminal.h"
#include "signin/SignInRules.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QtTest>

using AttendanceRules::Change;
using AttendanceRules::PanelClick;
using SignInRules::Access;

// Registering these enums lets them serve as QTest data columns read back with QFETCH.
Q_DECLARE_METATYPE(Change::Look)
Q_DECLARE_METATYPE(Access)
Q_DECLARE_METATYPE(PanelClick)

class TestRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Brazilian locale is the default for every test, so money prints as "R$ 7,70" and
    // decimals use a comma; change, quantityText and the model's currency column depend on it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // The paid text uses a decimal comma. With nothing typed or a zero total the result is "0". An
    // exact or short payment takes the Alert look, and text that does not parse as a number gives
    // an empty result.
    void change_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Change::Look>("look");
        const auto plain = Change::Look::Plain;
        const auto alert = Change::Look::Alert;
        QTest::newRow("nothing typed") << "" << 42.30 << "0" << plain;
        QTest::newRow("nothing listed") << "50" << 0.0 << "0" << plain;
        // Change given back: 50 − 42.30 = 7.70.
        QTest::newRow("more than the total") << "50" << 42.30 << "R$ 7,70" << plain;
        QTest::newRow("exact: nothing to give back") << "42,30" << 42.30 << "R$ 0,00" << alert;
        QTest::newRow("short") << "40" << 42.30 << "-R$ 2,30" << alert;
        QTest::newRow("one cent over") << "42,31" << 42.30 << "R$ 0,01" << plain;
        QTest::newRow("trailing comma") << "50," << 42.30 << "R$ 7,70" << plain;
        // ",5" reads as 0.5, so 0.5 − 0.20 gives R$ 0,30.
        QTest::newRow("leading comma") << ",5" << 0.20 << "R$ 0,30" << plain;
        QTest::newRow("thousands") << "1000" << 1.0 << "R$ 999,00" << plain;
        QTest::newRow("comma alone: a slip") << "," << 42.30 << "" << plain;
        QTest::newRow("two commas: a slip") << "1,2,3" << 42.30 << "" << plain;
    }
    void change()
    {
        QFETCH(QString, paid);
        QFETCH(double, total);
        QFETCH(QString, text);
        QFETCH(Change::Look, look);
        const Change c = AttendanceRules::change(paid, total);
        QCOMPARE(c.text, text);
        QCOMPARE(c.look, look);
    }

    // Shows up to three decimals with a comma and drops trailing zeros. 0.1 + 0.2 prints as "0,3",
    // and negative zero prints as "0".
    void quantityText_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("half") << 3.5 << "3,5";
        QTest::newRow("three places") << 1.125 << "1,125";
        QTest::newRow("float noise") << 0.1 + 0.2 << "0,3";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void quantityText()
    {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(AttendanceRules::quantityText(quantity), text);
    }

    // last is passed in and updated, and holds the highest count seen so far. A restore happens
    // only when the count exceeds last and the option is checked. last still rises while the
    // option is off: at step five, 4 is stored unchecked, so 5 then restores.
    void restoreOnGrowth_onlyAboveTheHighestCountSeen()
    {
        int last = 0;
        const struct {
            int listed;
            bool checked;
            bool restores;
            int lastAfter;
        } steps[] = {
            {2, true, true, 2},   // first sales arrive
            {3, true, true, 3},   // one more
            {2, true, false, 3},  // one left the list
            {3, true, false, 3},  // back to a count seen before
            {4, false, false, 4}, // grew, but the operator turned it off: still counted
            {5, true, true, 5},
        };
        for (const auto &s : steps) {
            QCOMPARE(AttendanceRules::restoreOnGrowth(s.listed, last, s.checked), s.restores);
            QCOMPARE(last, s.lastAfter);
        }
    }

    // true selects the finalization caption and notice, false the waiting one; each comes with its
    // own colour value.
    void waitingPanel_looks()
    {
        const auto finalizar = AttendanceRules::waitingPanel(true);
        QCOMPARE(finalizar.caption, QStringLiteral("FINALIZAR SEQUENCIA(S)"));
        QCOMPARE(finalizar.notice, QStringLiteral("TERMINAL OCULPADO !"));
        QCOMPARE(finalizar.colour, 193);
        const auto waiting = AttendanceRules::waitingPanel(false);
        QCOMPARE(waiting.caption, QStringLiteral("AGUARDANDO / CANCELAR"));
        QCOMPARE(waiting.notice, QStringLiteral("TERMINAL OCULTADO!"));
        QCOMPARE(waiting.colour, 28527);
    }

    // With rows listed, a click always finalizes. With none listed, a click cancels while waiting
    // and does nothing in finalization mode.
    void panelClick_data()
    {
        QTest::addColumn<bool>("modoFinalizar");
        QTest::addColumn<bool>("rowsListed");
        QTest::addColumn<PanelClick>("action");
        QTest::newRow("waiting, nothing listed") << false << false << PanelClick::Cancel;
        // A sale listed after the caption was set (a refresh after a
        // finalization) is finalized, never cancelled.
        QTest::newRow("waiting caption, rows listed") << false << true << PanelClick::Finalize;
        QTest::newRow("finalization mode, rows listed") << true << true << PanelClick::Finalize;
        QTest::newRow("finalization mode, list emptied") << true << false << PanelClick::Nothing;
    }
    void panelClick()
    {
        QFETCH(bool, modoFinalizar);
        QFETCH(bool, rowsListed);
        QFETCH(PanelClick, action);
        QCOMPARE(AttendanceRules::panelClick(modoFinalizar, rowsListed), action);
    }

    // Each line starts with the dd/MM/yyyy hh:mm:ss time and ends with " - Erro " and the message.
    // A message that already starts with the word Erro, in any case, gets no second Erro, and its
    // first letter is raised: "erro de rede" ends " - Erro de rede".
    void logLine_saysErroOnce_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tail");
        QTest::newRow("plain") << "Communication link failure"
                               << " - Erro Communication link failure";
        QTest::newRow("starts with the word") << "Erro ao conectar ao sql server! timeout"
                                              << " - Erro ao conectar ao sql server! timeout";
        QTest::newRow("lower case") << "erro de rede"
                                    << " - Erro de rede";
        // Erro elsewhere in the message still gets the prefix.
        QTest::newRow("word inside") << "Falha: Erro 42"
                                     << " - Erro Falha: Erro 42";
        // A longer word such as "Errors" is not the word Erro, so the prefix stays.
        QTest::newRow("longer word") << "Errors: 2"
                                     << " - Erro Errors: 2";
    }
    void logLine_saysErroOnce()
    {
        QFETCH(QString, message);
        QFETCH(QString, tail);
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 7));
        const QString line = LogTab::line(when, message);
        QVERIFY2(line.startsWith(QStringLiteral("05/03/2024 14:30:07")), qPrintable(line));
        QVERIFY2(line.endsWith(tail), qPrintable(line));
    }

    // An unknown user is refused as not found even when the user is an administrator. A known user
    // outside the branch is refused unless an administrator. An empty refusal means the lookup
    // passes.
    void lookupRefusal_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("branch");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unknown") << false << false << false << "Usuario não encontrado!";
        QTest::newRow("unknown administrator") << false << true << true << "Usuario não encontrado!";
        QTest::newRow("other branch only") << true << false << false << "Filial não autorizada!";
        QTest::newRow("administrator of no branch") << true << false << true << "";
        QTest::newRow("permitted") << true << true << false << "";
    }
    void lookupRefusal()
    {
        QFETCH(bool, found);
        QFETCH(bool, branch);
        QFETCH(bool, admin);
        QFETCH(QString, refusal);
        QCOMPARE(SignInRules::lookupRefusal(found, branch, admin), refusal);
    }

    // A plain stored value comes back as it is, and an empty one stays empty. A scrambled value
    // needs a valid table; without one the result is unreadable with empty plain text.
    void readStoredPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("unreadable");
        const QString table = QStringLiteral("Z0ABCDEFGH");
        QTest::newRow("plain text") << "1234" << table << "1234" << false;
        QTest::newRow("empty") << "" << table << "" << false;
        QTest::newRow("scrambled") << QStringLiteral("ç0AB") << table << "123" << false;
        QTest::newRow("scrambled, no table") << QStringLiteral("ç0AB") << QString() << "" << true;
        QTest::newRow("scrambled, table too short") << QStringLiteral("ç0AB") << "Z0AB"
                                                    << "" << true;
    }
    void readStoredPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, table);
        QFETCH(QString, plain);
        QFETCH(bool, unreadable);
        // A table counts as valid only at exactly ten characters, so the four-character table is
        // rejected.
        const bool tableValid = table.size() == 10;
        const auto p = SignInRules::readStoredPassword(stored, table, tableValid);
        QCOMPARE(p.plain, plain);
        QCOMPARE(p.unreadable, unreadable);
    }

    // The typed password is compared with Senha, and letter case counts. An unreadable password
    // refuses whatever was typed. A missing module right refuses, except for an administrator.
    void checkAccess_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("module");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<Access>("access");
        QTest::newRow("right password") << "123" << true << false << "123" << false << Access::Granted;
        QTest::newRow("wrong password") << "123" << true << false << "124" << false << Access::WrongPassword;
        QTest::newRow("letter case counts") << "abc" << true << false << "ABC" << false << Access::WrongPassword;
        QTest::newRow("unreadable, whatever typed") << "" << true << true << "" << true << Access::PasswordUnreadable;
        QTest::newRow("no module right") << "" << false << false << "" << false << Access::ModuleNotReleased;
        QTest::newRow("administrator without the right") << "" << false << true << "" << false << Access::Granted;
        // Both the password and the module right are wrong, and WrongPassword is reported: the
        // password is checked before the right.
        QTest::newRow("wrong password before rights") << "1" << false << false << "2" << false << Access::WrongPassword;
    }
    void checkAccess()
    {
        QFETCH(QString, senha);
        QFETCH(bool, module);
        QFETCH(bool, admin);
        QFETCH(QString, typed);
        QFETCH(bool, unreadable);
        QFETCH(Access, access);
        OperadorInfo op;
        op.Senha = senha;
        op.Abrir_Modulo_Agrupamento_Seq = module;
        op.Administrador = admin;
        QCOMPARE(SignInRules::checkAccess(op, typed, unreadable), access);
    }

    // Either the parameters right or administrator status is enough; a default OperadorInfo sees
    // nothing. op is reset so that administrator status is tested alone.
    void seesParametros_byRightOrAdministrator()
    {
        OperadorInfo op;
        QVERIFY(!SignInRules::seesParametros(op));
        op.Visualiza_Param_Agrupamento_Seq = true;
        QVERIFY(SignInRules::seesParametros(op));
        op = OperadorInfo();
        op.Administrador = true;
        QVERIFY(SignInRules::seesParametros(op));
    }

    void sequenceListModel_showsRowsAndStaysConsistent()
    {
        SequenceListModel model;
        // The tester checks the model's consistency on every change and reports any breach as a
        // QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SqlResult result;
        result.columns = {QStringLiteral("Sequencia"), QStringLiteral("Preco_Final_Somado"),
                          QStringLiteral("Qtde_Total_Prod")};
        // The model shows columns in its own order: column 1 is the quantity and column 2 the
        // currency value, whatever their order in the result.
        result.rows = {{3637, 1234.5, 2.0}, {3636, 10.0, QVariant()}};
        model.setRows(result);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Sequência"));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("3637"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("R$ 1.234,50"));
        // A NULL quantity displays as "0".
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("0")); // NULL quantity
        // Both an empty result and clear() must leave zero rows, the second after the model was
        // filled again.
        model.setRows(SqlResult{result.columns, {}, -1});
        QCOMPARE(model.rowCount(), 0);
        model.setRows(result);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// Runs without widgets, since rules and the model need no window.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
