#pragma once

#include <QObject>
#include <QString>

class QDateTime;

// The module's one log: the "Log" tab's lines, every message box, the
// general error report, Qt's own warnings, and the day's events (start and
// end, sign-in and sign-out, attendances, updates, reconnections). Each line
// is appended to <data>/marvendo.log once a file is opened, and handed to
// whoever listens (the "Log" tab). Callable from any thread.
namespace Log {

enum class Level { Info, Warning, Error };

void info(const QString &text);
void warning(const QString &text);
void error(const QString &text); // the "Log" tab's " - Erro " line
void write(Level level, const QString &text);

// One line as the file and the memo show it: date, time, " - ", the level's
// word ("Erro ", "Aviso ", none for Info), the text on one line. A
// connection string's password is masked.
QString line(const QDateTime &when, Level level, const QString &text);
QString masked(const QString &text);

// Appends to path from now on; at capBytes the file is renamed path.1 (the
// older ones shift up to path.<keep>, the oldest goes) and a new one begun.
// False when the file cannot be opened: lines then reach the listeners only.
bool openFile(const QString &path, qint64 capBytes = 1024 * 1024, int keep = 3);
void closeFile();
QString filePath(); // empty when no file is open

// Qt's warnings and errors (qWarning, qCritical, qFatal) become lines too;
// they still reach the previous handler (the console).
void installMessageHandler();

// Emits each line written, on the writer's thread; a receiver on another
// thread gets it queued.
class Notifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void lineWritten(const QString &line);
};
Notifier *notifier();

} // namespace Log
