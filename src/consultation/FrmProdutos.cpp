/*
 * Shows one sequence's products in a seven-column grid, with the sequence number boxed above it
 * and the sum of its Final column boxed below. fill builds and opens the statement, hands the
 * result to ProductRowsModel and sums Final by walking the query's own cursor. refresh re-runs the
 * same statement and keeps the current row where it can. The navigator moves the grid's current
 * index, not the query's cursor, and each click is handed to Reactions under a name. Escape closes
 * the window from the window itself or from any control that existed when the constructor ran.
 */
#include "FrmProdutos.h"

#include "ConsultationRules.h"
#include "ConsultationSql.h"
#include "SideWindow.h"
#include "printing/Masks.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/Reactions.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

using namespace FormBuilder;

// The query's rows in the grid's column order.
class ProductRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the result and maps each grid column to that column's position in the result, looked
    // up by name; a name the result lacks maps to -1.
    void setRows(const SqlResult &result)
    {
        // The reset brackets the swap, so the view drops its old indexes before m_result changes
        // under them.
        beginResetModel();
        m_result = result;
        m_source.clear();
        for (const char *name : kColumns)
            m_source << int(m_result.columns.indexOf(QLatin1String(name)));
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_result.rows.size());
    }
    // Always seven, matching kColumns, whether or not the result held all of those names.
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 7; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_result.rows.size())
            return {};
        // Takes the cell from the result column that setRows found by name, not from the cell's
        // position in the grid.
        const QVariant v = m_result.rows.at(index.row()).value(m_source.value(index.column(), -1));
        // Qtda (0), Total (3), Final (4) and Peso (6) are figures: right-aligned and formatted
        // with three decimals. Nome, Und and the hidden promotional-price column are text.
        const bool figure = index.column() == 0 || index.column() == 3 || index.column() == 4 || index.column() == 6;
        if (role == Qt::TextAlignmentRole)
            return int((figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // A null figure shows blank rather than a formatted zero.
        if (figure)
            return v.isNull() ? QString() : formatMask(v.toDouble(), QStringLiteral("##,##0.000"));
        return DbQuery::valueText(v);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
            return {};
        // The headers are the raw column names.
        return QLatin1String(kColumns[section]);
    }

private:
    // The grid's column order. setRows looks each name up in the result, so the statement may
    // return its columns in any order.
    static constexpr const char *kColumns[7] = {"Qtda", "Nome", "Und", "Total", "Final", "Utilizou_Preco_Promocional",
                                                "Peso"};
    SqlResult m_result;
    QList<int> m_source;
};

namespace {

// Builds a white boxed frame 18 px high with a bold label inset 4 px on the left and right,
// reading "0" at first. It returns the label so the caller can set its text later.
QLabel *valueBox(QWidget *group, const char *frameName, const char *name, int x, int w)
{
    auto *shape = make<QFrame>(group, frameName, x, 8, w, 18);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    QPalette white = shape->palette();
    white.setColor(QPalette::Window, Qt::white);
    shape->setPalette(white);
    auto *value = make<QLabel>(shape, name, 4, 1, w - 8, 16);
    QFont f = value->font();
    f.setBold(true);
    value->setFont(f);
    value->setText(QStringLiteral("0"));
    return value;
}

} // namespace

FrmProdutos::FrmProdutos(StoreConnection &connection, Reactions &reactions, QWidget *owner)
    : QWidget(owner), m_reactions(reactions), m_query(connection)
{
    SideWindow::setUp(this, "FrmProdutos", 393, 506);

    auto *group1 = make<QGroupBox>(this, "GroupBox1", 8, 8, 271, 30);
    label(group1, "Label1", 8, 10, QStringLiteral("Sequência:"), true);
    LblCodSequencia = valueBox(group1, "Shape4", "LblCodSequencia", 80, 183);
    auto *fechar = make<QPushButton>(this, "BitBtn1", 304, 8, 81, 25);
    fechar->setText(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);

    m_model = new ProductRowsModel(this);
    DBGrid1 = make<QTableView>(this, "DBGrid1", 8, 42, 377, 388);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont gridFont = DBGrid1->font();
    gridFont.setPixelSize(9);
    DBGrid1->setFont(gridFont);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setPixelSize(11);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DBGrid1->verticalHeader()->setDefaultSectionSize(15);
    // Widths follow kColumns' order. Column 5, Utilizou_Preco_Promocional, stays in the model but
    // is hidden.
    DBGrid1->setColumnWidth(0, 64);
    DBGrid1->setColumnWidth(1, 110);
    DBGrid1->setColumnWidth(2, 25);
    DBGrid1->setColumnWidth(3, 45);
    DBGrid1->setColumnWidth(4, 45);
    DBGrid1->setColumnHidden(5, true);
    DBGrid1->setColumnWidth(6, 45);

    auto *group2 = make<QGroupBox>(this, "GroupBox2", 8, 435, 377, 32);
    label(group2, "Label5", 8, 11, QStringLiteral("Valor da Sequência:"), true);
    LblValorSeq = valueBox(group2, "Shape2", "LblValorSeq", 120, 249);

    buildNavigator();

    // Keys pressed in any of its controls reach the window first.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Escape in a filtered child closes the window and is consumed, so the child never sees it;
// keyPressEvent covers Escape when the window itself has focus.
bool FrmProdutos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmProdutos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void FrmProdutos::buildNavigator()
{
    auto *navigator = make<QFrame>(this, "DBNavigator1", 8, 473, 375, 25);
    struct Button {
        const char *name;
        QStyle::StandardPixmap icon;
        const char *hint;
    };
    // Index i picks the action below: 0 first, 1 prior, 2 next, 3 last, 4 refresh. Each button is
    // 75 px wide and placed at i * 75.
    const Button buttons[] = {{"DBNavigator1First", QStyle::SP_MediaSkipBackward, "Primeiro"},
                              {"DBNavigator1Prior", QStyle::SP_MediaSeekBackward, "Anterior"},
                              {"DBNavigator1Next", QStyle::SP_MediaSeekForward, "Próximo"},
                              {"DBNavigator1Last", QStyle::SP_MediaSkipForward, "Último"},
                              {"DBNavigator1Refresh", QStyle::SP_BrowserReload, "Atualizar"}};
    for (int i = 0; i < 5; ++i) {
        auto *b = make<QPushButton>(navigator, buttons[i].name, i * 75, 0, 75, 25);
        b->setIcon(style()->standardIcon(buttons[i].icon));
        b->setToolTip(QString::fromUtf8(buttons[i].hint));
        // Clicking a button does not take keyboard focus away from the grid.
        b->setFocusPolicy(Qt::NoFocus);
        actOnEveryClick(b); // a quick second click on "Próximo" moves again
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Refresh waits on the store, so it goes through run as a coroutine; the moves finish
            // at once and go through runPlain.
            if (i == 4) {
                m_reactions.run(QStringLiteral("FrmProdutos.refresh"), [this] { return refresh(); });
                return;
            }
            // Through the gate too: its error box never opens inside another reaction.
            m_reactions.runPlain(QStringLiteral("FrmProdutos.navigate"), [this, i] {
                // With no current index, row() is -1: Prior gives qMax(0, -2) = 0 and Next gives
                // qMin(last, 0) = 0, so both select the first row. With an empty grid, last is -1
                // and moveTo ignores every target.
                const int current = DBGrid1->currentIndex().row();
                const int last = m_model->rowCount() - 1;
                switch (i) {
                case 0:
                    moveTo(0);
                    break;
                case 1:
                    moveTo(qMax(0, current - 1));
                    break;
                case 2:
                    moveTo(qMin(last, current + 1));
                    break;
                default:
                    moveTo(last);
                    break;
                }
            });
        });
    }
}

void FrmProdutos::moveTo(int row)
{
    // A target outside the rows leaves the current row as it was.
    if (row >= 0 && row < m_model->rowCount())
        DBGrid1->setCurrentIndex(m_model->index(row, 0));
}

QCoro::Task<> FrmProdutos::refresh()
{
    // Read before the wait, because setRows resets the model and loses the current index. The row
    // is then clamped to the new count: row 7 with five rows left lands on row 4, no row (-1)
    // lands on row 0, and an empty result selects nothing.
    const int current = DBGrid1->currentIndex().row();
    co_await m_query.refreshTask();
    m_model->setRows(m_query.result());
    moveTo(qMin(qMax(current, 0), m_model->rowCount() - 1));
}

QCoro::Task<bool> FrmProdutos::fill(QString ordemFilial, QString sequencia)
{
    // Each call replaces the statement. If openTask throws, setRows is not reached and the grid
    // keeps its previous rows.
    m_query.close();
    m_query.clearSql();
    m_query.addSql(ConsultationSql::products(ordemFilial, sequencia));
    co_await m_query.openTask();
    m_model->setRows(m_query.result());
    // On an empty result the model is already reset, so the grid empties while both labels keep
    // their old texts.
    if (m_query.isEmpty())
        co_return false;
    double sum = 0;
    for (m_query.first(); !m_query.eof(); m_query.next())
        sum += m_query.number(QStringLiteral("Final"));
    // Puts the cursor back on the first row after the summing loop left it at eof, for callers
    // reading UniQryPedido.
    m_query.first();
    moveTo(0);
    LblCodSequencia->setText(sequencia);
    // Final values of 10.5 and 4.5 show the sum 15 through shortestText.
    LblValorSeq->setText(ConsultationRules::shortestText(sum));
    co_return true;
}

void FrmProdutos::showEvent(QShowEvent *event)
{
    // Placed on each show, after the base class has handled the event.
    QWidget::showEvent(event);
    SideWindow::placeAtWorkAreaCorner(this);
}
