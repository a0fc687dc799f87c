#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

// The window exposed (or painted) as a signal, sent once the event is over.
// Not the window's child: a window destroyed while the start-up waits
// leaves it to the wait.
class ExposeWatch : public QObject {
    Q_OBJECT
public:
    explicit ExposeWatch(QWidget *window)
    {
        window->installEventFilter(this);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
    }

Q_SIGNALS:
    void exposed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool shown = event->type() == QEvent::Paint
                           || (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed());
        if (shown)
            QMetaObject::invokeMethod(this, &ExposeWatch::exposed, Qt::QueuedConnection);
        return false;
    }
};
