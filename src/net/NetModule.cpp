// Qt Network, loaded by the program at its first update transfer (see
// maintenance/NetTransfer): the window starts without Qt Network and the
// TLS, proxy and Kerberos libraries it brings. A plain C interface, so
// that the program needs none of Qt Network's headers or symbols.
#include "net/NetModule.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

// Found by name with the platform's own lookup, never linked against.
#define MARVENDO_NET_API Q_DECL_EXPORT

namespace {

QNetworkAccessManager *manager()
{
    // One for the process, on the thread that asks first (the window's),
    // gone with the application.
    static QNetworkAccessManager *net = new QNetworkAccessManager(QCoreApplication::instance());
    return net;
}

QNetworkReply *asReply(const QIODevice *device)
{
    return qobject_cast<QNetworkReply *>(const_cast<QIODevice *>(device));
}

} // namespace

extern "C" {

MARVENDO_NET_API int marvendo_net_version() { return MarvendoNet::kVersion; }

MARVENDO_NET_API QIODevice *marvendo_net_get(const QUrl *url, int transferTimeoutMs, qint64 readBufferBytes)
{
    QNetworkRequest request(*url);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = manager()->get(request);
    reply->setReadBufferSize(readBufferBytes);
    return reply;
}

MARVENDO_NET_API int marvendo_net_status(const QIODevice *device)
{
    const QNetworkReply *reply = asReply(device);
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

MARVENDO_NET_API void marvendo_net_url(const QIODevice *device, QUrl *url)
{
    if (const QNetworkReply *reply = asReply(device))
        *url = reply->url();
}

MARVENDO_NET_API int marvendo_net_error(const QIODevice *device)
{
    const QNetworkReply *reply = asReply(device);
    if (!reply)
        return MarvendoNet::kOtherError;
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return MarvendoNet::kNoError;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return MarvendoNet::kTimedOut;
    default:
        return MarvendoNet::kOtherError;
    }
}

MARVENDO_NET_API void marvendo_net_abort(QIODevice *device)
{
    if (QNetworkReply *reply = asReply(device))
        reply->abort();
}

MARVENDO_NET_API bool marvendo_net_tls(QString *backend)
{
    manager();
    const bool ready = !QSslSocket::availableBackends().isEmpty() && QSslSocket::supportsSsl();
    *backend = QSslSocket::activeBackend(); // named once a backend was loaded
    return ready;
}

} // extern "C"
