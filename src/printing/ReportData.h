#pragma once

#include <functional>

#include "storage/FilialInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// The customer of an attendance, from the customer lookup, as texts.
struct ClienteInfo {
    QString Tipo;
    QString Codigo;
    QString Nome;
    QString Fantasia;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    QString Fone_1;
    QString Fone_2;
    QString Rua_Proxima_1;
    QString Rua_Proxima_2;
    QString RG_IE;
    QString CNPJ_CPF; // CPF when Fisica_Juridica is exactly "F", otherwise CNPJ
};

// One consolidated line of the report: one product at one price, promotion
// flag and unit of sale.
struct ProdutoLinha {
    QString Codigo;
    double Qtda = 0;
    QString Nome;
    double Preco_Unitario = 0;
    double Total = 0;
    double Final = 0;
    double Desconto_Valor = 0;
    bool Utilizou_Preco_Promocional = false;
    QString Nome_1; // the unit of sale
    double Peso = 0;
};

// The report's variable labels, named after the report's elements.
struct ReportLabels {
    QString QRLblLoja1;
    QString QRLblLojaEnd;
    QString QRLblLojaCidadeUF;
    QString QRLblLojaFones;
    QString QRLblLojaPag2;
    QString QRLlbCodAgrupamento;
    QString QRLblOperador;
    QString QRLblDt;
    QString QRLblCliente;
    QString QRLblClienteFantasia;
    QString QRLblClienteCNPJCPF;
    QString QRLblClienteIERG;
    QString QRLblClienteFones;
    QString QRLblClienteEnd;
    QString QRLblClienteCep;
    QString QRLblClienteBairro;
    QString QRLblClienteCidade;
    QString QRLblClienteUF;
    QString QRLblClienteRef1;
    QString QRLblObs;
    QString QRLblTotalPag1;
    QString QRLblTotalPag2;
    QString QRLabel13; // "Quintrel - " and the maker's support telephone
};

// What one production takes from the terminal: the branch and its printers.
struct ReportSetup {
    QString codFilial;             // Cod_Filial, printed with the store's name
    FilialInfo filial;             // Filial.Ordem keys the ERP's rows
    QString exibePreview;          // exactly "True": a preview instead of a print
    QString impressoraAgrupamento; // made the default for the production
    QString impressoraPadrao;      // the start-up default, put back afterwards
};

// One attendance's list to produce.
struct ReportRequest {
    QString atendimento;
    QStringList sequences; // as listed; the customer comes from the first
    QString operador;      // the operator line
    QString obs;
    std::function<void()> submitted; // told once the print system holds the job (or the preview is up)
};
