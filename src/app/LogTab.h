#pragma once

#include <QString>

class QDateTime;
class QPlainTextEdit;
class QWidget;

// The "Log" tab's memo: shows the lines of the module's log (ui/Log.h) as
// they are written, the same lines the log file gets.
struct LogTab {
    explicit LogTab(QWidget *tab);

    // A line of date and time, " - Erro ", the message.
    void logError(const QString &message);
    static QString line(const QDateTime &when, const QString &message);

    QPlainTextEdit *MmLog = nullptr;
};
