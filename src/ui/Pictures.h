#pragma once

#include <QPixmap>

// The window's pictures, shipped ready-made as PNG resources at the sizes
// the panels show them (tools/drawpictures draws them).
namespace Pictures {
enum class Lamp { Green, Orange };

// Starts decoding the pictures the window shows at start on a thread of its
// own, beside the building of the window, which then takes each from there
// (waiting for the rest if they are not all decoded yet). Called on the
// window's thread.
void readAhead();

QPixmap loginBackground(const QSize &size);
QPixmap confirm(const QSize &size);          // green tick
QPixmap close(const QSize &size);            // red cross
QPixmap support(const QSize &size);          // speech balloon
QPixmap light(const QSize &size, Lamp lamp); // status lamp
QPixmap appIcon();
} // namespace Pictures
