#pragma once

#include <QString>

struct OperadorInfo;

// The sign-in's checks, apart from any window.
namespace SignInRules {

// The operator lookup: the refusal to show, or empty when the operator may
// go on to the password.
QString lookupRefusal(bool operatorFound, bool branchPermitted, bool administrador);

// A stored password as the terminal can compare it.
struct StoredPassword {
    QString plain;
    bool unreadable = false; // scrambled, and no usable table here
};
StoredPassword readStoredPassword(const QString &stored, const QString &table, bool tableValid);

enum class Access { Granted, WrongPassword, PasswordUnreadable, ModuleNotReleased };
Access checkAccess(const OperadorInfo &op, const QString &typedPassword, bool passwordUnreadable);

bool seesParametros(const OperadorInfo &op);

} // namespace SignInRules
