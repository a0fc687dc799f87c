#pragma once

#include <QPixmap>

// The window's pictures, shipped ready-made as resources at the sizes the
// panels show them (tools/drawpictures draws them).
namespace Pictures {
enum class Lamp { Green, Orange };

// Unpacks now the pictures the window shows at start, for the window to take
// later: done while the font configuration is read on the other thread
// (Application::run).
void readAhead();

QPixmap loginBackground(const QSize &size);
QPixmap confirm(const QSize &size);          // green tick
QPixmap close(const QSize &size);            // red cross
QPixmap support(const QSize &size);          // speech balloon
QPixmap light(const QSize &size, Lamp lamp); // status lamp
QPixmap appIcon();
} // namespace Pictures
