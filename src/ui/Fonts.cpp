/*
 * Picks an installed font family, compared without case, and builds the windows' font from it at a
 * given pixel size.
 */
#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace Fonts {

QString installedOr(const QString &wanted, const QString &standIn)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(wanted, Qt::CaseInsensitive))
        return wanted;
    if (families.contains(standIn, Qt::CaseInsensitive))
        return standIn;
    return wanted;
}

QFont window(int pixelSize)
{
    // Looked up once, on the first call, and reused for every size.
    static const QString family = installedOr(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont f(family);
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace Fonts
