#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

// Both start-up programs end the same way: once their window has been
// painted the first time, which is when the operator sees it. A window shown
// and ended in the same turn of the message loop is never painted. That
// moment goes to standard output on the monotonic clock ("ready <ns>"): the
// runner takes the start-up from it, the ending (windows, store and
// application object taken down) being no part of a start.
class EndAfterFirstPaint : public QObject {
public:
    explicit EndAfterFirstPaint(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("ready %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            // Queued: the rest of the window paints in the same pass.
            // exit(), not quit(): quit() asks the window to close, and the
            // module's window asks the operator to confirm.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QWidget *m_window;
};
