#pragma once

#include <QString>

// Marvendo.ini at the root of the data folder: what a site may change.
// Every key has a documented default (README).
class AppSettings {
public:
    enum class Engine { SqlServer, Embedded };

    // Reads the file at path (missing file: every default).
    static AppSettings load(const QString &path);
    static AppSettings loadDefault(); // DataPaths::settingsFile()

    Engine engine = Engine::SqlServer; // never falls into an empty embedded store
    QString embeddedFile;              // the embedded store's SQLite file
    QString odbcDriver;                // empty: best installed SQL Server driver
    int loginTimeoutSeconds = 5;
    int queryTimeoutSeconds = 15;
    bool trustServerCertificate = false; // ODBC Driver 18: accept a self-signed server
    int busyTimeoutMs = 5000;            // embedded store: wait on another terminal's lock
    int printJobWatchSeconds = 20;       // how long a printed report's job is followed
    int parametersLockWaitSeconds = 10;  // the start-up's wait on a parameters file another program holds

    QString passwordTable; // ten distinct characters standing for 0..9
    QString defaultProfilePassword = QStringLiteral("Pruvo947");

    QString supportPortalUrl = QStringLiteral("http://suporte.quintrel.com.br/client/login.php");
    QString makerWebAddress = QStringLiteral("www.quintrel.com.br");
    QString makerPhones = QStringLiteral("(11) 4000-1234 / (11) 98765-4321");
    QString makerSupportPhone = QStringLiteral("(11) 4000-1234");

    QString updateServer = QStringLiteral("http://atualizacao.quintrel.com.br/atualizacoes/");
    QString updatePublicKey;            // base64 Ed25519; a key compiled into the build wins
    int updateTimeoutSeconds = 30;      // a transfer with no data for this long fails
    int updateMinimumRate = 1024;       // bytes per second; slower ...
    int updateSlowGraceSeconds = 60;    // ... for this long fails
    int updateInfoDeadlineSeconds = 20; // the information file's whole transfer

    QString sourcePath; // where it was read from

    bool passwordTableValid() const;
};
