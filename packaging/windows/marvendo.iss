; Inno Setup script for the Windows installer (not built or tested on the
; Linux CI). Build the program, gather it with windeployqt into dist\ (see
; README, "Windows build"), then from the repository root:
;   iscc packaging\windows\marvendo.iss
; The setup goes to packaging\windows\Output\.

#define AppName "Marvendo"
#define AppVersion "1.4.1.1"
#define DistDir "..\..\dist"

[Setup]
AppId={{6E0C3B1A-7B1E-4C55-9E0B-4D8A2F1C7A31}
AppName={#AppName}
AppVersion={#AppVersion}
AppPublisher=Quintrel
DefaultDirName={autopf}\Quintrel\{#AppName}
DefaultGroupName={#AppName}
DisableProgramGroupPage=yes
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
PrivilegesRequired=admin
OutputBaseFilename=Marvendo-{#AppVersion}-setup
Compression=lzma2
SolidCompression=yes
WizardStyle=modern

[Languages]
Name: "brazilianportuguese"; MessagesFile: "compiler:Languages\BrazilianPortuguese.isl"

[Files]
; The executable, Qt's libraries and plug-ins (windeployqt), OpenSSL and SQLite.
Source: "{#DistDir}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Dirs]
; The data folder the program expects; its files (parameters, settings) are
; the terminal's own and are left in place on uninstall.
Name: "C:\Quintrel"; Flags: uninsneveruninstall
Name: "C:\Quintrel\Banco"; Flags: uninsneveruninstall

[Icons]
Name: "{group}\{#AppName}"; Filename: "{app}\marvendo.exe"
Name: "{autodesktop}\{#AppName}"; Filename: "{app}\marvendo.exe"; Tasks: desktopicon

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"

[Run]
Filename: "{app}\marvendo.exe"; Description: "{cm:LaunchProgram,{#AppName}}"; Flags: nowait postinstall skipifsilent

[Code]
// The store database is reached through Microsoft's ODBC Driver for SQL
// Server, which has its own installer (msodbcsql.msi): say so when absent.
function OdbcDriverInstalled(): Boolean;
begin
  Result := RegKeyExists(HKLM, 'SOFTWARE\ODBC\ODBCINST.INI\ODBC Driver 18 for SQL Server')
    or RegKeyExists(HKLM, 'SOFTWARE\ODBC\ODBCINST.INI\ODBC Driver 17 for SQL Server');
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if (CurStep = ssPostInstall) and not OdbcDriverInstalled() then
    MsgBox('O Microsoft ODBC Driver 18 for SQL Server não está instalado neste computador. ' +
           'Instale-o (msodbcsql.msi) antes de usar o Marvendo.', mbInformation, MB_OK);
end;
