/*
 * Runs HTTP transfers through a network library that is loaded at run time instead of being
 * linked. module() loads it once from a fixed folder, checks its version function and resolves six
 * functions; if anything is missing it keeps only the reason. get() and tlsReady() report that
 * reason when loading failed. Each instance method forwards to a resolved function or to the
 * QIODevice the library returned. A NetTransfer owns that device, re-emits its metaDataChanged,
 * readyRead and finished signals, and aborts it on destruction if it is still open.
 * setModuleFolder only has an effect before the first get or tlsReady, because the load result is
 * cached for the process.
 */
#include "NetTransfer.h"

#include "net/NetModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QLibrary>

namespace {

// The pointers are either all set or all null, so callers only check get or tls before using the
// rest.
struct Module {
    using Version = int (*)();
    using Get = QIODevice *(*)(const QUrl *, int, qint64);
    using Status = int (*)(const QIODevice *);
    using Url = void (*)(const QIODevice *, QUrl *);
    using ErrorOf = int (*)(const QIODevice *);
    using Abort = void (*)(QIODevice *);
    using Tls = bool (*)(QString *);

    Get get = nullptr;
    Status status = nullptr;
    Url url = nullptr;
    ErrorOf error = nullptr;
    Abort abort = nullptr;
    Tls tls = nullptr;
    QString loadError;
};

// A function-local static, so the folder exists before any other static uses it. Empty means the
// executable's folder.
QString &moduleFolder()
{
    static QString folder;
    return folder;
}

// Loaded once, at the first call, from a known folder only (never the
// library search path); kept for the life of the process.
const Module &module()
{
    // The lambda runs once, under the language's thread-safe static initialisation. The QLibrary
    // object ends with the lambda, but its destructor does not unload the library, so the resolved
    // pointers stay valid.
    static const Module loaded = [] {
        Module m;
        const QString folder = moduleFolder().isEmpty() ? QCoreApplication::applicationDirPath() : moduleFolder();
        QLibrary library(QDir(folder).filePath(QLatin1String(MarvendoNet::kFileName)));
        if (!library.load()) {
            m.loadError = library.errorString();
            return m;
        }
        const auto version = reinterpret_cast<Module::Version>(library.resolve("marvendo_net_version"));
        // A missing or mismatched version function stops loading before any other function is
        // resolved.
        if (!version || version() != MarvendoNet::kVersion) {
            m.loadError = QStringLiteral("%1 é de outra versão do programa").arg(library.fileName());
            return m;
        }
        m.get = reinterpret_cast<Module::Get>(library.resolve("marvendo_net_get"));
        m.status = reinterpret_cast<Module::Status>(library.resolve("marvendo_net_status"));
        m.url = reinterpret_cast<Module::Url>(library.resolve("marvendo_net_url"));
        m.error = reinterpret_cast<Module::ErrorOf>(library.resolve("marvendo_net_error"));
        m.abort = reinterpret_cast<Module::Abort>(library.resolve("marvendo_net_abort"));
        m.tls = reinterpret_cast<Module::Tls>(library.resolve("marvendo_net_tls"));
        // One missing function resets the whole table, which keeps the all-or-nothing rule that
        // get() and tlsReady() rely on.
        if (!m.get || !m.status || !m.url || !m.error || !m.abort || !m.tls) {
            m = Module{};
            m.loadError = QStringLiteral("%1 está incompleto").arg(library.fileName());
        }
        return m;
    }();
    return loaded;
}

QString unavailable(const Module &m)
{
    return QStringLiteral("o módulo de rede não pôde ser carregado (%1)").arg(m.loadError);
}

} // namespace

void NetTransfer::setModuleFolder(const QString &folder) { moduleFolder() = folder; }

// why is written only on failure, with the load reason. On success the returned object belongs to
// parent.
NetTransfer *NetTransfer::get(QObject *parent, const QUrl &url, int transferTimeoutMs, qint64 readBufferBytes,
                              QString *why)
{
    const Module &m = module();
    if (!m.get) {
        *why = unavailable(m);
        return nullptr;
    }
    return new NetTransfer(m.get(&url, transferTimeoutMs, readBufferBytes), parent);
}

// On failure, detail gets the load reason. Otherwise the library's own function fills it and
// decides the result.
bool NetTransfer::tlsReady(QString *detail)
{
    const Module &m = module();
    if (!m.tls) {
        *detail = unavailable(m);
        return false;
    }
    return m.tls(detail);
}

// Parenting the reply to this object makes it die with the NetTransfer. metaDataChanged and
// finished are not QIODevice signals, so they are connected by name and matched at run time
// against the reply's real class.
NetTransfer::NetTransfer(QIODevice *reply, QObject *parent) : QObject(parent), m_reply(reply)
{
    // The reply goes with this object. Its signals are named, as the
    // program has no Qt Network to name them by.
    m_reply->setParent(this);
    connect(m_reply, SIGNAL(metaDataChanged()), this, SIGNAL(metaDataChanged()));
    connect(m_reply, &QIODevice::readyRead, this, &NetTransfer::readyRead);
    connect(m_reply, SIGNAL(finished()), this, SIGNAL(finished()));
}

NetTransfer::~NetTransfer()
{
    // Disconnecting first keeps any signal that the abort emits from being passed on by an object
    // that is being destroyed.
    m_reply->disconnect(this);
    if (m_reply->isOpen())
        abort();
}

QUrl NetTransfer::url() const
{
    QUrl url;
    // The library writes the address into the out parameter. Any field it leaves alone stays as a
    // default-constructed QUrl has it.
    module().url(m_reply, &url);
    return url;
}

int NetTransfer::httpStatus() const { return module().status(m_reply); }

NetTransfer::Error NetTransfer::error() const
{
    // Library codes other than no-error and timed-out all map to Other.
    switch (module().error(m_reply)) {
    case MarvendoNet::kNoError:
        return Error::None;
    case MarvendoNet::kTimedOut:
        return Error::TimedOut;
    default:
        return Error::Other;
    }
}

QString NetTransfer::errorString() const { return m_reply->errorString(); }

bool NetTransfer::isOpen() const { return m_reply->isOpen(); }

QByteArray NetTransfer::read(qint64 maxBytes) { return m_reply->read(maxBytes); }

void NetTransfer::abort() { module().abort(m_reply); }
