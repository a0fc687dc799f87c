/*
 * Builds the widgets of the "Principal" tab on the given tab through the FormBuilder helpers and
 * keeps each pointer in the matching field. Positions and sizes are fixed numbers, and the few
 * behaviours set here are the observation edit's validator and uppercase hook, the panels' click
 * forwarding and the widgets hidden at start.
 */
#include "PrincipalTab.h"

#include "ObsText.h"
#include "ui/FormBuilder.h"
#include "ui/Pictures.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

PrincipalTab::PrincipalTab(QWidget *tab) : TabPrincipal(tab)
{
    label(tab, "Label22", 14, 11, QStringLiteral("Obs / Cliente ( F3 )"), true);
    CBoxAtivaRestaurar = make<QCheckBox>(tab, "CBoxAtivaRestaurar", 132, 10, 158, 17);
    CBoxAtivaRestaurar->setText(QStringLiteral("Restaurar a cada efetivação"));

    EdtObs = make<QLineEdit>(tab, "EdtObs", 4, 30, 292, 27);
    QFont obsFont = EdtObs->font();
    obsFont.setPixelSize(16);
    EdtObs->setFont(obsFont);
    // What reaches the edit ends up in the sale's observation and on the list.
    EdtObs->setValidator(new ObsTextValidator(EdtObs));
    // textEdited fires only for the operator's own edits, not for setText, so the setText inside
    // the lambda does not call it again.
    QObject::connect(EdtObs, &QLineEdit::textEdited, EdtObs, [e = EdtObs](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position from before the uppercase is
            // put back; for example, typing "a" into "XY" with the cursor after "X" leaves "XAY"
            // with the cursor after "A".
            const int pos = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(pos);
        }
    });

    // This panel and PnlAguardando cover nearly the same area; PnlAguardando starts hidden, so the
    // "NOVO ATENDIMENTO" panel shows first and the two are swapped by showing one and hiding the
    // other.
    PnlAcionamento = panelButton(tab, "PnlAcionamento", 3, 57, 292, 55, QStringLiteral("NOVO ATENDIMENTO ( F5 )"),
                                 DesignColour::DarkGreen, true, 13);
    LblAvisoPnlAcionamento = make<ClickLabel>(PnlAcionamento, "LblAvisoPnlAcionamento", 0, 2, 292, 14);
    LblAvisoPnlAcionamento->setText(QStringLiteral("TERMINAL LIVRE !"));
    LblAvisoPnlAcionamento->setAlignment(Qt::AlignCenter);
    LblAvisoPnlAcionamento->setCursor(Qt::PointingHandCursor);
    whiteText(LblAvisoPnlAcionamento, false, 10);
    // The label covers the panel's top strip, so clicks on it are forwarded and act as clicks on
    // the panel.
    PnlAcionamento->forwardClicksFrom(LblAvisoPnlAcionamento);

    PnlAguardando = panelButton(tab, "PnlAguardando", 3, 58, 292, 55, QStringLiteral("AGUARDANDO / CANCELAR"),
                                DesignColour::Olive, true, 13);
    Label31 = make<ClickLabel>(PnlAguardando, "Label31", 0, 2, 292, 14);
    Label31->setText(QStringLiteral("TERMINAL OCULTADO"));
    Label31->setAlignment(Qt::AlignCenter);
    Label31->setCursor(Qt::PointingHandCursor);
    whiteText(Label31, false, 10);
    PnlAguardando->forwardClicksFrom(Label31);
    // Hidden at start; it shares the place of PnlAcionamento.
    PnlAguardando->hide();

    DBGrid1 = make<QTableView>(tab, "DBGrid1", 3, 114, 292, 219);
    // The grid is read-only, selects whole rows and allows a single row at a time.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);

    label(tab, "Label1", 5, 339, QStringLiteral("Valor Total"), true);
    LblValorTotal = totalBox(tab, "LblValorTotal", 8, 359, 100);
    label(tab, "Label21", 114, 339, QStringLiteral("Quantidade(s)"), true);
    LblTotalItens = totalBox(tab, "LblTotalItens", 118, 359, 85);
    label(tab, "Label23", 209, 339, QStringLiteral("Peso KG"), true);
    LblPesoTotal = totalBox(tab, "LblPesoTotal", 212, 359, 83);

    label(tab, "Label26", 3, 383, QStringLiteral("Recebido R$"), true);
    EdtValorPago = make<QLineEdit>(tab, "EdtValorPago", 3, 398, 107, 24);
    label(tab, "Label27", 115, 383, QStringLiteral("Troco"), true);
    ShapeTroco = make<QFrame>(tab, "ShapeTroco", 114, 398, 92, 24);
    ShapeTroco->setFrameShape(QFrame::Box);
    ShapeTroco->setAutoFillBackground(true);
    // The change label sits inside the boxed frame with a 3-pixel margin on each side and starts
    // empty.
    LblTroco = make<FitLabel>(ShapeTroco, "LblTroco", 3, 3, 86, 18);
    QFont trocoFont = LblTroco->font();
    trocoFont.setBold(true);
    trocoFont.setPixelSize(13);
    LblTroco->setFont(trocoFont);
    LblTroco->setText(QString());

    BitBtn5 = make<QPushButton>(tab, "BitBtn5", 211, 401, 42, 22);
    BitBtn5->setText(QStringLiteral("SOBRE"));
    // The green and orange lamps share the same geometry; only the orange one is hidden at start,
    // so the green lamp shows until they are swapped.
    ImgVerde = make<QLabel>(tab, "ImgVerde", 268, 392, 29, 31);
    ImgVerde->setPixmap(Pictures::light(QSize(29, 31), Pictures::Lamp::Green));
    ImgVerde->setToolTip(QStringLiteral("Módulo liberado!"));
    ImgLaranja = make<QLabel>(tab, "ImgLaranja", 268, 392, 29, 31);
    ImgLaranja->setPixmap(Pictures::light(QSize(29, 31), Pictures::Lamp::Orange));
    ImgLaranja->setToolTip(QStringLiteral("Módulo oculpado!"));
    ImgLaranja->hide();

    StatusBar1 = make<QLabel>(tab, "StatusBar1", 5, 432, 292, 19);
    StatusBar1->setAlignment(Qt::AlignCenter);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    // The progress bar counts 0 to 100 and shows no percentage text.
    ProgressBar1 = make<QProgressBar>(tab, "ProgressBar1", 0, 452, 306, 11);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}
