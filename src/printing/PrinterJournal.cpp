/*
 * Keeps the printer name that must be put back as the default in a one-line file under the
 * program's data paths. At start-up it asks the print system whether that printer can be restored
 * now, should be kept for a later attempt or can be dropped.
 */
#include "PrinterJournal.h"

#include "DefaultPrinter.h"
#include "PrintSystem.h"
#include "platform/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace PrinterJournal {

void write(const QString &printerName)
{
    const QString path = DataPaths::printerJournalFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray data = printerName.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces the journal only on commit, so an
    // interrupted write leaves the old journal whole; any failed step throws with the path and
    // Qt's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível anotar a impressora padrão em %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

QString read()
{
    QFile file(DataPaths::printerJournalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable file reads as empty, and the newline added by write is stripped.
    return QString::fromUtf8(file.readAll()).remove(QLatin1Char('\n'));
}

void remove() { QFile::remove(DataPaths::printerJournalFile()); }

QString recover()
{
    const QString name = read();
    if (name.isEmpty()) {
        // Also clears a journal file that exists but holds no name.
        remove();
        return {};
    }
    switch (printerStatus(name).state) {
    case PrinterStatus::State::Missing:
        // Nothing left to put back: the current default stands.
        remove();
        return {};
    case PrinterStatus::State::Unreachable:
        return name; // tried again at the next restore or start
    default:
        Altera_DefaultPrinter(name);
        // The journal is removed only once the new default is confirmed; otherwise it stays for
        // the next attempt.
        if (currentDefaultPrinterName() == name)
            remove();
        return name;
    }
}

} // namespace PrinterJournal
