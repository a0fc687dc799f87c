#pragma once

#include "TestEnv.h"

#include "app/FrmPrincipal.h"
#include "session/DM.h"
#include "maintenance/Form2.h"
#include "storage/StoreConnection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

class ObservedEngine;

// A terminal ready to start: its own data folder, Marvendo.ini on the
// embedded engine, the parameters file from the real template with branch 1
// and terminal 7, and a store built by the ERP script plus the window
// fixture (tests/fixtures/window_store.sql). start() runs the real window.
class AppFixture {
public:
    // The scrambling table the fixture writes: "ç0AB" reads "123".
    static QString passwordTable();

    AppFixture();
    ~AppFixture();

    QString storePath() const { return m_storePath; }
    QString dataRoot() const { return m_home.dataRoot(); }

    void setSetting(const QString &key, const QVariant &value);
    // Sets a column of the profile row that Geral names.
    void setProfile(const QString &column, const QVariant &value);

    // A separate connection to the store, for arranging and checking rows.
    StoreConnection &store();
    // Runs one statement on the store; returns its rows.
    SqlResult sql(const QString &statement, const QList<SqlParam> &params = {});
    QVariant scalar(const QString &statement);

    struct Sale {
        int sequencia = 0;
        double valor = 10;
        double qtde = 1;
        QVariant peso = 0.5; // invalid: NULL
        int ordemFilial = 11;
        int ordemVendedor = 21; // JOAO, code 12
        int ordemCliente = 31;
        QDateTime efetivado = QDateTime::currentDateTime();
        QString tipo = QStringLiteral("VND");
    };
    // Adds an effectivated, ungrouped sale with one line of product 1.
    void addSale(const Sale &sale);

    // The window's store runs on the calling thread unless a test asks for
    // the program's own store thread (answers then come from the event loop).
    void useStoreThread() { m_threading = StoreConnection::Threading::Worker; }
    FrmPrincipal &start();
    FrmPrincipal &form() { return *m_form; }
    // Gives the window the activation back (after a message box).
    void activate();
    void stop();

    template <typename T>
    T *find(const QString &name)
    {
        return m_form->findChild<T *>(name);
    }

    ModalAnswerer &messages() { return *m_messages; }

    // Puts the running window's store connection on an observed engine over
    // the same file (after start()).
    ObservedEngine &observeStore();

    // Lets the window run until no reaction runs or waits (a start-up, a
    // click, a key, a tick): false if one is still running after 30 s.
    bool settle();

    // One poll as the timer sends it, and its answer from the store.
    void tick();
    // Lets the window run until the poll on its way has been answered.
    bool waitForPoll();

    // Signs operator `code` in by typing as a person would.
    void signIn(const QString &code, const QString &password);

private:
    TempDataHome m_home;
    QString m_storePath;
    std::unique_ptr<StoreConnection> m_store;
    std::unique_ptr<ModalAnswerer> m_messages;
    std::unique_ptr<FrmPrincipal> m_form;
    std::unique_ptr<DM> m_dm;
    StoreConnection::Threading m_threading = StoreConnection::Threading::Caller;
    std::unique_ptr<Form2> m_form2;
};
