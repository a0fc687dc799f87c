#include "Pictures.h"

#include <QDebug>
#include <QHash>
#include <QImageReader>
#include <QResource>

#include <initializer_list>
#include <utility>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's
// resources are registered only when asked for.
static void registerPictures() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {

namespace {

// The sign-in background ships as its bare pixels (QImage::Format_RGB32
// rows), compressed by the resource compiler: unpacked in a tenth of the time
// its PNG took to decode. The small ones are PNG.
const char *suffixOf(const QString &name) { return name == QLatin1String("login") ? "rgb32" : "png"; }

QString resourceName(const QString &name, const QSize &size)
{
    return QStringLiteral(":/pictures/%1-%2x%3.%4")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(QLatin1String(suffixOf(name)));
}

QImage bare(const QString &resource, const QSize &size)
{
    const QResource file(resource);
    if (!file.isValid())
        return {};
    auto *pixels = new QByteArray(file.uncompressedData());
    if (pixels->size() != qsizetype(size.width()) * size.height() * 4) {
        delete pixels;
        return {};
    }
    // The image keeps the unpacked bytes for its life.
    return QImage(
        reinterpret_cast<const uchar *>(pixels->constData()), size.width(), size.height(), qsizetype(size.width()) * 4,
        QImage::Format_RGB32, [](void *bytes) { delete static_cast<QByteArray *>(bytes); }, pixels);
}

QImage decode(const QString &resource, const QSize &size)
{
    if (resource.endsWith(QLatin1String(".rgb32")))
        return bare(resource, size);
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

// What the window shows at start, decoded ahead; taken once each.
QHash<QString, QImage> g_readAhead;

// Loaded, not drawn: drawing them cost font lookups at every start.
QPixmap shipped(const QString &name, const QSize &size)
{
    ensureRegistered();
    const QString resource = resourceName(name, size);
    QImage image = g_readAhead.take(resource);
    if (image.isNull())
        image = decode(resource, size);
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
    ensureRegistered();
    for (const auto &[name, size] : std::initializer_list<std::pair<const char *, QSize>>{{"login", {320, 535}},
                                                                                          {"light-green", {29, 31}},
                                                                                          {"light-orange", {29, 31}},
                                                                                          {"confirm", {56, 28}},
                                                                                          {"close", {35, 33}},
                                                                                          {"support", {56, 46}},
                                                                                          {"support", {62, 53}},
                                                                                          {"confirm", {58, 28}},
                                                                                          {"close", {39, 30}}}) {
        const QString resource = resourceName(QLatin1String(name), size);
        if (!g_readAhead.contains(resource))
            g_readAhead.insert(resource, decode(resource, size));
    }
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
