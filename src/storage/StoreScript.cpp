/*
 * Splits a T-SQL script into batches at lines that hold only GO, remembering the line each batch
 * starts on, and runs the batches one by one through a StoreConnection. A DbError from a batch is
 * rethrown with that line added. Scripts come either from a file or from the schema bundled into
 * the program's Qt resources, and those resources must be registered before they can be opened.
 */
#include "StoreScript.h"

#include "DbError.h"
#include "StoreConnection.h"

#include <QFile>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's
// resources are linked in only when something refers to them.
static void initResources()
{
    // The function-local static makes the registration run once per process, however many times
    // erpSchema is called.
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

struct Batch {
    QString text;
    int firstLine = 1;
};

QList<Batch> splitBatches(const QString &script)
{
    QList<Batch> result;
    Batch current;
    int lineNumber = 0;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            // Batches of only blank lines, as between two adjacent GO lines, are dropped.
            if (!current.text.trimmed().isEmpty())
                result.append(current);
            current = Batch{QString(), lineNumber + 1};
            continue;
        }
        current.text += line + QLatin1Char('\n');
    }
    if (!current.text.trimmed().isEmpty())
        result.append(current);
    return result;
}

} // namespace

QStringList StoreScript::batches(const QString &script)
{
    QStringList texts;
    for (const Batch &b : splitBatches(script))
        texts << b.text;
    return texts;
}

void StoreScript::run(StoreConnection &connection, const QString &script)
{
    for (const Batch &batch : splitBatches(script)) {
        try {
            connection.execute(batch.text);
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("%1 (script batch at line %2)").arg(e.message()).arg(batch.firstLine));
        }
    }
}

void StoreScript::runFile(StoreConnection &connection, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("Cannot read the script %1: %2").arg(path, file.errorString()));
    run(connection, QString::fromUtf8(file.readAll()));
}

QString StoreScript::erpSchema()
{
    initResources();
    QFile file(QStringLiteral(":/sql/erp_schema.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("The ERP schema script is missing from the program's resources."));
    return QString::fromUtf8(file.readAll());
}
