/*
 * Builds the closing confirmation strip: a dark blue frame at the window's top-left holding a
 * confirm and a cancel button, created hidden.
 */
#include "ClosingPanel.h"

#include "ui/FormBuilder.h"

#include <QFrame>
#include <QPushButton>

using namespace FormBuilder;

ClosingPanel::ClosingPanel(QWidget *window)
{
    PnlConfirmaFechamento = make<QFrame>(window, "PnlConfirmaFechamento", 0, 0, 320, 35);
    PnlConfirmaFechamento->setAutoFillBackground(true);
    QPalette p = PnlConfirmaFechamento->palette();
    p.setColor(QPalette::Window, designColour(DesignColour::DarkBlue));
    PnlConfirmaFechamento->setPalette(p);
    BtnConfirmaSaida = make<QPushButton>(PnlConfirmaFechamento, "BtnConfirmaSaida", 11, 5, 158, 25);
    BtnConfirmaSaida->setText(QStringLiteral("Confirmar Fechamento"));
    BtnConfirmaSaida->setDefault(true);
    BtnCancelaSaida = make<QPushButton>(PnlConfirmaFechamento, "BtnCancelaSaida", 173, 5, 134, 25);
    BtnCancelaSaida->setText(QStringLiteral("Cancelar"));
    // Stays hidden until PnlFecharClick shows it; BtnCancelaSaidaClick hides it again.
    PnlConfirmaFechamento->hide();
}
