#include "shell/postings/cancela_venda.h"

#include <QMap>
#include <algorithm>
#include <stdexcept>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/mutacoes.h"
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

}  // namespace

QString PedeJustificativaCancelamento(int idVenda, const ChamaJustificativa& chamaJustificativa)
{
    const QString janela = QStringLiteral("Justificativa da Inativação da Venda");
    const QString titulo = QStringLiteral("Venda");
    const QString corpo = QString::number(idVenda);
    if (chamaJustificativa)
        return chamaJustificativa(janela, titulo, corpo).trimmed();
    return prompt().input(janela, titulo + QStringLiteral(": ") + corpo, {}, false).value_or(QString()).trimmed();
}

namespace {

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

// A cancellation that cannot be written whole: refused, nothing of it written.
class CancelamentoNaoGravado : public std::runtime_error {
public:
    explicit CancelamentoNaoGravado(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

QString caixaFechadoNoCancelamento(int idCaixa, int idVenda)
{
    return QStringLiteral("O caixa %1 foi fechado em outro terminal; a venda %2 não foi cancelada.")
        .arg(idCaixa)
        .arg(idVenda);
}

// What the reversal of the sale's cash lines did: whether every line was reversed, the
// session still open that took the reversals, the money they took out of it (every form but
// store credit), the drawer's cash of each session that took a reversal as it was before
// (read under the session's lock, taken before any line), and what went back per form that
// is no drawer cash (a card, a cheque: handed back in that form).
struct CaixaEstornado {
    bool todas = true;
    int sessao = 0;
    double valor = 0;
    QMap<int, double> dinheiroAntes;
    QList<QPair<QString, double>> outrasFormas;
};

void somaForma(QList<QPair<QString, double>>& formas, const QString& nome, double valor)
{
    for (auto& [forma, soma] : formas)
        if (forma == nome) {
            soma = roundCents(soma + valor);
            return;
        }
    formas.append({nome, roundCents(valor)});
}

// Money paid back at a terminal goes out of that terminal's open session, whichever session
// took it in; a terminal without one answers in the sale's session still open, each line of
// an open session in its own. Not every line is reversed when the sale has lines but none of
// its sessions is open any more (the caller says so). A session that is closed meanwhile, or a
// line that cannot be reversed, refuses the whole cancellation. Each receiving session is
// locked for its drawer's cash first, in the order of its number, so that the figure read is
// the one the reversals change and two cancellations or withdrawals queue.
CaixaEstornado estornarCaixa(Connection& c, int idVenda, int idUsuario)
{
    Params p = daVenda(idVenda);
    p.set(QStringLiteral("aberto"), situacao::kAtivo);
    // (a store-credit form's lines are no drawer money, as fn_saldo_caixa counts it)
    const db::Result linhas = c.exec(QStringLiteral("select ci.id_caixa, ci.item, cx.id_situacao = :aberto, "
                                                    "  case when coalesce(f.b_fiado, false) then 0 "
                                                    "       when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end, "
                                                    "  not (ci.id_formapgto is null or coalesce(f.sfi_codigo, 0) = 1 "
                                                    "       or coalesce(f.b_devolucao, false) "
                                                    "       or coalesce(f.b_fiado, false)), "
                                                    "  coalesce(f.for_002, '') "
                                                    "from caixaitem ci "
                                                    "join caixa cx on cx.id_caixa = ci.id_caixa "
                                                    "  and cx.id_empresa = ci.id_empresa "
                                                    "left join formapgto f on f.for_001 = ci.id_formapgto "
                                                    "  and f.emp_001 = ci.id_empresa "
                                                    "where ci.id_venda = :venda and ci.id_empresa = :emp "
                                                    "  and ci.item_estornado is null "
                                                    "  and not exists (select 1 from caixaitem e "
                                                    "    where coalesce(e.caixa_estornado, e.id_caixa) = ci.id_caixa "
                                                    "      and e.id_empresa = ci.id_empresa and e.item_estornado = ci.item) "
                                                    "order by ci.id_caixa, ci.item"),
                                     p);
    CaixaEstornado estornado;
    if (linhas.rowCount() == 0)
        return estornado;
    const bool doTerminal = RecProj.iIDCaixa > 0;
    QList<int> destinos;
    if (doTerminal) {
        estornado.sessao = RecProj.iIDCaixa;
        destinos << estornado.sessao;
    } else {
        for (int i = 0; i < linhas.rowCount(); ++i)
            if (linhas.value(i, 2).toBool()) {
                estornado.sessao = std::max(estornado.sessao, linhas.value(i, 0).toInt());
                if (!destinos.contains(linhas.value(i, 0).toInt()))
                    destinos << linhas.value(i, 0).toInt();
            }
    }
    std::sort(destinos.begin(), destinos.end());
    for (const int destino : destinos) {
        const std::optional<double> dinheiro = TravaDinheiroCaixa(c, RecProj.iEmp, destino);
        if (!dinheiro)
            throw CancelamentoNaoGravado(caixaFechadoNoCancelamento(destino, idVenda));
        estornado.dinheiroAntes.insert(destino, *dinheiro);
    }
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const int caixa = linhas.value(i, 0).toInt();
        const int item = linhas.value(i, 1).toInt();
        if (estornado.sessao == 0) {
            estornado.todas = false;
            continue;
        }
        const bool naPropria = doTerminal ? caixa == estornado.sessao : linhas.value(i, 2).toBool();
        const int destino = naPropria ? caixa : estornado.sessao;
        if (!EstornoCaixaItem(caixa, item, RecProj.iEmp, idUsuario, naPropria ? 0 : destino))
            throw CancelamentoNaoGravado(
                QStringLiteral("O movimento %1 do caixa %2 não pôde ser estornado no caixa %3 (fechado ou estornado em "
                               "outro terminal); a venda %4 não foi cancelada.")
                    .arg(item)
                    .arg(caixa)
                    .arg(destino)
                    .arg(idVenda));
        estornado.valor += linhas.value(i, 3).toDouble();
        if (linhas.value(i, 4).toBool())
            somaForma(estornado.outrasFormas, linhas.text(i, 5), linhas.value(i, 3).toDouble());
    }
    estornado.valor = roundCents(estornado.valor);
    return estornado;
}

// After every reversal: a drawer the cancellation took cash out of must still hold it (as a
// withdrawal must), else nothing is cancelled. Returns what the cashier hands over: the cash
// each drawer pays out or takes in, and what goes back in the other forms.
QStringList dinheiroAEntregar(Connection& c, int idVenda, const CaixaEstornado& caixa)
{
    QStringList avisos;
    double dinheiro = 0;
    for (auto it = caixa.dinheiroAntes.cbegin(); it != caixa.dinheiroAntes.cend(); ++it) {
        try {
            dinheiro += ConfereSaidaDinheiroCaixa(c, RecProj.iEmp, it.key(), it.value());
        } catch (const DinheiroInsuficiente& e) {
            throw CancelamentoNaoGravado(
                QStringLiteral("O caixa %1 não tem dinheiro suficiente para cancelar a venda %2!\r\n"
                               "Dinheiro no caixa: %3\r\nDinheiro a pagar ao cliente: %4\r\nNada foi cancelado.")
                    .arg(it.key())
                    .arg(idVenda)
                    .arg(br::money(e.disponivel()), br::money(e.pedido())));
        }
    }
    dinheiro = roundCents(dinheiro);
    if (dinheiro < 0)
        avisos << QStringLiteral("Pagar ao cliente em dinheiro: %1").arg(br::money(-dinheiro));
    else if (dinheiro > 0)
        avisos << QStringLiteral("Receber do cliente em dinheiro: %1 (devolução já paga)").arg(br::money(dinheiro));
    for (const auto& [forma, valor] : caixa.outrasFormas) {
        if (valor > 0)
            avisos << QStringLiteral("Estornar ao cliente em %1: %2").arg(forma, br::money(valor));
        else if (valor < 0)
            avisos << QStringLiteral("Receber do cliente em %1: %2").arg(forma, br::money(-valor));
    }
    return avisos;
}

// Debits the customer's account with what a reversal takes back; the part the customer's
// credit does not cover is a debt, so it becomes an open receivable due today, collected
// like any other. The customer's row is locked first: the credit read is the one debited.
void debitarComRecebivel(Connection& c, int cliente, double valor, const QString& observacao, int idVenda,
                         int idUsuario)
{
    const db::Result r = c.exec(QStringLiteral("select coalesce(saldo_atual, 0) from clientes "
                                               "where cli_001 = :cliente and emp_001 = :emp for update"),
                                {{QStringLiteral("cliente"), cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    const double credito = r.rowCount() ? std::max(r.value(0, 0).toDouble(), 0.0) : 0.0;
    MovimentoContaCliente debito;
    debito.id_empresa = RecProj.iEmp;
    debito.id_cliente = cliente;
    debito.id_usuario = idUsuario;
    debito.valor = valor;
    debito.tipo_movimento = QStringLiteral("S");
    debito.observacao = observacao;
    InserirMovimentoContaCliente(debito);
    const double devido = roundCents(valor - credito);
    if (devido <= 0)
        return;
    c.exec(QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_usuario, nota, descricao, documento, "
                          "  valor_nota, valor, valor_pago, data_vencimento, id_situacao) "
                          "values (:emp, localtimestamp(0), :cliente, :usuario, :venda, :descricao, :documento, "
                          "  :valor, :valor, 0, current_date, :aberto)"),
           {{QStringLiteral("emp"), RecProj.iEmp},
            {QStringLiteral("cliente"), cliente},
            {QStringLiteral("usuario"), idUsuario},
            {QStringLiteral("venda"), idVenda},
            {QStringLiteral("descricao"), observacao.left(150)},
            {QStringLiteral("documento"), QStringLiteral("Venda %1").arg(idVenda)},
            {QStringLiteral("valor"), devido},
            {QStringLiteral("aberto"), situacao::kAtivo}});
}

// The store credit a cancellation gave back, per customer credited, in the order given.
struct FiadoEstornado {
    int cliente = 0;
    double valor = 0;
};

// The sale's money already given back by its returns is not given back again, and never more
// than the cancellation gives back. Each return is read from what it posted: the credit it
// gave is taken back from the customer its movement credited (the cancellation having
// answered the whole sale); a refund paid in cash comes back into the session the reversal
// used, in the refund's form, up to what the reversal took out of the drawer, and what the
// drawer did not give back again (the sale was on store credit) is answered on the account
// the store credit was given back to, up to that credit: the customer owes it. The drawer's
// figure stays what really went in and out of it.
// True when a return had already given money back: what the cashier hands over is then no
// longer what the sale took in.
bool descontarDevolucoes(Connection& c, int idVenda, int idUsuario, const CaixaEstornado& caixa,
                         QList<FiadoEstornado> naConta)
{
    bool devolvido = false;
    // returns recorded before the credit named its movement credited the sale's customer
    const db::Result r = c.exec(
        QStringLiteral("select d.credito_cliente, coalesce(d.id_formapgto, 0), coalesce(m.id_cliente, v.cli_001, 0), "
                       "  sum(coalesce(d.valor, round(d.quantidade * round(i.ite_005 / nullif(i.ite_002, 0), 2), 2))) "
                       "from devolucaoitem d "
                       "join vendaitem i on i.ven_001 = d.id_venda and i.emp_001 = d.id_empresa and i.ite_001 = d.id_vendaitem "
                       "join venda v on v.ven_001 = d.id_venda and v.emp_001 = d.id_empresa "
                       "left join movimentocontacliente m on m.id_movimento = d.id_movimento "
                       "  and m.id_empresa = d.id_empresa "
                       "where d.id_venda = :venda and d.id_empresa = :emp "
                       "  and (d.credito_cliente or d.id_formapgto is not null) "
                       "group by 1, 2, 3 order by 1, 2, 3"),
        daVenda(idVenda));
    double naGaveta = caixa.sessao > 0 ? caixa.valor : 0.0;
    for (int i = 0; i < r.rowCount(); ++i) {
        const double valor = r.value(i, 3).toDouble();
        if (valor <= 0)
            continue;
        devolvido = true;
        if (r.value(i, 0).toBool()) {
            if (const int cliente = r.value(i, 2).toInt(); cliente > 0)
                debitarComRecebivel(c, cliente, valor,
                                    QStringLiteral("Estorno do crédito de devolução da venda %1").arg(idVenda), idVenda,
                                    idUsuario);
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
        double resta = roundCents(valor - daGaveta);
        for (FiadoEstornado& f : naConta) {
            const double daConta = roundCents(std::min(resta, std::max(f.valor, 0.0)));
            if (daConta <= 0)
                continue;
            debitarComRecebivel(c, f.cliente, daConta,
                                QStringLiteral("Devolução em dinheiro da venda %1 já paga ao cliente").arg(idVenda),
                                idVenda, idUsuario);
            f.valor = roundCents(f.valor - daConta);
            resta = roundCents(resta - daConta);
        }
    }
    return devolvido;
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

// Returns the store credit given back, per customer credited.
QList<FiadoEstornado> estornarFiado(Connection& c, int idVenda, int idUsuario)
{
    // a debit a closing's undo already gave back (the sale closed again in another form) is
    // not given back twice
    QString desfeito = ObservacaoEstornoFechamento(idVenda);
#ifdef QVX_MUTACOES
    if (mutacao_ativa("cancelamento_ignora_fechamento_desfeito"))
        desfeito.clear();
#endif
    const db::Result debitos = c.exec(QStringLiteral("select id_cliente, sum(case when tipo_movimento = 'S' then valor "
                                                     "  else -valor end) from movimentocontacliente "
                                                     "where id_venda = :venda and id_empresa = :emp "
                                                     "  and (tipo_movimento = 'S' or observacao = :desfeito) "
                                                     "group by id_cliente "
                                                     "having sum(case when tipo_movimento = 'S' then valor "
                                                     "  else -valor end) > 0 "
                                                     "order by min(id_movimento)"),
                                      Params(daVenda(idVenda))
                                          .set(QStringLiteral("desfeito"), desfeito));
    QList<FiadoEstornado> estornado;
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
        estornado.append({credito.id_cliente, credito.valor});
    }
    return estornado;
}

}  // namespace

std::optional<QString> RecusaVendaComFechamentoPendente(int id_venda, Connection& c, bool registrado)
{
    int codigo = 3;
    if (!registrado) {
        db::Transaction t(c);
        codigo = c.execPrepared(QStringLiteral("select fn_recusa_escrita_venda(:venda, :emp)"), daVenda(id_venda))
                     .value(0, 0)
                     .toInt();
        t.commit();
        if (codigo == 1)
            return QStringLiteral("Esta venda está sendo encerrada em outro terminal.");
        if (codigo != 3 && codigo != 4)
            return std::nullopt;
    }
    const db::Result r = c.execPrepared(
        QStringLiteral("select chave from nfce_emissao where id_venda = :venda and id_empresa = :emp"), daVenda(id_venda));
    if (r.rowCount() == 0)
        return kVendaFechamentoAguarda;
    const QString chave = r.text(0, 0);
    if (chave.size() != 44)
        return kVendaNFCeAguardaSefaz;
    return QString(kVendaNFCeAguardaSefaz)
        .replace(QStringLiteral("desta venda"), QStringLiteral("desta venda (chave %1)").arg(chave));
}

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
    // an open sale whose closing is recorded and whose document waits is settled first: a
    // document the authority may hold is never left authorised for a cancelled sale
    if (const std::optional<QString> recusa = RecusaVendaComFechamentoPendente(id_venda, c)) {
        avisar(*recusa + QStringLiteral("\r\nA venda não foi cancelada."));
        return false;
    }

    QString justificativa = sJust.trimmed();
    if (justificativa.isEmpty())
        justificativa = PedeJustificativaCancelamento(id_venda, chamaJustificativa);
    if (justificativa.isEmpty()) {
        informar(QStringLiteral("É necessário uma justificativa!"));
        return false;
    }

    bool caixaEstornado = true;
    QStringList aEntregar;
    try {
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
#ifdef QVX_MUTACOES
        if (mutacao_ativa("cancelamento_sem_estoque"))
            estorna_estoque = false;
        if (mutacao_ativa("venda_cancelada_sem_marca"))
            c.exec(QStringLiteral("update venda set sit_001 = 1 where ven_001 = :venda and emp_001 = :emp"), daVenda(id_venda));
#endif
        if (estorna_estoque)
            estornarEstoque(c, id_venda, id_usuario);
        const QList<FiadoEstornado> fiado = estorna_fiado ? estornarFiado(c, id_venda, id_usuario) : QList<FiadoEstornado>();
        const bool devolvido = estorna_caixa && estorna_fiado && descontarDevolucoes(c, id_venda, id_usuario, caixa, fiado);
        aEntregar = dinheiroAEntregar(c, id_venda, caixa);
        // a plain reversal hands back what the sale took in, as its receipt says
        if (!devolvido)
            aEntregar.clear();
        transacao.commit();
    } catch (const CancelamentoNaoGravado& e) {
        avisar(e.mensagem());
        return false;
    } catch (const CaixaNaoAberto&) {
        avisar(caixaFechadoNoCancelamento(RecProj.iIDCaixa, id_venda));
        return false;
    }
    informar((QStringList{QStringLiteral("Venda cancelada com sucesso!")} + aEntregar).join(QStringLiteral("\r\n")));
    if (!caixaEstornado)
        avisar(QStringLiteral("Os lançamentos de caixa da venda %1 estão em caixas já fechados e não foram estornados.")
                   .arg(id_venda));
    return true;
}

}  // namespace qvx
