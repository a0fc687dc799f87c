#pragma once

#include <QDateTime>
#include <QString>

struct OperadorInfo;

// The consultation's and the reprint's decisions, apart from any window.
namespace ConsultationRules {

// An administrator or a holder of the reprint right reprints at once;
// anyone else needs a supervisor's release.
bool reprintsAtOnce(const OperadorInfo &op);

// Before the staff member's rights are read: the status text that stops the
// release ("Digite o código", "Digite a senha"), or empty to go on.
// ordemLiberador is -1 while no active staff member was found for the code.
QString releaseInputRefusal(int ordemLiberador, const QString &typedPassword);

// The staff member's row as the release reads it.
struct ReleaseCandidate {
    bool found = false; // active, with a user and a profile row
    QString senha;      // as stored
    bool administrador = false;
    bool reimprime = false;
};

enum class Release {
    Granted,
    Silent,             // no such staff member now, or the password differs
    NotAuthorized,      // the password matches; the profile has neither right
    PasswordUnreadable, // scrambled, and this terminal has no usable table
};
Release decideRelease(const ReleaseCandidate &candidate, const QString &typedPassword, const QString &table,
                      bool tableValid);

// The status text a release outcome leaves ("Usuário sem autorizaçao"), or empty.
QString releaseStatus(Release outcome);

// The sum of a sequence as the product view shows it: the shortest text
// that reads back as the value (at most 15 significant digits), decimal
// comma, no grouping: 12.5 -> "12,5".
QString shortestText(double value);

// Status texts of a click on a sequence: empty when the lookup found nothing.
QString effectivationStatus(bool found, const QDateTime &efetivadoEm);
QString redoStatus(bool found, const QString &redo);

} // namespace ConsultationRules
