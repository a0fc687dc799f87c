#pragma once

#include "SequenceSearch.h"
#include "storage/DbQuery.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class Reactions;
class ReportProducer;
struct SessaoTerminal;

// The sequence consultation screen: the branch's sales of a range of days,
// all, cancelled or not grouped, narrowed by sequence and salesperson; where
// each went (its attendance, its redo), the list's totals, the product view
// of a sale, the attendance in "Consultas", and the list on paper.
class FrmConsultaSequencias : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        QWidget *window = nullptr;      // the main window: the preview's parent
        Reactions *reactions = nullptr; // its product view, "Consultas" and "Relatório" wait their turn
        ReportProducer *report = nullptr;
        std::function<void()> leaveStayOnTop;
        // Opens the product view of a sequence; false when it has no products.
        std::function<QCoro::Task<bool>(const QString &sequencia)> openProducts;
        // Loads an attendance grouped on that day in "Consultas".
        std::function<QCoro::Task<>(const QString &atendimento, const QDate &day)> openInConsultas;
    };

    FrmConsultaSequencias(StoreConnection &connection, SessaoTerminal &sessao, Hooks hooks, QWidget *owner);

    // The filter the controls ask for (the sequence and code as typed).
    SequenceFilter currentFilter() const;
    const QList<SequenceRow> &listedRows() const;
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void listed(); // a filter's rows are on the grid (or it failed)

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> BitBtn2Click(); // Filtrar
    QCoro::Task<> BitBtn3Click(); // Relatório
    QCoro::Task<> openProducts();
    QCoro::Task<> openInConsultas();
    void react(const char *name, QCoro::Task<> (FrmConsultaSequencias::*reaction)());
    void filterAnswered(const SequenceFilter &filter, std::exception_ptr error);

    const SequenceRow *currentRow() const;
    void setStatus(const QString &text);
    void showTotals();
    void stayOnTop(bool on);

    SessaoTerminal &m_sessao;
    Hooks m_hooks;
    DbQuery m_query;
    bool m_busy = false;
    bool m_reshowing = false;
    SequenceFilter m_listedFilter;
    SequenceRowsModel *m_model = nullptr;

    QDateEdit *Dt1 = nullptr;
    QDateEdit *Dt2 = nullptr;
    QLineEdit *EdtSeq = nullptr;
    QLineEdit *EdtVnd = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLabel *LblTotalSequencias = nullptr;
    QLabel *LblTotalValor = nullptr;
    QLabel *StatusBar1 = nullptr;
};
