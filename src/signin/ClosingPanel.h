#pragma once

class QFrame;
class QPushButton;
class QWidget;

// The closing confirmation strip over the top bar.
struct ClosingPanel {
    explicit ClosingPanel(QWidget *window);

    QFrame *PnlConfirmaFechamento = nullptr;
    QPushButton *BtnConfirmaSaida = nullptr;
    QPushButton *BtnCancelaSaida = nullptr;
};
