#pragma once

#include "Log.h"

#include <QString>

class QWidget;

// Every message box of the module goes through here, so that tests can
// answer a modal box and read what it said; its text also becomes a line of
// the log (Log.h, which comes with this header).
namespace Messages {
void info(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text);
bool confirm(QWidget *parent, const QString &text);
// Shown without waiting for its answer (no loop of its own): for what goes
// wrong outside any reaction, where a waiting box would let one start
// inside it.
void errorWithoutWaiting(QWidget *parent, const QString &text);
} // namespace Messages
