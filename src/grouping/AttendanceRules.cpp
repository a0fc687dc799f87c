/*
 * The attendance screen's decisions as plain functions of their arguments: reading the paid
 * amount, formatting quantities and change, the restore rule, the waiting panel's look and the
 * panel click. Only restoreOnGrowth writes back, through lastCount.
 */
#include "AttendanceRules.h"

#include "printing/Masks.h"
#include "ui/FormBuilder.h"

#include <QRegularExpression>

namespace AttendanceRules {

bool readPaid(const QString &text, double &value)
{
    // Accepts "12", "12,", "12,5" and ",5"; rejects an empty text, "." and "1.000".
    static const QRegularExpression shape(QStringLiteral("^(\\d+,?\\d*|,\\d+)$"));
    if (!shape.match(text).hasMatch())
        return false;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // "12," becomes "12." here and then "12".
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

QString quantityText(double q)
{
    QString s = QString::number(q, 'f', 6);
    // 3.5 prints as "3.500000" and is trimmed to "3.5"; 12 trims to "12".
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative value prints as "-0.000000" and trims to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

Change change(const QString &paidText, double total)
{
    if (paidText.isEmpty() || total <= 0)
        return {QStringLiteral("0"), Change::Look::Plain};
    double paid = 0;
    // A typing slip shows no change; the attendance goes on.
    if (!readPaid(paidText, paid))
        return {QString(), Change::Look::Plain};
    const double troco = paid - total;
    // Paying 50 against 42.30 shows R$ 7,70 plain; a change of 0.0049 or less, exact payment
    // included, shows as an alert.
    return {formatMask(troco, QStringLiteral("R$ ###,##0.00")),
            troco > 0.0049 ? Change::Look::Plain : Change::Look::Alert};
}

bool restoreOnGrowth(int listed, int &lastCount, bool restoreChecked)
{
    if (listed <= lastCount)
        return false;
    lastCount = listed;
    return restoreChecked;
}

WaitingPanel waitingPanel(bool modoFinalizar)
{
    if (modoFinalizar)
        return {QStringLiteral("FINALIZAR SEQUENCIA(S)"), QStringLiteral("TERMINAL OCULPADO !"), DesignColour::Red};
    return {QStringLiteral("AGUARDANDO / CANCELAR"), QStringLiteral("TERMINAL OCULTADO!"), DesignColour::Olive};
}

PanelClick panelClick(bool modoFinalizar, bool rowsListed)
{
    if (rowsListed)
        return PanelClick::Finalize;
    return modoFinalizar ? PanelClick::Nothing : PanelClick::Cancel;
}

} // namespace AttendanceRules
