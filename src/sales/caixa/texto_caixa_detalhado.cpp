/*
 * Produces the detailed cash report as a tagged text for a 42-column receipt printer.
 * CarregaCaixaDetalhado does all the database reading and fills a DadosCaixaDetalhado;
 * TextoCaixaDetalhado then lays that data out from top to bottom without another query. The
 * session figures arrive ready in StatusCaixa, while product, payment and drawer rows are added up
 * here by small helpers. Text from the database goes through esqDado before it is printed, so that
 * only the tags written in this code act on the printer.
 */
#include "sales/caixa/texto_caixa_detalhado.h"

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "sales/caixa/consultas_caixa.h"
#include "shell/db/connection.h"
#include "shell/ufuncoes.h"

namespace qvx::caixa {
namespace {

const QString kFim = QStringLiteral("\r\n");
// The paper width in characters. The fixed widths in most table rows add up to it, as in 29 + 13
// for a result line, so widening one column means narrowing another.
const QString kRegra = QString(42, QLatin1Char('-'));

// For text written by this code or made by its formatters. Database text uses esqDado, which pads
// first and escapes afterwards, so characters added by escaping do not use up the column.
QString esq(const QString& texto, int largura) { return AcertaTexto(texto, QStringLiteral("E"), largura); }
QString dir(const QString& texto, int largura) { return AcertaTexto(texto, QStringLiteral("D"), largura); }
// A name, reason or product of the database, padded: prints as typed, never as a command.
QString esqDado(const QString& texto, int largura) { return escpos::escaparTexto(esq(texto, largura)); }
QString num(double valor) { return br::formatFloat(QStringLiteral("0.00"), valor); }
QString rs(double valor) { return QStringLiteral("R$ ") + num(valor); }
// Up to three decimals and no trailing zeros: 2 prints without a fraction, while 0.375 keeps its
// three digits.
QString quantidade(double valor) { return br::formatFloat(QStringLiteral("0.###"), valor); }

// `campo` must be a column name of the query that filled `r`; the lookup is repeated for each
// cell.
QString texto(const db::Result& r, int linha, const char* campo)
{
    return r.text(linha, r.columnIndex(QLatin1String(campo)));
}
// A null cell reads as 0, so it adds nothing to a sum.
double numero(const db::Result& r, int linha, const char* campo)
{
    return r.value(linha, r.columnIndex(QLatin1String(campo))).toDouble();
}

// Consecutive rows with the same value of `chave`, added up over `campos`.
struct Soma {
    QString nome;
    // One total per entry of `campos`, in the same order.
    QList<double> valores;
};
// Compares each row with the last group only, so the rows must arrive sorted by `chave`: the keys
// A, A, B, A give three groups, with A twice. An empty result gives an empty list.
QList<Soma> somaConsecutivas(const db::Result& r, const char* chave, const QList<const char*>& campos)
{
    QList<Soma> somas;
    for (int l = 0; l < r.rowCount(); ++l) {
        const QString nome = texto(r, l, chave);
        if (somas.isEmpty() || somas.back().nome != nome)
            somas.append({nome, QList<double>(campos.size(), 0.0)});
        for (int k = 0; k < campos.size(); ++k)
            somas.back().valores[k] += numero(r, l, campos[k]);
    }
    return somas;
}

// Total of one column over all rows, 0 when there are none.
double soma(const db::Result& r, const char* campo)
{
    double total = 0;
    for (int l = 0; l < r.rowCount(); ++l)
        total += numero(r, l, campo);
    return total;
}

// Collects the report line by line and adds the line ending itself, so callers pass the text
// without one. An empty string gives a blank line.
class Texto {
public:
    void linha(const QString& l) { t_ += l + kFim; }
    void regra() { linha(kRegra); }
    const QString& texto() const { return t_; }

private:
    QString t_;
};

}  // namespace

// Takes the session row already read and uses its number and company as the key of every query, so
// `caixa` must come from an existing session.
DadosCaixaDetalhado CarregaCaixaDetalhado(const StatusCaixa& caixa)
{
    const auto consulta = [&](ConsultaCaixa c) { return AbreConsultaCaixa(c, caixa.id_caixa, caixa.id_empresa); };
    DadosCaixaDetalhado d;
    d.caixa = caixa;
    // The two product results serve different sections: this one gives the list by revenue, the
    // next one the categories and the product total that all percentages are taken from.
    d.produtosPorFaturamento = consulta(ConsultaCaixa::ProdutosVendidosPorFaturamento);
    d.produtosPorCategoria = consulta(ConsultaCaixa::ProdutosVendidos);
    d.formasPagamento = consulta(ConsultaCaixa::MovimentoFormaPag);
    d.suprimentos = consulta(ConsultaCaixa::Suprimentos);
    d.retiradas = consulta(ConsultaCaixa::Retiradas);
    d.cancelados = consulta(ConsultaCaixa::ProdutosCancelados);
    // An aggregate without a group by returns one row even when nothing matches, and the coalesce
    // makes it 0, so reading cell 0, 0 needs no row check. Amounts of sales not in state 1 are
    // left out.
    d.deixadoConta = db::mainConnection()
                         .exec(QStringLiteral("select coalesce(sum(t.valor), 0) from trocogarcom t "
                                              "  join venda v on v.ven_001 = t.id_venda and v.emp_001 = t.id_empresa "
                                              " where t.id_caixa = :caixa and t.id_empresa = :emp and v.sit_001 = 1"),
                               {{QStringLiteral("caixa"), caixa.id_caixa}, {QStringLiteral("emp"), caixa.id_empresa}})
                         .value(0, 0)
                         .toDouble();
    d.gaveta = CarregaMovimentosForma(db::mainConnection(), 1, caixa.id_caixa, caixa.id_empresa);
    return d;
}

namespace {

// The conference's system figures are the drawer's own, whichever session a sale was
// cancelled in: one cash row (the opening, the cash and refund forms: the drawer's cash) to
// set against the cash counted, and a row per other form.
QList<Soma> conferenciaDaGaveta(const QVector<MovimentoForma>& gaveta)
{
    // The cash row is created before the loop so that it exists, and comes first, even for a
    // drawer without movements.
    QList<Soma> linhas{{QStringLiteral("DINHEIRO"), {0.0}}};
    for (const MovimentoForma& m : gaveta) {
        // With an opening of 100 that has no form, 250 in cash and 80 by card, the cash row
        // becomes 350 and the card gets its own row of 80.
        if (m.sem_forma || m.sfi_codigo == 1)
            linhas.front().valores[0] += m.total_forma_db;
        else
            linhas.append({m.desc_forma, {m.total_forma_db}});
    }
    return linhas;
}

}  // namespace

// Works only on the loaded data. The order of the calls on `t` is the order on paper, and the sums
// are taken first because several sections share them.
QString TextoCaixaDetalhado(const DadosCaixaDetalhado& d)
{
    const StatusCaixa& c = d.caixa;
    const double produtos = soma(d.produtosPorCategoria, "valor_total_item");
    // Products 1000, service 100, supplies 50, covers 40 and other credits 10 make 1200; less a
    // sale discount of 30, withdrawals of 200 and other debits of 20, the result is 950.
    const double liquido = produtos + c.acrescimo_venda + c.total_suprimento + c.valor_couvert + c.total_outros_creditos -
                           c.total_desconto_venda - c.total_retirada - c.total_outros_debitos;
    // Opening 150 plus 950 gives 1100. This is worked out from the report's own lines, apart from
    // the balance printed at the end, which comes from the database function.
    const double totalCaixa = c.valor_inicial + liquido;
    Texto t;

    t.linha(QStringLiteral("</zera>************INFORMACOES CAIXA ************"));
    t.linha(QStringLiteral("RESPONSAVEL CAIXA:") + esqDado(c.nome_usuario, 22));
    t.linha(QStringLiteral("DATA ABERTURA:    ") + esq(TextoData(c.data_abertura), 12) + QStringLiteral("HRS:") +
            esq(TextoHora(c.hora_abertura), 6));
    t.linha(QStringLiteral("DATA FECHAMENTO:  ") + esq(TextoData(c.data_fechamento), 12) + QStringLiteral("HRS:") +
            esq(TextoHora(c.hora_fechamento), 5));
    t.regra();

    // result: the amount left with staff is shown but not subtracted
    const auto resultado = [&](const char* rotulo, double valor) {
        t.linha(esq(QString::fromUtf8(rotulo), 29) + dir(rs(valor), 13));
        t.regra();
    };
    const auto secao = [&](const char* titulo) {
        t.linha(QString::fromUtf8(titulo));
        t.regra();
    };
    secao("ENTRADAS(+)");
    resultado("Produtos:", produtos);
    resultado("Servicos:", c.acrescimo_venda);
    resultado("Couvert:", c.valor_couvert);
    resultado("Entradas:", c.total_suprimento);
    resultado("Pagamentos Conta:", c.total_outros_creditos);
    // Listed among the entries but not part of the net revenue; it enters only in the cash total.
    resultado("Abertura:", c.valor_inicial);
    secao("SAIDAS(-)");
    resultado("Descontos:", c.total_desconto_venda);
    resultado("Saidas:", c.total_retirada);
    resultado("Outros Débitos:", c.total_outros_debitos);
    resultado("Deixado Conta:", d.deixadoConta);
    secao("Resultado(=)");
    resultado("Faturamento Liquido:", liquido);
    resultado("Total Caixa:", totalCaixa);

    t.linha(QStringLiteral(" "));
    t.linha(QStringLiteral("-----------POSICAO FINANCEIRA-------------"));
    t.linha(QStringLiteral("DESCRICAO                  VALOR     PERC."));
    t.regra();
    t.linha(QStringLiteral("Valor Abertura:    ") + dir(rs(c.valor_inicial), 13));
    t.linha(QString());
    t.linha(QStringLiteral("VENDA LIQUIDA"));
    // A form can come in several rows, which are merged into one line as long as they are
    // adjacent.
    const QList<Soma> formas = somaConsecutivas(d.formasPagamento, "descricao_forma", {"valor_total"});
    const double vendaLiquida = soma(d.formasPagamento, "valor_total");
    for (const Soma& f : formas) {
        // payment totals that add up to 0 leave no share to take
        const double parte = vendaLiquida != 0 ? f.valores[0] / vendaLiquida * 100 : 0;
        // The share is of the net payments: 300 out of 400 prints 75%.
        t.linha(esqDado(f.nome, 20) + dir(num(f.valores[0]), 12) + dir(num(parte) + QStringLiteral("%"), 10));
    }
    t.linha(QStringLiteral("                    ------------"));
    t.linha(QStringLiteral("TOTAL VENDA LIQUIDA: ") + dir(rs(vendaLiquida), 11));
    t.linha(QString());
    t.regra();

    const auto movimentos = [&](const db::Result& linhas, const char* titulo, const char* colunas) {
        t.linha(QString::fromUtf8(titulo));
        t.linha(QString::fromUtf8(colunas));
        t.regra();
        const QString abertura = TextoData(c.data_abertura) + QLatin1Char(' ') + TextoHora(c.hora_abertura);
        for (int l = 0; l < linhas.rowCount(); ++l) {
            t.linha(esq(abertura, 27) + dir(num(numero(linhas, l, "valor")), 13));
            t.linha(QStringLiteral("MOTIVO: ") + esqDado(texto(linhas, l, "observacao"), 28));
            t.regra();
        }
    };
    // Without supplies the whole section is left out, title and total included; withdrawals below
    // follow the same rule.
    if (d.suprimentos.rowCount() > 0) {
        movimentos(d.suprimentos, "-----------ENTRADA DE CAIXA---------------", "DATA/HORA           MOTIVO           VALOR");
        t.linha(QStringLiteral("TOTAL ENTRADAS:  ") + esq(rs(soma(d.suprimentos, "valor")), 10));
        t.linha(QString());
    }
    if (d.retiradas.rowCount() > 0) {
        movimentos(d.retiradas, "------------------SAIDA DE CAIXA----------", "DATA/HORA        MOTIVO              VALOR");
        t.linha(QStringLiteral("TOTAL SAIDAS:    ") + esq(rs(soma(d.retiradas, "valor")), 10));
        t.linha(QStringLiteral(" ") + kRegra);
    }

    t.linha(QStringLiteral("-----------INFORMACOES ATENDIMENTOS-------"));
    t.linha(QStringLiteral("TIPO ATEND.      QTDE.  MEDIA        TOTAL"));
    t.regra();
    // The labels are already padded to 13 characters, which with 7, 9 and 13 fills the line.
    const struct {
        const char* rotulo;
        int qtde;
        double total;
    } atendimentos[] = {{"MESA         ", c.qtde_vendas_mesa, c.total_mesa},
                        {"DELIVERY     ", c.qtde_vendas_delivery, c.total_delivery},
                        {"BALCAO       ", c.qtde_vendas_balcao, c.total_balcao},
                        {"COMANDA      ", c.qtde_vendas_comanda, c.total_comanda},
                        {"PDV          ", c.qtde_vendas_pdv, c.total_pdv}};
    int qtdeAtendimentos = 0;
    double totalAtendimentos = 0;
    for (const auto& a : atendimentos) {
        // A type without sales prints an average of 0 and avoids the division by zero.
        t.linha(QString::fromUtf8(a.rotulo) + dir(QString::number(a.qtde), 7) +
                dir(num(a.qtde != 0 ? a.total / a.qtde : 0), 9) + dir(num(a.total), 13));
        qtdeAtendimentos += a.qtde;
        totalAtendimentos += a.total;
    }
    t.regra();
    // The overall average is total by count, not the mean of the averages: 4 table sales of 200 in
    // all and 1 delivery of 100 give 300 / 5 = 60.
    t.linha(QStringLiteral("TOTAL:         ") + dir(QString::number(qtdeAtendimentos), 5) +
            dir(num(qtdeAtendimentos != 0 ? totalAtendimentos / qtdeAtendimentos : 0), 9) +
            dir(num(totalAtendimentos), 13));

    t.regra();
    t.linha(QStringLiteral("TAXA DE SERVICO/ENTREGA:") + dir(rs(c.acrescimo_venda), 13));
    t.linha(QStringLiteral("COUVERT:               ") + dir(rs(c.valor_couvert), 13));
    t.regra();

    t.linha(QStringLiteral("---- PRODUTOS VENDIDOS POR FATURAMENTO ---"));
    t.linha(QStringLiteral("PROD/SERV.            QTDE. VL.TOTAL PERC."));
    t.regra();
    const db::Result& porFaturamento = d.produtosPorFaturamento;
    for (int l = 0; l < porFaturamento.rowCount(); ++l) {
        const double total = numero(porFaturamento, l, "valor_total_item");
        // The share is of `produtos`, from the category query: 250 out of 1000 is 25. When that
        // total is not positive, 100 is printed in place of a division.
        t.linha(esqDado(texto(porFaturamento, l, "descricao_produto"), 19) +
                dir(quantidade(numero(porFaturamento, l, "qtde_item")), 8) + dir(num(total), 9) +
                dir(num(produtos > 0 ? total / produtos * 100 : 100), 6));
    }

    t.linha(QString());
    t.linha(QStringLiteral("-----------VENDAS POR CATEGORIA-----------"));
    t.linha(QStringLiteral("CATEGORIA              QTE.    VALOR TOTAL"));
    t.regra();
    double qtdeProdutos = 0;
    for (const Soma& s : somaConsecutivas(d.produtosPorCategoria, "descricao_categoria", {"qtde_item", "valor_total_item"})) {
        t.linha(esqDado(s.nome, 19) + dir(quantidade(s.valores[0]), 7) + dir(num(s.valores[1]), 16));
        // Only the quantity is added up here; the value total reuses `produtos`, which sums the
        // same rows.
        qtdeProdutos += s.valores[0];
    }
    t.linha(QStringLiteral("                   ------- ---------------"));
    t.linha(QStringLiteral("TOTAL PRODUTOS:    ") + dir(quantidade(qtdeProdutos), 7) + dir(num(produtos), 16));
    t.linha(QString());

    const db::Result& cancelados = d.cancelados;
    // The audit section appears only when the session has cancelled products.
    if (cancelados.rowCount() > 0) {
        t.regra();
        t.linha(QStringLiteral("               AUDITORIA                  "));
        t.regra();
        t.linha(QString());
        t.linha(QStringLiteral("-----------EXCLUSAO DE PRODUTOS-----------"));
        t.linha(QStringLiteral("ORIGEM     FUNC.             AUTORIZ.     "));
        t.linha(QStringLiteral("DATA/HORA PED.             DATA/HORA EXCL."));
        t.linha(QStringLiteral("PRODUTO            QTDE.             VALOR"));
        t.linha(QStringLiteral("MOTIVO                                    "));
        t.regra();
        for (int l = 0; l < cancelados.rowCount(); ++l) {
            const QString momento = br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                                       cancelados.value(l, cancelados.columnIndex(QStringLiteral("data_venda")))
                                                           .toDateTime());
            t.linha(esqDado(texto(cancelados, l, "local_venda"), 11) + esqDado(c.nome_usuario, 18) +
                    esqDado(c.nome_usuario, 13));
            t.linha(esq(momento, 21) + esq(momento, 21));
            t.linha(esqDado(texto(cancelados, l, "descricao_produto"), 18) +
                    dir(br::formatFloat(QStringLiteral("0.0"), numero(cancelados, l, "qtde_item")), 6) +
                    dir(num(numero(cancelados, l, "valor_total_item")), 18));
            t.linha(QStringLiteral("MOTIVO: ") + esqDado(texto(cancelados, l, "motivo"), 27));
            t.regra();
        }
    }

    t.linha(QStringLiteral("---------VALORES DE CONFERENCIA-----------"));
    t.linha(QStringLiteral("FORMA PAG.    VL SIST.  VL. INFO  DIFEREN."));
    t.regra();
    double totalSistema = 0, totalInformado = 0;
    for (const Soma& f : conferenciaDaGaveta(d.gaveta)) {
        const double sistema = f.valores[0];
        // Only cash has a counted amount of its own in StatusCaixa, so each other form repeats its
        // system figure and shows no difference. The name must stay equal to the one
        // conferenciaDaGaveta gives its first row.
        const double informado = f.nome == QLatin1String("DINHEIRO") ? c.valor_informado_dinheiro : sistema;
        // Counted less system, so a shortage is negative: 350 in the system and 340 counted give
        // -10.
        t.linha(esqDado(f.nome, 13) + dir(num(sistema), 9) + dir(num(informado), 10) + dir(num(informado - sistema), 10));
        totalSistema += sistema;
        totalInformado += informado;
    }
    t.linha(QStringLiteral("             --------- --------- ---------"));
    t.linha(QStringLiteral("TOTAL GERAL  ") + dir(num(totalSistema), 9) + dir(num(totalInformado), 10) +
            dir(num(totalInformado - totalSistema), 10));
    t.regra();

    // The opening tag is inside the padded text and takes 3 of its 13 characters, leaving 10 for
    // the amount. These lines use esq and not esqDado because the tags must reach the printer
    // unescaped.
    t.linha(QStringLiteral("<n>SALDO DO CAIXA</n>:   ") + esq(QStringLiteral("<e>") + rs(c.saldo), 13) +
            QStringLiteral("</e>"));
    t.regra();
    t.linha(QStringLiteral("<n>SALDO INFORMADO:  </n>") + esq(QStringLiteral("<e>") + rs(c.total_informado), 13) +
            QStringLiteral("</e>"));
    t.regra();
    t.linha(QStringLiteral("<n>DIFERENCA:        </n>") + esq(QStringLiteral("<e>") + rs(c.diferenca), 13) +
            QStringLiteral("</e>"));
    t.regra();
    // The cut has to be the last line, or what follows it would come out on the next slip.
    t.linha(QStringLiteral("</corte_total>"));
    return t.texto();
}

}  // namespace qvx::caixa
