#pragma once

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The "Configurações" tab: start with the system, and the profile editor's
// panel.
struct ParametrosTab {
    explicit ParametrosTab(QWidget *tab);

    QWidget *TabParametros = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *SpeedButton4 = nullptr;
    QFrame *Panel1 = nullptr;
    // Why the start-up failed, under the profile it usually concerns.
    QLabel *LblMotivoFalha = nullptr;
};
