#pragma once

#include "GroupingReport.h"
#include "ReportData.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class DbQuery;
class QPagedPaintDevice;
class QWidget;

// The grouping report's production. produce() is the one path the
// finalization and the reprint take; the four steps it runs stay public for
// the tests of each.
//
// The producer is long-lived (the main window keeps one): the labels keep
// their last values between productions, as the report's did. Every step
// throws DbError or std::runtime_error; nothing is caught here.
class ReportProducer {
public:
    // telefoneSuporte: the maker's support telephone printed in the footer.
    ReportProducer(const ReportSetup &setup, const QString &telefoneSuporte);

    // With the grouping printer as the default (the start-up default comes
    // back on every path): the customer of the first sequence, the products,
    // the labels, then the print or the preview over parent.
    // A grouping printer that is missing or refuses jobs fails the
    // production before anything is switched. A direct print is followed
    // until it has printed: a failed or refused job throws with the
    // printer's reason; a job still waiting when the watch ends (a stopped
    // printer) is reported as waiting, with a message and a log line. Every
    // failure is logged before it is thrown.
    // The request's `submitted` is told once the print system holds the job,
    // before it is followed (or once the preview is up).
    QCoro::Task<> produce(ReportSetup setup, DbQuery &clienteQuery, DbQuery &produtosQuery, ReportRequest request,
                          QWidget *parent);

    // Another document on the same path: the grouping printer as the
    // default for the print, printed and followed, or previewed. Returns the
    // open preview (nullptr when printed). `documento` names it in notices
    // ("O relatório ..."); draw may run again from the preview.
    using Draw = std::function<void(QPagedPaintDevice &)>;
    QCoro::Task<QWidget *> produceDocument(ReportSetup setup, QString docName, QString documento, Draw draw,
                                           QWidget *parent);

    void setSetup(const ReportSetup &setup) { m_setup = setup; }
    // Where the production's notices go (the "Log" tab).
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }
    // How long a direct print's job is followed.
    void setJobWatchMs(int ms) { m_jobWatchMs = ms; }

    // The customer of a sequence of the branch (Filial.Ordem); empty values
    // when the sequence has none. The document is the CPF when
    // Fisica_Juridica is exactly "F", the CNPJ otherwise.
    ClienteInfo Busca_Cliente(DbQuery &UniQuery2, const QString &sequencia) const;
    QCoro::Task<ClienteInfo> Busca_ClienteTask(DbQuery &UniQuery2, QString sequencia) const;

    // Opens the report's data, the consolidated product lines of the listed
    // sequences (whole numbers joined by ","), and takes them as its rows.
    void Abre_Produtos(DbQuery &UniQryProdutos, const QString &sequenceList);
    QCoro::Task<> Abre_ProdutosTask(DbQuery &UniQryProdutos, QString sequenceList);

    // Sets the variable labels (store, attendance, operator line, today's
    // date, customer, observation), runs the counting pass and sets the
    // page totals.
    void Preenche_Relatorio(const QString &atendimento, const ClienteInfo &cliente, const QString &operador,
                            const QString &obs);

    // Exibe_Preview exactly "True": a maximized, non-modal preview fitted to
    // the page width opens over parent and the call returns at once; its
    // printer is bound now to the current default (the grouping printer
    // while the switch holds), and a print from it closes it. Otherwise the
    // report prints once on the current system default printer.
    void Executa_Relatorio(QWidget *parent);

    // The report as a PDF file, as it would print.
    void writePdf(const QString &path);

    // The report as it stands: its labels and rows.
    const GroupingReport &report() const { return m_report; }
    GroupingReport &report() { return m_report; }

private:
    struct SubmittedJob {
        QString printer;
        int id = 0;
    };

    static ClienteInfo clienteFrom(DbQuery &q);
    void takeProdutos(DbQuery &q);
    void printDirect(const QString &docName, const Draw &draw);
    QWidget *showPreview(QWidget *parent, const QString &docName, const Draw &draw);
    QCoro::Task<> followJob(QString documento, SubmittedJob job, QWidget *parent);
    Draw drawReport() const;
    void log(const QString &line) const;

    ReportSetup m_setup;
    std::function<void(const QString &)> m_log;
    int m_jobWatchMs = 20000;
    SubmittedJob m_submitted; // the last direct print's job
    QString m_telefoneSuporte;
    GroupingReport m_report;
};
