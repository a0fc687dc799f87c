#pragma once

#include <QDate>
#include <QString>

// Statement texts of the consultation, the reprint release and the product
// view. Every value spliced in is checked as a whole number (DbError
// otherwise), so a typed code never changes a statement's shape.
namespace ConsultationSql {

// The attendance numbers of the branch with a sequence recorded from the
// first day's midnight up to, not including, the midnight after the last
// day; only of that operator when one is given.
QString filter(const QString &codFilial, const QDate &first, const QDate &last, const QString &operador);

// The operator (Codigo, Nome) and observation of an attendance.
QString header(const QString &atendimento, const QString &codFilial);
// The attendance's sequences in the order they were grouped.
QString sequences(const QString &codFilial, const QString &atendimento);
// A row when the sequence still stands.
QString standing(const QString &ordemFilial, const QString &sequencia);
// The effectivated redo of a cancelled sequence (Referencia_Interna compared bare).
QString redoOf(const QString &sequencia, const QString &ordemFilial);
QString effectivationDate(const QString &ordemFilial, const QString &sequencia);
// The same redo lookup, Referencia_Interna compared as quoted text.
QString redoLookup(const QString &ordemFilial, const QString &sequencia);

// An active staff member by code (Ordem, Apelido, Senha).
QString staffByCode(const QString &codigo);
// An active staff member by Ordem with the profile's two rights.
QString releaseRights(int ordemLiberador);

// One sequence's products, one row per product, price, discount total,
// promotion and unit.
QString products(const QString &ordemFilial, const QString &sequencia);

} // namespace ConsultationSql
