/*
 * Starts a QApplication on the offscreen platform and exercises what a real start loads: SQL
 * drivers, printing, the update dialog's drawing, the program's pictures, TLS and the crypto and
 * archive libraries. Each check prints one line to stderr, "ok" or "FALHA" followed by what was
 * checked, and failures are collected. Any failure ends with a summary line joining them and exit
 * code 1; otherwise the result is 0. Missing Qt translations only print a warning line.
 */
#include "SelfCheck.h"

#include "Form2.h"
#include "NetTransfer.h"
#include "Version.h"
#include "ui/Pictures.h"
#include "updater/UpdateLibraries.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTranslator>

#include <cstdio>

namespace SelfCheck {

int run(int argc, char *argv[])
{
    // The new version is checked with no display and no operator.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is picked when QApplication is constructed, so the environment variable must be
    // set before this line.
    QApplication app(argc, argv);
    QStringList problems;
    auto check = [&problems](bool ok, const QString &what) {
        std::fprintf(stderr, "%s %s\n", ok ? "ok   " : "FALHA", qPrintable(what));
        if (!ok)
            problems << what;
    };

    // The translator is only loaded, never installed: this checks that the translation file is
    // found.
    QTranslator translator;
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool translated = translator.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                            QStringLiteral("_"), translations);
    std::fprintf(stderr, "%s traduções do Qt em %s\n", translated ? "ok   " : "aviso", qPrintable(translations));

    // An in-memory database: the driver loads, no file is written.
    check(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")), QStringLiteral("driver ODBC do Qt (QODBC)"));
    {
        // The database handle lives in an inner block, so it is gone before removeDatabase runs.
        // Qt warns when a connection is removed while a handle to it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autoteste"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        // When the open succeeds the error text is empty, and trimmed drops the trailing space
        // this leaves.
        check(db.open(), QStringLiteral("driver SQLite do Qt (QSQLITE) %1").arg(db.lastError().text()).trimmed());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("autoteste"));

    {
        QPrinter printer;
        check(printer.isValid(), QStringLiteral("biblioteca de impressão"));
        // The list is discarded. The call only makes the print backend enumerate printers.
        QPrinterInfo::availablePrinterNames();
    }

    {
        Form2 form;
        // fields() forces the controls to be built, so grab renders them. A non-null image means
        // painting works on the offscreen platform.
        form.fields();
        form.resize(491, 381);
        check(!form.grab().isNull(), QStringLiteral("janela de atualização desenhada"));
        check(!Pictures::appIcon().isNull(), QStringLiteral("figuras do programa"));
    }

    QString tls;
    // Function arguments have no set evaluation order, so TLS is queried in its own statement to
    // have tls filled before it is formatted.
    const bool tlsReady = NetTransfer::tlsReady(&tls); // before the label names it
    check(tlsReady, QStringLiteral("TLS do Qt Network (%1)").arg(tls));
    // With no load error the text ends in a space, and trimmed removes it.
    check(CryptoLibrary::get() != nullptr, QStringLiteral("libcrypto %1").arg(CryptoLibrary::loadError()).trimmed());
    check(ArchiveLibrary::get() != nullptr, QStringLiteral("libarchive %1").arg(ArchiveLibrary::loadError()).trimmed());

    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s: autoteste falhou: %s\n", qPrintable(currentVersionText()),
                     qPrintable(problems.join(QStringLiteral("; "))));
        return 1;
    }
    std::fprintf(stderr, "%s: autoteste concluído\n", qPrintable(currentVersionText()));
    return 0;
}

} // namespace SelfCheck
