/*
 * Writes demo sales into the ERP's tables with plain SQL. Each sale becomes a Financeiro_Contas
 * row, a Movimento header that points at it, and one Movimento_Prod_Serv row per line that points
 * at the header. After each insert, the new row's Ordem is read back as the table's maximum, so
 * the inserts must run in this order on this connection. Numbers are formatted into the SQL text,
 * while the free-text fields are bound as parameters.
 */
#include "SaleWriter.h"

#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"

namespace {
// Money is written with two decimals and quantities and weights with three, using a dot as the
// decimal separator.
QString money(double v) { return QString::number(v, 'f', 2); }
QString amount(double v) { return QString::number(v, 'f', 3); }
QString bit(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
}

SaleWriter::SaleWriter(StoreConnection &connection) : m_connection(connection) {}

QString SaleWriter::dateLiteral(const QDateTime &when)
{
    // An invalid date writes NULL, so a sale that was never effectivated leaves that column empty.
    if (!when.isValid())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('\'');
}

// Returns the highest Ordem in the table, which callers take as the row they have just inserted.
int SaleWriter::lastOrdem(const QString &table)
{
    DbQuery q(m_connection);
    q.setSql(QStringLiteral("Select Max(Ordem) as Ultima From ") + table);
    q.open();
    return int(q.number(QStringLiteral("Ultima")));
}

double SaleWriter::pesoBruto(int ordemProduto)
{
    DbQuery q(m_connection);
    q.setSql(QStringLiteral("Select Peso_Bruto From Prod_Serv Where Ordem = ") + QString::number(ordemProduto));
    q.open();
    return q.number(QStringLiteral("Peso_Bruto"));
}

// IsNull turns a branch with no sales into 0, so its first sale is number 1.
int SaleWriter::nextSequencia(int ordemFilial)
{
    DbQuery q(m_connection);
    q.setSql(QStringLiteral("Select IsNull(Max(Sequencia),0) + 1 as Proxima From Movimento Where Ordem_Filial = ")
             + QString::number(ordemFilial));
    q.open();
    return int(q.number(QStringLiteral("Proxima")));
}

int SaleWriter::write(const DemoSale &sale)
{
    // The header totals count only lines that are not excluded. For example, a line of 3 units at
    // 89.90 with 10.00 off adds 259.70 to valor, 3 to quantidade, 10.00 to desconto, and 3 times
    // the product's Peso_Bruto to peso.
    double valor = 0, quantidade = 0, peso = 0, desconto = 0;
    for (const DemoLine &l : sale.linhas) {
        if (l.excluida)
            continue;
        valor += l.quantidade * l.precoUnitario - l.desconto;
        quantidade += l.quantidade;
        // This runs one query per line to fetch the product's weight, so each product must already
        // be in Prod_Serv.
        peso += l.quantidade * pesoBruto(l.ordemProduto);
        desconto += l.desconto;
    }

    DbQuery q(m_connection);
    // The financial account is created first so that Movimento can point at its Ordem.
    q.setSql(QStringLiteral("INSERT INTO Financeiro_Contas ( Ordem_Caixa ) VALUES ( 1 )"));
    q.execute();
    const int ordemFinanceiro = lastOrdem(QStringLiteral("Financeiro_Contas"));

    // SET DATEFORMAT dmy starts the batch so the dd/MM/yyyy literals parse. semPeso writes NULL
    // instead of the summed weight, and Efetivado_Financeiro is 1 exactly when efetivadoEm is
    // valid.
    q.setSql(QStringLiteral(
                 " SET DATEFORMAT dmy INSERT INTO Movimento ( Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                 "Preco_Final_Somado, Qtde_Total_Prod, Peso_Final, Ordem_Financeiro, Ordem_Cli_For, Ordem_Vendedor1, "
                 "Efetivado_Financeiro, Data_Efetivado_Financeiro, Desefetivado_Financeiro, Desefetivado_Estoque, "
                 "Referencia_Interna, Desconto_Valor_Somado, Ordem_Vendedor2, Observacao ) VALUES ( ")
             + QStringList{QString::number(sale.ordemFilial), QString::number(sale.sequencia),
                           dateLiteral(sale.data), QStringLiteral(":tipo"), money(valor), amount(quantidade),
                           sale.semPeso ? QStringLiteral("NULL") : amount(peso), QString::number(ordemFinanceiro),
                           QString::number(sale.ordemCliFor), QString::number(sale.ordemVendedor),
                           bit(sale.efetivadoEm.isValid()), dateLiteral(sale.efetivadoEm),
                           bit(sale.desefetivadoFinanceiro), bit(sale.desefetivadoEstoque),
                           QStringLiteral(":referencia"), money(desconto), QString::number(sale.ordemVendedor2),
                           QStringLiteral(":observacao")}
                   .join(QStringLiteral(", "))
             + QStringLiteral(" )"));
    q.bind(QStringLiteral(":tipo"), sale.tipoOperacao);
    q.bind(QStringLiteral(":referencia"), sale.referenciaInterna);
    q.bind(QStringLiteral(":observacao"), sale.observacao);
    q.execute();
    const int ordemMovimento = lastOrdem(QStringLiteral("Movimento"));

    // Every line is written, including excluded ones with Linha_Excluida set to 1. Each carries
    // its gross price, its final price after the discount, and the discount itself.
    for (const DemoLine &l : sale.linhas) {
        const double bruto = l.quantidade * l.precoUnitario;
        q.setSql(QStringLiteral("INSERT INTO Movimento_Prod_Serv ( Ordem_Movimento, Ordem_Prod_Serv, Linha_Excluida, "
                                "Quantidade, Preco_Unitario, Preco_Total_Sem_Desconto, Preco_Final, Desconto_Valor, "
                                "Utilizou_Preco_Promocional ) VALUES ( ")
                 + QStringList{QString::number(ordemMovimento), QString::number(l.ordemProduto), bit(l.excluida),
                               amount(l.quantidade), money(l.precoUnitario), money(bruto),
                               money(bruto - l.desconto), money(l.desconto), bit(l.promocional)}
                       .join(QStringLiteral(", "))
                 + QStringLiteral(" )"));
        q.execute();
    }
    return ordemMovimento;
}
