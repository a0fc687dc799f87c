; Inno Setup script for the Windows installer (not built or tested on the
; Linux CI). Build the program, gather it into dist\ (see README, "Windows
; build"), then from the repository root:
;   iscc packaging\windows\marvendo.iss
; The setup goes to packaging\windows\Output\.
;
; Installed per user, in a folder the user can write: the module updates
; itself by replacing its own executable (marvendo-updater.exe swaps it in),
; which a Program Files install would refuse.

#define AppName "Marvendo"
#define AppVersion "1.4.1.1"
#define DistDir "..\..\dist"

[Setup]
AppId={{6E0C3B1A-7B1E-4C55-9E0B-4D8A2F1C7A31}
AppName={#AppName}
AppVersion={#AppVersion}
AppPublisher=Quintrel
DefaultDirName={localappdata}\Programs\{#AppName}
DefaultGroupName={#AppName}
DisableProgramGroupPage=yes
DisableDirPage=yes
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
PrivilegesRequired=lowest
OutputBaseFilename=Marvendo-{#AppVersion}-setup
Compression=lzma2
SolidCompression=yes
WizardStyle=modern
UninstallDisplayIcon={app}\marvendo.exe
; An update swaps marvendo.exe while the uninstaller's list still names it.
CloseApplications=yes

[Languages]
Name: "brazilianportuguese"; MessagesFile: "compiler:Languages\BrazilianPortuguese.isl"

[Files]
; The module, its updater, Qt's libraries and plug-ins (windeployqt), and the
; libraries both load: libarchive (with its zlib, bzip2, lzma, zstd and lz4),
; OpenSSL's libcrypto, SQLite.
Source: "{#DistDir}\marvendo.exe"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#DistDir}\marvendo-updater.exe"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#DistDir}\archive.dll"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#DistDir}\libcrypto-3-x64.dll"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#DistDir}\sqlite3.dll"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#DistDir}\*"; DestDir: "{app}"; Excludes: "marvendo.exe,marvendo-updater.exe,archive.dll,libcrypto-3-x64.dll,sqlite3.dll"; Flags: ignoreversion recursesubdirs createallsubdirs

[Dirs]
; The data folder the program expects; its files (parameters, settings, the
; log) are the terminal's own and are left in place on uninstall.
Name: "C:\Quintrel"; Flags: uninsneveruninstall
Name: "C:\Quintrel\Banco"; Flags: uninsneveruninstall

[UninstallDelete]
; What the update leaves beside the program: the previous executable and
; a staged or half-downloaded package.
Type: files; Name: "{app}\marvendo.exe.anterior"
Type: filesandordirs; Name: "{app}\Atualizacao"
Type: filesandordirs; Name: "{app}\Atualizacao.tmp"

[Registry]
; "Colocar na Inicialização" writes this value under the user's own Run key;
; the uninstaller removes it whether or not it was ever written.
Root: HKCU; Subkey: "Software\Microsoft\Windows\CurrentVersion\Run"; ValueType: none; ValueName: "Marvendo"; Flags: uninsdeletevalue dontcreatekey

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
