#pragma once

#include "storage/StoreEngine.h"

#include <QAbstractTableModel>

// The grid's view of the listed sequences: "Sequência", "Qtde", "Valor".
class SequenceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const SqlResult &result);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Values as read; the grid formats only the rows it shows.
    struct Row {
        QVariant sequencia;
        double qtde = 0;
        double valor = 0;
    };
    QList<Row> m_rows;
};
