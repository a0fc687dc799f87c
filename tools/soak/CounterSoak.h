#pragma once

#include <QStringList>

#include <memory>

class DM;
class Form2;
class FrmPrincipal;
class ModalAnswerer;
class ObservedEngine;
class StoreConnection;

// A counter day in fast motion on the demo store, through the real window:
// attendances back to back, sales arriving while finalizing, double clicks,
// sign-outs in between, the store made unreachable and back. It only uses
// what a salesperson sees (keys, visible panels) and checks after every
// finalization that the store's rows match what was printed.
class CounterSoak {
public:
    CounterSoak(const QString &storePath, int rounds);
    ~CounterSoak();

    // Returns the problems found; empty when none.
    QStringList run();

private:
    struct Stats {
        int finalizations = 0, doubleClicks = 0, salesWhileFinalizing = 0, salesBeforeClick = 0;
        int signOuts = 0, outages = 0, reconnections = 0;
    };

    void signIn();
    void key(int key);
    void click(const char *panel, bool doubleClick);
    void addSales(int count);
    bool waitFor(const std::function<bool()> &condition, int ms);
    void round(int n);
    void outage(int n);
    void check(bool ok, const QString &what);
    QStringList listed() const;
    QStringList linked(int atendimento);
    int scalar(const QString &sql);
    void closePreviews();

    QString m_storePath;
    int m_rounds;
    std::unique_ptr<ModalAnswerer> m_messages;
    std::unique_ptr<FrmPrincipal> m_form;
    std::unique_ptr<DM> m_dm;
    std::unique_ptr<Form2> m_form2;
    std::unique_ptr<StoreConnection> m_writer; // the ERP's side: new sales
    ObservedEngine *m_engine = nullptr;
    int m_ordemFilial = 0;
    int m_ordemVendedor = 0;
    Stats m_stats;
    QStringList m_problems;
};
