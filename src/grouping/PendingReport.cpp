#include "PendingReport.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PendingReport {

QString write(int atendimento)
{
    const QString path = DataPaths::pendingReportFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray data = QByteArray::number(atendimento) + '\n';
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return {};
    return file.errorString();
}

int read()
{
    QFile file(DataPaths::pendingReportFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

void clear() { QFile::remove(DataPaths::pendingReportFile()); }

QString notice(int atendimento)
{
    return QStringLiteral("O agrupamento %1 foi gravado, mas o programa foi encerrado antes de imprimir a sua "
                          "lista. Reimprima-o na aba Consultas.")
        .arg(atendimento);
}

} // namespace PendingReport
