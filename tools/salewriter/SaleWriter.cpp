/*
 * Writes a sale into the ERP's tables over one StoreConnection, in the order write follows: a
 * Financeiro_Contas row (or only a number past the highest one), the Movimento row, then one
 * Movimento_Prod_Serv row per line. Each helper opens its own DbQuery on the shared connection. A
 * new row's Ordem is read back as the table's Max(Ordem), so the number returned is the row just
 * written only while no other insert reaches that table in between.
 */
#include "SaleWriter.h"

#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"

SaleWriter::SaleWriter(StoreConnection &connection) : m_connection(connection) {}

QString SaleWriter::dateLiteral(const QDateTime &when)
{
    // Unlike the bound values, dates go into the SQL text itself; an invalid one becomes the bare
    // keyword NULL, without quotes.
    if (!when.isValid())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('\'');
}

QString SaleWriter::insertStatement(const QString &table, const QStringList &columns)
{
    QStringList placeholders;
    for (const QString &c : columns)
        placeholders << QLatin1Char(':') + c;
    const QString insert = QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( %3 )")
                               .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    // The match is on whole names, ignoring case: columns {Ordem, Nome} on table T give SET
    // IDENTITY_INSERT T ON; INSERT INTO T ( Ordem, Nome ) VALUES ( :Ordem, :Nome ); SET
    // IDENTITY_INSERT T OFF, while a column Ordem_Filial alone does not switch identity insert on.
    if (!columns.contains(QStringLiteral("Ordem"), Qt::CaseInsensitive))
        return insert;
    return QStringLiteral("SET IDENTITY_INSERT %1 ON; %2; SET IDENTITY_INSERT %1 OFF").arg(table, insert);
}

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

int SaleWriter::nextSequencia(int ordemFilial)
{
    DbQuery q(m_connection);
    // IsNull turns a branch with no sales yet into 0 + 1, so its first sale gets Sequencia 1.
    q.setSql(QStringLiteral("Select IsNull(Max(Sequencia),0) + 1 as Proxima From Movimento Where Ordem_Filial = ")
             + QString::number(ordemFilial));
    q.open();
    return int(q.number(QStringLiteral("Proxima")));
}

int SaleWriter::write(const Sale &sale)
{
    double valor = sale.precoFinalSomado, quantidade = sale.qtdeTotalProd, desconto = sale.descontoValorSomado;
    std::optional<double> peso = sale.pesoFinal;
    // With lines, the given totals are replaced by sums over the lines not marked deleted: one
    // line of quantity 2 at 5.0 with a 1.0 discount gives valor 9, quantidade 2 and desconto 1.
    if (!sale.linhas.isEmpty()) {
        valor = quantidade = desconto = 0;
        double pesoLinhas = 0;
        for (const SaleLine &l : sale.linhas) {
            if (l.excluida)
                continue;
            valor += l.quantidade * l.precoUnitario - l.desconto;
            quantidade += l.quantidade;
            pesoLinhas += l.quantidade * pesoBruto(l.ordemProduto);
            desconto += l.desconto;
        }
        // The weight summed from the products replaces pesoFinal only when it has a value; a
        // nullopt still writes NULL.
        if (peso)
            peso = pesoLinhas;
    }

    DbQuery q(m_connection);
    int ordemFinanceiro = 0;
    // With an account, the new row's Ordem is read back; without, a number above the highest
    // existing Ordem is taken and no row is inserted, so Ordem_Financeiro points at no row.
    if (sale.withFinanceiro) {
        q.setSql(QStringLiteral("INSERT INTO Financeiro_Contas ( Ordem_Caixa ) VALUES ( :caixa )"));
        q.bind(QStringLiteral(":caixa"), sale.ordemCaixa);
        q.execute();
        ordemFinanceiro = lastOrdem(QStringLiteral("Financeiro_Contas"));
    } else {
        q.setSql(QStringLiteral("Select IsNull(Max(Ordem),0) + 1000 as Livre From Financeiro_Contas"));
        q.open();
        ordemFinanceiro = int(q.number(QStringLiteral("Livre")));
    }

    // The opening time falls back from data to efetivadoEm to the current time, so the Data column
    // is never given NULL.
    const QDateTime aberta = sale.data.isValid()          ? sale.data
                             : sale.efetivadoEm.isValid() ? sale.efetivadoEm
                                                          : QDateTime::currentDateTime();
    // SET DATEFORMAT dmy runs in the same batch so that the dd/MM literals from dateLiteral are
    // read day first.
    q.setSql(QStringLiteral(
                 " SET DATEFORMAT dmy INSERT INTO Movimento ( Ordem_Filial, Sequencia, Data, Tipo_Operacao, "
                 "Preco_Final_Somado, Qtde_Total_Prod, Peso_Final, Ordem_Financeiro, Ordem_Cli_For, Ordem_Vendedor1, "
                 "Efetivado_Financeiro, Data_Efetivado_Financeiro, Desefetivado_Financeiro, Desefetivado_Estoque, "
                 "Referencia_Interna, Desconto_Valor_Somado, Ordem_Vendedor2, Observacao ) VALUES ( :filial, "
                 ":sequencia, %1, :tipo, :valor, :qtde, :peso, :financeiro, :cliente, :vendedor, :efetivado, %2, "
                 ":desefFinanceiro, :desefEstoque, :referencia, :desconto, :vendedor2, :observacao )")
                 .arg(dateLiteral(aberta), dateLiteral(sale.efetivadoEm)));
    q.bind(QStringLiteral(":filial"), sale.ordemFilial);
    q.bind(QStringLiteral(":sequencia"), sale.sequencia);
    q.bind(QStringLiteral(":tipo"), sale.tipoOperacao);
    q.bind(QStringLiteral(":valor"), valor);
    q.bind(QStringLiteral(":qtde"), quantidade);
    // NULLs go typed: the server's driver needs a type even for no value.
    q.bind(QStringLiteral(":peso"), peso ? QVariant(*peso) : QVariant(QMetaType::fromType<double>()));
    q.bind(QStringLiteral(":financeiro"), ordemFinanceiro);
    q.bind(QStringLiteral(":cliente"), sale.ordemCliFor);
    q.bind(QStringLiteral(":vendedor"), sale.ordemVendedor);
    q.bind(QStringLiteral(":efetivado"), sale.efetivado);
    q.bind(QStringLiteral(":desefFinanceiro"), sale.desefetivadoFinanceiro);
    q.bind(QStringLiteral(":desefEstoque"), sale.desefetivadoEstoque);
    q.bind(QStringLiteral(":referencia"), sale.referenciaInterna);
    q.bind(QStringLiteral(":desconto"), desconto);
    q.bind(QStringLiteral(":vendedor2"), sale.ordemVendedor2);
    // No observation yet: NULL, as the ERP leaves a sale nobody grouped.
    q.bind(QStringLiteral(":observacao"),
           sale.observacao.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(sale.observacao));
    q.execute();
    // Read right after the execute so that every line below carries this sale's Ordem.
    const int ordemMovimento = lastOrdem(QStringLiteral("Movimento"));

    // Every line is written, deleted ones included with their excluida flag, while the totals
    // above skip the deleted ones.
    for (const SaleLine &l : sale.linhas)
        writeLine(ordemMovimento, l);
    return ordemMovimento;
}

void SaleWriter::writeLine(int ordemMovimento, const SaleLine &l)
{
    // Gross and final prices are computed here from quantity and unit price: 3 at 2.5 with a 0.5
    // discount gives 7.5 gross and 7.0 final.
    const double bruto = l.quantidade * l.precoUnitario;
    DbQuery q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO Movimento_Prod_Serv ( Ordem_Movimento, Ordem_Prod_Serv, Linha_Excluida, "
                            "Quantidade, Preco_Unitario, Preco_Total_Sem_Desconto, Preco_Final, Desconto_Valor, "
                            "Utilizou_Preco_Promocional ) VALUES ( :movimento, :produto, :excluida, :qtde, :unitario, "
                            ":bruto, :final, :desconto, :promocional )"));
    q.bind(QStringLiteral(":movimento"), ordemMovimento);
    q.bind(QStringLiteral(":produto"), l.ordemProduto);
    q.bind(QStringLiteral(":excluida"), l.excluida);
    q.bind(QStringLiteral(":qtde"), l.quantidade);
    q.bind(QStringLiteral(":unitario"), l.precoUnitario);
    q.bind(QStringLiteral(":bruto"), bruto);
    q.bind(QStringLiteral(":final"), bruto - l.desconto);
    q.bind(QStringLiteral(":desconto"), l.desconto);
    q.bind(QStringLiteral(":promocional"), l.promocional);
    q.execute();
}
