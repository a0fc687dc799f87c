#include "Pictures.h"

#include <QDebug>
#include <QHash>
#include <QImage>
#include <QResource>

#include <initializer_list>
#include <utility>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's
// resources are registered only when asked for.
static void registerPictures() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {

namespace {

// Every picture ships as its bare pixels in the layout the window paints
// from, so that nothing is decoded at start (a PNG decoder, and the scan of
// the image plug-ins it brings, cost more than the window's first paint).
// The sign-in background is opaque (QImage::Format_RGB32) and stored
// uncompressed: the program's own mapped pages are used as they are, where
// unpacking it filled 670 KB of fresh memory at every start. The small ones
// keep their transparency, premultiplied (Format_ARGB32_Premultiplied), and
// the resource compiler compresses them. Rows as x86 lays them out.
struct Layout {
    const char *suffix;
    QImage::Format format;
};

Layout layoutOf(const QString &name)
{
    if (name == QLatin1String("login"))
        return {"rgb32", QImage::Format_RGB32};
    return {"argb32pm", QImage::Format_ARGB32_Premultiplied};
}

QString resourceName(const QString &name, const QSize &size)
{
    return QStringLiteral(":/pictures/%1-%2x%3.%4")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(QLatin1String(layoutOf(name).suffix));
}

QImage decode(const QString &name, const QSize &size)
{
    const QResource file(resourceName(name, size));
    const QImage::Format format = layoutOf(name).format;
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    const qsizetype stride = qsizetype(size.width()) * 4;
    if (!file.isValid())
        return {};
    if (file.compressionAlgorithm() == QResource::NoCompression) {
        if (file.size() != bytes)
            return {};
        // Read-only pixels: anything that draws on the picture copies it first.
        const QImage inPlace(file.data(), size.width(), size.height(), stride, format);
        // Rows of four-byte pixels must start on four-byte boundaries.
        return quintptr(file.data()) % 4 == 0 ? inPlace : inPlace.copy();
    }
    auto *pixels = new QByteArray(file.uncompressedData());
    if (pixels->size() != bytes) {
        delete pixels;
        return {};
    }
    // The image keeps the unpacked bytes for its life.
    return QImage(
        reinterpret_cast<const uchar *>(pixels->constData()), size.width(), size.height(), stride, format,
        [](void *unpacked) { delete static_cast<QByteArray *>(unpacked); }, pixels);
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
    QImage image = g_readAhead.take(resourceName(name, size));
    if (image.isNull())
        image = decode(name, size);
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
            g_readAhead.insert(resource, decode(QLatin1String(name), size));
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
