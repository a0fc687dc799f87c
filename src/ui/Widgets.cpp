/*
 * Adapts Qt widgets to the panels' behaviour. Buttons and click labels treat the double-click
 * event as no new press, edits accept only digits or report leaving, and a label fits its one-line
 * text to its width. The button filter is a named child of the button. actOncePerDoubleClick finds
 * it by that name so a button never gets two, and actOnEveryClick deletes it, which also takes it
 * out of the button's event filters.
 */
#include "Widgets.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QValidator>
#include <QMouseEvent>

#include <utility>

namespace {
class SecondPressFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Swallowed, the press never downs the button, so its release clicks nothing.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

constexpr auto kFilterName = "actOncePerDoubleClick";

class DigitsValidator : public QValidator {
public:
    DigitsValidator(int maxDigits, QObject *parent) : QValidator(parent), m_maxDigits(maxDigits) {}
    // Any character outside '0' to '9', including digits of other scripts, makes the whole input
    // Invalid, so a paste of "12a" is refused; an empty edit is Acceptable.
    State validate(QString &input, int &) const override
    {
        if (input.size() > m_maxDigits)
            return Invalid;
        for (const QChar c : std::as_const(input))
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return Acceptable;
    }

private:
    int m_maxDigits;
};
} // namespace

void digitsOnly(QLineEdit *edit, int maxDigits) { edit->setValidator(new DigitsValidator(maxDigits, edit)); }

void actOncePerDoubleClick(QAbstractButton *button)
{
    if (button->findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new SecondPressFilter(button);
    filter->setObjectName(QLatin1String(kFilterName));
    button->installEventFilter(filter);
}

void actOnEveryClick(QAbstractButton *button)
{
    delete button->findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
}

// Example: 0x0000FF gives red 255, 0x00FF00 green 255, 0xFF0000 blue 255; bits above the third
// byte are ignored.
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
    // With the flag cleared, the release that follows the double-click event emits nothing, so a
    // double click emits clicked once, from its first press and release.
    m_pressed = false;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    const bool pressed = std::exchange(m_pressed, false);
    // The release must fall inside the label, so pressing and then dragging out cancels the click.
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

FitLabel::FitLabel(QWidget *parent, int floorPixels) : QLabel(parent), m_floorPixels(floorPixels) {}

QFont FitLabel::fittedFont() const
{
    QFont f = font();
    const int room = contentsRect().width();
    // A font set in points reports pixelSize -1, so the pixel size it resolves to is taken and
    // fixed as a pixel size before shrinking.
    int px = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    f.setPixelSize(px);
    // Shrinks one pixel at a time and stops at the floor even when the text is still too wide;
    // fittedText then elides what remains. Example: with floor 8 and a 12 px font, at most 12, 11,
    // 10, 9 and 8 are tried.
    while (px > m_floorPixels && QFontMetrics(f).horizontalAdvance(text()) > room) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

QString FitLabel::fittedText() const
{
    return QFontMetrics(fittedFont()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void FitLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(fittedFont());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, fittedText());
}
