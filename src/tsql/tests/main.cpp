/*
 * Runs every test class in one process and exits with their summed failure count, so zero means
 * all passed. With "--numbering-helper" or "--lock-holder" plus a store file and a number, it
 * instead runs that helper, letting the concurrency tests start this same executable as a second
 * terminal.
 */
#include "ScratchStore.h"
#include "tst_catalogue.h"
#include "tst_conformance.h"
#include "tst_concurrency.h"
#include "tst_erpscript.h"
#include "tst_preparedstatements.h"
#include "tst_semantics.h"
#include "tst_storeddates.h"
#include "tst_translator.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--numbering-helper"))
        return runNumberingHelper(args.at(2), args.at(3).toInt());
    if (args.size() == 4 && args.at(1) == QLatin1String("--lock-holder"))
        return runLockHolder(args.at(2), args.at(3).toInt());

    int failures = 0;
    // QTest::qExec returns the number of failed test functions. Each test object is a temporary
    // that lives only until its own run returns.
    auto run = [&](QObject &&test) { failures += QTest::qExec(&test, argc, argv); };
    run(TranslatorTest());
    run(SemanticsTest());
    run(ConformanceTest());
    run(CatalogueTest());
    run(ErpScriptTest());
    run(ConcurrencyTest());
    run(PreparedStatementsTest());
    run(StoredDatesTest());
    return failures;
}
