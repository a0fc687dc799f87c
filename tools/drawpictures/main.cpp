// Draws the window's pictures at the sizes the panels show them and writes
// them as PNG files, named as ui/Pictures loads them:
//   QT_QPA_PLATFORM=offscreen build/bin/marvendo-drawpictures resources/pictures
// Drawing them at each start cost font lookups on the window's first show.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A QPixmap's pixels are undefined until filled, so the transparent fill keeps every pixel outside
// the drawn shapes see-through.
QPixmap blank(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// No transparent fill is needed here because the gradient covers every pixel. Six rings are
// centred at (width/2, height/3) with radii from 40 to 180 in steps of 28. At 320x535 that centre
// is (160,178), and the text band spans y 158 to 198.
QPixmap loginBackground(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0, 0, 83));
    g.setColorAt(1, QColor(20, 40, 120));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPoint(size.width() / 2, size.height() / 3), 40 + i * 28, 40 + i * 28);
    QFont f(QStringLiteral("Tahoma"), 22, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, size.height() / 3 - 20, size.width(), 40), Qt::AlignCenter, QStringLiteral("Marvendo"));
    return pm;
}

// The rounded rectangle is inset by 1 px so its antialiased edge stays inside the pixmap. At 58x28
// the check mark runs through (20,14), (26,20) and (38,7).
QPixmap confirm(const QSize &size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 140, 60));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -1, -1), 5, 5);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const int w = size.width(), h = size.height();
    p.drawPolyline(QPolygon({QPoint(w / 2 - 9, h / 2), QPoint(w / 2 - 3, h / 2 + 6), QPoint(w / 2 + 9, h / 2 - 7)}));
    return pm;
}

// Each arm of the cross reaches 7 px from the centre along a diagonal. QRect::center at 39x30 is
// (19,14).
QPixmap close(const QSize &size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(190, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(1, 1, -1, -1), 5, 5);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    const QPoint c = pm.rect().center();
    p.drawLine(c + QPoint(-7, -7), c + QPoint(7, 7));
    p.drawLine(c + QPoint(7, -7), c + QPoint(-7, 7));
    return pm;
}

// The bubble body leaves 12 px free at the bottom for its tail. At 56x46 the body spans (3,3) to
// (52,33), and the tail's tip sits at y 43.
QPixmap support(const QSize &size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 170, 0));
    p.setPen(QPen(Qt::white, 2));
    QRect r = pm.rect().adjusted(3, 3, -3, -12);
    p.drawRoundedRect(r, 8, 8);
    QPainterPath tail;
    tail.moveTo(r.left() + 12, r.bottom());
    tail.lineTo(r.left() + 8, pm.height() - 3);
    tail.lineTo(r.left() + 22, r.bottom());
    p.drawPath(tail);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Tahoma"), 14, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// The circle's diameter is the shorter side minus 4, centred in the pixmap. At 29x31 that gives d
// = 25 at origin (2,3).
QPixmap light(const QSize &size, const QColor &colour)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(pm.rect().center(), size.width() / 2.0);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), 1));
    const int d = qMin(size.width(), size.height()) - 4;
    p.drawEllipse(QRect(QPoint((size.width() - d) / 2, (size.height() - d) / 2), QSize(d, d)));
    return pm;
}

// Called twice by main, once for the bare file and once for the PNG.
QPixmap appIcon()
{
    QPixmap pm = blank(QSize(64, 64));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 83));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(pm.rect().adjusted(2, 2, -2, -2), 12, 12);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Tahoma"), 30, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return pm;
}

// Every picture ships as its bare pixels in the layout the program paints
// from (x86's byte order), so that the program decodes nothing at start: the
// sign-in background opaque (QImage::Format_RGB32, ".rgb32"), the others
// with their transparency premultiplied (".argb32pm").
void saveBare(const QDir &dir, const QString &name, const QPixmap &picture, QImage::Format format, const char *suffix)
{
    // After conversion, every row holds exactly width*4 bytes, so a file is width*height*4 bytes
    // long: 684,800 for the 320x535 background.
    const QImage image = picture.toImage().convertToFormat(format);
    // The name takes its size from the image itself, for example "support-56x46.argb32pm". This
    // lets two sizes of one picture sit side by side.
    const QString file = dir.filePath(
        QStringLiteral("%1-%2x%3.%4").arg(name).arg(image.width()).arg(image.height()).arg(QLatin1String(suffix)));
    QFile out(file);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Writing stops at the first short write. The message goes to stderr and the remaining
    // pictures are still written.
    for (int y = 0; ok && y < image.height(); ++y)
        ok = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), qint64(image.width()) * 4)
             == qint64(image.width()) * 4;
    if (!ok)
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
}

// Every picture except the opaque sign-in background goes through here.
void save(const QDir &dir, const QString &name, const QPixmap &picture)
{
    saveBare(dir, name, picture, QImage::Format_ARGB32_Premultiplied, "argb32pm");
}

} // namespace

int main(int argc, char *argv[])
{
    // QPixmap and QFont need a QGuiApplication before any drawing, which is why it is built ahead
    // of the argument check.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    saveBare(dir, QStringLiteral("login"), loginBackground(QSize(320, 535)), QImage::Format_RGB32, "rgb32");
    for (const QSize size : {QSize(56, 46), QSize(62, 53)})
        save(dir, QStringLiteral("support"), support(size));
    for (const QSize size : {QSize(58, 28), QSize(56, 28)})
        save(dir, QStringLiteral("confirm"), confirm(size));
    for (const QSize size : {QSize(39, 30), QSize(35, 33)})
        save(dir, QStringLiteral("close"), close(size));
    save(dir, QStringLiteral("light-green"), light(QSize(29, 31), QColor(0, 160, 0)));
    save(dir, QStringLiteral("light-orange"), light(QSize(29, 31), QColor(255, 140, 0)));
    save(dir, QStringLiteral("icon"), appIcon());
    // The desktop's menu entry takes its icon as a PNG file (the package installs it).
    const QString menuIcon = dir.filePath(QStringLiteral("icon-64x64.png"));
    if (!appIcon().save(menuIcon, "PNG"))
        std::fprintf(stderr, "could not write %s\n", qPrintable(menuIcon));
    return 0;
}
