#pragma once

#include <QCoroTask>
#include <QString>

class StoreConnection;

// The attendance whose list is being printed, kept on disk from just before
// its commit until the print was submitted or its failure shown: a program
// ended in between leaves it for the next start, which asks the store
// whether the attendance was recorded and, if so, tells the operator to
// reprint it.
namespace PendingReport {
struct Note {
    int atendimento = 0; // 0: no note
    QString codFilial;   // the module's branch key
    QString sequencia;   // one sale the attendance links, to tell it from a later one of the same number
};

// Written atomically; returns the reason when it could not be written.
QString write(const Note &note);
Note read();
void clear();
// Whether the store holds the noted attendance with its sale.
QCoro::Task<bool> recorded(StoreConnection &connection, Note note);
// The notice for an attendance left unprinted by an earlier run.
QString notice(int atendimento);
} // namespace PendingReport
