/*
 * Turns an amount into Brazilian Portuguese words. The amount is fixed to twelve integer digits
 * and two cent digits, then cut into trios that Extenso_Centena words and that get their scale
 * words. The currency words and the cents follow.
 */
#include "Extensos.h"

#include "Masks.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace {

// These tables are indexed by a single digit. Dezenas is empty at 0 and 1 because the teens come
// from DezADezenove.
const char *const Centenas[10] = {"",           "CEM",        "DUZENTOS",   "TREZENTOS",  "QUATROCENTOS",
                                  "QUINHENTOS", "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
const char *const Dezenas[10] = {"",          "",         "VINTE",   "TRINTA",  "QUARENTA",
                                 "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
const char *const DezADezenove[10] = {"DEZ",    "ONZE",      "DOZE",      "TREZE",   "QUATORZE",
                                      "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
const char *const Unidades[10] = {"", "UM", "DOIS", "TRES", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE"};

const QString E = QStringLiteral(" E ");
const QString Separador = QStringLiteral(", ");

} // namespace

QString Extenso_Centena(const QString &Trio)
{
    if (Trio.size() != 3 || !Trio.at(0).isDigit() || !Trio.at(1).isDigit() || !Trio.at(2).isDigit())
        throw std::invalid_argument("Valor por extenso: grupo de três dígitos esperado.");

    const int H = Trio.at(0).digitValue();
    const int D = Trio.at(1).digitValue();
    const int U = Trio.at(2).digitValue();

    QString R = QLatin1String(Centenas[H]);
    // Exactly "100" keeps CEM. Trios from "101" to "199" compare above it as text and read CENTO,
    // so "115" gives CENTO E QUINZE.
    if (H == 1 && Trio > QLatin1String("100"))
        R = QStringLiteral("CENTO");

    if (D == 1) {
        if (!R.isEmpty())
            R += E;
        R += QLatin1String(DezADezenove[U]);
    } else {
        // E joins only parts that are present: "205" gives DUZENTOS E CINCO, and "050" gives
        // CINQUENTA.
        if (!R.isEmpty() && D > 0)
            R += E;
        if (D > 1)
            R += QLatin1String(Dezenas[D]);
        if (U > 0) {
            if (!R.isEmpty())
                R += E;
            R += QLatin1String(Unidades[U]);
        }
    }
    return R;
}

QString Extenso_Valor(double Valor)
{
    if (!(Valor >= 0) || !std::isfinite(Valor))
        throw std::invalid_argument("Valor por extenso: valor negativo ou inválido.");
    if (Valor >= 1e12)
        throw std::invalid_argument("Valor por extenso: valor acima de 999.999.999.999,99.");

    // Twelve integer digits, the point, two cent digits; rounded halves away
    // from zero as the printed figures are. The integer and zero tests below
    // use this rounding too, so that 1,999 reads DOIS REAIS, not DOIS REAL.
    QString T = fixedText(Valor, 2);
    if (T.size() > 15)
        throw std::invalid_argument("Valor por extenso: valor acima de 999.999.999.999,99.");
    T = T.rightJustified(15, QLatin1Char('0'));
    const long long inteiro = T.left(12).toLongLong();
    const bool zero = inteiro == 0 && T.mid(13, 2) == QLatin1String("00");
    const auto grupo = [&T](int from) { return T.mid(from, 3); };

    QString W = Extenso_Centena(grupo(0));
    // Only a group of 001 says BILHAO; any other non-zero group says BILHOES.
    if (grupo(0).toInt() == 1)
        W += QStringLiteral(" BILHAO");
    else if (!W.isEmpty())
        W += QStringLiteral(" BILHOES");
    QString R = W;

    W = Extenso_Centena(grupo(3));
    if (!W.isEmpty()) {
        if (!R.isEmpty())
            R += Separador;
        W += grupo(3).toInt() == 1 ? QStringLiteral(" MILHAO") : QStringLiteral(" MILHOES");
        R += W;
    }

    W = Extenso_Centena(grupo(6));
    if (!W.isEmpty()) {
        if (!R.isEmpty())
            R += Separador;
        R += W + QStringLiteral(" MIL");
    }

    W = Extenso_Centena(grupo(9));
    if (!W.isEmpty()) {
        if (!R.isEmpty()) {
            // The joiner looks at the amount itself, not at its rounding.
            const bool temFracao = Valor != std::trunc(Valor);
            R += temFracao ? Separador : E;
        }
        R += W;
    }

    QString C = inteiro == 1 ? QStringLiteral(" REAL") : QStringLiteral(" REAIS");
    // When the last six integer digits are all zero the amount takes DE REAIS, so 1000000 gives UM
    // MILHAO DE REAIS. Below one real this text is cleared next anyway.
    if (T.mid(6, 6) == QLatin1String("000000"))
        C = QStringLiteral(" DE REAIS");
    R += C;

    if (inteiro == 0)
        R.clear();

    // The cents are worded as a trio with a leading zero, so 1.50 gives UM REAL E CINQUENTA
    // CENTAVOS.
    W = Extenso_Centena(QLatin1Char('0') + T.mid(13, 2));
    if (!W.isEmpty()) {
        if (!R.isEmpty())
            R += E;
        W += W == QLatin1String("UM") ? QStringLiteral(" CENTAVO") : QStringLiteral(" CENTAVOS");
        R += W;
    }

    // An amount that rounds to zero leaves both parts empty, so it reads ZERO without a currency
    // word.
    if (zero)
        return QStringLiteral("ZERO");
    return R;
}
