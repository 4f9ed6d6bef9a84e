/*
 * Opens and closes cash sessions in the database and gathers what can hold a closing back. Opening
 * and closing each run in one transaction that takes its lock before checking anything, so the
 * checks still hold when the rows are written. Expected refusals come back as values, while a sale
 * whose closing is unfinished, or lines that changed since they were counted, are thrown as
 * exceptions. The queries for open sales and for pending contingency sales only read, and
 * FechaSessaoCaixa does not call them: the caller has to consult them itself.
 */
#include "sales/caixa/sessao_caixa.h"

#include "platform/brformat.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"

namespace qvx::caixa {
namespace {

const QString kEmp = QStringLiteral("emp");

// With b_pdv_coletivo set, an open session on whichever terminal of the company counts; without
// it, only one on this terminal does. If terminal A has an open session, a check for terminal B
// finds it in the first case and not in the second.
bool caixaAbertoNoTerminal(db::Connection& c, int id_empresa, const QString& terminal)
{
    return c.exec(QStringLiteral(
                      "select 1 from caixa cx join empresas e on e.emp_001 = cx.id_empresa "
                      " where cx.id_empresa = :emp and cx.id_situacao = :aberto "
                      "   and (e.b_pdv_coletivo or cx.terminal = :terminal) limit 1"),
                  {{kEmp, id_empresa}, {QStringLiteral("aberto"), situacao::kAtivo},
                   {QStringLiteral("terminal"), terminal}})
               .rowCount() > 0;
}

QString textoTipo(const QString& codigo)
{
    // the point of sale has no name of its own in this list
    const TipoVenda tipo = TipoVendaDoCodigo(codigo);
    return tipo == TipoVenda::Pdv ? TextoTipoVenda(TipoVenda::Outro) : TextoTipoVenda(tipo);
}

}  // namespace

// Both ends of each range are included and the hour is whole, so 18:59 is still Tarde and 19 is
// Noite. Whatever falls outside the two ranges ends up as Noite, which covers 19 to 23 and 0 to 5.
Periodo PeriodoDaHora(int hora)
{
    if (hora >= 6 && hora <= 11)
        return Manha;
    if (hora >= 12 && hora <= 18)
        return Tarde;
    return Noite;
}

// An empty optional means the user has no open session; an empty text means there is one whose
// terminal is blank or null. Test the optional, not the text. If several are open, the most
// recently opened one answers.
std::optional<QString> TerminalCaixaAbertoUsuario(db::Connection& c, int id_empresa, int id_usuario)
{
    const db::Result r = c.exec(
        QStringLiteral("select coalesce(terminal, '') from caixa "
                       " where id_empresa = :emp and id_situacao = :aberto and id_usuario = :usuario "
                       " order by data_abertura desc, hora_abertura desc limit 1"),
        {{kEmp, id_empresa}, {QStringLiteral("aberto"), situacao::kAtivo}, {QStringLiteral("usuario"), id_usuario}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

QString MensagemCaixaJaAberto() { return QStringLiteral("O caixa já encontra-se aberto!"); }

QString MensagemUsuarioComCaixa(const QString& terminal)
{
    return QStringLiteral("O usuário já possui um caixa aberto no terminal %1 !").arg(terminal);
}

// Refuses or opens in a single transaction. The terminal is checked before the user, so when both
// have an open session the message is the one about the cash desk. A refusal returns before
// anything is inserted. The lock's second key is the company, so openings of different companies
// don't wait for each other, and PostgreSQL releases it when the transaction ends.
ResultadoAbertura AbreSessaoCaixa(db::Connection& c, const NovaSessaoCaixa& s)
{
    db::Transaction transacao(c);
    // one opening of the company at a time: the checks below stay true until the commit
    c.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('caixa:abertura'), :emp)"), {{kEmp, s.id_empresa}});
    if (caixaAbertoNoTerminal(c, s.id_empresa, s.terminal))
        return Recusa{MensagemCaixaJaAberto()};
    if (const auto terminal = TerminalCaixaAbertoUsuario(c, s.id_empresa, s.id_usuario))
        return Recusa{MensagemUsuarioComCaixa(*terminal)};

    // The number is the company's highest plus one: 8 after 7, and 1 for the first session. Two
    // openings reading the same maximum would get the same number, which the lock above prevents.
    // PostgreSQL keeps localtimestamp and localtime fixed for the transaction, so the session and
    // its first line carry the same moment.
    const db::Result r = c.exec(
        QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, valor_inicial, id_usuario, "
            "  id_situacao, periodo_abertura, terminal) "
            "values ((select coalesce(max(id_caixa), 0) + 1 from caixa where id_empresa = :emp), :emp, "
            "  localtimestamp, localtime, :valor, :usuario, :aberto, :periodo, :terminal) "
            "returning id_caixa"),
        {{kEmp, s.id_empresa},
         {QStringLiteral("valor"), s.valor_inicial},
         {QStringLiteral("usuario"), s.id_usuario},
         {QStringLiteral("aberto"), situacao::kAtivo},
         {QStringLiteral("periodo"), s.periodo},
         {QStringLiteral("terminal"), s.terminal}});
    const int id_caixa = r.value(0, 0).toInt();
    // the opening amount is the session's first line, with no form or sale, posted by who opened
    c.exec(QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora, "
                          "  observacao, id_usuario) "
                          "values (:caixa, :emp, 1, 'E', :valor, localtimestamp, localtime, :obs, :usuario)"),
           {{QStringLiteral("caixa"), id_caixa},
            {QStringLiteral("usuario"), s.id_usuario > 0 ? QVariant(s.id_usuario) : QVariant()},
            {kEmp, s.id_empresa},
            {QStringLiteral("valor"), s.valor_inicial},
            {QStringLiteral("obs"), s.observacao}});
    // The session and its opening line become visible together, so no reader finds the one without
    // the other.
    transacao.commit();
    return CaixaAberto{id_caixa};
}

// The base class is initialized before venda_, so the message reads the sale before it is moved
// from. A sale 41 on terminal PDV2 begins "A venda 41, do terminal PDV2, tem"; with a blank
// terminal the middle part drops out.
FechamentoVendaEmAndamento::FechamentoVendaEmAndamento(VendaFechamentoPendente venda)
    : std::runtime_error(
          QStringLiteral("A venda %1%2 tem o fechamento gravado neste caixa e não concluído; o documento fiscal dela "
                         "pode estar na SEFAZ.")
              .arg(venda.numero)
              .arg(venda.terminal.isEmpty() ? QString() : QStringLiteral(", do terminal %1,").arg(venda.terminal))
              .toStdString()),
      venda_(std::move(venda))
{
}

// Fingerprint to take when the lines are loaded and hand back in marcaMovimentos on closing. A
// session opened with 50 and holding one further entry of 20 in form 3 hashes a text such as
// 50|1:E:50:0,2:E:20:3. A null form is written as 0 because a null would blank the whole line's
// text and string_agg would skip it. The left join and the aggregates yield one row even for a
// session without lines.
QString MarcaMovimentosCaixa(db::Connection& c, int id_empresa, int id_caixa)
{
    // a line never changes once written, but lines come and go: each one's key and figures,
    // in order, with the opening amount, say the session whole
    return c.exec(QStringLiteral("select md5(coalesce(max(cx.valor_inicial)::text, '') || '|' || "
                                 "  coalesce(string_agg(ci.item || ':' || ci.tipo_movimento || ':' || ci.valor || ':' || "
                                 "    coalesce(ci.id_formapgto, 0), ',' order by ci.item), '')) "
                                 "  from caixa cx left join caixaitem ci "
                                 "    on ci.id_caixa = cx.id_caixa and ci.id_empresa = cx.id_empresa "
                                 " where cx.id_caixa = :caixa and cx.id_empresa = :emp"),
                  {{kEmp, id_empresa}, {QStringLiteral("caixa"), id_caixa}})
        .text(0, 0);
}

// The text tells the user the list has been loaded again, so whoever catches this must reload it,
// and take a new fingerprint, before asking for another confirmation.
MovimentosAlteradosNoFechamento::MovimentosAlteradosNoFechamento()
    : std::runtime_error(QStringLiteral("O movimento deste caixa mudou depois que a lista foi carregada (uma retirada, "
                                        "um suprimento, uma venda, um cancelamento, uma devolução ou um fechamento "
                                        "de venda desfeito). Nada foi gravado: a lista foi carregada de novo; "
                                        "confira a contagem e confirme novamente.")
                             .toStdString())
{
}

// Returns true when the session was closed here and false when it is not open, for instance
// because another user closed it first. It throws when a sale's closing is unfinished or when the
// lines no longer match marcaMovimentos; without a mark, that comparison is skipped. All those
// exits come before the update, so the session stays open.
bool FechaSessaoCaixa(db::Connection& c, const FechamentoSessaoCaixa& f)
{
    db::Transaction transacao(c);
    // the row first, in a statement of its own: a sale's closing writing into the session
    // shares it, so this waits for it, and the update below (a new statement) counts its lines
    if (!c.exec(QStringLiteral("select 1 from caixa where id_empresa = :emp and id_caixa = :caixa "
                               "  and id_situacao = :aberto for update"),
                {{kEmp, f.id_empresa}, {QStringLiteral("caixa"), f.id_caixa}, {QStringLiteral("aberto"), situacao::kAtivo}})
             .rowCount())
        return false;
    // a sale's closing recorded with its lines here and waiting for its fiscal document: it is
    // either finished or undone, and undoing it takes its lines out of this session
    const db::Result pendente = c.exec(
        QStringLiteral("select v.ven_001, coalesce(v.ven_029, v.ven_001), "
                       "       coalesce(nullif(v.terminal_abertura, ''), cx.terminal, '') "
                       "  from caixaitem ci "
                       "  join encerravenda e on e.enc_001 = ci.id_encerravenda and e.emp_001 = ci.id_empresa "
                       "  join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001 "
                       "  join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa "
                       " where ci.id_caixa = :caixa and ci.id_empresa = :emp "
                       "   and e.sit_001 is distinct from :cancelado and v.sit_001 not in (:fechado, :cancelado, 3) "
                       " order by v.ven_001 limit 1"),
        {{kEmp, f.id_empresa},
         {QStringLiteral("caixa"), f.id_caixa},
         {QStringLiteral("fechado"), situacao::kFechado},
         {QStringLiteral("cancelado"), situacao::kCancelado}});
    if (pendente.rowCount())
        throw FechamentoVendaEmAndamento(
            {pendente.value(0, 0).toInt(), pendente.value(0, 1).toInt(), pendente.text(0, 2)});
    // the count was made on the lines the screen loaded: one written since (under the lock
    // every writer of the lines takes, so none lands after this read) would be closed as a
    // difference the drawer does not have
    if (f.marcaMovimentos && *f.marcaMovimentos != MarcaMovimentosCaixa(c, f.id_empresa, f.id_caixa))
        throw MovimentosAlteradosNoFechamento();
    // The balance is computed by the same statement that closes the row, while the lock is held,
    // and stored beside the amounts the user counted. Neither is adjusted to the other, so a
    // difference stays visible.
    const db::Result r = c.exec(
        QStringLiteral(
            "update caixa set id_situacao = :fechado, valor_total = fn_saldo_caixa(id_caixa, id_empresa), "
            "  data_fechamento = localtimestamp, hora_fechamento = localtime, "
            "  valor_informado_dinheiro = :dinheiro, valor_informado_cartao = :cartao, "
            "  valor_informado_cheque = :cheque, valor_informado_outros = :outros, "
            "  valor_informado_fiado = :fiado, periodo_fechamento = :periodo, id_usuario_fechamento = :usuario "
            " where id_empresa = :emp and id_caixa = :caixa and id_situacao = :aberto"),
        {{QStringLiteral("fechado"), situacao::kFechado},
         {QStringLiteral("dinheiro"), f.valores.dinheiro},
         {QStringLiteral("cartao"), f.valores.cartao},
         {QStringLiteral("cheque"), f.valores.cheque},
         {QStringLiteral("outros"), f.valores.outros},
         {QStringLiteral("fiado"), f.valores.fiado},
         {QStringLiteral("periodo"), f.periodo},
         {QStringLiteral("usuario"), f.id_usuario},
         {kEmp, f.id_empresa},
         {QStringLiteral("caixa"), f.id_caixa},
         {QStringLiteral("aberto"), situacao::kAtivo}});
    transacao.commit();
    return r.rowsAffected() == 1;
}

// Lists the company's sales still open, whichever session or terminal they belong to, with the
// money already received for each. A table sale of 80 with an active advance of 30 reports 30. A
// delivery with the same 30 merely announced reports 0, until the payment has a cash line or the
// sale has a closing record.
QVector<VendaEmAberto> VendasEmAberto(db::Connection& c, int id_empresa)
{
    const db::Result r = c.exec(
        QStringLiteral(
            "select v.ven_001, coalesce(u.usu_002, ''), coalesce(v.ven_025, 0), v.ven_009, v.ven_024, "
            // money really received: a table's or tab's advance; a delivery's rows are the plan
            // the customer announced, received only once its closing was recorded
            "       coalesce((select sum(p.valor) from venda_pag_antecipado p "
            "                  where p.id_empresa = v.emp_001 and p.id_venda = v.ven_001 "
            "                    and p.id_situacao = :ativo "
            "                    and (coalesce(v.ven_024, '') <> 'D' or p.id_caixaitem is not null "
            "                         or exists (select 1 from encerravenda e "
            "                                     where e.ven_001 = v.ven_001 and e.emp_001 = v.emp_001))), 0) "
            "  from venda v left join usuarios u on u.usu_001 = v.usu_001_1 "
            " where v.emp_001 = :emp and v.sit_001 not in (0, 1, 2, 3) "
            " order by v.ven_001"),
        {{kEmp, id_empresa}, {QStringLiteral("ativo"), situacao::kAtivo}});
    // Fields are filled by position, so the order of the select list and that of VendaEmAberto
    // must change together.
    QVector<VendaEmAberto> vendas;
    for (int l = 0; l < r.rowCount(); ++l)
        vendas.push_back({r.value(l, 0).toInt(), r.text(l, 1), r.value(l, 2).toInt(), r.value(l, 3).toDouble(),
                          textoTipo(r.text(l, 4)), r.value(l, 5).toDouble()});
    return vendas;
}

// Decides from the list alone, without the database; no value means the closing may go on. With
// permiteVendaAberta set, only a sale with an advance still blocks, and permiteVendaPagAntecipado
// lifts that too. The second permission alone is not enough: with permiteVendaAberta off, open
// sales still refuse the closing.
std::optional<QString> RecusaVendasEmAberto(const QVector<VendaEmAberto>& vendas, bool permiteVendaAberta,
                                            bool permiteVendaPagAntecipado)
{
    if (vendas.isEmpty())
        return std::nullopt;
    bool antecipado = false;
    QStringList linhas;
    for (const VendaEmAberto& v : vendas) {
        antecipado = antecipado || v.pago_antecipado > 0;
        // The four texts go in through one arg call, which substitutes them in a single pass, so a
        // name that happens to contain %3 is printed as it is. Every open sale is listed,
        // including those without an advance.
        linhas << QStringLiteral("Venda: %1 | Resp.: %2 | Tipo: %3 | Valor: R$ %4 ")
                      .arg(QString::number(v.id_venda), v.responsavel, v.tipo,
                           br::formatFloat(QStringLiteral("0.00"), v.valor));
    }
    // Clearing the flag here changes the wording as well as the decision: a refusal after this no
    // longer mentions partial payment.
    if (permiteVendaPagAntecipado)
        antecipado = false;
    if (permiteVendaAberta && !antecipado)
        return std::nullopt;
    QString mensagem = QStringLiteral("Não é possivel fechar este caixa pois existem vendas em aberto ");
    if (antecipado)
        mensagem += QStringLiteral("que já receberam pagamento (pagamento parcial)");
    return mensagem + QStringLiteral(":\n") + linhas.join(QLatin1Char('\n')).trimmed();
}

// Finds the company's NFCE sales that have a line in this session and are still waiting to be
// sent. The exists test, unlike a join, returns a sale once even when it was paid in three forms
// and has three lines here.
QVector<VendaContingencia> VendasContingenciaPendentes(db::Connection& c, int id_caixa, int id_empresa)
{
    const db::Result r = c.exec(
        QStringLiteral(
            "select v.ven_001, coalesce(v.ven_038, '') "
            "  from venda v "
            " where v.emp_001 = :emp and v.tipofiscal = 'NFCE' "
            // offline, not yet sent and less than 24 hours old: what the authority still takes
            "   and fn_status_envio_sefaz(v.sit_001, v.tipofiscal, v.nfce_contingencia, "
            "                             v.nfce_contingencia_enviada, v.ven_037) = 3 "
            "   and exists (select 1 from caixaitem ci where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001 "
            "                  and ci.id_caixa = :caixa) "
            " order by v.ven_001"),
        {{kEmp, id_empresa}, {QStringLiteral("caixa"), id_caixa}});
    QVector<VendaContingencia> vendas;
    // The status is written as a constant 3 because the query lets only that one through; a wider
    // filter would have to select the status and pass it on.
    for (int l = 0; l < r.rowCount(); ++l)
        vendas.push_back({r.value(l, 0).toInt(), false, r.text(l, 1), 3});
    return vendas;
}

}  // namespace qvx::caixa
