#pragma once

#include <QString>

// Stored employee passwords that start with "ç" are scrambled: each later
// character stands for one digit through a ten-character table (the table's
// first character stands for "0", the second for "1", and so on).
QString Decifra_Senha(const QString &stored, const QString &table);
bool isScrambledPassword(const QString &stored);
