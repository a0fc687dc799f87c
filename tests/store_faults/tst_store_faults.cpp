// What an operator reads when the store or the observation misbehaves: a
// store another terminal keeps locked is named as such, in Portuguese, and
// control characters never reach the observation that is stored in the sale.
#include "support/AppFixture.h"
#include "support/StoreFixture.h"

#include "app/Application.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

class StoreFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }

    void lockedStore_isNamedAsTheCause()
    {
        StoreFixture store;
        store.connection().beginBranchTransaction(QStringLiteral("1"));
        store.connection().execute(QStringLiteral("UPDATE Movimento SET Observacao = 'X'"));

        StoreConnection other(std::make_unique<EmbeddedEngine>(store.filePath(), 100));
        other.open();
        // A statement and a transaction's start both wait, then say why.
        const std::function<void()> attempts[] = {
            [&] { other.execute(QStringLiteral("UPDATE Movimento SET Observacao = 'Y'")); },
            [&] { other.beginBranchTransaction(QStringLiteral("1")); },
        };
        for (const auto &attempt : attempts) {
            try {
                attempt();
                QFAIL("the locked store took the write");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("bloqueado por outro terminal ou programa")),
                         qPrintable(e.message()));
            }
        }
        store.connection().rollback();
        other.execute(QStringLiteral("UPDATE Movimento SET Observacao = 'Y'")); // free again
    }

    void observation_dropsControlCharacters_typedOrPasted()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        auto *obs = control<QLineEdit>(form, "EdtObs");
        obs->setFocus();

        QGuiApplication::clipboard()->setText(QStringLiteral("retira\tamanha\r\nportao 2\x07"));
        obs->paste();
        QCOMPARE(obs->text().toUpper(), QStringLiteral("RETIRAAMANHAPORTAO 2"));
        QCOMPARE(obs->cursorPosition(), obs->text().size());

        obs->setCursorPosition(6);
        obs->insert(QStringLiteral("\x1b-\x7f"));
        QCOMPARE(obs->text().toUpper(), QStringLiteral("RETIRA-AMANHAPORTAO 2"));
        QCOMPARE(obs->cursorPosition(), 7);
        QTest::keyClicks(obs, QStringLiteral(" x"));
        QCOMPARE(obs->text().toUpper(), QStringLiteral("RETIRA- XAMANHAPORTAO 2"));
    }
};

QTEST_MAIN(StoreFaultsTest)
#include "tst_store_faults.moc"
