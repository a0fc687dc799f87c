/*
 * Builds the report's fonts: each family is resolved once, on first use, through installedOr, and
 * make gives every font the requested size and weight, a sans-serif style hint and no kerning.
 */
#include "ReportFonts.h"

#include "ui/Fonts.h"

namespace {

using Fonts::installedOr;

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
