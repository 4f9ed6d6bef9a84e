#include "sales/fechamento/gravacao_fechamento.h"
#include "platform/mutacoes.h"

#include <cmath>

#include "platform/rounding.h"
#include "sales/encerramento_venda.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/venda.h"
#include "shell/db/repeticao_transacao.h"
#include "shell/funcao_db.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/conta_cliente.h"
#include "shell/postings/saida_venda.h"
#include "shell/ufuncoes.h"
#include "shell/postings/valores_sql.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::fechamento {

namespace {

Params paramsDaVenda(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

bool vendaAbertaTravada(Connection& c, int id_venda)
{
    const db::Result r = c.execPrepared(QStringLiteral("select ") + CondicaoVendaAbertaFechamento() +
                                    QStringLiteral(" from venda v where v.ven_001 = :venda and v.emp_001 = :emp "
                                                   "for update"),
                                paramsDaVenda(id_venda));
    return r.rowCount() && r.value(0, 0).toBool();
}

void travaVendaAberta(Connection& c, int id_venda, const QList<int>& situacoes)
{
    // the sale row locked, then its closing looked for after the lock, in one call
    const db::Result r = c.execPrepared(
        QStringLiteral("select situacao, encerrada from fn_trava_venda_fechamento(:venda, :emp)"),
        paramsDaVenda(id_venda));
    const bool aberta = r.rowCount() && situacoes.contains(r.value(0, 0).toInt());
    if (!aberta || r.value(0, 1).toBool())
        throw VendaJaEncerrada();
}

void gravaRecebiveis(Connection& c, const DadosFechamento& d)
{
    for (const ParcelaFiado& p : d.parcelasFiado) {
        if (p.parcela_saldo_cliente)
            continue;
        c.execPrepared(QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, "
                              "  nota, descricao, valor_nota, valor, valor_pago, data_vencimento, id_situacao, "
                              "  documento) "
                              "values (:emp, localtimestamp, :cliente, :conta, :usuario, :venda, :venda, :descricao, "
                              "  :valor_nota, :valor, 0, :vencimento, :aberto, :documento)"),
               {{QStringLiteral("emp"), RecProj.iEmp},
                {QStringLiteral("cliente"), d.id_cliente},
                {QStringLiteral("conta"), postings::idOuNulo(d.id_conta_fiado)},
                {QStringLiteral("usuario"), RecProj.iUsuario},
                {QStringLiteral("venda"), d.id_venda},
                {QStringLiteral("descricao"), QStringLiteral("Venda %1").arg(d.nro_venda)},
                {QStringLiteral("valor_nota"), d.valor_fiado},
                {QStringLiteral("valor"), p.valor},
                {QStringLiteral("vencimento"), p.vencimento},
                {QStringLiteral("aberto"), situacao::kAtivo},
                {QStringLiteral("documento"), p.documento}});
    }
    MovimentoContaCliente m;
    m.id_empresa = RecProj.iEmp;
    m.id_cliente = d.id_cliente;
    m.id_usuario = RecProj.iUsuario;
    m.valor = d.valor_fiado;
    m.tipo_movimento = QStringLiteral("S");
    m.id_venda = d.id_venda;
    m.conta_formapag = d.id_conta_fiado;
    InserirMovimentoContaCliente(m);
}

void confereItens(Connection& c, int id_venda, const ItensCarregados& carregados)
{
    const db::Result r = c.execPrepared(QStringLiteral("select count(*), coalesce(sum(ite_005), 0) from vendaitem "
                                               "where ven_001 = :venda and emp_001 = :emp "
                                               "  and sit_001 not between 0 and 3"),
                                paramsDaVenda(id_venda));
    if (r.value(0, 0).toLongLong() != carregados.quantidade ||
        std::abs(r.value(0, 1).toDouble() - carregados.total) > 0.001)
        throw ItensAlteradosNoFechamento();
}

void confereAntecipados(Connection& c, int id_venda, const QList<int>& carregados)
{
    const db::Result r = c.execPrepared(QStringLiteral("select id_venda_pag_antecipado from venda_pag_antecipado "
                                                       "where id_venda = :venda and id_empresa = :emp "
                                                       "  and id_situacao = :ativo order by id_venda_pag_antecipado"),
                                        paramsDaVenda(id_venda).set(QStringLiteral("ativo"), situacao::kAtivo));
    QList<int> atuais;
    for (int i = 0; i < r.rowCount(); ++i)
        atuais.append(r.value(i, 0).toInt());
    if (atuais != carregados)
        throw AntecipadosAlteradosNoFechamento();
}

void confereAntecipadosAtivos(Connection& c, const DadosFechamento& d)
{
    double linhas = 0;
    for (const ParcelaPagamento& p : d.parcelas)
        if (p.antecipado)
            linhas += p.valor;
    // the money of the advances not yet linked to a closing: their cash lines less reversals
    const db::Result r = c.execPrepared(
        QStringLiteral("select coalesce(sum(case when tipo_movimento = 'E' then valor else -valor end), 0) "
                       "from caixaitem where id_venda = :venda and id_empresa = :emp and antecipado "
                       "  and id_encerravenda is null"),
        paramsDaVenda(d.id_venda));
    if (std::abs(r.value(0, 0).toDouble() - linhas) > 0.001)
        throw AntecipadosAlteradosNoFechamento();
}

// A quote or platform order closes with one sale: its row locked (the closings of two sales
// of one order queue on it), then any other live sale holding it looked for.
void confereOrcamento(Connection& c, int id_venda)
{
    const db::Result r = c.execPrepared(
        QStringLiteral("select (select coalesce(x.ven_029, x.ven_001) from venda x "
                       "         where x.emp_001 = v.emp_001 and x.id_orcamento = v.id_orcamento "
                       "           and x.ven_001 <> v.ven_001 and x.sit_001 not in (2, 3) "
                       "         order by x.ven_001 limit 1) "
                       "from venda v join orcamento o on o.id_orcamento = v.id_orcamento and o.id_empresa = v.emp_001 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp for update of o"),
        paramsDaVenda(id_venda));
    if (r.rowCount() && !r.value(0, 0).isNull())
        throw OrcamentoEmOutraVenda(r.value(0, 0).toInt());
}

// The session's row shared with every other closing writing into it; the closing of the
// session updates it, so one of the two waits for the other and this one sees it closed.
void travaCaixaAberto(Connection& c, int id_caixa)
{
    if (id_caixa > 0 && !TravaCaixaAberto(c, RecProj.iEmp, id_caixa))
        throw CaixaFechadoNoFechamento();
}

// The store-credit limit as the closing screen checked it, again under the customer's row
// lock: two tills selling on credit to one customer queue here, the second sees the first's
// debit. So is the balance the plan's "Saldo do cliente" row spends: that part of the debt has
// no instalment to collect it, so the credit must still be there.
void confereLimiteFiado(Connection& c, const DadosFechamento& d)
{
    if (d.valor_fiado <= 0 || d.id_cliente <= 0)
        return;
    double saldo = 0, limite = 0;
    QString nome;
    const bool limitePermite =
        VerificaSaldoFiadoTravado(c, saldo, limite, nome, d.id_cliente, RecProj.iEmp, d.valor_fiado);
    double doSaldo = 0;
    for (const ParcelaFiado& p : d.parcelasFiado)
        if (p.parcela_saldo_cliente)
            doSaldo += p.valor;
    const qint64 gasto = std::llround(roundCents(doSaldo) * 100);
    const bool saldoPermite = gasto <= 0 || gasto <= std::llround(roundCents(saldo) * 100);
    if (!limitePermite || !saldoPermite)
        throw LimiteFiadoExcedido(MensagemSaldoFiadoInsuficiente(nome, saldo, limite));
}

// Each form still active and of the kind the confirmation read, its row shared with the
// closings until this one commits (a change of the form waits for them).
void confereFormas(Connection& c, const QList<FormaConferida>& formas)
{
    for (const FormaConferida& f : formas) {
        const db::Result r = c.execPrepared(
            QStringLiteral("select for_002, sit_001 = :ativo and coalesce(b_fiado, false) = :fiado "
                           "  and (coalesce(sfi_codigo, 0) = 1) = :dinheiro "
                           "from formapgto where for_001 = :forma and emp_001 = :emp for share"),
            {{QStringLiteral("forma"), f.id_formapgto},
             {QStringLiteral("emp"), RecProj.iEmp},
             {QStringLiteral("ativo"), situacao::kAtivo},
             {QStringLiteral("fiado"), f.fiado},
             {QStringLiteral("dinheiro"), f.dinheiro}});
        if (!r.rowCount() || !r.value(0, 1).toBool())
            throw FormaPagamentoAlteradaNoFechamento(r.rowCount() ? r.text(0, 0) : QString::number(f.id_formapgto));
    }
}

// The payment lines of a list closing; the cash lines of the lines taken now, the advance
// lines' own cash lines linked, and the change given back once.
void gravaParcelas(Connection& c, const DadosFechamento& d, int enc_001)
{
    for (int i = 0; i < d.parcelas.size(); ++i) {
        const ParcelaPagamento& p = d.parcelas[i];
        const int item = i + 1;
        if (p.antecipado) {
            c.execPrepared(QStringLiteral("update caixaitem set id_encerravenda = :enc, item_encerravenda = :item "
                                  "where id_caixa = :caixa and id_empresa = :emp and id_formapgto = :forma "
                                  "  and id_venda = :venda and antecipado "
                                  "  and id_encerravenda is null and item_encerravenda is null"),
                   paramsDaVenda(d.id_venda)
                       .set(QStringLiteral("enc"), enc_001)
                       .set(QStringLiteral("item"), item)
                       .set(QStringLiteral("caixa"), d.id_caixa)
                       .set(QStringLiteral("forma"), p.id_formapgto));
            continue;
        }
        CaixaItem linha;
        linha.id_caixa = d.id_caixa;
        linha.id_formapgto = p.id_formapgto;
        linha.valor = i == d.linhaDeducao ? p.valor - d.troco : p.valor;
        linha.tipo_mov = QStringLiteral("E");
        linha.obs = p.nro_autorizacao;
        linha.id_venda = d.id_venda;
        linha.id_encerravenda = enc_001;
        linha.item_encerravenda = item;
        linha.classificacao_mov = classificacao_caixa::kVenda;
        InserirCaixaItemNaUnidade(linha);
    }
    if (d.devolucaoCaixa > 0 && d.linhaTroco >= 0) {
        CaixaItem volta;
        volta.id_caixa = d.id_caixa;
        volta.id_formapgto = d.parcelas[d.linhaTroco].id_formapgto;
        volta.valor = d.devolucaoCaixa;
        volta.tipo_mov = QStringLiteral("S");
        volta.obs = QStringLiteral("Troco");
        volta.id_venda = d.id_venda;
        volta.id_encerravenda = enc_001;
        volta.item_encerravenda = d.linhaTroco + 1;
        volta.classificacao_mov = classificacao_caixa::kVenda;
        InserirCaixaItemNaUnidade(volta);
    }
}

}  // namespace

QString CondicaoVendaAbertaFechamento()
{
    // a delivery is finished from the kitchen (8), the road (6) or its schedule (19)
    return QStringLiteral("(v.sit_001 in (%1, 8, %2) or (v.ven_024 = 'D' and v.sit_001 in (6, 19)))")
        .arg(situacao::kEmDigitacao)
        .arg(situacao::kPreFechada);
}

// Every write below stands or falls with the closing's transaction, which the caller never
// catches into: the nested writes take no savepoint of their own.
QString RecusaDocumentoConsumidor(const QString& cpf_cnpj)
{
    if (cpf_cnpj.trimmed().isEmpty() || Valida_CPF(cpf_cnpj) || Valida_CNPJ(cpf_cnpj))
        return {};
    return QStringLiteral("CPF/CNPJ inválido: %1. Corrija o documento do consumidor ou deixe-o em branco; o "
                          "fechamento não foi gravado.")
        .arg(cpf_cnpj.trimmed());
}

FechamentoGravado GravaFechamento(const DadosFechamento& d)
{
    // before anything is written: the document would carry it and be refused
    if (const QString recusa = RecusaDocumentoConsumidor(d.cpf); !recusa.isEmpty())
        throw DocumentoConsumidorInvalido(recusa);
#ifdef QVX_MUTACOES
    if (mutacao_ativa("troco_recusado") && d.troco > 0)
        throw std::runtime_error("Não foi possível gravar o fechamento.");
#endif
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    travaVendaAberta(c, d.id_venda, d.situacoesAbertas);
    if (d.itensCarregados)
        confereItens(c, d.id_venda, *d.itensCarregados);
    if (d.antecipadosCarregados)
        confereAntecipados(c, d.id_venda, *d.antecipadosCarregados);
    if (d.confereAntecipadosAtivos)
        confereAntecipadosAtivos(c, d);
    confereOrcamento(c, d.id_venda);
    // change given back out of the drawer is money out as any other: the session's drawer
    // taken as every outflow takes it (before any other lock of the session), and its cash
    // checked once the lines are written
    std::optional<double> dinheiroAntes;
    if (d.devolucaoCaixa > 0 && d.id_caixa > 0) {
        dinheiroAntes = TravaDinheiroCaixa(c, RecProj.iEmp, d.id_caixa);
        if (!dinheiroAntes)
            throw CaixaFechadoNoFechamento();
    } else {
        travaCaixaAberto(c, d.id_caixa);
    }
    confereLimiteFiado(c, d);
    confereFormas(c, d.formasConferidas);

    // the receipt number drawn in the sale's own update, under the lock that queues the
    // terminals numbering the company's sales (fn_novo_id_travado, db/0700), once the sale
    // row is ours
    FechamentoGravado g;
    const db::Result venda = c.execPrepared(
        QStringLiteral("update venda set numero_cupom = case when :numerar "
                       "    then fn_novo_id_travado('venda', 'numero_cupom', 'emp_001', :emp) else numero_cupom end, "
                       "  cpf_cliente = :cpf, cli_001 = :cliente, ven_015 = :liberacao, "
                       "  nome_cliente = coalesce(:nome, nome_cliente), "
                       "  valor_couvert_m = coalesce(:couvert_m, valor_couvert_m), "
                       "  valor_couvert_f = coalesce(:couvert_f, valor_couvert_f), "
                       "  ven_031 = coalesce(:taxa_servico::numeric, ven_031) "
                       "where ven_001 = :venda and emp_001 = :emp returning numero_cupom"),
        paramsDaVenda(d.id_venda)
            .set(QStringLiteral("numerar"), d.numeroCupom)
            .set(QStringLiteral("cpf"), d.cpf.isEmpty() ? QVariant() : QVariant(d.cpf))
            .set(QStringLiteral("cliente"), postings::idOuNulo(d.id_cliente))
            .set(QStringLiteral("liberacao"), d.aguardaLiberacao ? 1 : 0)
            .set(QStringLiteral("nome"), d.nome_cliente ? QVariant(*d.nome_cliente) : QVariant())
            .set(QStringLiteral("couvert_m"), d.valor_couvert_m ? QVariant(*d.valor_couvert_m) : QVariant())
            .set(QStringLiteral("couvert_f"), d.valor_couvert_f ? QVariant(*d.valor_couvert_f) : QVariant())
            .set(QStringLiteral("taxa_servico"), d.taxa_servico ? QVariant(*d.taxa_servico) : QVariant()));
    if (d.numeroCupom && venda.rowCount())
        g.numero_cupom = venda.value(0, 0).toInt();

    EncerramentoVenda e;
    e.id_venda = d.id_venda;
    e.valor = d.valor_venda;
    e.acrescimos = d.acrescimos;
    e.descontos = d.descontos;
    e.cpf_consumidor = d.cpf;
    if (d.parcelas.isEmpty()) {
        e.pagamentos = PagamentosEncerramento(d.linhas, d.linhaTroco, d.troco);
    } else {
        for (int i = 0; i < d.parcelas.size(); ++i)
            e.pagamentos.append({d.parcelas[i].id_formapgto, d.parcelas[i].valor, i == d.linhaTroco ? d.troco : 0.0});
    }
    e.rota_fiscal = d.rota.isNull() ? QStringLiteral("") : d.rota;
    g.enc_001 = InsereEncerramentoVenda(e);

    int numero = 0;
    if (!d.parcelas.isEmpty()) {
        gravaParcelas(c, d, g.enc_001);
        if (dinheiroAntes) {
            try {
                ConfereSaidaDinheiroCaixa(c, RecProj.iEmp, d.id_caixa, *dinheiroAntes);
            } catch (const DinheiroInsuficiente& e) {
                throw TrocoSemDinheiroNoCaixa(e.disponivel(), d.devolucaoCaixa);
            }
        }
    } else {
        for (const PagamentoEncerramento& p : e.pagamentos) {
            if (p.valor <= 0)
                continue;
            CaixaItem linha;
            linha.id_caixa = d.id_caixa;
            linha.id_formapgto = p.id_formapgto;
            linha.valor = p.valor - p.troco;
            linha.tipo_mov = QStringLiteral("E");
            linha.id_venda = d.id_venda;
            linha.id_encerravenda = g.enc_001;
            linha.item_encerravenda = ++numero;
            linha.classificacao_mov = classificacao_caixa::kVenda;
            InserirCaixaItemNaUnidade(linha);
        }
    }
    if (d.valor_fiado > 0)
        gravaRecebiveis(c, d);
    transacao.commit();
    return g;
}

void ConcluiFechamento(int id_venda, double valor_venda, double acrescimos, double descontos, std::optional<double> taxa_servico)
{
    Connection& c = db::mainConnection();
    const TravaVenda trava(id_venda, RecProj.iEmp);
    bool estoqueAparte = false;
#ifdef QVX_MUTACOES
    // broken on purpose: the stock posted by itself, before the unit that closes the sale
    estoqueAparte = mutacao_ativa("estoque_fora_da_transacao");
    if (estoqueAparte)
        postings::InserirSaidaEstoqueVenda(c, id_venda, RecProj.iUsuario);
#endif
    // a deadlock or a serialisation failure undid everything: the whole unit runs again
    db::RepeteEmConflito(c, [&] {
        db::Transaction transacao(c);
        // a terminal that finished the sale first has posted it: nothing is posted twice
        if (!vendaAbertaTravada(c, id_venda))
            throw VendaJaEncerrada();
        if (!estoqueAparte)
            postings::InserirSaidaEstoqueVenda(c, id_venda, RecProj.iUsuario);
        // the items, the sale and its quotation in one statement: the sale row is locked
        // above, the items' and the quotation's rows are taken in the order they always were
        c.execPrepared(QStringLiteral("with itens as (update vendaitem set ite_012 = 'S' "
                                      "                 where emp_001 = :emp and ven_001 = :venda), "
                                      "     orcamento_fechado as (update orcamento o set id_situacao = :fechada "
                                      "                 from venda v where v.ven_001 = :venda and v.emp_001 = :emp "
                                      "                   and o.id_orcamento = v.id_orcamento "
                                      "                   and o.id_empresa = v.emp_001) "
                                      "update venda set sit_001 = :fechada, ven_009 = :valor, ven_008 = :acrescimos, "
                                      "  ven_007 = :descontos, ven_031 = coalesce(:taxa_servico::numeric, ven_031) where emp_001 = :emp and ven_001 = :venda"),
                       paramsDaVenda(id_venda)
                           .set(QStringLiteral("fechada"), situacao::kFechado)
                           .set(QStringLiteral("valor"), valor_venda)
                           .set(QStringLiteral("acrescimos"), acrescimos)
                           .set(QStringLiteral("descontos"), descontos)
                           .set(QStringLiteral("taxa_servico"), taxa_servico ? QVariant(*taxa_servico) : QVariant()));
        transacao.commit();
    });
}

void DesfazFechamento(int id_venda, int enc_001)
{
    Connection& c = db::mainConnection();
    db::Transaction transacao(c);
    const Params encerramento{{QStringLiteral("enc"), enc_001}, {QStringLiteral("emp"), RecProj.iEmp}};
    c.execPrepared(QStringLiteral("delete from caixaitem where id_encerravenda = :enc and id_empresa = :emp and not antecipado"),
           encerramento);
    c.execPrepared(QStringLiteral("update caixaitem set id_encerravenda = null, item_encerravenda = null "
                          "where id_encerravenda = :enc and id_empresa = :emp and antecipado"),
           encerramento);
    c.execPrepared(QStringLiteral("delete from encerravendaitem where enc_001 = :enc and emp_001 = :emp"), encerramento);
    c.execPrepared(QStringLiteral("delete from encerravenda where enc_001 = :enc and emp_001 = :emp"), encerramento);
    c.execPrepared(QStringLiteral("delete from creceber where id_venda = :venda and id_empresa = :emp"), paramsDaVenda(id_venda));
    c.execPrepared(QStringLiteral("update venda set ven_015 = 0 where ven_001 = :venda and emp_001 = :emp"), paramsDaVenda(id_venda));
    // the store-credit debit goes with its receivables: the account gets it back
    const db::Result debitos = c.execPrepared(
        QStringLiteral("select id_cliente, sum(case when tipo_movimento = 'S' then valor else -valor end) "
                       "from movimentocontacliente where id_venda = :venda and id_empresa = :emp "
                       "  and not lancamento_manual group by id_cliente"),
        paramsDaVenda(id_venda));
    for (int i = 0; i < debitos.rowCount(); ++i) {
        const double debito = debitos.value(i, 1).toDouble();
        if (debito <= 0)
            continue;
        MovimentoContaCliente m;
        m.id_empresa = RecProj.iEmp;
        m.id_cliente = debitos.value(i, 0).toInt();
        m.id_usuario = RecProj.iUsuario;
        m.valor = debito;
        m.tipo_movimento = QStringLiteral("E");
        m.observacao = ObservacaoEstornoFechamento(id_venda);
        m.id_venda = id_venda;
        InserirMovimentoContaCliente(m);
    }
    transacao.commit();
}

std::optional<FechamentoPendente> FechamentoPendenteDaVenda(int id_venda)
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select e.enc_001, e.rota_fiscal, e.enc_003, e.enc_006, e.enc_007 from encerravenda e "
                       "join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001 "
                       "where e.ven_001 = :venda and e.emp_001 = :emp and ") +
            CondicaoVendaAbertaFechamento() + QStringLiteral(" order by e.enc_001 desc limit 1"),
        paramsDaVenda(id_venda));
    if (!r.rowCount())
        return std::nullopt;
    return FechamentoPendente{r.value(0, 0).toInt(), r.text(0, 1), r.value(0, 2).toDouble(), r.value(0, 3).toDouble(),
                              r.value(0, 4).toDouble()};
}

}  // namespace qvx::fechamento
