// The invariants: the books read back with the night's own SQL and set against its ledger.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Keeps the night's first break only, with the seed, the act's number and the latest acts in the
// text so the run can be repeated. It neither throws nor stops the caller: whoever calls it must
// return, or ask quebrado() before going on.
void Noite::quebra(const QString& invariante, const QString& detalhe)
{
    // A later break is often just a consequence of the first, and would overwrite the act number
    // and the log that explain it.
    if (r_.quebrou)
        return;
    r_.quebrou = true;
    r_.invariante = invariante;
    r_.atoNumero = ato_;
    QStringList ultimos;
    for (const QString& a : ultimos_)
        ultimos << QStringLiteral("  ") + a;
    // The three texts go in through one arg call, which replaces %3 to %5 in a single pass.
    // Chained calls would take a percent sign and digit inside the detail for a placeholder of
    // their own.
    r_.detalhe = QStringLiteral("semente %1, ato %2: invariante \"%3\" quebrado: %4\núltimos atos:\n%5")
                     .arg(p_.semente)
                     .arg(ato_)
                     .arg(invariante, detalhe, ultimos.join(QLatin1Char('\n')));
}

// Names what may explain a refusal in the current act, the most specific source first, and gives
// an empty string when nothing does. recusou turns that empty string into a broken invariant, so a
// new kind of fault needs a branch here or its refusals end the night.
QString Noite::causaDaFalha() const
{
    if (!falhaAtiva_.isEmpty())
        return falhaAtiva_;
    // Set by rodaAtoAposAto for the acts run after the drawn one, and cleared there before the
    // books are read.
    if (!falhaDoAto_.isEmpty())
        return falhaDoAto_;
    if (!sefazDoAto_.isEmpty())
        return sefazDoAto_;
    if (calado_ || lenta_)
        return QStringLiteral("servidor calado ou lento");
    if (servidorParado_)
        return QStringLiteral("servidor parado durante o ato");
    // the authority's answer still outstanding (its query lags with 217 for a while) or gone
    if (consultasSem_ > 0)
        return QStringLiteral("SEFAZ ainda sem resposta (217)");
    if (foraDoAr_)
        return QStringLiteral("SEFAZ fora do ar");
    return {};
}

// Reads the sale's live items back, sets them against what was typed, then rewrites v with what
// the database holds. The saved rows may be a shorter run of the typed ones, but in the same order
// and never fewer than minimo. The list typed must not be v.itens itself, which is emptied here
// before the comparison: mataTerminal passes a copy for that reason.
void Noite::leItensConferidos(db::Connection& c, VendaModelo& v, const std::vector<std::pair<int, double>>& digitados,
                               size_t minimo)
{
    // The order by ite_001 is what lets row i be compared with typed item i.
    const db::Result itens =
        c.exec(QStringLiteral("select mat_001, ite_002::float8, ite_005::float8 from vendaitem "
                              "where ven_001 = :v and emp_001 = 1 and sit_001 = 4 order by ite_001"),
               {{QStringLiteral("v"), v.id}});
    QStringList gravados, esperados;
    for (const auto& [produto, quantidade] : digitados)
        esperados << QStringLiteral("%1x%2=%3").arg(quantidade).arg(produto).arg(reais(LinhaEsperada(produto, quantidade)));
    // With three items typed and a minimo of 1, one to three rows pass, while none or four fail.
    bool confere = static_cast<size_t>(itens.rowCount()) >= minimo && static_cast<size_t>(itens.rowCount()) <= digitados.size();
    v.itens.clear();
    v.total = 0;
    for (int i = 0; i < itens.rowCount(); ++i) {
        const int produto = itens.value(i, 0).toInt();
        const double quantidade = itens.value(i, 1).toDouble();
        const Centavos linha = centavos(itens.value(i, 2).toDouble());
        gravados << QStringLiteral("%1x%2=%3").arg(quantidade).arg(produto).arg(reais(linha));
        // Guards the index below: with more rows than typed items, digitados has no element i. The
        // loop still runs on after a mismatch so that the message lists each saved row.
        confere = confere && static_cast<size_t>(i) < digitados.size();
        if (!confere)
            continue;
        const auto& d = digitados[static_cast<size_t>(i)];
        // Quantities are compared in whole thousandths, so 0.3 and 0.30000000000000004 both give
        // 300 and match; the line's value must agree to the centavo.
        confere = d.first == produto && std::llround(d.second * 1000) == std::llround(quantidade * 1000) &&
                  linha == LinhaEsperada(produto, quantidade);
    }
    // A loop of its own, since the one above skips the rest of its body once something differs,
    // and v must take each saved row even then. The total adds up the expected line values, not
    // the saved ones.
    for (int i = 0; i < itens.rowCount(); ++i) {
        const int produto = itens.value(i, 0).toInt();
        const double quantidade = itens.value(i, 1).toDouble();
        v.itens.emplace_back(produto, quantidade);
        v.total += LinhaEsperada(produto, quantidade);
    }
    if (!confere)
        quebra(QStringLiteral("venda gravada = digitada"),
               QStringLiteral("a venda %1 guarda [%2]; a noite digitou [%3] (ao menos %4 gravado(s))")
                   .arg(v.id)
                   .arg(gravados.join(QLatin1Char(' ')), esperados.join(QLatin1Char(' ')))
                   .arg(minimo));
}

// Tells beforehand whether the credit limit explains a refusal. With a limit of 100.00, a balance
// of -80.00 and 30.00 on credit give -110.00, past the limit; 20.00 would land exactly on it and
// give no cause. The balance must still be the one from before the sale.
QString Noite::causaDoFiado(const VendaModelo& v)
{
    return v.fiado > 0 && saldoCliente_[v.cliente] - v.fiado < -kLimiteFiado ? QStringLiteral("limite de fiado") : QString();
}

// Accounts for a refusal the program gave. A cause foreseen by the caller wins over an active
// fault; with neither, the refusal itself breaks the night.
void Noite::recusou(const QString& texto, const QString& causa)
{
    // Counted before the cause is known, so the total includes the refusal that breaks the night,
    // while causasDasRecusas does not.
    ++r_.recusas;
    const QString porque = causa.isEmpty() ? causaDaFalha() : causa;
    if (porque.isEmpty()) {
        quebra(QStringLiteral("recusa sem causa"),
               QStringLiteral("%1 recusado sem causa que a noite previsse (nenhuma falha no ato, nada que a regra recuse): %2")
                   .arg(nomeDoAto_, texto));
        return;
    }
    ++r_.causasDasRecusas[porque];
}

// Sets the database against the ledger, stopping at the first difference. After an act it reads
// the open drawers, the one touched and the touched sales; the other levels read the whole books
// and also add up the movement tables. The ledger must already hold the act's effect when this
// runs.
void Noite::confere(Conferencia nivel)
{
    const bool tudo = nivel != Conferencia::DoAto;
    db::Connection& c = test::testConnection();
    // the drawer of every session, its cash and the closing's total, in one read
    const db::Result caixas = c.exec(QStringLiteral(
        "select id_caixa, fn_saldo_caixa(id_caixa, 1)::float8, fn_dinheiro_caixa(id_caixa, 1)::float8, "
        "  coalesce(valor_total::float8, -1) from caixa "
        "where id_empresa = 1 and (:tudo or data_fechamento is null or id_caixa = :tocado) order by 1"),
        {{QStringLiteral("tudo"), tudo}, {QStringLiteral("tocado"), caixaTocado_}});
    // The count makes sense only when the query is unfiltered; after an act it returns just part
    // of the sessions.
    if (tudo && caixas.rowCount() != static_cast<int>(sessoes_.size()))
        return quebra(QStringLiteral("gaveta = movimentos"), QStringLiteral("%1 caixas no banco, %2 abertos pela noite")
                                                                  .arg(caixas.rowCount())
                                                                  .arg(sessoes_.size()));
    for (int i = 0; i < caixas.rowCount(); ++i) {
        const int id = caixas.value(i, 0).toInt();
        const SessaoModelo& s = sessoes_[id];
        const Centavos saldo = centavos(caixas.value(i, 1).toDouble());
        const Centavos dinheiro = centavos(caixas.value(i, 2).toDouble());
        // Both sides are whole centavos, so they are compared exactly, with no tolerance.
        if (saldo != s.saldo || dinheiro != s.dinheiro)
            return quebra(QStringLiteral("gaveta = movimentos"),
                          QStringLiteral("caixa %1: saldo %2 e dinheiro %3 no banco, %4 e %5 entregues")
                              .arg(id)
                              .arg(reais(saldo), reais(dinheiro), reais(s.saldo), reais(s.dinheiro)));
        // fechadaCom is set only for a session the night closed. A missing total comes from the
        // query as -1, so a closing that saved none shows up as a difference here.
        if (s.fechadaCom && centavos(caixas.value(i, 3).toDouble()) != *s.fechadaCom)
            return quebra(QStringLiteral("total do fechamento = gaveta"),
                          QStringLiteral("caixa %1 fechado com %2 gravado, %3 na gaveta")
                              .arg(id)
                              .arg(reais(centavos(caixas.value(i, 3).toDouble())), reais(*s.fechadaCom)));
        // the status list the closing reads (a read of some tens of milliseconds): at each
        // closing of a session, and for all now and then
        const bool aberta = !s.fechadaCom;
        // The final check reads the list for each session, the periodic one for open sessions
        // only. After an act just the session closed by it gets this far.
        if (!(nivel == Conferencia::Final || (nivel == Conferencia::Periodica && aberta) ||
              (fechouAgora_ && id == caixaTocado_)))
            continue;
        // This is the program's own reading of the drawer, so it can differ from the ledger even
        // when the database functions above agree with it.
        const caixa::StatusCaixa lista = caixa::StatusCaixa::daLinha(caixa::FigurasDoCaixa(id, kEmpresa), 0);
        if (centavos(lista.saldo) != s.saldo)
            return quebra(QStringLiteral("lista do caixa = gaveta"),
                          QStringLiteral("caixa %1: a lista mostra %2, a gaveta tem %3")
                              .arg(id)
                              .arg(reais(centavos(lista.saldo)), reais(s.saldo)));
    }
    // each product's stock: the night's, the balance rows' and the movements'
    const db::Result estoque = c.exec(QStringLiteral(
        "select m.mat_001, coalesce((select sum(quantidade)::float8 from setor_estoque_material s "
        "    where s.id_material = m.mat_001 and s.id_empresa = 1), 0), "
        "  case when :tudo then coalesce((select sum(case when tipo_movimento = 'E' then quantidade "
        "    else -quantidade end)::float8 from movimentoestoque e where e.id_material = m.mat_001 "
        "    and e.id_empresa = 1), 0) end "
        "from materiais m where m.emp_001 = 1 order by 1"),
        {{QStringLiteral("tudo"), tudo}});
    // Quantities are fractional sums in floating point, hence the tolerance. The movements' column
    // is null when tudo is false, and the test on tudo keeps it out of the comparison.
    for (int i = 0; i < estoque.rowCount(); ++i) {
        const int produto = estoque.value(i, 0).toInt();
        const double quantidade = estoque_[produto];
        if (std::abs(estoque.value(i, 1).toDouble() - quantidade) > 1e-6 ||
            (tudo && std::abs(estoque.value(i, 2).toDouble() - quantidade) > 1e-6))
            return quebra(QStringLiteral("estoque = movimentos"),
                          QStringLiteral("produto %1: saldo %2, movimentos %3, a noite vendeu e recebeu até %4")
                              .arg(produto)
                              .arg(estoque.value(i, 1).toDouble())
                              .arg(estoque.value(i, 2).toDouble())
                              .arg(quantidade));
    }
    // each customer's balance: the night's, the row's, the account movements', and what he
    // owes in open receivables
    const db::Result clientes = c.exec(QStringLiteral(
        "select cli_001, coalesce(saldo_atual, 0)::float8, "
        "  case when :tudo then coalesce((select sum(case when tipo_movimento = 'E' then valor else -valor end)"
        "    ::float8 from movimentocontacliente m where m.id_cliente = cli_001 and m.id_empresa = 1), 0) end, "
        "  coalesce((select sum(valor - coalesce(valor_pago, 0))::float8 from creceber r "
        "    where r.id_cliente = cli_001 and r.id_empresa = 1 and r.id_situacao = 4), 0) "
        "from clientes where emp_001 = 1 order by 1"),
        {{QStringLiteral("tudo"), tudo}});
    for (int i = 0; i < clientes.rowCount(); ++i) {
        const int cliente = clientes.value(i, 0).toInt();
        const Centavos saldo = saldoCliente_[cliente];
        const Centavos linha = centavos(clientes.value(i, 1).toDouble());
        // Not read after a single act: the ledger's own value stands in, so that part of the test
        // below passes by itself.
        const Centavos movimentos = tudo ? centavos(clientes.value(i, 2).toDouble()) : saldo;
        const Centavos aReceber = centavos(clientes.value(i, 3).toDouble());
        // A debt is a negative balance but a positive receivable: a customer owing 30.00 has
        // -30.00 in the balance and the movements, and 30.00 to receive.
        if (linha != saldo || movimentos != saldo || aReceber != -saldo)
            return quebra(QStringLiteral("cliente = movimentos + a receber"),
                          QStringLiteral("cliente %1: saldo %2, movimentos %3, a receber %4; a noite espera %5")
                              .arg(cliente)
                              .arg(reais(linha), reais(movimentos), reais(aReceber), reais(saldo)));
    }
    // the supplier: his open payables
    {
        // Only the sums are compared, at each level: the ledger's open bills against the company's
        // payables in state 4.
        Centavos esperado = 0;
        for (const auto& [id, valor] : aPagar_)
            esperado += valor;
        const Centavos aPagar = centavos(test::numero(QStringLiteral(
            "select coalesce(sum(valor), 0)::float8 from cpagar where id_empresa = 1 and id_situacao = 4")));
        if (aPagar != esperado)
            return quebra(QStringLiteral("fornecedor = contas a pagar abertas"),
                          QStringLiteral("a pagar %1 no banco, %2 na noite").arg(reais(aPagar), reais(esperado)));
    }
    // each sale: closed with one live closing, or cancelled; none left open on a terminal
    {
        QStringList ids;
        for (int id : tocadas_)
            ids << QString::number(id);
        // A PostgreSQL array literal: sales 7 and 9 give {7,9}. With no sale touched it is {},
        // which matches no row, so nothing is read after such an act.
        const QString tocadas = QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')));
        const db::Result r = c.exec(QStringLiteral(
            "select v.ven_001, v.sit_001, (select count(*) from encerravenda e where e.ven_001 = v.ven_001 "
            "  and e.emp_001 = v.emp_001 and e.sit_001 = 1) from venda v "
            "where v.emp_001 = 1 and (:tudo or v.ven_001 = any(:tocadas::int[])) order by 1"),
            {{QStringLiteral("tudo"), tudo}, {QStringLiteral("tocadas"), tocadas}});
        // Points into vendas_, which must not grow or shrink while this index is in use.
        std::map<int, const VendaModelo*> modelo;
        for (const VendaModelo& v : vendas_)
            modelo[v.id] = &v;
        for (int i = 0; i < r.rowCount(); ++i) {
            const int id = r.value(i, 0).toInt();
            const int situacao = r.value(i, 1).toInt();
            const int encerramentos = r.value(i, 2).toInt();
            const auto m = modelo.find(id);
            // A sale absent from vendas_ was not delivered as far as the ledger knows, so it may
            // not stand as closed.
            if (m == modelo.end()) {
                // a closing kept while the authority may hold its NFC-e is the one it may have
                const bool pendente = std::any_of(abertas_.begin(), abertas_.end(), [id](const auto& a) {
                    return a.second.id == id && a.second.caixaDoPendente != 0;
                });
                // One live closing is let through only for a sale still in abertas_ with its
                // caixaDoPendente set; otherwise there must be none.
                if (situacao == 1 || encerramentos > (pendente ? 1 : 0))
                    return quebra(QStringLiteral("uma venda fechada por venda entregue"),
                                  QStringLiteral("a venda %1 recusada está no estado %2 com %3 fechamento(s)")
                                      .arg(id)
                                      .arg(situacao)
                                      .arg(encerramentos));
                continue;
            }
            // The closings are counted only for a sale expected in state 1; a cancelled one is
            // judged by its state alone.
            const int esperado = m->second->cancelada ? 2 : 1;
            if (situacao != esperado || (esperado == 1 && encerramentos != 1))
                return quebra(QStringLiteral("uma venda fechada por venda entregue"),
                              QStringLiteral("a venda %1 está no estado %2 com %3 fechamento(s); esperado o estado %4")
                                  .arg(id)
                                  .arg(situacao)
                                  .arg(encerramentos)
                                  .arg(esperado));
        }
    }
    confereNFCe();
    // The accounts still open join those touched by the act. Repeats do no harm, as confereContas
    // gathers the ids in a set.
    if (tudo)
        for (const auto& [id, conta] : contas_)
            contasTocadas_.push_back(id);
    // confereNFCe returns nothing, so a break found there shows only through quebrado().
    if (!quebrado())
        confereContas();
}


// pre-closed; a joined one is gone.
void Noite::confereContas()
{
    std::set<int> ids(contasTocadas_.begin(), contasTocadas_.end());
    for (int id : ids) {
        const auto conta = contas_.find(id);
        // The items come as one text ordered by ite_006, each as mark:quantity. Both parts are
        // scalar subqueries, so a row comes back even when the sale does not exist, with a null
        // state.
        const db::Result r = test::testConnection().exec(
            QStringLiteral("select (select coalesce(string_agg(ite_006 || ':' || ite_002::float8, ' ' order by ite_006), '') "
                           "  from vendaitem where ven_001 = :v and emp_001 = 1 and sit_001 = 4), "
                           "  (select sit_001 from venda where ven_001 = :v and emp_001 = 1)"),
            {{QStringLiteral("v"), id}});
        // An account that left contas_ was either closed, and is then in vendas_ and judged with
        // the sales, or joined to another, and then its row must no longer exist.
        if (conta == contas_.end()) {
            const bool fechada = std::any_of(vendas_.begin(), vendas_.end(), [&](const VendaModelo& v) { return v.id == id; });
            if (!fechada && !r.value(0, 1).isNull())
                return quebra(QStringLiteral("mesas e comandas = pedidos"),
                              QStringLiteral("a venda %1 juntada a outra ainda existe no estado %2").arg(id).arg(r.value(0, 1).toInt()));
            continue;
        }
        // Sorted on a copy, leaving the ledger's order alone. The order must match the query's,
        // because the two lists are compared as text: marks 3 and 5 with quantities 2 and 1 give
        // "3:2 5:1" on both sides.
        std::vector<LinhaMesa> linhas = conta->second.linhas;
        std::sort(linhas.begin(), linhas.end(), [](const LinhaMesa& a, const LinhaMesa& b) { return a.marca < b.marca; });
        QStringList esperado;
        for (const LinhaMesa& l : linhas)
            esperado << QStringLiteral("%1:%2").arg(l.marca).arg(l.quantidade);
        const int situacao = r.value(0, 1).toInt();
        // The state is tested besides the items because an account with no items and a sale that
        // is gone both give an empty list; the null state reads as 0 and fails here.
        if (r.value(0, 0).toString() != esperado.join(QLatin1Char(' ')) || (situacao != 8 && situacao != 21))
            return quebra(QStringLiteral("mesas e comandas = pedidos"),
                          QStringLiteral("a %1 (venda %2) tem no estado %3 os itens [%4]; a noite pediu [%5]")
                              .arg(conta->second.descricao())
                              .arg(id)
                              .arg(situacao)
                              .arg(r.value(0, 0).toString(), esperado.join(QLatin1Char(' '))));
    }
}


}  // namespace qvx::noite
