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
    // What the start-up waits on, where it has room; empty hides it.
    void showNotice(const QString &text);

    QFrame *PnlLogin = nullptr;
    QLabel *ImgLogin = nullptr;
    QLabel *LblStatus = nullptr;
    QLabel *LblVersaoLogim = nullptr;
    QLabel *PnlTerminal = nullptr;
    QLabel *LblAviso = nullptr;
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
