#include "OdbcEngine.h"

#include "DbError.h"

#include <QDateTime>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <atomic>
#include <optional>
#include <iterator>

// The ODBC headers build on the Windows types there.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {

// The driver manager's few functions called here, found when first needed
// on Linux: a terminal on the embedded store never loads unixODBC (Qt's
// ODBC driver, which links it, loads only for a SQL Server profile).
#define MARVENDO_ODBC_FUNCTIONS(X)                                                                                     \
    X(SQLAllocHandle)                                                                                                  \
    X(SQLDriversW)                                                                                                     \
    X(SQLFreeHandle)                                                                                                   \
    X(SQLGetConnectAttr)                                                                                               \
    X(SQLGetDiagRecW)                                                                                                  \
    X(SQLSetEnvAttr)                                                                                                   \
    X(SQLSetStmtAttr)

struct OdbcApi {
#define MARVENDO_ODBC_POINTER(name) decltype(&::name) name = nullptr;
    MARVENDO_ODBC_FUNCTIONS(MARVENDO_ODBC_POINTER)
#undef MARVENDO_ODBC_POINTER
};

// nullptr when the driver manager or one of its functions is missing:
// then no driver is listed and no connection is reached either.
const OdbcApi *odbc()
{
#ifdef _WIN32
    // Windows' own driver manager is part of the system and stays linked:
    // opened by name, a failed login crashed under Wine.
    static const OdbcApi linked = [] {
        OdbcApi api;
#define MARVENDO_ODBC_LINKED(name) api.name = &::name;
        MARVENDO_ODBC_FUNCTIONS(MARVENDO_ODBC_LINKED)
#undef MARVENDO_ODBC_LINKED
        return api;
    }();
    return &linked;
#else
    static const std::optional<OdbcApi> loaded = []() -> std::optional<OdbcApi> {
        QLibrary library(QStringLiteral("odbc"), 2);
        if (!library.load())
            return std::nullopt;
        OdbcApi api;
        bool complete = true;
#define MARVENDO_ODBC_RESOLVE(name)                                                                                    \
    api.name = reinterpret_cast<decltype(api.name)>(library.resolve(#name));                                           \
    complete = complete && api.name;
        MARVENDO_ODBC_FUNCTIONS(MARVENDO_ODBC_RESOLVE)
#undef MARVENDO_ODBC_RESOLVE
        return complete ? std::optional<OdbcApi>(api) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
#endif
}

// A non-positive time-out would mean "wait forever" to ODBC; the terminal
// must never hang, so such a setting falls back to the default.
int boundedSeconds(int seconds, int fallback) { return seconds > 0 ? seconds : fallback; }

// ODBC rule: a value holding ; { } or outer blanks goes between braces,
// with every } doubled.
QString odbcValue(const QString &value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
                             || value.contains(QLatin1Char('}')) || value.trimmed() != value;
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString attribute(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
}

bool isFreeTds(const QString &driver)
{
    return driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
           || driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
}

// "ODBC Driver 18 for SQL Server" -> 18; anything else -> 0.
int microsoftDriverVersion(const QString &driver)
{
    static const QRegularExpression pattern(QStringLiteral("^ODBC Driver (\\d+) for SQL Server$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(driver.trimmed());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

QStringList installedDrivers()
{
    QStringList names;
    const OdbcApi *api = odbc();
    SQLHENV env = SQL_NULL_HENV;
    if (!api || !SQL_SUCCEEDED(api->SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    api->SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // The wide entry point: a Windows build defines UNICODE (Qt does), and
    // unixODBC offers it as well; lengths count characters.
    SQLWCHAR description[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (
        SQL_SUCCEEDED(api->SQLDriversW(env, direction, description, SQLSMALLINT(std::size(description)), &descriptionLength,
                                  attributes, SQLSMALLINT(std::size(attributes)), &attributesLength))) {
        static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
        names.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(description),
                                        qMin<qsizetype>(descriptionLength, qsizetype(std::size(description)) - 1)));
        direction = SQL_FETCH_NEXT;
    }
    api->SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

// The secret must not reach a message box or a log, whatever the driver
// echoes. A very short password is masked only inside PWD=: masking every
// "1" or "sa" would make the message unreadable.
QString scrubbed(QString text, const ConnectionProfile &profile)
{
    static const QRegularExpression pwdAttribute(QStringLiteral("PWD=(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString mask = QStringLiteral("***");
    text.replace(pwdAttribute, QStringLiteral("PWD=") + mask);
    if (profile.senha.size() >= 4) {
        text.replace(odbcValue(profile.senha), mask);
        text.replace(profile.senha, mask);
    }
    return text;
}

// The server's (or driver's) own words; Qt's "Unable to ..." only when
// there are none.
QString errorText(const QSqlError &error)
{
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.driverText().trimmed() : server;
}

// QODBC hands bit and tinyint over as uint and decimals as text or double
// depending on the driver: the column's ODBC type decides instead.
QVariant normalized(const QVariant &value, const QSqlField &field)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.typeID()) {
    case SQL_BIT:
        return value.toBool();
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return value.toLongLong();
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return value.toDouble();
    default:
        break;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value;
    }
}

std::atomic<int> connectionCounter{0};

SQLHANDLE odbcHandle(const QVariant &handle)
{
    if (!handle.isValid() || !handle.constData())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.constData());
}

// SQLSTATE class 08 is a connection exception: 08S01 communication link
// failure (FreeTDS after an unanswered cancel), 08003 connection not open.
bool connectionException(SQLSMALLINT type, SQLHANDLE handle)
{
    const OdbcApi *api = odbc();
    if (!handle || !api)
        return false;
    // The wide call on both systems: with UNICODE (Windows builds) the
    // narrow name means the wide one.
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
    SQLINTEGER native = 0;
    SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1; SQL_SUCCEEDED(api->SQLGetDiagRecW(type, handle, record, state, &native, message,
                                                              SQL_MAX_MESSAGE_LENGTH, &length));
         ++record) {
        if (state[0] == '0' && state[1] == '8')
            return true;
    }
    return false;
}

// Whether a failure left the connection dead. Reads the diagnostics QODBC
// left on the statement and the connection, then asks the driver.
bool linkLost(const QSqlDatabase &db, const QSqlQuery *query)
{
    if (query && query->result() && connectionException(SQL_HANDLE_STMT, odbcHandle(query->result()->handle())))
        return true;
    SQLHANDLE dbc = db.driver() ? odbcHandle(db.driver()->handle()) : nullptr;
    if (!dbc)
        return false;
    if (connectionException(SQL_HANDLE_DBC, dbc))
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return odbc() && SQL_SUCCEEDED(odbc()->SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
           && dead == SQL_CD_TRUE;
}

} // namespace

OdbcEngine::OdbcEngine(const ConnectionProfile &profile, const Options &options)
    : m_profile(profile), m_options(options),
      m_connectionName(QStringLiteral("marvendo-odbc-%1").arg(++connectionCounter))
{
    m_options.loginTimeoutSeconds = boundedSeconds(m_options.loginTimeoutSeconds, 5);
    m_options.queryTimeoutSeconds = boundedSeconds(m_options.queryTimeoutSeconds, 15);
}

OdbcEngine::~OdbcEngine() { close(); }

QString OdbcEngine::bestDriver()
{
    const QStringList drivers = installedDrivers();
    auto find = [&drivers](auto matches) -> QString {
        for (const QString &name : drivers)
            if (matches(name))
                return name;
        return {};
    };
    for (int version : {18, 17}) {
        const QString found = find([version](const QString &d) { return microsoftDriverVersion(d) == version; });
        if (!found.isEmpty())
            return found;
    }
    int newest = 0;
    QString newestName;
    for (const QString &name : drivers) {
        const int version = microsoftDriverVersion(name);
        if (version > newest) {
            newest = version;
            newestName = name;
        }
    }
    if (!newestName.isEmpty())
        return newestName;
    return find([](const QString &d) { return isFreeTds(d); });
}

QString OdbcEngine::connectionString(const ConnectionProfile &profile, const QString &driver,
                                     bool trustServerCertificate)
{
    const QString host = profile.endereco.trimmed();
    const QString instance = profile.instanciaPorta.trimmed();
    const bool freeTds = isFreeTds(driver);

    QString text = QStringLiteral("DRIVER={%1};").arg(QString(driver).replace(QLatin1String("}"), QLatin1String("}}")));
    if (instance.isEmpty()) {
        text += attribute(QStringLiteral("SERVER"), host);
    } else if (allDigits(instance)) {
        if (freeTds)
            text += attribute(QStringLiteral("SERVER"), host) + attribute(QStringLiteral("Port"), instance);
        else
            text += attribute(QStringLiteral("SERVER"), host + QLatin1Char(',') + instance);
    } else {
        text += attribute(QStringLiteral("SERVER"), host + QLatin1Char('\\') + instance);
    }
    text += attribute(QStringLiteral("DATABASE"), profile.nomeBanco);
    text += attribute(QStringLiteral("UID"), profile.usuario);
    text += attribute(QStringLiteral("PWD"), profile.senha);
    // A site that pins its own protocol version through TDSVER keeps it.
    if (freeTds && qEnvironmentVariableIsEmpty("TDSVER"))
        text += QStringLiteral("TDS_Version=7.4;");
    // Driver 18 encrypts and checks the server's certificate; a site whose
    // server has a self-signed one says so in the settings.
    if (trustServerCertificate && microsoftDriverVersion(driver) >= 18)
        text += QStringLiteral("TrustServerCertificate=yes;");
    return text;
}

void OdbcEngine::open()
{
    close();
    const QString driver = m_options.driver.isEmpty() ? bestDriver() : m_options.driver;
    if (driver.isEmpty())
        throw DbError(QStringLiteral("Nenhum driver ODBC para SQL Server está instalado."));

    bool opened = false;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        if (!db.isValid()) {
            failure = QStringLiteral("O driver QODBC do Qt não está disponível.");
        } else {
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                     .arg(m_options.loginTimeoutSeconds));
            // User and password travel inside the string: setPassword() reaches
            // FreeTDS with a trailing NUL and the login fails.
            db.setDatabaseName(connectionString(m_profile, driver, m_options.trustServerCertificate));
            opened = db.open();
            if (!opened)
                failure = scrubbed(errorText(db.lastError()), m_profile);
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_connectionName);
        if (failure.isEmpty())
            failure = QStringLiteral("Não foi possível conectar ao servidor %1.").arg(m_profile.endereco);
        throw DbError(failure);
    }
    m_inTransaction = false;
}

void OdbcEngine::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_inTransaction = false;
}

bool OdbcEngine::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

SqlResult OdbcEngine::execute(const QString &sql, const QList<SqlParam> &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Conexão com o SQL Server fechada."), DbError::Kind::LinkBroken);
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);

    // Forward-only: a scrollable query makes FreeTDS open a server cursor,
    // which some servers refuse for DDL and parameterised statements.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    auto failure = [&] {
        const DbError::Kind kind = linkLost(db, &query) ? DbError::Kind::LinkBroken : DbError::Kind::Statement;
        return DbError(scrubbed(errorText(query.lastError()), m_profile), kind);
    };
    if (!query.prepare(sql))
        throw failure();

    // QODBC has no query time-out of its own: bound the statement itself.
    if (SQLHANDLE statement = odbcHandle(query.result()->handle()); statement && odbc())
        odbc()->SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_options.queryTimeoutSeconds)), 0);

    for (const SqlParam &param : params) {
        const QString name = param.name.startsWith(QLatin1Char(':')) ? param.name : QLatin1Char(':') + param.name;
        query.bindValue(name, param.value);
    }
    if (!query.exec())
        throw failure();

    // A batch ("SET DATEFORMAT dmy" + statement, DECLARE/EXEC/SELECT) may give
    // several results: keep the rows of the last set and the last row count.
    SqlResult result;
    bool more = true;
    while (more) {
        if (query.isSelect()) {
            const QSqlRecord record = query.record();
            result.columns.clear();
            result.rows.clear();
            for (int i = 0; i < record.count(); ++i)
                result.columns.append(record.fieldName(i));
            while (query.next()) {
                QVariantList row;
                row.reserve(record.count());
                for (int i = 0; i < record.count(); ++i)
                    row.append(normalized(query.value(i), record.field(i)));
                result.rows.append(row);
            }
            if (query.lastError().isValid())
                throw failure();
        } else if (query.numRowsAffected() >= 0) {
            result.rowsAffected = query.numRowsAffected();
        }
        more = query.nextResult();
    }
    if (query.lastError().isValid())
        throw failure();
    return result;
}

void OdbcEngine::beginBranchTransaction(const QString &branchKey)
{
    if (!isOpen())
        throw DbError(QStringLiteral("Conexão com o SQL Server fechada."), DbError::Kind::LinkBroken);
    if (m_inTransaction)
        throw DbError(QStringLiteral("Já existe uma transação aberta nesta conexão."));
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw DbError(scrubbed(errorText(db.lastError()), m_profile),
                      linkLost(db, nullptr) ? DbError::Kind::LinkBroken : DbError::Kind::Statement);
    m_inTransaction = true;

    // The lock gives up a second before the statement's own time-out so that
    // the clear message below wins over a bare "query timeout".
    const int lockTimeoutMs = qMax(1, m_options.queryTimeoutSeconds - 1) * 1000;
    const QString sql = QStringLiteral("DECLARE @Resultado int; "
                                       "EXEC @Resultado = sp_getapplock @Resource = :recurso, @LockMode = 'Exclusive', "
                                       "@LockOwner = 'Transaction', @LockTimeout = %1; "
                                       "SELECT @Resultado AS Resultado")
                            .arg(lockTimeoutMs);
    int code = -999;
    try {
        const SqlResult lock =
            execute(sql, {{QStringLiteral("recurso"), QStringLiteral("Marvendo.Atendimento.") + branchKey}});
        if (!lock.rows.isEmpty() && !lock.rows.first().isEmpty())
            code = lock.rows.first().first().toInt();
    } catch (const DbError &) {
        rollback();
        throw;
    }
    if (code < 0) {
        rollback();
        throw DbError(QStringLiteral("Não foi possível reservar a numeração de atendimentos da filial %1: "
                                     "outro terminal está finalizando um atendimento. Tente novamente. "
                                     "(sp_getapplock %2)")
                          .arg(branchKey)
                          .arg(code));
    }
}

void OdbcEngine::commit()
{
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Nenhuma transação aberta."));
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_inTransaction = false;
    if (!db.commit())
        throw DbError(scrubbed(errorText(db.lastError()), m_profile),
                      linkLost(db, nullptr) ? DbError::Kind::LinkBroken : DbError::Kind::Statement);
}

void OdbcEngine::rollback()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_inTransaction = false;
    if (!db.rollback())
        throw DbError(scrubbed(errorText(db.lastError()), m_profile));
}

bool OdbcEngine::inTransaction() const { return m_inTransaction; }
