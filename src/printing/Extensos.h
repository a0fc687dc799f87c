#pragma once

#include <QString>

// A money amount in Brazilian Portuguese words, capitals without accents,
// as the grouping report prints it under the total.

// Three decimal digits ("000" to "999") in words; empty for "000".
// Throws std::invalid_argument for anything but three digits.
QString Extenso_Centena(const QString &Trio);

// An amount from 0 to 999 999 999 999,99 in words with the currency words.
// Throws std::invalid_argument for a negative amount, one that rounds to
// 10^12 or more, or one that is not a number: those would be worded wrongly.
QString Extenso_Valor(double Valor);
