#include "Application.h"

#include "session/DM.h"
#include "FrmPrincipal.h"
#include "maintenance/Form2.h"
#include "storage/AppSettings.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "tsql/TsqlDatabase.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace Application {

void setUp()
{
    TsqlDatabase::configureLibrary();
    Platform::keepLocalTimeZone();
    // The module works in Brazilian formats whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Stand-ins of the same size and weight where the faces are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QApplication::setApplicationName(QStringLiteral("Marvendo"));
    // Qt's own dialogs (print, preview, message box buttons) in Portuguese.
    auto *translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QApplication::setWindowIcon(QIcon(Pictures::appIcon()));
}

int exec(const AppSettings &settings)
{
    auto form = std::make_unique<FrmPrincipal>(settings);
    auto dm = std::make_unique<DM>();
    auto *form2 = new Form2(form.get());
    form->attach(dm.get(), form2);
    form->setQuitOnEnd(true);
    form->show();
    const int status = QApplication::exec();
    // Whatever ended the loop, the timers and the update check stop first.
    if (!form->endRequested())
        form->endProgram();
    // The window and its subsystems go before the store they use; the
    // store's close is bounded.
    form.reset();
    dm.reset();
    return status;
}

bool ProcessStart::prepareEnvironment()
{
    // The print engine's spool files go to the terminal's own folder: set
    // before any thread can read the environment.
    DataPaths::usePrivateTempFolder();
    Platform::keepLocalTimeZone();
    return true;
}

ProcessStart::ProcessStart() = default;

void ProcessStart::ready()
{
    m_fonts.wait();
    // Every line edit lays its text out in the application's face before it
    // takes its own; with one face for both, no second face is loaded (and
    // sorted against every installed font). Qt's dialogs and the message
    // boxes take the windows' face too.
    QApplication::setFont(Fonts::window());
}

int run(int argc, char *argv[])
{
    ProcessStart start;
    QApplication app(argc, argv);
    setUp();
    Pictures::readAhead();
    DM::loadDriverAhead();
    start.ready();
    return exec(AppSettings::loadDefault());
}

} // namespace Application
