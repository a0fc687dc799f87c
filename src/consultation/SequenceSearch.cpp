/*
 * Turns the screen's filter and the store's rows into text. It builds the printed header's
 * one-line description, each sale's situation and refusal messages, the list's totals and the
 * grid's cells. SequenceRow::read copies one record by column name from the query's current
 * position. The SequenceSearch functions only read a row. SequenceRowsModel holds the rows and
 * asks those same functions for each cell, so the grid and the other callers show the same texts.
 */
#include "SequenceSearch.h"

#include "printing/Masks.h"
#include "storage/DbQuery.h"

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Joins the two as "code - name". With only one of them present it returns that one alone, e.g.
// ("12", "") gives "12", and with both empty it returns an empty string.
QString codeAndName(const QString &code, const QString &name)
{
    if (code.isEmpty())
        return name;
    return name.isEmpty() ? code : code + QStringLiteral(" - ") + name;
}

} // namespace

QString SequenceFilter::description() const
{
    // When first equals last, one date is printed as "Data: dd/MM/yyyy"; otherwise both ends are
    // printed after "Período:".
    QString text = first == last ? QStringLiteral("Data: %1").arg(dayText(first))
                                 : QStringLiteral("Período: %1 a %2").arg(dayText(first), dayText(last));
    switch (option) {
    case Option::Todas:
        text += QStringLiteral("  |  Todas");
        break;
    case Option::Desefetivadas:
        text += QStringLiteral("  |  Desefetivadas");
        break;
    case Option::SemAgrupamento:
        text += QStringLiteral("  |  Sem Agrupamento");
        break;
    }
    // An empty sequence or salesperson adds nothing to the line.
    if (!sequencia.isEmpty())
        text += QStringLiteral("  |  Sequência: ") + sequencia;
    if (!vendedor.isEmpty())
        text += QStringLiteral("  |  Vendedor: ") + vendedor;
    return text;
}

SequenceRow SequenceRow::read(const DbQuery &q)
{
    SequenceRow r;
    r.sequencia = q.text(QStringLiteral("Sequencia"));
    r.data = q.dateTime(QStringLiteral("Data"));
    r.efetivado = q.boolean(QStringLiteral("Efetivado_Financeiro"));
    r.efetivadoEm = q.dateTime(QStringLiteral("Data_Efetivado_Financeiro"));
    r.desefetivado = q.boolean(QStringLiteral("Desefetivado_Financeiro"));
    // Any non-zero Ordem_Vendedor2 counts as marked grouped.
    r.marcadaAgrupada = q.number(QStringLiteral("Ordem_Vendedor2")) != 0;
    r.codVendedor = q.text(QStringLiteral("Cod_Vendedor"));
    r.nomeVendedor = q.text(QStringLiteral("Nome_Vendedor"));
    r.codCliente = q.text(QStringLiteral("Cod_Cli"));
    r.nomeCliente = q.text(QStringLiteral("Nome_Cli"));
    r.valor = q.number(QStringLiteral("Preco_Final_Somado"));
    r.atendimento = q.text(QStringLiteral("Atendimento"));
    r.agrupadoEm = q.dateTime(QStringLiteral("Data_Agrupamento"));
    r.refeitaEm = q.text(QStringLiteral("Refeita"));
    return r;
}

namespace SequenceSearch {

// The checks run in order and the first match wins. A cancelled sale reads "Desefetivada", or
// "Refeita na sequência N" when refeitaEm holds N, even if an attendance also holds it. Any
// attendance then reads "Agrupada" whatever the other flags say.
QString situation(const SequenceRow &row)
{
    if (row.desefetivado)
        return row.refeitaEm.isEmpty() ? QStringLiteral("Desefetivada")
                                       : QStringLiteral("Refeita na sequência ") + row.refeitaEm;
    if (!row.atendimento.isEmpty())
        return QStringLiteral("Agrupada");
    // Marked grouped with no attendance: cleared at the counter ("Zerar").
    if (row.marcadaAgrupada)
        return QStringLiteral("Zerada");
    if (row.efetivado)
        return QStringLiteral("Sem agrupamento");
    return QStringLiteral("Não efetivada");
}

// An empty string means the product view may open.
QString productViewRefusal(const SequenceRow &row)
{
    if (row.desefetivado)
        return QStringLiteral("Sequência %1 desefetivada: não há produtos para mostrar.").arg(row.sequencia);
    return QString();
}

// An empty string means the row can be opened in "Consultas".
QString consultasRefusal(const SequenceRow &row)
{
    if (row.atendimento.isEmpty())
        return QStringLiteral("Sequência %1 não está em nenhum atendimento.").arg(row.sequencia);
    return QString();
}

QString vendedorText(const SequenceRow &row) { return codeAndName(row.codVendedor, row.nomeVendedor); }

QString clienteText(const SequenceRow &row) { return codeAndName(row.codCliente, row.nomeCliente); }

QString efetivadoText(const SequenceRow &row)
{
    // Blank unless the sale is both flagged effectivated and carries a valid date.
    if (!row.efetivado || !row.efetivadoEm.isValid())
        return QString();
    return row.efetivadoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Counts every row and sums every valor, cancelled sales included.
Totals totals(const QList<SequenceRow> &rows)
{
    Totals t;
    t.count = int(rows.size());
    for (const SequenceRow &r : rows)
        t.valor += r.valor;
    return t;
}

QString countText(const Totals &t)
{
    // The singular is used only for exactly one; zero reads "0 sequências".
    return t.count == 1 ? QStringLiteral("1 sequência") : QStringLiteral("%1 sequências").arg(t.count);
}

QString sumText(const Totals &t) { return QStringLiteral("R$ ") + formatMask(t.valor, QStringLiteral("##,##0.00")); }

} // namespace SequenceSearch

namespace {
// Sets the grid's column order. ColCount, seven, sizes columnCount and the header titles.
enum Column { ColSequencia, ColEfetivado, ColVendedor, ColCliente, ColValor, ColAtendimento, ColSituacao, ColCount };
}

void SequenceRowsModel::setRows(QList<SequenceRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SequenceRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SequenceRowsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColCount; }

QVariant SequenceRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows and columns beyond the list, so a stale index returns nothing.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColCount)
        return {};
    const SequenceRow &r = m_rows.at(index.row());
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        const bool figure = c == ColSequencia || c == ColValor || c == ColAtendimento;
        return int((figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    // The tooltip repeats the display text, so a narrow cell can be read in full on hover.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (c) {
    case ColSequencia:
        return r.sequencia;
    case ColEfetivado:
        return SequenceSearch::efetivadoText(r);
    case ColVendedor:
        return SequenceSearch::vendedorText(r);
    case ColCliente:
        return SequenceSearch::clienteText(r);
    case ColValor:
        return formatMask(r.valor, QStringLiteral("##,##0.00"));
    case ColAtendimento:
        return r.atendimento;
    case ColSituacao:
        return SequenceSearch::situation(r);
    default:
        return {};
    }
}

QVariant SequenceRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by Column, so these titles must stay in the enum's order.
    static const char *const titles[ColCount] = {"Sequência", "Efetivada em", "Vendedor", "Cliente",
                                                 "Valor R$",  "Atend.",       "Situação"};
    return section >= 0 && section < ColCount ? QString::fromUtf8(titles[section]) : QVariant();
}
