#include "ReportFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString installedOr(const QString &wanted, const QString &standIn)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(wanted, Qt::CaseInsensitive))
        return wanted;
    if (families.contains(standIn, Qt::CaseInsensitive))
        return standIn;
    return wanted; // let the font matcher pick its nearest
}

QFont make(const QString &family, double pointSize, bool bold)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    return font;
}

} // namespace

QFont ReportFonts::arial(double pointSize, bool bold)
{
    static const QString family = installedOr(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    return make(family, pointSize, bold);
}

QFont ReportFonts::tahoma(double pointSize, bool bold)
{
    static const QString family = installedOr(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    return make(family, pointSize, bold);
}
