#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class DbQuery;

// What "Filtrar" asks for: a range of sale days, one of the three options,
// and optionally a sequence number and a salesperson's code (digits).
struct SequenceFilter {
    enum class Option { Todas, Desefetivadas, SemAgrupamento };
    QDate first;
    QDate last;
    Option option = Option::Todas;
    QString sequencia;
    QString vendedor;

    // One line for the printed list's header.
    QString description() const;
};

// One sale as the screen lists it.
struct SequenceRow {
    QString sequencia;
    QDateTime data;        // the sale's date
    QDateTime efetivadoEm; // invalid when not effectivated
    bool efetivado = false;
    bool desefetivado = false;
    bool marcadaAgrupada = false; // Ordem_Vendedor2 <> 0
    QString codVendedor;
    QString nomeVendedor;
    QString codCliente;
    QString nomeCliente;
    double valor = 0;
    QString atendimento; // empty when no attendance holds it
    QDateTime agrupadoEm;
    QString refeitaEm; // the effectivated redo's sequence, or empty

    static SequenceRow read(const DbQuery &query);
};

// The screen's decisions, apart from any window.
namespace SequenceSearch {

// "Desefetivada", "Refeita na sequência N", "Agrupada", "Zerada",
// "Sem agrupamento", or "Não efetivada".
QString situation(const SequenceRow &row);

// The status text that replaces the product view for this row, or empty
// when the view may open (a cancelled sale has no product rows there).
QString productViewRefusal(const SequenceRow &row);

// The status text when the row cannot be opened in "Consultas", or empty.
QString consultasRefusal(const SequenceRow &row);

QString vendedorText(const SequenceRow &row);
QString clienteText(const SequenceRow &row);
QString efetivadoText(const SequenceRow &row);

struct Totals {
    int count = 0;
    double valor = 0;
};
Totals totals(const QList<SequenceRow> &rows);
// "N sequência(s)" and the money sum, as shown under the grid.
QString countText(const Totals &t);
QString sumText(const Totals &t);

} // namespace SequenceSearch

// The grid's rows: sequence, effectivation, salesperson, customer, value,
// attendance, situation.
class SequenceRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<SequenceRow> rows);
    const QList<SequenceRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SequenceRow> m_rows;
};
