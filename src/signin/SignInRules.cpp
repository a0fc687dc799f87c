/*
 * Decides the sign-in from plain values, apart from any window: the refusal after the lookup, the
 * stored password in a form that can be compared, and the access verdict.
 */
#include "SignInRules.h"

#include "Decifra_Senha.h"
#include "session/SessaoTerminal.h"

namespace SignInRules {

QString lookupRefusal(bool operatorFound, bool branchPermitted, bool administrador)
{
    if (!operatorFound)
        return QStringLiteral("Usuario não encontrado!");
    // An administrator needs no branch permission.
    if (!branchPermitted && !administrador)
        return QStringLiteral("Filial não autorizada!");
    return QString();
}

StoredPassword readStoredPassword(const QString &stored, const QString &table, bool tableValid)
{
    // A password without the scrambled mark is compared as stored.
    if (!isScrambledPassword(stored))
        return {stored, false};
    // Without a usable table: empty text and marked unreadable, never a compare against a wrong
    // decoding.
    if (!tableValid)
        return {QString(), true};
    return {Decifra_Senha(stored, table), false};
}

Access checkAccess(const OperadorInfo &op, const QString &typedPassword, bool passwordUnreadable)
{
    // Without the ERP's table a scrambled password cannot be compared: it is
    // refused as such, never as "wrong".
    if (passwordUnreadable)
        return Access::PasswordUnreadable;
    if (typedPassword != op.Senha)
        return Access::WrongPassword;
    // Administrators need no module release.
    if (!op.Abrir_Modulo_Agrupamento_Seq && !op.Administrador)
        return Access::ModuleNotReleased;
    return Access::Granted;
}

bool seesParametros(const OperadorInfo &op) { return op.Visualiza_Param_Agrupamento_Seq || op.Administrador; }

} // namespace SignInRules
