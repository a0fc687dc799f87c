#pragma once

#include "storage/DbQuery.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class AppSettings;
class QDate;
class DM;
class FrmConsultaSequencias;
class FrmProdutos;
class QListWidget;
class QWidget;
class Reactions;
class ReportProducer;
struct ConsultasTab;
struct SessaoTerminal;

// The "Consultas" tab: the filter of past attendances, the load of one into
// its standing and cancelled sequences, the reprint with a supervisor's
// release, the product view and the sequence consultation screen. It works
// on query objects of its own, never on the polling's.
class Consultation : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        QWidget *window = nullptr; // owns the side windows, parents messages
        Reactions *reactions = nullptr;
        ReportProducer *report = nullptr;
        std::function<void()> leaveStayOnTop;
    };

    Consultation(SessaoTerminal &sessao, DM &dm, ConsultasTab &tab, const AppSettings &settings, Hooks hooks);

    void TabAtendimentosShow();
    QCoro::Task<> BitBtn8Click();
    QCoro::Task<> LBoxAtendimentosClick();
    QCoro::Task<> LBoxFiltraSeqEfetivadasClick();
    QCoro::Task<> LBoxFiltraSeqEfetivadasDblClick();
    QCoro::Task<> LBoxFiltraSeqDesefetivadasClick();
    QCoro::Task<> BtnReimpressaoClick();
    QCoro::Task<> Edit1Exit();
    QCoro::Task<> Image2Click();
    void Image3Click();
    QCoro::Task<> Reimprime_Agrupamento();
    void ImgBuscaSeqClick();

    // The product view of a sequence; false when it has no product rows.
    QCoro::Task<bool> openProductView(QString sequencia);
    // An attendance grouped on that day, filtered and loaded on the tab.
    QCoro::Task<> openAttendance(QString atendimento, QDate day);

    int ordemLiberador() const { return m_ordemLiberador; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    void react(const char *name, QCoro::Task<> (Consultation::*reaction)());
    static QCoro::Task<> openStatement(DbQuery &query, QString statement);
    void setStatus(const QString &text);
    void clearRelease();
    void showCounters();

    SessaoTerminal &m_sessao;
    ConsultasTab &m_tab;
    const AppSettings &m_settings;
    Hooks m_hooks;
    StoreConnection &m_connection;
    DbQuery m_query;    // the filter, the header and the sequence walk
    DbQuery m_lookup;   // the lookups made during the walk and by clicks
    DbQuery m_cliente;  // the reprint's customer
    DbQuery m_produtos; // the reprint's products
    int m_ordemLiberador = -1;
    QPointer<FrmProdutos> m_produtosView;
    QPointer<FrmConsultaSequencias> m_sequencias;
};
