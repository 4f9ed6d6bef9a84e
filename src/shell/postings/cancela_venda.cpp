#include "shell/postings/cancela_venda.h"

#include <algorithm>

#include "platform/prompt.h"
#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx {
namespace {

Params daVenda(int idVenda)
{
    return {{QStringLiteral("venda"), idVenda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

QString pedirJustificativa(int idVenda, const ChamaJustificativa& chamaJustificativa)
{
    const QString janela = QStringLiteral("Justificativa da Inativação da Venda");
    const QString titulo = QStringLiteral("Venda");
    const QString corpo = QString::number(idVenda);
    if (chamaJustificativa)
        return chamaJustificativa(janela, titulo, corpo).trimmed();
    return prompt().input(janela, titulo + QStringLiteral(": ") + corpo, {}, false).value_or(QString()).trimmed();
}

// False when no live row was there to cancel: another terminal got there first.
bool marcarVendaCancelada(Connection& c, int idVenda, int idUsuario, const QString& justificativa)
{
    Params p = daVenda(idVenda);
    p.set(QStringLiteral("cancelada"), situacao::kCancelado)
        .set(QStringLiteral("usuario"), idUsuario)
        .set(QStringLiteral("just"), justificativa);
    // The observation keeps its 200 characters: a long title gives way at the end.
    return c.exec(QStringLiteral(
                      "update venda set sit_001 = :cancelada, "
                      "  dat_001_2 = localtimestamp(0), dat_001_3 = localtimestamp(0), "
                      "  usu_001_2 = :usuario, usu_001_3 = :usuario, "
                      "  ven_027 = left(case when coalesce(ven_027, '') = '' then :just::text "
                      "                      else ven_027 || ' ' || :just::text end, 200) "
                      "where ven_001 = :venda and emp_001 = :emp and sit_001 <> :cancelada"),
                  p)
               .rowsAffected() > 0;
}

void cancelarRecebiveis(Connection& c, int idVenda, int idUsuario, bool estornaFiado)
{
    Params p = daVenda(idVenda);
    p.set(QStringLiteral("cancelado"), situacao::kCancelado)
        .set(QStringLiteral("aberto"), situacao::kAtivo)
        .set(QStringLiteral("usuario"), idUsuario);
    // The receipts about to be cancelled gave the customer credit for what they settled.
    // With the store-credit reversal below, which answers the sale's whole debt, that credit
    // stays: the customer paid it for a sale that no longer stands and the shop owes it.
    // Without it the debt stays on the account, so the credit goes back as a debit of its own
    // (naming no sale).
    const db::Result quitadas = estornaFiado ? db::Result() : c.exec(
        QStringLiteral("select r.id_cliente, r.valor, sum(p.valor), coalesce(r.valor_juros, 0), "
                       "  coalesce(r.valor_acrescimo, 0), coalesce(r.valor_desconto, 0) "
                       "from creceber r "
                       "join creceber_parcela p on p.id_creceber = r.id_creceber and p.id_empresa = r.id_empresa "
                       "  and p.id_situacao = :aberto "
                       "where r.id_venda = :venda and r.id_empresa = :emp and r.id_situacao <> :cancelado "
                       "group by r.id_creceber, r.id_empresa order by r.id_creceber"),
        p);
    for (int i = 0; i < quitadas.rowCount(); ++i) {
        MovimentoContaCliente debito;
        debito.id_empresa = RecProj.iEmp;
        debito.id_cliente = quitadas.value(i, 0).toInt();
        debito.id_usuario = idUsuario;
        debito.valor = QuitadoParcelaReceber(quitadas.value(i, 1).toDouble(), quitadas.value(i, 2).toDouble(),
                                             quitadas.value(i, 3).toDouble(), quitadas.value(i, 4).toDouble(),
                                             quitadas.value(i, 5).toDouble());
        debito.tipo_movimento = QStringLiteral("S");
        debito.observacao = QStringLiteral("Estorno de pagamento de conta");
        if (debito.valor > 0)
            InserirMovimentoContaCliente(debito);
    }
    c.exec(QStringLiteral("update creceber_parcela set id_situacao = :cancelado "
                          "where id_situacao = :aberto and id_empresa = :emp "
                          "  and id_creceber in (select id_creceber from creceber "
                          "                       where id_venda = :venda and id_empresa = :emp)"),
           p);
    c.exec(QStringLiteral("update creceber set id_situacao = :cancelado, id_usuario_cancelamento = :usuario, "
                          "  data_cancelamento = localtimestamp(0) "
                          "where id_venda = :venda and id_empresa = :emp"),
           p);
}

// What the reversal of the sale's cash lines did: whether every line was reversed, the
// session still open that took the reversals, and the drawer money they took out of it.
struct CaixaEstornado {
    bool todas = true;
    int sessao = 0;
    double valor = 0;
};

// Not every line is reversed when the sale has lines but none of its sessions is open any more.
CaixaEstornado estornarCaixa(Connection& c, int idVenda, int idUsuario)
{
    Params p = daVenda(idVenda);
    p.set(QStringLiteral("aberto"), situacao::kAtivo);
    // Lines of a session closed since the sale are answered in the sale's session still
    // open, the closed one left as it was counted.
    // (a store-credit form's lines are no drawer money, as fn_saldo_caixa counts it)
    const db::Result linhas = c.exec(QStringLiteral("select ci.id_caixa, ci.item, cx.id_situacao = :aberto, "
                                                    "  case when coalesce(f.b_fiado, false) then 0 "
                                                    "       when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end "
                                                    "from caixaitem ci "
                                                    "join caixa cx on cx.id_caixa = ci.id_caixa "
                                                    "  and cx.id_empresa = ci.id_empresa "
                                                    "left join formapgto f on f.for_001 = ci.id_formapgto "
                                                    "  and f.emp_001 = ci.id_empresa "
                                                    "where ci.id_venda = :venda and ci.id_empresa = :emp "
                                                    "  and ci.item_estornado is null "
                                                    "order by ci.id_caixa, ci.item"),
                                     p);
    CaixaEstornado estornado;
    for (int i = 0; i < linhas.rowCount(); ++i)
        if (linhas.value(i, 2).toBool())
            estornado.sessao = std::max(estornado.sessao, linhas.value(i, 0).toInt());
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const int caixa = linhas.value(i, 0).toInt();
        const bool daSessaoAberta = linhas.value(i, 2).toBool();
        if (!daSessaoAberta && estornado.sessao == 0) {
            estornado.todas = false;
            continue;
        }
        if (EstornoCaixaItem(caixa, linhas.value(i, 1).toInt(), RecProj.iEmp, idUsuario,
                             daSessaoAberta ? 0 : estornado.sessao))
            estornado.valor += linhas.value(i, 3).toDouble();
    }
    estornado.valor = roundCents(estornado.valor);
    return estornado;
}

// The sale's money already given back by its returns is not given back again, and never more
// than the cancellation gives back: the credit a return gave the customer is taken back, the
// cancellation having answered the whole sale; a refund paid in cash comes back into the
// session the reversal used, in the refund's form, up to what the reversal took out of the
// drawer, and what the drawer did not give back again (the sale was on store credit) is
// answered on the customer's account, up to the store credit the cancellation gave back: the
// customer owes it. The drawer's figure stays what really went in and out of it.
void descontarDevolucoes(Connection& c, int idVenda, int idUsuario, const CaixaEstornado& caixa, double fiadoEstornado)
{
    const db::Result r = c.exec(
        QStringLiteral("select d.credito_cliente, coalesce(d.id_formapgto, 0), v.cli_001, "
                       "  sum(coalesce(d.valor, round(d.quantidade * round(i.ite_005 / nullif(i.ite_002, 0), 2), 2))) "
                       "from devolucaoitem d "
                       "join vendaitem i on i.ven_001 = d.id_venda and i.emp_001 = d.id_empresa and i.ite_001 = d.id_vendaitem "
                       "join venda v on v.ven_001 = d.id_venda and v.emp_001 = d.id_empresa "
                       "where d.id_venda = :venda and d.id_empresa = :emp "
                       "  and (d.credito_cliente or d.id_formapgto is not null) "
                       "group by 1, 2, 3 order by 1, 2"),
        daVenda(idVenda));
    double naGaveta = caixa.sessao > 0 ? caixa.valor : 0.0;
    double naConta = fiadoEstornado;
    const auto debita = [&](int cliente, double valor, const QString& observacao) {
        MovimentoContaCliente debito;
        debito.id_empresa = RecProj.iEmp;
        debito.id_cliente = cliente;
        debito.id_usuario = idUsuario;
        debito.valor = valor;
        debito.tipo_movimento = QStringLiteral("S");
        debito.observacao = observacao;
        InserirMovimentoContaCliente(debito);
    };
    for (int i = 0; i < r.rowCount(); ++i) {
        const double valor = r.value(i, 3).toDouble();
        const int cliente = r.value(i, 2).toInt();
        if (valor <= 0)
            continue;
        if (r.value(i, 0).toBool()) {
            if (cliente > 0)
                debita(cliente, valor, QStringLiteral("Estorno do crédito de devolução da venda %1").arg(idVenda));
            continue;
        }
        const double daGaveta = roundCents(std::min(valor, std::max(naGaveta, 0.0)));
        if (daGaveta > 0) {
            CaixaItem linha;
            linha.id_caixa = caixa.sessao;
            linha.id_formapgto = r.value(i, 1).toInt();
            linha.valor = daGaveta;
            linha.tipo_mov = QStringLiteral("E");
            linha.obs = QStringLiteral("Devolução da venda %1 já paga ao cliente").arg(idVenda);
            linha.classificacao_mov = classificacao_caixa::kOutroCredito;
            linha.id_usuario = idUsuario;
            InserirCaixaItem(linha);
            naGaveta = roundCents(naGaveta - daGaveta);
        }
        const double daConta = roundCents(std::min(roundCents(valor - daGaveta), std::max(naConta, 0.0)));
        if (daConta > 0 && cliente > 0) {
            debita(cliente, daConta, QStringLiteral("Devolução em dinheiro da venda %1 já paga ao cliente").arg(idVenda));
            naConta = roundCents(naConta - daConta);
        }
    }
}

void estornarEstoque(Connection& c, int idVenda, int idUsuario)
{
    // The exits of the sale come back in, the ingredients through the current recipe.
    // What a return already brought back in is not brought in again: each exit less the
    // share of its item that was returned.
    const db::Result saidas = c.exec(
        QStringLiteral("select m.id_material, round(m.quantidade * (1 - coalesce(d.devolvido / nullif(i.ite_002, 0), 0)), 3), "
                       "  m.observacao, m.id_vendaitem, m.id_setor "
                       "from movimentoestoque m "
                       "left join vendaitem i on i.ven_001 = m.id_venda and i.emp_001 = m.id_empresa "
                       "  and i.ite_001 = m.id_vendaitem "
                       "left join (select id_vendaitem, sum(quantidade) as devolvido from devolucaoitem "
                       "           where id_venda = :venda and id_empresa = :emp group by id_vendaitem) d "
                       "  on d.id_vendaitem = m.id_vendaitem "
                       "where m.id_venda = :venda and m.id_empresa = :emp "
                       "  and m.tipo_movimento <> 'E' "
                       "order by m.id_movimento"),
        daVenda(idVenda));
    for (int i = 0; i < saidas.rowCount(); ++i) {
        if (saidas.value(i, 1).toDouble() <= 0)
            continue;
        MovimentoProduto entrada;
        entrada.id_produto = saidas.value(i, 0).toInt();
        entrada.quantidade = saidas.value(i, 1).toDouble();
        entrada.tipo_mov = QStringLiteral("E");
        entrada.observacao = (QStringLiteral("ESTORNO DE VENDA ") + saidas.text(i, 2)).trimmed();
        entrada.id_usuario = idUsuario;
        entrada.id_venda = idVenda;
        entrada.id_vendaitem = saidas.value(i, 3).toInt();
        entrada.tipo_item_mov = QStringLiteral("M");
        entrada.movimenta_composicao = true;
        entrada.id_setor_movimento = saidas.value(i, 4).toInt();
        InserirMovimentoProduto(entrada);
    }
}

// Returns the store credit given back to the customer.
double estornarFiado(Connection& c, int idVenda, int idUsuario)
{
    const db::Result debitos = c.exec(QStringLiteral("select id_cliente, valor from movimentocontacliente "
                                                     "where id_venda = :venda and id_empresa = :emp "
                                                     "  and tipo_movimento = 'S' "
                                                     "order by id_movimento"),
                                      daVenda(idVenda));
    double estornado = 0;
    for (int i = 0; i < debitos.rowCount(); ++i) {
        MovimentoContaCliente credito;
        credito.id_empresa = RecProj.iEmp;
        credito.id_cliente = debitos.value(i, 0).toInt();
        credito.id_usuario = idUsuario;  // who confirmed the cancel, not who is logged in
        credito.valor = debitos.value(i, 1).toDouble();
        credito.tipo_movimento = QStringLiteral("E");
        credito.observacao = QStringLiteral("Estono de venda");
        credito.id_venda = idVenda;
        credito.gera_contas_receber = true;
        InserirMovimentoContaCliente(credito);
        estornado += credito.valor;
    }
    return roundCents(estornado);
}

}  // namespace

bool CancelaVenda(int id_venda, int id_usuario, const QString& sJust, bool estorna_caixa, bool estorna_estoque,
                  bool estorna_fiado, const ChamaJustificativa& chamaJustificativa)
{
    Connection& c = db::mainConnection();
    int situacaoAtual = 0;
    if (!BuscaCampo(situacaoAtual, QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp"),
                    {}, false, daVenda(id_venda))) {
        avisar(QStringLiteral("Venda %1 não encontrada!").arg(id_venda));
        return false;
    }
    const QString jaCancelada = QStringLiteral("A venda %1 já está cancelada!").arg(id_venda);
    if (situacaoAtual == situacao::kCancelado) {
        avisar(jaCancelada);
        return false;
    }

    QString justificativa = sJust.trimmed();
    if (justificativa.isEmpty())
        justificativa = pedirJustificativa(id_venda, chamaJustificativa);
    if (justificativa.isEmpty()) {
        informar(QStringLiteral("É necessário uma justificativa!"));
        return false;
    }

    bool caixaEstornado = true;
    {
        db::Transaction transacao(c);
        if (!marcarVendaCancelada(c, id_venda, id_usuario, justificativa)) {
            transacao.rollback();
            avisar(jaCancelada);
            return false;
        }
        cancelarRecebiveis(c, id_venda, id_usuario, estorna_fiado);
        c.exec(QStringLiteral("update encerravenda set sit_001 = :cancelada where ven_001 = :venda and emp_001 = :emp"),
               Params(daVenda(id_venda)).set(QStringLiteral("cancelada"), situacao::kCancelado));
        CaixaEstornado caixa;
        if (estorna_caixa)
            caixa = estornarCaixa(c, id_venda, id_usuario);
        caixaEstornado = caixa.todas;
        if (estorna_estoque)
            estornarEstoque(c, id_venda, id_usuario);
        const double fiado = estorna_fiado ? estornarFiado(c, id_venda, id_usuario) : 0.0;
        if (estorna_caixa && estorna_fiado)
            descontarDevolucoes(c, id_venda, id_usuario, caixa, fiado);
        transacao.commit();
    }
    informar(QStringLiteral("Venda cancelada com sucesso!"));
    if (!caixaEstornado)
        avisar(QStringLiteral("Os lançamentos de caixa da venda %1 estão em caixas já fechados e não foram estornados.")
                   .arg(id_venda));
    return true;
}

}  // namespace qvx
