// The module's start-up to the sign-in panel painted after its end, then the
// process ends.
//   bench_startup_app --prepare DIR   builds a store and a data folder in DIR
//   bench_startup_app DIR             starts the real window on it
#include "FirstPaint.h"
#include "app/Application.h"
#include "session/DM.h"
#include "app/FrmPrincipal.h"
#include "maintenance/Form2.h"
#include "platform/DataPaths.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/StoreScript.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <memory>

static int prepare()
{
    const QString store = DataPaths::parametersFolder() + QStringLiteral("Loja.db");
    QDir().mkpath(DataPaths::parametersFolder());
    QFile::remove(store);
    StoreConnection c(std::make_unique<EmbeddedEngine>(store));
    c.open();
    StoreScript::run(c, StoreScript::erpSchema());
    c.execute(QStringLiteral("INSERT INTO Filiais (Codigo, Nome) VALUES (1, 'CENTRO')"));
    QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
    ini.setValue(QStringLiteral("Store/EmbeddedFile"), store);
    LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
        db.setDatabaseName(DataPaths::parametersFile());
        db.open();
        QSqlQuery(db).exec(QStringLiteral("UPDATE Rede SET Cod_Filial = '1', Cod_Terminal = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prep"));
    return 0;
}

int main(int argc, char *argv[])
{
    const bool preparing = argc == 3 && QByteArray(argv[1]) == "--prepare";
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--prepare] DIR\n", argv[0]);
        return 2;
    }
    qputenv("XDG_DATA_HOME", argv[argc - 1]);
    // The program's own start: Application::run up to the window.
    Application::ProcessStart start;
    QApplication app(argc, argv);
    Application::setUp();
    if (preparing)
        return prepare();
    Pictures::readAhead();
    DM::loadDriverAhead();
    start.ready();

    FrmPrincipal form(AppSettings::loadDefault());
    DM dm;
    Form2 form2(&form);
    form.attach(&dm, &form2);
    // The window shows first and the start-up runs behind it: the operator
    // can sign in once the panel is painted after the start-up's end. That
    // paint is the program's own (the sign-in fields come back enabled);
    // one that never came would show as two seconds more.
    std::unique_ptr<EndAfterFirstPaint> end;
    QObject::connect(&form, &FrmPrincipal::startupFinished, &form, [&] {
        end = std::make_unique<EndAfterFirstPaint>(&form);
        QTimer::singleShot(2000, &form, [&form] { form.update(); });
    });
    form.show();
    const int status = app.exec();
    if (!form.startupDone() || !form.session().Ping_OK)
        std::fprintf(stderr, "start-up did not reach the sign-in panel\n");
    return status;
}
