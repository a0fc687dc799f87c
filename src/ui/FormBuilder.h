#pragma once

#include "Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <type_traits>

class QFrame;

// Helpers that place a control at its designed place, with its object name.
// The design's colours (low byte red, then green, then blue).
namespace DesignColour {
constexpr int DarkBlue = 5439488;
constexpr int DarkGreen = 27136;
constexpr int Green = 0x008000;
constexpr int Olive = 28527;
constexpr int Red = 193;
} // namespace DesignColour

namespace FormBuilder {

template <typename T>
T *make(QWidget *parent, const char *name, int x, int y, int w = -1, int h = -1)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if (w >= 0)
        widget->setGeometry(x, y, w, h);
    else
        widget->move(x, y);
    if constexpr (std::is_base_of_v<QPushButton, T>)
        actOncePerDoubleClick(widget);
    return widget;
}

QLabel *label(QWidget *parent, const char *name, int x, int y, const QString &text, bool bold = false,
              int pixelSize = 11);
void whiteText(QWidget *w, bool bold, int pixelSize);
// A raised panel used as a button, white caption on a design colour.
ClickLabel *panelButton(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &caption,
                        int colour, bool bold, int pixelSize);
// A status text that grows to the left from a fixed right edge, and wraps
// when it would be wider than maxWidth: it never runs out of its window.
void keepRightEdge(QLabel *label, const QString &text, int right, int maxWidth);
// A total: centred, bold, 13 pixels, in a white box.
QLabel *totalBox(QWidget *parent, const char *name, int x, int y, int w);

} // namespace FormBuilder
