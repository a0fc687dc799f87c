/*
 * Widget handles stay null until the constructor builds them; the holder connects the buttons and
 * the support picture, and fills the name and version labels.
 */
#pragma once

#include <QString>

class ClickLabel;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The About panel: branch, operator, the maker's contacts, version, "Zerar".
struct AboutPanel {
    AboutPanel(QWidget *window, const QString &webAddress, const QString &phones);

    void show();

    QFrame *PnlSobre = nullptr;
    QLabel *LblNomeFilial = nullptr;
    QLabel *LblNomeUsuario = nullptr;
    QLabel *LblVersao = nullptr;
    ClickLabel *ImgHelpDesk2 = nullptr;
    QPushButton *BtnZeraSequencias = nullptr;
    QPushButton *BitBtn6 = nullptr;
};
