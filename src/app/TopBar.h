#pragma once

class ClickLabel;
class QWidget;

// The three panels across the top of the window.
struct TopBar {
    explicit TopBar(QWidget *window);

    ClickLabel *PnlMinimizar = nullptr;
    ClickLabel *PnlDeslogar = nullptr;
    ClickLabel *PnlFechar = nullptr;
};
