#pragma once

#include "storage/DbQuery.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QTableView;
class Reactions;
class ProductRowsModel;

// The product view: one sequence's products consolidated by product, its
// number and the sum of their final prices. The grid and the navigator show
// the rows of its own query (UniQryPedido).
class FrmProdutos : public QWidget {
    Q_OBJECT
public:
    FrmProdutos(StoreConnection &connection, Reactions &reactions, QWidget *owner);

    // Runs the products statement. With rows: the labels take the sequence
    // and the sum, and true is returned; without: the grid empties, the
    // labels keep their texts. Throws DbError, leaving the grid as it was.
    QCoro::Task<bool> fill(QString ordemFilial, QString sequencia);

    const DbQuery &UniQryPedido() const { return m_query; }

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // FormKeyDown

private:
    void buildNavigator();
    void moveTo(int row);
    QCoro::Task<> refresh();

    Reactions &m_reactions;
    DbQuery m_query;
    ProductRowsModel *m_model = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLabel *LblCodSequencia = nullptr;
    QLabel *LblValorSeq = nullptr;
};
