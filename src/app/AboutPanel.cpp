/*
 * Builds the About panel on the given window as a raised frame, filled with the palette's active
 * highlight color and holding white text: the branch and operator boxes start empty for later
 * filling, the maker's web address and phones are fixed at construction, and there is a clickable
 * support picture, an empty version label and two buttons. The panel starts hidden; show() reveals
 * it.
 */
#include "AboutPanel.h"

#include "ui/FormBuilder.h"
#include "ui/Pictures.h"

#include <QFrame>
#include <QPushButton>

using namespace FormBuilder;

AboutPanel::AboutPanel(QWidget *window, const QString &webAddress, const QString &phones)
{
    PnlSobre = make<QFrame>(window, "PnlSobre", 321, 219, 283, 230);
    PnlSobre->setAutoFillBackground(true);
    QPalette p = PnlSobre->palette();
    // The highlight color only paints because auto-fill is on, and it gives the white text its
    // contrast.
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
    PnlSobre->setPalette(p);
    PnlSobre->setFrameShape(QFrame::Panel);
    PnlSobre->setFrameShadow(QFrame::Raised);

    whiteText(label(PnlSobre, "Label16", 16, 8, QStringLiteral("FILIAL:"), true), true, 11);
    LblNomeFilial = totalBox(PnlSobre, "LblNomeFilial", 21, 26, 232);
    LblNomeFilial->setText(QString());
    LblNomeFilial->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    whiteText(label(PnlSobre, "Label17", 16, 48, QStringLiteral("USUÁRIO:"), true), true, 11);
    LblNomeUsuario = totalBox(PnlSobre, "LblNomeUsuario", 20, 66, 232);
    LblNomeUsuario->setText(QString());
    LblNomeUsuario->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLabel *web = label(PnlSobre, "Label19", 70, 118, QString());
    QLabel *phoneLabel = label(PnlSobre, "Label20", 60, 135, QString());
    whiteText(web, true, 11);
    whiteText(phoneLabel, false, 11);
    web->setText(webAddress);
    // The label grows to fit its text from its fixed left edge, so a long address is not clipped
    // at the label's built width.
    web->adjustSize();
    phoneLabel->setText(phones);
    phoneLabel->adjustSize();

    ImgHelpDesk2 = make<ClickLabel>(PnlSobre, "ImgHelpDesk2", 16, 174, 56, 46);
    ImgHelpDesk2->setPixmap(Pictures::support(QSize(56, 46)));
    ImgHelpDesk2->setCursor(Qt::PointingHandCursor);
    ImgHelpDesk2->setToolTip(QStringLiteral("Clique aqui para abrir atendimento com a gente!"));
    LblVersao = label(PnlSobre, "LblVersao", 128, 171, QString(), true);
    whiteText(LblVersao, true, 11);
    BtnZeraSequencias = make<QPushButton>(PnlSobre, "BtnZeraSequencias", 99, 199, 88, 23);
    BtnZeraSequencias->setText(QStringLiteral("Zerar"));
    BtnZeraSequencias->setToolTip(QStringLiteral("Zerar minhas sequências"));
    BitBtn6 = make<QPushButton>(PnlSobre, "BitBtn6", 199, 197, 65, 25);
    BitBtn6->setText(QStringLiteral("OK"));
    PnlSobre->hide();
}

void AboutPanel::show()
{
    PnlSobre->show();
    // Built at x 321, it moves to x 17 when shown; its y of 219 stays.
    PnlSobre->move(17, PnlSobre->y());
}
