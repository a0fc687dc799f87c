#pragma once

#include <QString>

// Where the module keeps its files: C:\Quintrel\ on Windows; on Linux the
// per-user data folder (XDG_DATA_HOME honoured) + "/Quintrel/". A set
// XDG_DATA_HOME moves it on Windows too (the demo's and the tests' folders).
namespace DataPaths {
QString root(); // ends with "/"
// Another folder for this process (the command line's data folder option:
// a second terminal on one computer); empty goes back to the default.
void setRoot(const QString &folder);
QString parametersFolder();   // root + "Banco/"
QString parametersFile();     // root + "Banco/Parametros.db"
QString trayIconFile();       // root + "Livre.ico"
QString settingsFile();       // root + "Marvendo.ini"
QString printerJournalFile(); // root + "ImpressoraPadrao.pendente": the default to put back
QString pendingReportFile();  // root + "RelatorioPendente.pendente": an attendance recorded, its list not yet printed
QString terminalLockFile();   // root + "Terminal.lock": held by the running program
QString reportTempFolder();   // root + "Temp/": report files on their way to the printer
// Makes reportTempFolder() the process's temporary folder (TMPDIR), so that
// the print engine's spool files (customer data) stay in the terminal's own
// folder, which each start empties. Called once, before any thread starts.
void usePrivateTempFolder();
// Empties reportTempFolder() and makes it again, private to the user.
void resetPrivateTempFolder();
} // namespace DataPaths
