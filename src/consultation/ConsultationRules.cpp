/*
 * Holds the consultation's and the reprint's decisions with no widget or query in sight.
 * releaseInputRefusal is checked before the rights are read, decideRelease then judges the staff
 * row, and releaseStatus turns its outcome into the text left on the tab.
 */
#include "ConsultationRules.h"

#include "session/SessaoTerminal.h"
#include "signin/SignInRules.h"

namespace ConsultationRules {

bool reprintsAtOnce(const OperadorInfo &op) { return op.Reemprime_Agrupamento_Seq || op.Administrador; }

QString releaseInputRefusal(int ordemLiberador, const QString &typedPassword)
{
    if (ordemLiberador == -1)
        return QStringLiteral("Digite o código");
    if (typedPassword.isEmpty())
        return QStringLiteral("Digite a senha");
    return QString();
}

// The password is compared before the rights are looked at, so a wrong password on an
// administrator's code still ends Silent. Only an exact match reaches the two rights. An
// unreadable stored password wins before any comparison.
Release decideRelease(const ReleaseCandidate &candidate, const QString &typedPassword, const QString &table,
                      bool tableValid)
{
    // A staff member gone inactive since the lookup reads as an empty
    // password, which no typed password matches.
    const auto stored =
        SignInRules::readStoredPassword(candidate.found ? candidate.senha : QString(), table, tableValid);
    if (stored.unreadable)
        return Release::PasswordUnreadable;
    if (stored.plain != typedPassword)
        return Release::Silent;
    if (candidate.administrador || candidate.reimprime)
        return Release::Granted;
    return Release::NotAuthorized;
}

QString releaseStatus(Release outcome)
{
    return outcome == Release::NotAuthorized ? QStringLiteral("Usuário sem autorizaçao") : QString();
}

// With 'g' and 15 significant digits, trailing zeros are dropped: 0.1 + 0.2 prints as "0,3", not
// its 17-digit binary form. From 1e15 upwards 'g' switches to exponent form, giving "1e+15".
QString shortestText(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString effectivationStatus(bool found, const QDateTime &efetivadoEm)
{
    if (!found)
        return QString();
    QString when;
    // A time of exactly 00:00 shows the day alone. An invalid value leaves "Efetivada em: " with
    // nothing after it.
    if (efetivadoEm.isValid())
        when = efetivadoEm.time() == QTime(0, 0) ? efetivadoEm.toString(QStringLiteral("dd/MM/yyyy"))
                                                 : efetivadoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return QStringLiteral("Efetivada em: ") + when;
}

QString redoStatus(bool found, const QString &redo)
{
    return found ? QStringLiteral("Refeita na Sequência: ") + redo : QString();
}

} // namespace ConsultationRules
