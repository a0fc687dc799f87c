/*
 * Drives the main form's sign-in panel through AppFixture: reading stored passwords, looking up a
 * user code when it leaves its field, refusing confirmations, writing and deleting the terminal
 * row in QN_Terminais, signing out and closing the program. Each test makes a fresh fixture and
 * calls start() before touching any widget, then signIn() to get past the panel. Messages go to
 * app.messages() as texts, which the tests check or clear. The helpers find widgets by object name
 * and count only terminal 7's rows, the code the fixture's profile gives unless a test removes it.
 */
#include "support/AppFixture.h"

#include "app/Application.h"
#include "signin/Decifra_Senha.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

namespace {

// Names may be labels or line edits; the label is tried first.
QString text(AppFixture &app, const char *name)
{
    if (auto *l = app.find<QLabel>(QLatin1String(name)))
        return l->text();
    return app.find<QLineEdit>(QLatin1String(name))->text();
}

// isVisible is false while any ancestor is hidden, so this also reflects the panel the widget sits
// on.
bool visible(AppFixture &app, const char *name) { return app.find<QWidget>(QLatin1String(name))->isVisible(); }

int terminalRows(AppFixture &app)
{
    return app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Cod_Terminal = 7")).toInt();
}

// Emits clicked directly, with no mouse events.
void click(AppFixture &app, const char *name) { Q_EMIT app.find<ClickLabel>(QLatin1String(name))->clicked(); }

} // namespace

class SignInTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the process, before any fixture is made.
    void initTestCase() { Application::setUp(); }

    // Each row pairs a stored string with the digits expected from it under the fixture's password
    // table.
    void decifraSenha_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("digits");
        // The marker alone gives no digits.
        QTest::newRow("marker alone") << QStringLiteral("ç") << QString();
        QTest::newRow("every digit") << QStringLiteral("çZ0ABCDEFGH") << QStringLiteral("0123456789");
        QTest::newRow("unknown characters dropped") << QStringLiteral("ç0x?B") << QStringLiteral("13");
    }
    void decifraSenha()
    {
        QFETCH(QString, stored);
        QFETCH(QString, digits);
        QCOMPARE(Decifra_Senha(stored, AppFixture::passwordTable()), digits);
    }

    // An unknown, an empty and an inactive code all read the same; code 14 exists only for another
    // branch.
    void lookup_messages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty code") << QString() << QStringLiteral("Usuario não encontrado!");
        QTest::newRow("unknown") << QStringLiteral("404") << QStringLiteral("Usuario não encontrado!");
        QTest::newRow("inactive") << QStringLiteral("15") << QStringLiteral("Usuario não encontrado!");
        QTest::newRow("other branch only") << QStringLiteral("14") << QStringLiteral("Filial não autorizada!");
        QTest::newRow("salesperson") << QStringLiteral("12") << QStringLiteral("JOAO");
    }
    void lookup_messages()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        AppFixture app;
        FrmPrincipal &form = app.start();
        auto *edit = app.find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
        QTest::keyClicks(edit, code);
        // Tab leaves the field, which runs the lookup.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(text(app, "LblNomeLogin"), label);
        const bool found = label == QLatin1String("JOAO");
        // A found user sets Ordem to "21" (JOAO, code 12); any other case leaves "-1".
        QCOMPARE(form.session().Operador.Ordem, found ? QStringLiteral("21") : QStringLiteral("-1"));
        if (found) {
            QCOMPARE(form.windowTitle(), QStringLiteral("12-JOAO"));
            QCOMPARE(text(app, "LblNomeUsuario"), QStringLiteral("12-JOAO"));
        }
        QVERIFY(app.messages().texts().isEmpty());
    }

    void codeField_keepsDigitsOnly_andEnterLooksUp()
    {
        AppFixture app;
        app.start();
        auto *edit = app.find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
        // Return with an empty code does not look up and keeps the focus.
        QTest::keyClick(edit, Qt::Key_Return); // empty: stays
        QCOMPARE(QApplication::focusWidget(), edit);
        // Letters are rejected as typed, so "1a2" leaves "12".
        QTest::keyClicks(edit, QStringLiteral("1a2"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtSenha"));
        QCOMPARE(text(app, "LblNomeLogin"), QStringLiteral("JOAO"));
        auto *senha = app.find<QLineEdit>(QStringLiteral("EdtSenha"));
        // Return on an empty password does not confirm; the panel stays and nothing is said.
        QTest::keyClick(senha, Qt::Key_Return); // empty password: nothing
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(visible(app, "PnlLogin"));
    }

    void signIn_registersTheTerminal()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY(!visible(app, "PnlLogin"));
        QCOMPARE(form.session().Operador.Codigo, QStringLiteral("12"));
        const SqlResult row = app.sql(QStringLiteral(
            "SELECT Cod_Terminal, Status_Terminal, Cod_Usuario, Cod_Filial, Versao_Modulo, Retorno FROM QN_Terminais"));
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(row.rows[0][0].toInt(), 7);
        QCOMPARE(row.rows[0][1].toInt(), 0);
        QCOMPARE(row.rows[0][2].toInt(), 12);
        QCOMPARE(row.rows[0][3].toInt(), 1);
        QCOMPARE(row.rows[0][4].toString(), QStringLiteral("V. 1.4.1.1"));
        QVERIFY(row.rows[0][5].isNull());
        QVERIFY(control<QTimer>(form, "TimerAbertura")->isActive());
        QVERIFY(control<QTimer>(form, "TimeVerificaConexao")->isActive());
        // A salesperson without the right does not see "Configurações".
        auto *tabs = app.find<QTabWidget>(QStringLiteral("PageControl1"));
        // Code 12 lacks the right, so the Configurações tab is hidden.
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(control<QWidget>(form, "TabParametros"))));
        // TimerAbertura fires once and then stops itself.
        QTRY_VERIFY(!control<QTimer>(form, "TimerAbertura")->isActive()); // one tick, then stopped
    }

    void confirmation_refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "12"
                                        << "abc"
                                        << "Senha incorreta!";
        // The stored password is "Abc12"; the same letters in lower case are refused.
        QTest::newRow("letter case matters") << "12"
                                             << "abc12"
                                             << "Senha incorreta!";
        // Code 13 is refused for the module right with an empty password.
        QTest::newRow("no module right") << "13"
                                         << ""
                                         << "Módulo não liberado, consulte o administrador do sistema!";
    }
    void confirmation_refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        AppFixture app;
        app.start();
        auto *edit = app.find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::keyClicks(app.find<QLineEdit>(QStringLiteral("EdtSenha")), password);
        // Return on an empty password does nothing, so the picture confirms instead.
        click(app, "ImgConfirmarAcesso"); // an empty password goes by the picture
        QCOMPARE(app.messages().texts(), QStringList{message});
        QVERIFY(visible(app, "PnlLogin"));
        // A refusal never writes the terminal row.
        QCOMPARE(terminalRows(app), 0);
        // Only a wrong password clears the field and puts the focus back on it.
        if (message == QLatin1String("Senha incorreta!")) {
            QCOMPARE(text(app, "EdtSenha"), QString());
            QCOMPARE(app.form().focusWidget()->objectName(), QStringLiteral("EdtSenha"));
        }
    }

    void confirmation_usesThePreviousLookup()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        // Before any lookup an empty password passes the password check.
        click(app, "ImgConfirmarAcesso");
        QCOMPARE(app.messages().texts(),
                 QStringList{QStringLiteral("Módulo não liberado, consulte o administrador do sistema!")});
        app.messages().clear();

        // This lookup of JOAO stays in effect after the wrong password.
        app.signIn(QStringLiteral("12"), QStringLiteral("wrong"));
        app.messages().clear();
        app.activate();
        // The code changes but the field keeps the focus: no new lookup.
        auto *edit = app.find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
        edit->setFocus();
        // Setting the text while the field has the focus runs no lookup, so confirming uses JOAO's
        // earlier lookup and signs in as Ordem 21 despite "404".
        edit->setText(QStringLiteral("404"));
        app.find<QLineEdit>(QStringLiteral("EdtSenha"))->setText(QStringLiteral("Abc12"));
        click(app, "ImgConfirmarAcesso");
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(!visible(app, "PnlLogin"));
        QCOMPARE(form.session().Operador.Ordem, QStringLiteral("21"));
    }

    void administrator_withScrambledPassword()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        // User 1 is an administrator whose stored password is scrambled; signing in reads it
        // through the table.
        app.signIn(QStringLiteral("1"), QStringLiteral("123"));
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(!visible(app, "PnlLogin"));
        QVERIFY(form.session().Operador.Administrador);
        auto *tabs = app.find<QTabWidget>(QStringLiteral("PageControl1"));
        QVERIFY(tabs->isTabVisible(tabs->indexOf(control<QWidget>(form, "TabParametros"))));
        QCOMPARE(terminalRows(app), 1);
    }

    void scrambledPassword_withoutTable_isRefusedClearly()
    {
        AppFixture app;
        // With this table the scrambled password cannot be read: one message names the table, the
        // log names the setting, and the panel stays.
        app.setSetting(QStringLiteral("SignIn/PasswordTable"), QStringLiteral("ABC"));
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("1"), QStringLiteral("123"));
        QCOMPARE(app.messages().texts().size(), 1);
        QVERIFY(app.messages().texts().first().contains(QStringLiteral("tabela de senhas")));
        QVERIFY(control<QPlainTextEdit>(form, "MmLog")->toPlainText().contains(QStringLiteral("SignIn/PasswordTable")));
        QVERIFY(visible(app, "PnlLogin"));
        // A plain stored password still works.
        app.messages().clear();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(!visible(app, "PnlLogin"));
    }

    void missingTerminalCode_sendsToConfiguration()
    {
        AppFixture app;
        // With no terminal code the sign-in still closes the panel, shows the message, opens
        // Configurações, writes no row and leaves both timers stopped.
        app.setProfile(QStringLiteral("Cod_Terminal"), QVariant());
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(app.messages().texts(), QStringList{QStringLiteral("Informe o código do terminal!")});
        QVERIFY(!visible(app, "PnlLogin"));
        QCOMPARE(app.find<QTabWidget>(QStringLiteral("PageControl1"))->currentWidget(),
                 control<QWidget>(form, "TabParametros"));
        QCOMPARE(app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais")).toInt(), 0);
        QVERIFY(!control<QTimer>(form, "TimerAbertura")->isActive());
        QVERIFY(!control<QTimer>(form, "TimeVerificaConexao")->isActive());
    }

    void existingTerminalRow_isLeftUntouched()
    {
        AppFixture app;
        app.start();
        // A row for terminal 7 with a null Instancia, not written by this run.
        app.sql(QStringLiteral("INSERT INTO QN_Terminais (Cod_Terminal, Status_Terminal, Cod_Usuario, Cod_Filial, "
                               "Versao_Modulo) VALUES (7, 1, 99, 2, 'V. 0.9')"));
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Another program's row (not this run's): it stays as it was, and
        // this program registers its own beside it.
        QCOMPARE(terminalRows(app), 2);
        // Only the hand-made row has a null Instancia, so this run's own row has one set.
        const SqlResult r = app.sql(
            QStringLiteral("SELECT Cod_Usuario, Cod_Filial, Versao_Modulo FROM QN_Terminais WHERE Instancia IS NULL"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toInt(), 99);
        QCOMPARE(r.rows[0][1].toInt(), 2);
        QCOMPARE(r.rows[0][2].toString(), QStringLiteral("V. 0.9"));
    }

    void signOut_twice_andSignInAgain()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(terminalRows(app), 1);
        // Shift+F6 signs out. The second time the operator is already out; it must leave the same
        // state and raise no message.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
            QVERIFY(visible(app, "PnlLogin"));
            QCOMPARE(terminalRows(app), 0);
            QCOMPARE(text(app, "EdtCodUsuario"), QString());
            QCOMPARE(text(app, "EdtSenha"), QString());
            QCOMPARE(text(app, "LblNomeLogin"), QStringLiteral("<- Digite o usuário"));
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtCodUsuario"));
            QCOMPARE(control<ClickLabel>(form, "PnlAcionamento")->text(), QStringLiteral("NOVO ATENDIMENTO ( F5 )"));
            // The button's design colour goes back to 0x008000 as well as its text.
            QCOMPARE(control<ClickLabel>(form, "PnlAcionamento")->designColour(), 0x008000);
        }
        QVERIFY(app.messages().texts().isEmpty());
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(terminalRows(app), 1);
        QVERIFY(control<QTimer>(form, "TimerAbertura")->isActive());
    }

    // Dropping the table makes the sign-out's delete fail. The operator stays in, the code field
    // keeps "12" and TimerBuscaSeq keeps running.
    void failingDelete_keepsTheOperatorIn()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        control<QTimer>(form, "TimerBuscaSeq")->start();
        app.sql(QStringLiteral("DROP TABLE QN_Terminais"));
        Q_EMIT control<ClickLabel>(form, "PnlDeslogar")->clicked();
        QCOMPARE(app.messages().texts().size(), 1);
        QVERIFY(app.messages().texts().first().contains(QStringLiteral("QN_Terminais")));
        QVERIFY(!visible(app, "PnlLogin"));
        QVERIFY(control<QTimer>(form, "TimerBuscaSeq")->isActive());
        QCOMPARE(text(app, "EdtCodUsuario"), QStringLiteral("12"));
        // Stopped here so it cannot fire once the fixture is gone.
        control<QTimer>(form, "TimerBuscaSeq")->stop();
    }

    void closing_confirmation()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        // F4 on the sign-in panel: the confirmation opens beneath it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QVERIFY(visible(app, "PnlConfirmaFechamento"));
        QCOMPARE(control<QFrame>(form, "PnlConfirmaFechamento")->pos(), QPoint(0, 0));
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "BtnConfirmaSaida"));
        // Escape hides the confirmation without minimizing the window or ending the program.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // withdraws, does not minimize
        QVERIFY(!visible(app, "PnlConfirmaFechamento"));
        QVERIFY(!form.isMinimized());
        QCOMPARE(ended.count(), 0);

        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(terminalRows(app), 1);
        Q_EMIT control<ClickLabel>(form, "PnlFechar")->clicked();
        // Return confirms: programEnded fires once and the terminal row is deleted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(terminalRows(app), 0);
    }

    void closing_withoutTerminalCode_sendsNothing()
    {
        AppFixture app;
        app.setProfile(QStringLiteral("Cod_Terminal"), QVariant());
        FrmPrincipal &form = app.start();
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        // Any delete would now fail and show a message; with no terminal code none is tried, so
        // the program ends quietly.
        app.sql(QStringLiteral("DROP TABLE QN_Terminais")); // any delete would fail now
        Q_EMIT control<ClickLabel>(form, "PnlFechar")->clicked();
        control<QPushButton>(form, "BtnConfirmaSaida")->click();
        QCOMPARE(ended.count(), 1);
        QVERIFY(app.messages().texts().isEmpty());
    }

    void closePicture_endsAtOnce_leavingTheRow()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        // Signing out deletes the row; the one inserted next stands in for a row left behind.
        Q_EMIT control<ClickLabel>(form, "PnlDeslogar")->clicked();
        app.sql(QStringLiteral("INSERT INTO QN_Terminais (Cod_Terminal, Cod_Filial) VALUES (7, 1)"));
        QSignalSpy ended(&form, &FrmPrincipal::programEnded);
        // Image5 ends the program at once and leaves the terminal row in place.
        click(app, "Image5");
        QCOMPARE(ended.count(), 1);
        QCOMPARE(terminalRows(app), 1);
    }
};

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
