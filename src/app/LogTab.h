#pragma once

#include <QString>

class QDateTime;
class QPlainTextEdit;
class QWidget;

// The "Log" tab's memo.
struct LogTab {
    explicit LogTab(QWidget *tab);

    // A line of date and time, " - Erro ", the message.
    void logError(const QString &message);
    static QString line(const QDateTime &when, const QString &message);

    QPlainTextEdit *MmLog = nullptr;
};
