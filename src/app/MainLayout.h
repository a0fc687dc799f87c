#pragma once

class QWidget;
struct MainWidgets;

// Builds the main window's controls at their designed places, with their
// object names, captions and colours.
void buildMainLayout(QWidget *window, MainWidgets &w);
