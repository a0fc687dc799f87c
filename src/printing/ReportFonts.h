#pragma once

#include <QFont>

// The report's faces: Arial and Tahoma where installed, otherwise faces of
// the same metrics (Liberation Sans for Arial) or the same size and weight
// (DejaVu Sans for Tahoma), so that columns keep their widths.
namespace ReportFonts {
QFont arial(double pointSize, bool bold = false);
QFont tahoma(double pointSize, bool bold = false);
} // namespace ReportFonts
