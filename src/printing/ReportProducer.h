#pragma once

#include "GroupingReport.h"
#include "ReportData.h"

#include <QString>

class DbQuery;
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
    void produce(const ReportSetup &setup, DbQuery &clienteQuery, DbQuery &produtosQuery,
                 const ReportRequest &request, QWidget *parent);

    void setSetup(const ReportSetup &setup) { m_setup = setup; }

    // The customer of a sequence of the branch (Filial.Ordem); empty values
    // when the sequence has none. The document is the CPF when
    // Fisica_Juridica is exactly "F", the CNPJ otherwise.
    ClienteInfo Busca_Cliente(DbQuery &UniQuery2, const QString &sequencia) const;

    // Opens the report's data, the consolidated product lines of the listed
    // sequences (whole numbers joined by ","), and takes them as its rows.
    void Abre_Produtos(DbQuery &UniQryProdutos, const QString &sequenceList);

    // Sets the variable labels (store, attendance, operator line, today's
    // date, customer, observation), runs the counting pass and sets the
    // page totals.
    void Preenche_Relatorio(const QString &atendimento, const ClienteInfo &cliente,
                            const QString &operador, const QString &obs);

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
    void printDirect();
    void showPreview(QWidget *parent);

    ReportSetup m_setup;
    QString m_telefoneSuporte;
    GroupingReport m_report;
};
