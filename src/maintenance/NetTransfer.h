#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;

// One HTTP GET of the update check. Qt Network lives in a module of its
// own (marvendo-net, beside the executable) loaded at the first transfer:
// the window starts without it and the libraries it brings.
class NetTransfer : public QObject {
    Q_OBJECT
public:
    enum class Error {
        None,
        TimedOut, // cancelled, or no data within the transfer time-out
        Other,
    };

    ~NetTransfer() override;

    // The transfer, started; nullptr with *why when the module cannot be loaded.
    static NetTransfer *get(QObject *parent, const QUrl &url, int transferTimeoutMs, qint64 readBufferBytes,
                            QString *why);
    // Whether TLS is ready, with the backend's name; *detail says why not.
    static bool tlsReady(QString *detail);
    // Where the module is looked for instead of the executable's folder
    // (tests, which run from a folder of their own).
    static void setModuleFolder(const QString &folder);

    QUrl url() const;
    int httpStatus() const;
    Error error() const;
    QString errorString() const;
    bool isOpen() const;
    QByteArray read(qint64 maxBytes);
    void abort();

Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void finished();

private:
    explicit NetTransfer(QIODevice *reply, QObject *parent);
    QIODevice *m_reply;
};
