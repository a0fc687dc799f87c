#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The register rows of one terminal number, told apart by the program run
// that wrote them: each run marks its row with a stamp of its own and the
// computer's name, and the data folder remembers the stamp of its last run.
// The running program holds its data folder, so a row of that last run was
// left by a program that ended without closing; any other row may be a live
// program on another computer (or data folder) set to the same number.
namespace TerminalRegister {

struct Row {
    QString ordem;
    QString codFilial;
    QString codUsuario;
    QString computador;
    QString instancia;
};

struct Run {
    QString stamp;         // this run's
    QString previousStamp; // the data folder's last run's; empty before the first
    QString computador;
    QString codFilial;
};

struct Settled {
    QStringList staleOrdens; // rows an earlier run of this data folder left
    QList<Row> others;       // rows of other programs: kept
};

Settled settle(const QList<Row> &rows, const Run &run);

// Told to the person when other programs' rows use this terminal number.
QString notice(const QString &codTerminal, const QList<Row> &others);

// The column holds 60 characters.
QString computerColumn(const QString &computerName);

QString lookup(const QString &codTerminal);
QString deleteRow(const QString &ordem);

} // namespace TerminalRegister
