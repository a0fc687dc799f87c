#include "Widgets.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <utility>

QColor designColour(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

void ClickLabel::setDesignColour(int bgr)
{
    m_colour = bgr;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ::designColour(bgr));
    setPalette(p);
}

void ClickLabel::forwardClicksFrom(ClickLabel *child)
{
    connect(child, &ClickLabel::clicked, this, &ClickLabel::clicked);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept(); // the panel under a clicked label gets no press of its own
    }
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    m_pressed = false;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// A press on a panel that went away (a finalization hid it) completes no click.
void ClickLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    m_pressed = false;
}

void ExitLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window is an exit; a message
    // box or another application taking the focus is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT exited();
}
