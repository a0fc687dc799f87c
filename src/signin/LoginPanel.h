#pragma once

#include <QString>

class ClickLabel;
class ExitLineEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The sign-in panel that covers the window until an operator signs in.
struct LoginPanel {
    explicit LoginPanel(QWidget *window);

    // LblStatus keeps the right edge of its design, wrapping long texts.
    void showStatus(const QString &text);

    QFrame *PnlLogin = nullptr;
    QLabel *ImgLogin = nullptr;
    QLabel *LblStatus = nullptr;
    QLabel *LblVersaoLogim = nullptr;
    QLabel *PnlTerminal = nullptr;
    ClickLabel *Image1 = nullptr;
    QFrame *Panel2 = nullptr;
    ExitLineEdit *EdtCodUsuario = nullptr;
    QLabel *LblNomeLogin = nullptr;
    QLineEdit *EdtSenha = nullptr;
    ClickLabel *ImgConfirmarAcesso = nullptr;
    ClickLabel *Image5 = nullptr;

private:
    int m_statusRight = 0;
};
