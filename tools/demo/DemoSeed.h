#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class StoreConnection;

// What the demo store holds, in a construction-materials shop with two branches.
namespace DemoSeed {

// The ten characters that stand for the digits 0..9 in scrambled passwords.
// Written into the demo's settings; a real site uses its ERP's own table.
inline const QString kPasswordTable = QStringLiteral("KQZTHWMRXV");

inline constexpr int kCodFilial = 1;     // the demo terminal's branch
inline constexpr int kOrdemFilial = 11;  // its Filiais.Ordem
inline constexpr int kOrdemFilial2 = 12; // the other branch
inline constexpr int kCodVendedora = 10; // the demo operator

struct Operator {
    QString codigo;
    QString apelido;
    QString senha; // what the operator types
    QString direitos;
};

// Seeds every ERP table of the demo; dates are taken relative to now.
// computador names this computer in the printer parameters.
void seed(StoreConnection &connection, const QDateTime &now, const QString &computador);

// The demo's staff as the sign-in sees them.
QList<Operator> operators();

// "ç" followed by the table's character for each digit.
QString scramble(const QString &digits);

// The store's price list (product Ordem, unit price) and its customers'
// Ordem values, for the simulator's sales.
QList<QPair<int, double>> priceList();
QList<int> customerOrdens();

} // namespace DemoSeed
