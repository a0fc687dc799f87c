/*
 * Holds the rows of a sequence query as raw values, found by column name, and formats them only
 * when the grid asks for a cell's display text. setRows and clear replace every row between
 * beginResetModel and endResetModel, so the attached grid reloads as a whole.
 */
#include "SequenceListModel.h"

#include "printing/Masks.h"
#include "storage/DbQuery.h"

#include <cmath>

void SequenceListModel::setRows(const SqlResult &result)
{
    // A column missing from the result gives index -1, and value(-1) on a row gives a null
    // QVariant, so that cell reads as empty or 0.
    const int seq = int(result.columns.indexOf(QStringLiteral("Sequencia")));
    const int qtde = int(result.columns.indexOf(QStringLiteral("Qtde_Total_Prod")));
    const int valor = int(result.columns.indexOf(QStringLiteral("Preco_Final_Somado")));
    QList<Row> rows;
    rows.reserve(result.rows.size());
    for (const QVariantList &r : result.rows)
        rows.append({r.value(seq), r.value(qtde).toDouble(), r.value(valor).toDouble()});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SequenceListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int SequenceListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SequenceListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant SequenceListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Every cell is centred, whatever its column.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const Row &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        // Column 0 shows the sequence, column 1 the quantity and any other column the value in
        // reais.
        return DbQuery::valueText(r.sequencia);
    case 1:
        return formatMask(r.qtde, QStringLiteral("0"));
    default:
        return formatMask(r.valor, QStringLiteral("R$ ###,##0.00"));
    }
}

QVariant SequenceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const char *titles[] = {"Sequência", "Qtde", "Valor"};
    return QString::fromUtf8(titles[section]);
}
