#pragma once

#include <QString>

// The attendance whose list is being printed, kept on disk from its commit
// until the print was submitted or its failure shown: a program ended in
// between leaves it for the next start, which tells the operator to reprint.
namespace PendingReport {
// Written atomically; returns the reason when it could not be written.
QString write(int atendimento);
int read(); // 0 when there is none
void clear();
// The notice for an attendance left unprinted by an earlier run.
QString notice(int atendimento);
} // namespace PendingReport
