#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 serving the files of a folder, with
// the ways a real server fails.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    // Slow: 4 KB every 50 ms, so that a package arrives in many blocks.
    // EndlessError: 500 with a body that never ends. Drip: the file, one
    // byte every 300 ms (under any time-out between bytes).
    enum class Behaviour { Serve, ServerError, CloseMidway, NeverAnswer, Slow, EndlessError, Drip };

    explicit LocalHttpServer(const QString &root, QObject *parent = nullptr);
    quint16 port() const;
    // Paths as requested, e.g. "/atualizacoes/marvendo.inf".
    void setBehaviour(const QString &path, Behaviour behaviour) { m_behaviour[path] = behaviour; }
    int requests(const QString &path) const { return m_requests.value(path); }
    // Body bytes the client took (written into its connection).
    qint64 bytesSent(const QString &path) const { return m_sent.value(path); }

private:
    void answer(QTcpSocket *socket, const QString &path);
    void sendSlowly(QTcpSocket *socket, const QByteArray &body, qsizetype from);
    void sendEndlessly(QTcpSocket *socket, const QString &path);
    void drip(QTcpSocket *socket, const QByteArray &body, qsizetype from);

    QString m_root;
    QTcpServer *m_server;
    QHash<QString, Behaviour> m_behaviour;
    QHash<QString, int> m_requests;
    QHash<QString, qint64> m_sent;
};
