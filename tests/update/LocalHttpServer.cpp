/*
 * Serves files from a root folder over HTTP/1.1 on the loopback address, answering each connection
 * once its request head is complete, either with the file or with the failure set for that path.
 * Per-path counts of requests and of endless body bytes are kept for tests to read. Slow, Drip and
 * endless bodies advance from timers or bytesWritten signals, so the event loop must run for them
 * to progress.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// One Slow step every 50 ms: a 10000-byte body goes out as 4096, 4096 and 1808 bytes, then the
// connection closes about 150 ms after the start.
constexpr qsizetype slowBlock = 4096;

// Every finite answer closes the connection, so Content-Length together with Connection: close
// tells the client where the body ends.
QByteArray head(int status, const char *reason, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Length: " + QByteArray::number(length)
           + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

} // namespace

LocalHttpServer::LocalHttpServer(const QString &root, QObject *parent)
    : QObject(parent), m_root(root), m_server(new QTcpServer(this))
{
    // Listening without a port takes a free one, which port() reports to the tests.
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("local HTTP server: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Each socket has its own request buffer, freed when that socket disconnects.
            auto *request = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                delete request;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                *request += socket->readAll();
                // Waits for the blank line that ends the head; the "done" prefix marks a socket
                // already answered, so later bytes on it are ignored.
                if (!request->contains("\r\n\r\n") || request->startsWith("done"))
                    return;
                // From "GET /atualizacoes/marvendo.inf HTTP/1.1" the second space-separated word
                // is the path.
                const QString path = QString::fromLatin1(request->split(' ').value(1));
                request->prepend("done");
                answer(socket, path);
            });
        }
    });
}

quint16 LocalHttpServer::port() const { return m_server->serverPort(); }

void LocalHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    ++m_requests[path];
    const Behaviour behaviour = m_behaviour.value(path, Behaviour::Serve);
    // Nothing is written and the socket stays open, so the client waits on its own time-out.
    if (behaviour == Behaviour::NeverAnswer)
        return;
    if (behaviour == Behaviour::EndlessError) {
        socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        sendEndlessly(socket, path);
        return;
    }
    if (behaviour == Behaviour::ServerError) {
        socket->write(head(500, "Internal Server Error", 0));
        socket->disconnectFromHost();
        return;
    }
    QFile file(m_root + path);
    if (!file.open(QIODevice::ReadOnly)) {
        socket->write(head(404, "Not Found", 0));
        socket->disconnectFromHost();
        return;
    }
    const QByteArray body = file.readAll();
    socket->write(head(200, "OK", body.size()));
    switch (behaviour) {
    case Behaviour::CloseMidway:
        // The head announces the full length but only half the body follows, e.g. 2048 of 4096
        // bytes, and abort resets the connection instead of closing it.
        socket->write(body.left(body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    case Behaviour::Slow:
        sendSlowly(socket, body, 0);
        return;
    case Behaviour::Drip:
        drip(socket, body, 0);
        return;
    default:
        socket->write(body);
        socket->disconnectFromHost();
    }
}

void LocalHttpServer::sendSlowly(QTcpSocket *socket, const QByteArray &body, qsizetype from)
{
    if (from >= body.size()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(body.mid(from, slowBlock));
    socket->flush();
    // The socket deletes itself later on disconnect, so the guarded pointer ends the chain if it
    // is gone before the timer fires.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(50, this, [this, alive, body, from] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            sendSlowly(alive, body, from + slowBlock);
    });
}

// Writes whenever the client has taken what was written: the body grows as
// fast as the client reads it.
void LocalHttpServer::sendEndlessly(QTcpSocket *socket, const QString &path)
{
    const QByteArray block(64 * 1024, 'x');
    auto more = [this, socket, path, block] {
        // A new 64 KB block is queued only while less than one block waits unsent, so the queue
        // stays bounded and m_sent counts what was handed to the socket.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < block.size()) {
            socket->write(block);
            m_sent[path] += block.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, more);
    more();
}

void LocalHttpServer::drip(QTcpSocket *socket, const QByteArray &body, qsizetype from)
{
    if (from >= body.size()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(body.mid(from, 1));
    socket->flush();
    QPointer<QTcpSocket> alive(socket);
    // One byte per 300 ms: a 4096-byte body takes about 20 minutes to arrive.
    QTimer::singleShot(300, this, [this, alive, body, from] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            drip(alive, body, from + 1);
    });
}
