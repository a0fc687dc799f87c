#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class StoreConnection;

// One line of a sale as the ERP keeps it.
struct DemoLine {
    int ordemProduto = 0;
    double quantidade = 1;
    double precoUnitario = 0;
    double desconto = 0;
    bool promocional = false;
    bool excluida = false;
};

// One sale ("sequência") with the flags the module looks at.
struct DemoSale {
    int ordemFilial = 0;
    int sequencia = 0;
    QString tipoOperacao = QStringLiteral("VND");
    int ordemCliFor = 0;
    int ordemVendedor = 0;
    QDateTime data;         // when the sale was opened
    QDateTime efetivadoEm;  // invalid: not effectivated
    bool desefetivadoFinanceiro = false;
    bool desefetivadoEstoque = false;
    QString referenciaInterna;
    int ordemVendedor2 = 0;
    bool semPeso = false;   // Peso_Final left NULL
    QString observacao;
    QList<DemoLine> linhas;
};

// Writes sales the way the ERP does: a financial account, the sale with its
// totals taken from the live lines, then the lines.
class SaleWriter {
public:
    explicit SaleWriter(StoreConnection &connection);

    // Returns the sale's Movimento.Ordem.
    int write(const DemoSale &sale);
    // The branch's next sale number.
    int nextSequencia(int ordemFilial);

    // dd/MM/yyyy HH:mm:ss between quotes, read as a date under SET DATEFORMAT dmy.
    static QString dateLiteral(const QDateTime &when);

private:
    double pesoBruto(int ordemProduto);
    int lastOrdem(const QString &table);

    StoreConnection &m_connection;
};
