#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Both start-up programs end the same way: once their window has been
// painted the first time, which is when the operator sees it. A window shown
// and ended in the same turn of the message loop is never painted.
class EndAfterFirstPaint : public QObject {
public:
    explicit EndAfterFirstPaint(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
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
