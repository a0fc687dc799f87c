#pragma once

#include <QPixmap>

// The window's pictures, drawn at start so that no image files ship.
namespace Pictures {
QPixmap loginBackground(const QSize &size);
QPixmap confirm(const QSize &size);  // green tick
QPixmap close(const QSize &size);    // red cross
QPixmap support(const QSize &size);  // speech balloon
QPixmap light(const QSize &size, const QColor &colour); // status lamp
QPixmap appIcon();
}
