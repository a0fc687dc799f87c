/*
 * Keeps one process-wide sink: a file guarded by a mutex, with a size cap and a count of old files
 * to keep. write formats a line, appends it to the open file, rotating first if the cap would be
 * passed, and emits it through the one Notifier. Until openFile succeeds, and after closeFile,
 * lines reach only the listeners. installMessageHandler sends Qt's non-debug messages through
 * write and then on to the earlier handler.
 */
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace Log {

namespace {

// Every field is touched only with the mutex held; cap and keep come from openFile.
struct Sink {
    QMutex mutex;
    QFile file;
    qint64 cap = 0;
    int keep = 0;
};

Sink &sink()
{
    static Sink s;
    return s;
}

QtMessageHandler previousHandler = nullptr;
// Per thread: a Qt message raised while a line is written is not logged again, so the handler
// cannot recurse.
thread_local bool inHandler = false;

QString rotated(const QString &path, int n) { return path + QLatin1Char('.') + QString::number(n); }

// Called with the mutex held.
void rotate(Sink &s)
{
    const QString path = s.file.fileName();
    s.file.close(); // Windows renames no open file
    // With keep 3, path.3 is deleted, path.2 becomes path.3, path.1 becomes path.2 and path
    // becomes path.1.
    QFile::remove(rotated(path, s.keep));
    for (int n = s.keep - 1; n >= 1; --n)
        QFile::rename(rotated(path, n), rotated(path, n + 1));
    // With keep 0 no old file is kept; the full log is deleted.
    if (s.keep > 0)
        QFile::rename(path, rotated(path, 1));
    else
        QFile::remove(path);
    s.file.setFileName(path);
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void append(const QString &text)
{
    Sink &s = sink();
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    QMutexLocker lock(&s.mutex);
    if (!s.file.isOpen())
        return;
    // An empty file is never rotated, so a line larger than the cap is still written. With cap
    // 1024 and size 1000, a 30-byte line rotates first.
    if (s.file.size() > 0 && s.file.size() + bytes.size() > s.cap)
        rotate(s);
    // If the reopen inside rotate failed, the file is closed and the line is dropped.
    if (s.file.isOpen()) {
        s.file.write(bytes);
        s.file.flush();
    }
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages go only to the earlier handler.
    if (!inHandler && type != QtDebugMsg) {
        inHandler = true;
        // Critical and fatal messages both become Error.
        const Level level = type == QtInfoMsg ? Level::Info : type == QtWarningMsg ? Level::Warning : Level::Error;
        write(level, QStringLiteral("Qt: ") + message);
        inHandler = false;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

Notifier *notifier()
{
    static Notifier n;
    return &n;
}

QString masked(const QString &text)
{
    // A connection string never belongs in the log; should one slip into an
    // error text, its password does not reach the file.
    // Most lines name no password: they never start the expression engine
    // (it weighs on the start-up's memory).
    if (!text.contains(QLatin1String("pwd"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return text;
    // Replaces a braced value up to its brace, or otherwise up to the next semicolon, and keeps
    // the key's case: 'Server=x;PWD=abc;Uid=u' becomes 'Server=x;PWD=***;Uid=u'.
    static const QRegularExpression password(QStringLiteral("\\b(PWD|Password)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(password, QStringLiteral("\\1=***"));
    return out;
}

QString line(const QDateTime &when, Level level, const QString &text)
{
    // A message that starts with the word itself ("Erro ao conectar...")
    // is not given it twice.
    static const QRegularExpression leadingErro(QStringLiteral("^\\s*erro\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString body = masked(text);
    // Breaks and the spaces around them become ' / ', so an entry takes a single file line: "a\r\n
    // b" gives "a / b".
    if (body.contains(QLatin1Char('\n')) || body.contains(QLatin1Char('\r')))
        body.replace(breaks, QStringLiteral(" / "));
    QString word;
    switch (level) {
    case Level::Info:
        break;
    case Level::Warning:
        word = QStringLiteral("Aviso ");
        break;
    case Level::Error:
        // For example, 'Erro ao conectar' at Error level gives "Erro ao conectar", not "Erro Erro
        // ao conectar".
        if (body.trimmed().startsWith(QLatin1String("erro"), Qt::CaseInsensitive))
            body.remove(leadingErro);
        word = QStringLiteral("Erro ");
        break;
    }
    // Brazilian day order whatever the locale of the moment (the first line
    // is written before the module sets its formats).
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + word + body.trimmed();
}

void write(Level level, const QString &text)
{
    const QString entry = line(QDateTime::currentDateTime(), level, text);
    append(entry);
    // Listeners get the line even when no file is open.
    Q_EMIT notifier()->lineWritten(entry);
}

void info(const QString &text) { write(Level::Info, text); }
void warning(const QString &text) { write(Level::Warning, text); }
void error(const QString &text) { write(Level::Error, text); }

bool openFile(const QString &path, qint64 capBytes, int keep)
{
    Sink &s = sink();
    QMutexLocker lock(&s.mutex);
    // Any earlier file is closed first, so a second call switches paths.
    s.file.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    s.file.setFileName(path);
    s.cap = capBytes;
    s.keep = keep;
    // If this fails the sink stays closed and append writes nothing.
    return s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void closeFile()
{
    Sink &s = sink();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    s.file.setFileName(QString());
}

QString filePath()
{
    Sink &s = sink();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? s.file.fileName() : QString();
}

void installMessageHandler()
{
    QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // A second install would save handleMessage as its own previous handler and loop; this keeps
    // the handler saved first.
    if (previous != handleMessage)
        previousHandler = previous;
}

} // namespace Log
