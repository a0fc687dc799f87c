#include "Application.h"

#include "session/DM.h"
#include "FrmPrincipal.h"
#include "maintenance/Form2.h"
#include "storage/AppSettings.h"
#include "platform/Platform.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Application {

void setUp()
{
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

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUp();
    const AppSettings settings = AppSettings::loadDefault();

    FrmPrincipal form(settings);
    DM dm;
    Form2 form2(&form);
    form.attach(&dm, &form2);
    form.setQuitOnEnd(true);
    form.show();
    return app.exec();
}

} // namespace Application
