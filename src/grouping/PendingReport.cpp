/*
 * Keeps on disk the attendance whose list is being printed, as three text lines: number, branch
 * key and one linked sale. write replaces the file as a whole through QSaveFile, read parses it
 * back line by line, clear deletes it, and recorded asks the store whether that attendance and
 * sale exist.
 */
#include "PendingReport.h"

#include "GroupingSql.h"
#include "platform/DataPaths.h"
#include "storage/StoreConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PendingReport {

QString write(const Note &note)
{
    const QString path = DataPaths::pendingReportFile();
    // The data folder may not exist yet on a first run; without it the save file could not be
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray data =
        QByteArray::number(note.atendimento) + '\n' + note.codFilial.toUtf8() + '\n' + note.sequencia.toUtf8() + '\n';
    // An empty string means success; a short write or a failed commit falls through to the error
    // text, and an uncommitted QSaveFile leaves the previous file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return {};
    return file.errorString();
}

Note read()
{
    QFile file(DataPaths::pendingReportFile());
    // With no file the default Note is returned, whose number 0 means no note.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    Note note;
    // A missing or unreadable first line converts to 0, so a damaged file also reads as no note.
    note.atendimento = lines.value(0).trimmed().toInt();
    note.codFilial = QString::fromUtf8(lines.value(1).trimmed());
    note.sequencia = QString::fromUtf8(lines.value(2).trimmed());
    return note;
}

void clear() { QFile::remove(DataPaths::pendingReportFile()); }

QCoro::Task<bool> recorded(StoreConnection &connection, Note note)
{
    // A note of an earlier version names only the number: it stands.
    if (note.codFilial.isEmpty() || note.sequencia.isEmpty())
        co_return true;
    QList<SqlParam> params;
    params.append({QString::fromLatin1(":numero"), note.atendimento});
    params.append({QString::fromLatin1(":filial"), GroupingSql::sequenceValue(note.codFilial)});
    params.append({QString::fromLatin1(":sequencia"), GroupingSql::sequenceValue(note.sequencia)});
    const QString statement = GroupingSql::pendingCheck();
    const SqlResult rows = co_await connection.executeTask(statement, params, StoreConnection::Rerun::OnceAfterReopen);
    // Any returned row counts as recorded; an empty result means the attendance or that sale is
    // not in the store.
    co_return !rows.rows.isEmpty();
}

QString notice(int atendimento)
{
    return QStringLiteral("O agrupamento %1 foi gravado, mas o programa foi encerrado antes de imprimir a sua "
                          "lista. Reimprima-o na aba Consultas.")
        .arg(atendimento);
}

} // namespace PendingReport
