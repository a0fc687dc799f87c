/*
 * Builds labels and label-based controls at their designed places. Each helper creates its widget
 * through make, which sets the parent, object name and position, and then sets font, palette and
 * text. keepRightEdge fits a label to its text, wrapping it when it is too wide, and moves it so
 * its right edge stays put.
 */
#include "FormBuilder.h"

#include <QFrame>

namespace FormBuilder {

QLabel *label(QWidget *parent, const char *name, int x, int y, const QString &text, bool bold, int pixelSize)
{
    auto *l = make<QLabel>(parent, name, x, y);
    QFont f = l->font();
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setText(text);
    // make got no width, so the label takes the size of its text.
    l->adjustSize();
    return l;
}

void keepRightEdge(QLabel *label, const QString &text, int right, int maxWidth)
{
    // Wrapping is turned off first so that adjustSize measures the text on one line.
    label->setWordWrap(false);
    label->setText(text);
    label->adjustSize();
    // For example, a 300-pixel text with maxWidth 200 wraps to 200 pixels wide, as tall as its
    // lines need, and its left edge moves to right minus 200.
    if (label->width() > maxWidth) {
        label->setWordWrap(true);
        label->resize(maxWidth, label->heightForWidth(maxWidth));
    }
    label->move(right - label->width(), label->y());
}

void whiteText(QWidget *w, bool bold, int pixelSize)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    QFont f = w->font();
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    w->setFont(f);
}

ClickLabel *panelButton(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &caption,
                        int colour, bool bold, int pixelSize)
{
    auto *p = make<ClickLabel>(parent, name, x, y, w, h);
    p->setText(caption);
    p->setAlignment(Qt::AlignCenter);
    p->setDesignColour(colour);
    p->setCursor(Qt::PointingHandCursor);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    whiteText(p, bold, pixelSize);
    return p;
}

QLabel *totalBox(QWidget *parent, const char *name, int x, int y, int w)
{
    // The height is fixed at 20 pixels.
    auto *l = make<FitLabel>(parent, name, x, y, w, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setText(QStringLiteral("0"));
    return l;
}

} // namespace FormBuilder
