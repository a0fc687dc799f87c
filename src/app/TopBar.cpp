/*
 * Builds the window's three top panels at fixed positions, each captioned with its function key.
 */
#include "TopBar.h"

#include "ui/FormBuilder.h"

using namespace FormBuilder;

TopBar::TopBar(QWidget *window)
{
    // Screen order runs left to right as Deslogar at x 3, Minimizar at 108, then Fechar at 230,
    // which differs from creation order.
    PnlMinimizar = panelButton(window, "PnlMinimizar", 108, 2, 119, 23, QStringLiteral("MINIMIZAR ( F11 )"),
                               DesignColour::DarkBlue, false, 11);
    PnlDeslogar = panelButton(window, "PnlDeslogar", 3, 2, 102, 23, QStringLiteral("DESLOGAR ( F6 )"),
                              DesignColour::DarkBlue, false, 11);
    PnlFechar = panelButton(window, "PnlFechar", 230, 2, 85, 23, QStringLiteral("FECHAR ( F4 )"),
                            DesignColour::DarkBlue, false, 11);
}
