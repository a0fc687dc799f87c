/*
 * Lays out the "Configurações" tab with fixed geometry: two start-up buttons across the top, a
 * styled frame below them, and under the frame a hidden, word-wrapped, mouse-selectable label in
 * dark red for a failure reason.
 */
#include "ParametrosTab.h"

#include "ui/FormBuilder.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace FormBuilder;

ParametrosTab::ParametrosTab(QWidget *tab) : TabParametros(tab)
{
    SpeedButton3 = make<QPushButton>(tab, "SpeedButton3", 17, 18, 125, 24);
    SpeedButton3->setText(QStringLiteral("Colocar na Inicialização"));
    SpeedButton3->setToolTip(QStringLiteral("Colocar no Inicialização"));
    SpeedButton4 = make<QPushButton>(tab, "SpeedButton4", 155, 18, 125, 24);
    SpeedButton4->setText(QStringLiteral("Tirar da Inicialização"));
    Panel1 = make<QFrame>(tab, "Panel1", 17, 77, 262, 276);
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The label starts at y 360, just under the frame, which ends at 77 + 276 = 353.
    LblMotivoFalha = make<QLabel>(tab, "LblMotivoFalha", 17, 360, 262, 100);
    LblMotivoFalha->setWordWrap(true);
    LblMotivoFalha->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblMotivoFalha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblMotivoFalha->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    LblMotivoFalha->hide();
}
