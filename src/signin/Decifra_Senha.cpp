/*
 * Recognises scrambled stored passwords by their first character and turns the later characters
 * into digits through a ten-character table.
 */
#include "Decifra_Senha.h"

bool isScrambledPassword(const QString &stored) { return stored.startsWith(QChar(0x00E7)); }

QString Decifra_Senha(const QString &stored, const QString &table)
{
    QString digits;
    for (int i = 1; i < stored.size(); ++i) {
        const int d = table.indexOf(stored.at(i));
        if (d >= 0 && d <= 9)
            digits += QChar(u'0' + d);
    }
    return digits;
}
