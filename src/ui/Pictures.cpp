#include "Pictures.h"

#include <QDebug>
#include <QHash>
#include <QImageReader>

#include <future>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's
// resources are registered only when asked for.
static void registerPictures() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {

namespace {

QString resourceName(const QString &name, const QSize &size)
{
    return QStringLiteral(":/pictures/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height());
}

QImage decode(const QString &resource)
{
    // PNG named, format detection off: detecting would load every image
    // format plug-in (and libjpeg) to ask each whether it reads the file.
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void ensureRegistered()
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
}

// What the window shows at start, decoded on a thread of its own while the
// window is being built; taken once each, on the window's thread.
std::future<QHash<QString, QImage>> g_readAhead;
QStringList g_readAheadNames;
QHash<QString, QImage> g_readAheadTaken;

QImage takeReadAhead(const QString &resource)
{
    // Only a picture the reader has on its list is waited for.
    if (!g_readAheadNames.contains(resource))
        return {};
    if (g_readAhead.valid())
        g_readAheadTaken = g_readAhead.get();
    g_readAheadNames.removeOne(resource);
    return g_readAheadTaken.take(resource);
}

// Loaded, not drawn: drawing them cost font lookups at every start.
QPixmap shipped(const QString &name, const QSize &size)
{
    ensureRegistered();
    const QString resource = resourceName(name, size);
    QImage image = takeReadAhead(resource);
    if (image.isNull())
        image = decode(resource);
    QPixmap pm = QPixmap::fromImage(std::move(image));
    if (pm.isNull()) {
        // A new size needs its picture drawn by tools/drawpictures; until
        // then the place stays empty rather than the window failing.
        qWarning("picture %s at %dx%d is not shipped", qPrintable(name), size.width(), size.height());
        pm = QPixmap(size);
        pm.fill(Qt::transparent);
    }
    return pm;
}

} // namespace

void readAhead()
{
    if (g_readAhead.valid() || !g_readAheadNames.isEmpty())
        return;
    ensureRegistered();
    // The sign-in background costs most: first.
    g_readAheadNames = QStringList{
        resourceName(QStringLiteral("login"), {320, 535}),      resourceName(QStringLiteral("light-green"), {29, 31}),
        resourceName(QStringLiteral("light-orange"), {29, 31}), resourceName(QStringLiteral("confirm"), {56, 28}),
        resourceName(QStringLiteral("close"), {35, 33}),        resourceName(QStringLiteral("support"), {56, 46}),
        resourceName(QStringLiteral("support"), {62, 53}),      resourceName(QStringLiteral("confirm"), {58, 28}),
        resourceName(QStringLiteral("close"), {39, 30})};
    g_readAhead = std::async(std::launch::async, [resources = g_readAheadNames] {
        QHash<QString, QImage> images;
        for (const QString &resource : resources)
            images.insert(resource, decode(resource));
        return images;
    });
}

QPixmap loginBackground(const QSize &size) { return shipped(QStringLiteral("login"), size); }
QPixmap confirm(const QSize &size) { return shipped(QStringLiteral("confirm"), size); }
QPixmap close(const QSize &size) { return shipped(QStringLiteral("close"), size); }
QPixmap support(const QSize &size) { return shipped(QStringLiteral("support"), size); }

QPixmap light(const QSize &size, Lamp lamp)
{
    return shipped(lamp == Lamp::Green ? QStringLiteral("light-green") : QStringLiteral("light-orange"), size);
}

QPixmap appIcon() { return shipped(QStringLiteral("icon"), QSize(64, 64)); }

} // namespace Pictures
