#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StoreConnection;

// One line of a sale (Movimento_Prod_Serv) as the ERP keeps it.
struct SaleLine {
    int ordemProduto = 0;
    double quantidade = 1;
    double precoUnitario = 0;
    double desconto = 0;
    bool promocional = false;
    bool excluida = false;
};

// One sale ("sequência") with the flags the module looks at. With lines, the
// totals are taken from the live lines (and the weight from the products);
// without, the totals below are written as given.
struct Sale {
    int ordemFilial = 0;
    int sequencia = 0;
    QString tipoOperacao = QStringLiteral("VND");
    int ordemCliFor = 0;
    int ordemVendedor = 0; // Funcionarios.Ordem
    QDateTime data;        // opened; invalid: when effectivated, or now
    bool efetivado = true;
    QDateTime efetivadoEm = QDateTime::currentDateTime(); // invalid: NULL
    bool desefetivadoFinanceiro = false;
    bool desefetivadoEstoque = false;
    QString referenciaInterna = QStringLiteral(""); // '' (not NULL): the ERP's column refuses NULL
    int ordemVendedor2 = 0;
    QString observacao;
    double precoFinalSomado = 10;
    double qtdeTotalProd = 1;
    std::optional<double> pesoFinal = 0.0; // nullopt: NULL
    double descontoValorSomado = 0;
    bool withFinanceiro = true; // false: Ordem_Financeiro names no account row
    int ordemCaixa = 1;
    QList<SaleLine> linhas;
};

// Writes sales the way the ERP does: a financial account, the sale, then its
// lines. The demo, the tests and the benchmarks share it.
class SaleWriter {
public:
    explicit SaleWriter(StoreConnection &connection);

    // Returns the sale's Movimento.Ordem.
    int write(const Sale &sale);
    void writeLine(int ordemMovimento, const SaleLine &line);
    // The branch's next sale number.
    int nextSequencia(int ordemFilial);

    // 'dd/MM/yyyy HH:mm:ss', read as a date under SET DATEFORMAT dmy; NULL when invalid.
    static QString dateLiteral(const QDateTime &when);
    // INSERT INTO table ( columns ) VALUES ( :columns ). A row that gives its
    // Ordem (the ERP's identity) is written between SET IDENTITY_INSERT ON
    // and OFF, as SQL Server asks.
    static QString insertStatement(const QString &table, const QStringList &columns);

private:
    double pesoBruto(int ordemProduto);
    int lastOrdem(const QString &table);

    StoreConnection &m_connection;
};
