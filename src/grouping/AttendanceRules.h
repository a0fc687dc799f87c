#pragma once

#include <QString>

// The attendance's decisions, apart from any window.
namespace AttendanceRules {

struct Totals {
    double valor = 0;
    double qtde = 0;
    double peso = 0;
};

// The paid amount as typed: digits and at most one decimal comma.
bool readPaid(const QString &text, double &value);

// A quantity as the shortest text with the decimal comma ("3,5", "12").
QString quantityText(double quantity);

// What the change box shows for the paid text against the total.
struct Change {
    enum class Look { Plain, Alert }; // Alert: red box, white text
    QString text;
    Look look = Look::Plain;
};
Change change(const QString &paidText, double total);

// The restore rule: the window comes back when more sequences are listed
// than ever before in this attendance and the operator asked for it.
// lastCount is raised to listed whenever the list grew.
bool restoreOnGrowth(int listed, int &lastCount, bool restoreChecked);

// The look of the waiting panel: finalization mode or plain waiting.
struct WaitingPanel {
    QString caption;
    QString notice;
    int colour = 0;
};
WaitingPanel waitingPanel(bool modoFinalizar);

// What a click on the waiting panel does. Listed rows are always finalized,
// whatever the caption said when the click was made; the finalization mode
// with nothing listed does nothing (polling stays stopped until F5).
enum class PanelClick { Cancel, Finalize, Nothing };
PanelClick panelClick(bool modoFinalizar, bool rowsListed);

} // namespace AttendanceRules
