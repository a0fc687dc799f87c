/*
 * Builds the sign-in panel's widgets at fixed design positions over the 320 by 535 window area,
 * and keeps the status label's right edge when its text changes. The constructor only creates and
 * styles the widgets; SignIn reads the fields, fills LblNomeLogin and shows or hides PnlLogin.
 */
#include "LoginPanel.h"

#include "ui/FormBuilder.h"
#include "ui/Pictures.h"

#include <QFrame>
#include <QLineEdit>

using namespace FormBuilder;

LoginPanel::LoginPanel(QWidget *window)
{
    PnlLogin = make<QFrame>(window, "PnlLogin", 0, 0, 320, 535);
    PnlLogin->setAutoFillBackground(true);
    QPalette p = PnlLogin->palette();
    p.setColor(QPalette::Window, designColour(DesignColour::DarkBlue));
    PnlLogin->setPalette(p);

    // The background picture fills the panel, and the children created after it are drawn above
    // it.
    ImgLogin = make<QLabel>(PnlLogin, "ImgLogin", 0, 0, 320, 535);
    ImgLogin->setScaledContents(true);
    ImgLogin->setPixmap(Pictures::loginBackground(QSize(320, 535)));

    PnlTerminal = make<QLabel>(PnlLogin, "PnlTerminal", 16, 17, 185, 28);
    PnlTerminal->setFrameShape(QFrame::Panel);
    PnlTerminal->setFrameShadow(QFrame::Sunken);
    PnlTerminal->setAlignment(Qt::AlignCenter);
    whiteText(PnlTerminal, true, 13);

    LblStatus = label(PnlLogin, "LblStatus", 235, 16, QStringLiteral("CONECTADO"), true);
    LblStatus->setAlignment(Qt::AlignRight);
    whiteText(LblStatus, true, 11);
    // The right edge as laid out with the design text: geometry().right() is x + width - 1, so
    // adding 1 gives x + width, e.g. 235 + w for this label.
    m_statusRight = LblStatus->geometry().right() + 1;
    LblVersaoLogim = label(PnlLogin, "LblVersaoLogim", 251, 34, QString(), true);
    LblVersaoLogim->setAlignment(Qt::AlignRight);
    whiteText(LblVersaoLogim, true, 11);

    Image1 = make<ClickLabel>(PnlLogin, "Image1", 238, 80, 62, 53);
    Image1->setPixmap(Pictures::support(QSize(62, 53)));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Abrir atendimento com o suporte!"));

    LblAviso = make<QLabel>(PnlLogin, "LblAviso", 15, 285, 287, 44);
    LblAviso->setAlignment(Qt::AlignCenter);
    LblAviso->setWordWrap(true);
    whiteText(LblAviso, true, 12);
    // Hidden until showNotice gets a non-empty text.
    LblAviso->hide();

    Panel2 = make<QFrame>(PnlLogin, "Panel2", 15, 333, 287, 104);
    QLabel *l3 = label(Panel2, "Label3", 10, 6, QStringLiteral("Usuário"), true, 16);
    whiteText(l3, true, 16);
    EdtCodUsuario = make<ExitLineEdit>(Panel2, "EdtCodUsuario", 10, 25, 57, 21);
    auto *shape = make<QFrame>(Panel2, "Shape1", 71, 25, 209, 21);
    shape->setAutoFillBackground(true);
    QPalette white = shape->palette();
    white.setColor(QPalette::Window, Qt::white);
    // A white box behind LblNomeLogin, which sits 6 pixels right and 4 down inside it, so the
    // looked-up name reads on white.
    shape->setPalette(white);
    LblNomeLogin = make<QLabel>(Panel2, "LblNomeLogin", 77, 29, 197, 13);
    QFont nf = LblNomeLogin->font();
    nf.setBold(true);
    LblNomeLogin->setFont(nf);
    LblNomeLogin->setText(QStringLiteral("<- Digite o usuário"));
    QLabel *l4 = label(Panel2, "Label4", 10, 53, QStringLiteral("Senha"), true, 16);
    whiteText(l4, true, 16);
    EdtSenha = make<QLineEdit>(Panel2, "EdtSenha", 10, 73, 62, 21);
    EdtSenha->setEchoMode(QLineEdit::Password);
    ImgConfirmarAcesso = make<ClickLabel>(Panel2, "ImgConfirmarAcesso", 80, 67, 58, 28);
    ImgConfirmarAcesso->setPixmap(Pictures::confirm(QSize(58, 28)));
    ImgConfirmarAcesso->setCursor(Qt::PointingHandCursor);
    ImgConfirmarAcesso->setToolTip(QStringLiteral("Confirmar"));
    Image5 = make<ClickLabel>(Panel2, "Image5", 246, 65, 39, 30);
    Image5->setPixmap(Pictures::close(QSize(39, 30)));
    Image5->setCursor(Qt::PointingHandCursor);
    Image5->setToolTip(QStringLiteral("Fechar"));
    // Tab from the code goes to the password, the same move SignIn makes on Enter.
    QWidget::setTabOrder(EdtCodUsuario, EdtSenha);
}

void LoginPanel::showStatus(const QString &text)
{
    constexpr int margin = 16; // as PnlTerminal's on the left
    // Passes the saved edge and that edge less the 16-pixel left margin, which is the distance
    // from x 16 to the saved edge.
    keepRightEdge(LblStatus, text, m_statusRight, m_statusRight - margin);
}

void LoginPanel::showNotice(const QString &text)
{
    LblAviso->setText(text);
    // An empty text hides the label instead of leaving a blank area on the panel.
    LblAviso->setVisible(!text.isEmpty());
}
