#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Figures and dates as the module shows them: Brazilian separators and
// formats always, whatever the locale of the machine it runs on.

// Picture masks ("R$ ###,##0.00", "##,##0.000", "##,###.00"): "0" a digit
// always written, "#" a digit written only when significant, "," thousands
// grouping, "." the decimal point; text before the first and after the last
// digit placeholder is written as it stands. A negative value carries its
// minus sign in front of everything: -R$ 2,30. Rounds halves away from zero.
QString formatMask(double value, const QString &mask);

// The value in fixed-point notation with exactly that many decimals, rounded
// halves away from zero, "." as the point, no grouping: 1234.565 -> "1234.57".
QString fixedText(double value, int decimals);

// Reads a figure written by formatMask back: every "." removed, "," read
// as the decimal point, text around the digits ignored. ",50" reads 0.5.
double parseMasked(const QString &text, bool *ok = nullptr);

// dd/MM/yyyy, the Brazilian short date.
QString shortDateText(const QDate &date);
// dd/MM/yyyy hh:mm:ss.
QString dateTimeText(const QDateTime &dateTime);
