#include "Widgets.h"

#include <QFocusEvent>
#include <QMouseEvent>

QColor designColour(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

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

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ExitLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window is an exit; a message
    // box or another application taking the focus is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT exited();
}
