// Act family: the dining room (tables and tabs, the waiter's batches, the pre-bill, transfers and
// joins, advances, the closing). Expects each table to hold the lines the night ordered on it.

#include "noite/noite_interna.h"

namespace qvx::noite {

// ---- the dining room

// Four tables and three tabs, and one kitchen printer (the tests' network ESC/POS printer)
// that every terminal's print station sends to; the waits for its answer are short, so a late
// or silent printer costs a ticket a tenth of a second.
void Noite::preparaSalao()
{
    // The number m serves as both mes_001 and mes_003, and the name pads it to two digits, so
    // table 3 becomes MESA 03.
    for (int m = 1; m <= kMesas; ++m)
        test::testConnection().exec(
            QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (:m, 1, :nome, :m)"),
            {{QStringLiteral("m"), m}, {QStringLiteral("nome"), QStringLiteral("MESA %1").arg(m, 2, 10, QLatin1Char('0'))}});
    // The printer has to exist before the profile is written, because perfilCozinha(true) asks it
    // for its port name.
    impressoraCozinha_ = std::make_unique<test::ImpressoraStatus>();
    perfilCozinha(true);
    escpos::PortaTcp::esperaStatusPadraoMs = 100;
    escpos::PortaTcp::esperaFechamentoPadraoMs = 100;
    // Each queue works on its own terminal's connection, so the print stations don't share one.
    for (auto& t : terminais_)
        t->fila = std::make_unique<restaurante::FilaCozinha>(t->conexao);
}

// The kitchen's profile: the printer, or (switched off) a port where nothing listens.
void Noite::perfilCozinha(bool ligada)
{
    // The COZINHA profile is written again on each call. Switching it on dereferences
    // impressoraCozinha_, so preparaSalao must have created the printer first; switching it off
    // doesn't touch that pointer.
    PerfilImpressora p;
    p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
    p.PORTA = ligada ? QString::fromStdString(impressoraCozinha_->nomePorta()) : QStringLiteral("TCP:127.0.0.1:1");
    p.COLUNAS = 48;
    p.CONTROLEPORTA = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
}

ContaMesa* Noite::sorteiaConta(const std::function<bool(const ContaMesa&)>& serve)
{
    // The matching accounts are gathered first so that a single draw picks among them with equal
    // weight. The pointer returned aims into contas_ itself: changes made through it change the
    // model, and it is dead once that account is erased.
    std::vector<ContaMesa*> candidatas;
    for (auto& [id, c] : contas_)
        if (serve(c))
            candidatas.push_back(&c);
    // With no match the generator isn't advanced, so the draws that follow depend on which
    // accounts are open. Callers must handle the null.
    if (candidatas.empty())
        return nullptr;
    return candidatas[static_cast<size_t>(dado_.abaixo(static_cast<int>(candidatas.size())))];
}

// A waiter orders one or two lines on a table or tab, opening it when it is free; the batch
// goes to the kitchen's queue.
QString Noite::pedeNaMesa(Terminal& t)
{
    // One draw covers both kinds of place: values below kMesas are tables, numbered from 1, and
    // the last three index kComandas. With four tables, 2 gives table 3 and 4 gives the first tab.
    const int lugar = dado_.abaixo(kMesas + 3);
    const bool mesa = lugar < kMesas;
    const int numero = mesa ? lugar + 1 : kComandas[lugar - kMesas];
    // The kind is compared as well as the number, since a tab and a table are told apart only by
    // that flag. Null here means the place is free and has to be opened.
    ContaMesa* conta = sorteiaConta([&](const ContaMesa& c) { return c.mesa == mesa && c.lugar == numero; });
    std::vector<LinhaMesa> linhas;
    const int n = dado_.entre(1, 2);
    // The mark comes from a counter that moves on even if the order is refused, so no two lines
    // share one: K00001, K00002 and so on. transfereOuJunta relies on this to find a line's item
    // in the database.
    for (int i = 0; i < n; ++i)
        linhas.push_back({dado_.entre(1, kProdutos), static_cast<double>(dado_.entre(1, 2)),
                          QStringLiteral("K%1").arg(++marcas_, 5, 10, QLatin1Char('0'))});
    // These live outside the lambda so that a sale opened just before the batch failed is still
    // known afterwards.
    int aberta = 0;
    bool gravou = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o pedido."), [&] {
            // A table passes M, no tab number and its own number last; a tab passes C, its number
            // and a zero table.
            if (!conta)
                aberta = restaurante::AbreVendaMesa(mesa ? QStringLiteral("M") : QStringLiteral("C"), mesa ? 0 : numero,
                                                    mesa ? numero : 0, 4, t.conexao);
            // An id of zero means no sale was opened; leaving here keeps gravou false, and the
            // order is handled as refused.
            const int id = conta ? conta->id : aberta;
            if (id == 0)
                return;
            restaurante::LoteItens lote;
            lote.id_venda = id;
            for (size_t i = 0; i < linhas.size(); ++i) {
                restaurante::ItemInserido it;
                it.nro_item = static_cast<int>(i) + 1;
                it.id_material = linhas[i].produto;
                it.quantidade = linhas[i].quantidade;
                // Products count from 1 and kPrecos is in cents, hence the index less one and the
                // division. A price of 1250 with quantity 2 gives 12.50 each and a line of 25.00.
                it.valor_unitario = static_cast<double>(kPrecos[linhas[i].produto - 1]) / 100.0;
                it.valor_total = roundCents(it.quantidade * it.valor_unitario);
                // The mark travels as the item's note, which ties the database row to the model's
                // line.
                it.observacao = linhas[i].marca;
                it.cod_impressora = kSetorCozinha;
                lote.itens << it;
            }
            gravou = restaurante::GravaLoteItens(lote);
        });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    if (erro)
        anota(*erro);
    // A newly opened account enters the model even if its batch failed, because the sale exists in
    // the database. It then has no lines: a later order here reuses it, while the pre-bill and the
    // closing pass over it.
    if (aberta) {
        ContaMesa nova;
        nova.id = aberta;
        nova.mesa = mesa;
        nova.lugar = numero;
        // The pointer must aim at the copy stored in contas_, not at the local one, since the
        // lines are added through it below.
        conta = &(contas_[aberta] = nova);
    }
    if (conta) {
        contasTocadas_.push_back(conta->id);
        tocadas_.insert(conta->id);
    }
    const QString onde = mesa ? QStringLiteral("mesa %1").arg(numero) : QStringLiteral("comanda %1").arg(numero);
    // An exception, a false result and a sale that didn't open all end here. The refusal counts as
    // a broken rule only when no fault is active.
    if (!gravou) {
        recusou(erro.value_or((*prompt_)->texts().join(QLatin1Char('|'))));
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("o pedido na %1 livre ou aberta foi recusado: %2")
                       .arg(onde, erro.value_or((*prompt_)->texts().join(QLatin1Char('|')))));
        return QStringLiteral("pedido na %1 recusado").arg(onde);
    }
    QStringList marcas;
    for (const LinhaMesa& l : linhas) {
        // Lines join the model only after the batch was saved, so a refused order leaves the
        // expected contents as they were.
        conta->linhas.push_back(l);
        marcas << QStringLiteral("%1x%2 (%3)").arg(l.quantidade).arg(l.produto).arg(l.marca);
    }
    return QStringLiteral("pedido na %1 (venda %2): %3").arg(onde).arg(conta->id).arg(marcas.join(QStringLiteral(", ")));
}

// One pass of the terminal's print station, the kitchen printer answering, late, off line,

QString Noite::preConta(Terminal& t)
{
    // An account without lines has nothing to bill. When none qualifies, the turn is spent on an
    // order instead, which gives later acts something to work on.
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    bool feito = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir a pré-conta."),
                     [&] { feito = restaurante::PreFechaVendaMesa(conta->id, {}); });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    if (erro)
        anota(*erro);
    contasTocadas_.push_back(conta->id);
    if (!feito) {
        recusou(erro.value_or((*prompt_)->texts().join(QLatin1Char('|'))));
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("a pré-conta da %1 aberta foi recusada").arg(conta->descricao()));
        return QStringLiteral("pré-conta da %1 recusada").arg(conta->descricao());
    }
    // A pre-bill changes nothing in the model: the account stays open with its lines and advances,
    // and can still receive orders.
    return QStringLiteral("pré-conta da %1 (venda %2)").arg(conta->descricao()).arg(conta->id);
}

// An item of one open table or tab passes to another, or two tables (or two tabs) are joined.
QString Noite::transfereOuJunta(Terminal& t)
{
    ContaMesa* origem = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    // The destination is any other account, even one without lines, and is drawn only when an
    // origin was found.
    ContaMesa* destino = origem ? sorteiaConta([&](const ContaMesa& c) { return c.id != origem->id; }) : nullptr;
    if (!destino)
        return pedeNaMesa(t);
    // Only accounts of the same kind may be joined. For a mixed pair the chance isn't drawn at
    // all, and the act is a transfer.
    const bool junta = origem->mesa == destino->mesa && dado_.chance(400);
    const restaurante::VendaJuncao de{origem->id, origem->descricao()};
    const restaurante::VendaJuncao para{destino->id, destino->descricao()};
    // A transfer moves the newest line, copied here because the origin's own is popped before the
    // destination gets it. On what must stay behind: an account of 50.00 with 35.00 in advance
    // can't give up a line of 20.00, as the 30.00 left wouldn't cover the advance.
    const LinhaMesa linha = origem->linhas.back();
    // a transfer leaves on the origin at least what it received in advance
    const bool cabe = junta || origem->total() - kPrecos[linha.produto - 1] * static_cast<Centavos>(linha.quantidade) >=
                                   origem->antecipado;
    restaurante::ResultadoJuncao r;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar."), [&] {
            if (junta) {
                r = restaurante::JuntaVendas(para, {de}, origem->mesa ? QStringLiteral("M") : QStringLiteral("C"),
                                             t.conexao,
                                             origem->mesa ? restaurante::ModoCopiaItem::Juncao
                                                          : restaurante::ModoCopiaItem::Comandas);
                return;
            }
            // the transfer screen ticks the item on its grid
            const int item = t.conexao
                                 .exec(QStringLiteral("select ite_001 from vendaitem where ven_001 = :v and emp_001 = 1 "
                                                      "and ite_006 = :marca and sit_001 = 4"),
                                       {{QStringLiteral("v"), origem->id}, {QStringLiteral("marca"), linha.marca}})
                                 .value(0, 0)
                                 .toInt();
            // The model keeps no item numbers, so the item to move is the one just looked up by
            // the line's mark on the origin sale.
            r = restaurante::TransfereItens(de, para, {item}, t.conexao);
        });
    });
    contasTocadas_.push_back(origem->id);
    contasTocadas_.push_back(destino->id);
    tocadas_.insert(origem->id);
    tocadas_.insert(destino->id);
    const QString oQue = junta ? QStringLiteral("junção da %1 na %2").arg(de.descricao, para.descricao)
                               : QStringLiteral("transferência de %1 da %2 para a %3").arg(linha.marca, de.descricao, para.descricao);
    // A refusal arrives either as an exception or as a result not saved with its message. It is
    // the expected outcome when the line doesn't fit, and a broken rule when it does and no fault
    // is active.
    if (erro || !r.gravada) {
        const QString m = erro.value_or(r.mensagem);
        anota(m);
        recusou(m, !cabe ? QStringLiteral("antecipado maior que o que fica") : QString());
        if (cabe && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"), QStringLiteral("%1 recusada: %2").arg(oQue, m));
        return oQue + QStringLiteral(" recusada: ") + m;
    }
    if (!cabe)
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("%1 aceita deixando menos que os %2 antecipados").arg(oQue, reais(origem->antecipado)));
    // A join carries over the lines, the advances' sum, their ids and their values together, as
    // the closing needs all four to agree. The origin is erased last because it is read until
    // then.
    if (junta) {
        destino->linhas.insert(destino->linhas.end(), origem->linhas.begin(), origem->linhas.end());
        destino->antecipado += origem->antecipado;
        destino->antecipados << origem->antecipados;
        destino->valoresAntecipados.insert(origem->valoresAntecipados.begin(), origem->valoresAntecipados.end());
        // The ids were appended from two accounts, so they are sorted again; fechaMesa lists the
        // advances in this order.
        std::sort(destino->antecipados.begin(), destino->antecipados.end());
        contas_.erase(origem->id);
    } else {
        // On a transfer the advances stay with the origin; only the line changes account.
        origem->linhas.pop_back();
        destino->linhas.push_back(linha);
    }
    return oQue;
}

// Some of the bill paid in advance, in cash, into the terminal's drawer.
QString Noite::antecipa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return c.total() - c.antecipado >= 200; });
    if (!conta)
        return pedeNaMesa(t);
    const Centavos falta = conta->total() - conta->antecipado;
    // Whole cents, rounded down, with a floor of 1.00: 35% of 50.00 is 17.50, while 20% of 2.00
    // would be 0.40 and becomes 1.00. As at least 2.00 is owed, the advance stays below what is
    // missing.
    const Centavos valor = std::max<Centavos>(100, falta * dado_.entre(20, 70) / 100);
    restaurante::NovoPagamentoAntecipado p;
    p.id_venda = conta->id;
    p.id_formapgto = kDinheiro;
    p.valor = static_cast<double>(valor) / 100.0;
    p.id_usuario = t.usuario;
    p.id_caixa = t.id_caixa;
    int id = 0;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o pagamento antecipado."),
                     [&] { id = restaurante::GravaPagamentoAntecipado(p); });
    });
    contasTocadas_.push_back(conta->id);
    tocadas_.insert(conta->id);
    if (erro) {
        anota(*erro);
        recusou(*erro);
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("antecipado de %1 na %2 (faltam %3) recusado: %4")
                       .arg(reais(valor), conta->descricao(), reais(falta), *erro));
        return QStringLiteral("antecipado na %1 recusado: %2").arg(conta->descricao(), *erro);
    }
    // The sum, the id and the value by id must move together: the closing subtracts the first,
    // sends the second and rebuilds the payments from the third.
    conta->antecipado += valor;
    conta->antecipados << id;
    conta->valoresAntecipados[id] = valor;
    // The cash counts in the drawer of the terminal that took it, now rather than at the closing,
    // which may happen at another terminal.
    sessoes_[t.id_caixa].saldo += valor;
    sessoes_[t.id_caixa].dinheiro += valor;
    return QStringLiteral("antecipado de %1 na %2 no caixa %3").arg(reais(valor), conta->descricao()).arg(t.id_caixa);
}

// The table's closing as its screen confirms it: the advances, then cash with change or card
// for the rest, on the non-fiscal route.
QString Noite::fechaMesa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    const Centavos total = conta->total();
    // This can be zero, since a transfer may leave the origin with exactly what was paid in
    // advance. Then neither card nor cash is added below, and the advances alone pay the bill.
    const Centavos resto = total - conta->antecipado;
    const bool cartao = dado_.chance(300);
    restaurante::FechamentoMesa f;
    f.id_venda = conta->id;
    f.nro_venda = conta->id;
    f.tipo_venda = conta->mesa ? QLatin1Char('M') : QLatin1Char('C');
    f.id_caixa = t.id_caixa;
    f.valores.valor_venda = static_cast<double>(total) / 100.0;
    f.itens = {static_cast<long long>(conta->linhas.size()), static_cast<double>(total) / 100.0};
    f.antecipados = conta->antecipados;
    f.rota = kRotaNaoFiscal;
    fechamento::ParcelasPagamentos p;
    for (int id : conta->antecipados)
        p.insereParcela(kDinheiro, QStringLiteral("DINHEIRO"), static_cast<double>(conta->valoresAntecipados[id]) / 100.0,
                        {}, true, true, false);
    Centavos entregue = 0;
    if (resto > 0 && cartao)
        p.insereParcela(kCartao, QStringLiteral("CARTAO"), static_cast<double>(resto) / 100.0, {}, false, false, false);
    else if (resto > 0) {
        // Either the exact amount or the next multiple of 10.00 strictly above it: 42.30 is paid
        // with 50.00, and 40.00 also with 50.00, so this branch always gives change.
        entregue = dado_.chance(500) ? resto : ((resto / 1000) + 1) * 1000;
        p.insereParcela(kDinheiro, QStringLiteral("DINHEIRO"), static_cast<double>(entregue) / 100.0, {}, true, false, false);
    }
    // The lines are taken once all payments are in, and the paid amount is worked out before the
    // check that reads both.
    f.parcelas = p.linhas();
    restaurante::CalculaValorPago(f.valores, p);
    // A refusal here breaks the rule even with a fault active, unlike one from the write below. It
    // returns before the account is changed.
    if (const auto v = restaurante::VerificaPagamentoMesa(f.valores, f.parcelas, false); v.recusa) {
        anota(*v.recusa);
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("o fechamento da %1 de %2 (antecipado %3) recusado na tela: %4")
                   .arg(conta->descricao(), reais(total), reais(conta->antecipado), *v.recusa));
        return QStringLiteral("fechamento da %1 recusado na tela").arg(conta->descricao());
    }
    std::optional<restaurante::ResultadoFechamentoMesa> r;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                     [&] { r = restaurante::GravaFechamentoMesa(f, {}); });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    contasTocadas_.push_back(conta->id);
    tocadas_.insert(conta->id);
    // The error is tested first because r stays empty when the write threw. On failure the account
    // remains in contas_, so a later act can try again.
    if (erro || r->desfecho != restaurante::DesfechoFechamentoMesa::Encerrada) {
        const QString m = erro.value_or(r ? r->aviso : QString());
        if (!m.isEmpty())
            anota(m);
        recusou(m);
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("o fechamento da %1 (venda %2) não encerrou: %3").arg(conta->descricao()).arg(conta->id).arg(m));
        return QStringLiteral("fechamento da %1 recusado: %2").arg(conta->descricao(), m);
    }
    const QString cupom = imprimeCupomDaMesa(t, *conta, f);
    VendaModelo v;
    v.id = conta->id;
    v.total = total;
    v.modo = cartao ? 2 : 0;
    // Advances were taken in cash, so they count as cash even when the rest goes on the card. For
    // 80.00 with 30.00 in advance, a card closing records 30.00 cash and 50.00 card. The change
    // handed back isn't counted, hence resto and not entregue.
    v.dinheiro = conta->antecipado + (cartao ? 0 : resto);
    v.cartao = cartao ? resto : 0;
    for (const LinhaMesa& l : conta->linhas) {
        v.itens.emplace_back(l.produto, l.quantidade);
        // The expected stock drops at the closing, not when the order is made.
        estoque_[l.produto] -= l.quantidade;
    }
    // a return takes the first item the sale holds
    const db::Result primeiro = test::testConnection().exec(
        QStringLiteral("select mat_001, ite_002::float8 from vendaitem where ven_001 = :v and emp_001 = 1 "
                       "and sit_001 = 4 order by ite_001 limit 1"),
        {{QStringLiteral("v"), v.id}});
    // Read from the database because the model's order of lines need not match the item numbers
    // after a transfer or a join.
    v.produto0 = primeiro.value(0, 0).toInt();
    v.quantidade0 = primeiro.value(0, 1).toDouble();
    SessaoModelo& s = sessoes_[t.id_caixa];
    // Only the rest is added, because antecipa already credited the advances; adding the total
    // would count them twice. A card payment raises the balance but not the drawer's cash.
    s.saldo += resto;
    if (!cartao)
        s.dinheiro += resto;
    vendas_.push_back(v);
    // The description and the advance are copied for the report because the erase below ends the
    // account that conta points to.
    const QString d = conta->descricao();
    const Centavos antecipado = conta->antecipado;
    contas_.erase(conta->id);
    return QStringLiteral("%1 (venda %2) fechada: %3, antecipado %4, %5 %6; %7")
        .arg(d)
        .arg(v.id)
        .arg(reais(total), reais(antecipado), cartao ? QStringLiteral("cartão") : QStringLiteral("dinheiro entregue"),
             reais(cartao ? resto : entregue), cupom);
}

// Each open table and tab holds, live, the lines the night ordered on it, and is open or

}  // namespace qvx::noite
