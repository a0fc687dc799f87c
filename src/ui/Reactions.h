#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QTimer;
class QWidget;

// One reaction at a time. A reaction is what a key, a click, a poll's tick,
// an update offer or a termination request starts: it runs to its end,
// through its awaits on the store, the print system or the network and
// through the modal boxes it shows, before the next one starts. What
// arrives meanwhile waits in line or is dropped; nothing starts inside a
// wait. The general error report ends a reaction that throws.
class Reactions : public QObject {
    Q_OBJECT
public:
    using Reaction = std::function<QCoro::Task<>()>;
    enum class WhenBusy {
        Queue, // runs after what runs now and what waits before it
        Drop,  // pointless later (a poll's tick: the timer ticks again)
    };

    explicit Reactions(QWidget *window, QObject *parent = nullptr);

    // Starts the reaction now when nothing runs; otherwise it is queued or
    // dropped as whenBusy says. A reaction named as the one running or one
    // waiting is dropped: a double click or a held key acts once. Returns
    // whether it ran or waits.
    bool run(const QString &name, Reaction reaction, WhenBusy whenBusy = WhenBusy::Queue);
    // The same for a reaction that never waits.
    bool runPlain(const QString &name, std::function<void()> reaction, WhenBusy whenBusy = WhenBusy::Queue);
    bool busy() const { return !m_running.isEmpty() || !m_queue.empty(); }
    QString running() const { return m_running; }
    int waiting() const { return int(m_queue.size()); }
    // The program's end: what waits is dropped and nothing new starts.
    void close();
    bool closed() const { return m_closed; }

Q_SIGNALS:
    // A reaction has run long enough for a person to notice (true), and
    // the last one has ended (false).
    void busyNoticed(bool busy);
    void idle();

private:
    struct Queued {
        QString name;
        Reaction reaction;
    };

    QCoro::Task<> drive(QString name, Reaction reaction);
    void finished();

    QWidget *m_window;
    QTimer *m_notice;
    bool m_noticed = false;
    QString m_running;
    std::deque<Queued> m_queue;
    bool m_closed = false;
};
