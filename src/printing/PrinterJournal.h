#pragma once

#include <QString>

// The default printer to put back after a production, kept on disk from
// just before the switch until the restore: a process killed in between
// leaves it for the next start, which restores that printer before it reads
// the default as its own.
namespace PrinterJournal {
// Written atomically; throws std::runtime_error when it cannot be written,
// so that no switch happens without it.
void write(const QString &printerName);
QString read(); // empty when there is none
void remove();

// Start-up: puts the journalled printer back as the default. Returns the
// printer the program must treat as the default to restore: the journalled
// one (kept journalled while the print system cannot confirm the restore),
// or empty when there was no journal or its printer no longer exists.
QString recover();
} // namespace PrinterJournal
