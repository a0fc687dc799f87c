/*
 * Shared set-up for the consultation's small windows. setUp gives a window its object name,
 * borderless always-on-top flags, deletion on close, the common window font and its size.
 * placeAtWorkAreaCorner moves the window by the gap between its frame and the screen's available
 * area, so its right and bottom edges meet those of the area.
 */
#include "SideWindow.h"

#include "ui/Fonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace SideWindow {

void setUp(QWidget *window, const char *name, int clientWidth, int clientHeight)
{
    window->setObjectName(QLatin1String(name));
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFont(Fonts::window());
    window->resize(clientWidth, clientHeight);
}

void placeAtWorkAreaCorner(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    window->move(window->pos() + QPoint(area.right() - frame.right(), area.bottom() - frame.bottom()));
}

} // namespace SideWindow
