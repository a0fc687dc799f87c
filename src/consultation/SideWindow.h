#pragma once

class QWidget;

// The consultation's small windows: borderless, above other windows,
// owned by the main window and destroyed when closed.
namespace SideWindow {

void setUp(QWidget *window, const char *name, int clientWidth, int clientHeight);

// Right and bottom edges onto the desktop work area's; without a screen to
// ask, the window stays where it is.
void placeAtWorkAreaCorner(QWidget *window);

} // namespace SideWindow
