#include "Pictures.h"

#include <QDebug>
#include <QImageReader>

// Outside any namespace, as Q_INIT_RESOURCE requires: a static library's
// resources are registered only when asked for.
static void registerPictures() { Q_INIT_RESOURCE(pictures); }

namespace Pictures {

namespace {

// Loaded, not drawn: drawing them cost font lookups at every start.
QPixmap shipped(const QString &name, const QSize &size)
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
    // PNG named, format detection off: detecting would load every image
    // format plug-in (and libjpeg) to ask each whether it reads the file.
    QImageReader reader(QStringLiteral(":/pictures/%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()),
                        "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pm = QPixmap::fromImage(reader.read());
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
