// Act family: the point-of-sale sale (a basket drawn, made, closed in cash, card or store credit,
// an open sale taken up, a terminal switched off in it). Expects one closing per sale handed
// over, store credit refused only above the limit.

#include "noite/noite_interna.h"

namespace qvx::noite {

VendaModelo* Noite::sorteiaVenda(const std::function<bool(const VendaModelo&)>& serve)
{
    // half the time among the last sales of the night: a cancellation or a return mostly
    // follows its sale closely
    const size_t recentes = 3;
    const size_t inicio = dado_.chance(500) && vendas_.size() > recentes ? vendas_.size() - recentes : 0;
    std::vector<VendaModelo*> candidatas;
    for (size_t i = inicio; i < vendas_.size(); ++i)
        if (serve(vendas_[i]))
            candidatas.push_back(&vendas_[i]);
    if (candidatas.empty())
        return nullptr;
    return candidatas[static_cast<size_t>(dado_.abaixo(static_cast<int>(candidatas.size())))];
}


// The customer's basket: one to three items of the products, and how he pays.
VendaModelo Noite::sorteiaCesta()
{
    VendaModelo v;
    const int itens = dado_.entre(1, 3);
    for (int i = 0; i < itens; ++i) {
        const int produto = dado_.entre(1, kProdutos);
        const double quantidade = dado_.entre(1, 3);
        v.itens.emplace_back(produto, quantidade);
        v.total += kPrecos[produto - 1] * static_cast<Centavos>(quantidade);
    }
    v.produto0 = v.itens[0].first;
    v.quantidade0 = v.itens[0].second;
    v.modo = dado_.abaixo(5);
    v.cancelaItem = dado_.chance(150);
    if (v.modo == 4)
        v.cliente = kClientes[dado_.abaixo(2)];
    return v;
}

// The point of sale's items: the sale row and one insert per item, as the item entry writes.
void Noite::criaVenda(Terminal& t, VendaModelo& v)
{
    NovaVenda nova;
    nova.id_usuario = t.usuario;
    nova.id_caixa = t.id_caixa;
    nova.terminal = t.nome;
    v.id = InsereVenda(nova, t.conexao);
    for (size_t i = 0; i < v.itens.size(); ++i) {
        pdv::ItemPdv item;
        item.id_venda = v.id;
        item.id_material = v.itens[i].first;
        item.ite_001 = static_cast<int>(i) + 1;
        item.quantidade = v.itens[i].second;
        item.valor_unit = static_cast<double>(kPrecos[v.itens[i].first - 1]) / 100.0;
        item.valor_total = roundCents(item.quantidade * item.valor_unit);
        pdv::InsereItemPdv(item);
    }
    // now and then the clerk takes an item back before the closing, as the point of sale does
    if (v.itens.size() > 1 && v.cancelaItem) {
        const size_t ultimo = v.itens.size() - 1;
        if (!CancelaItemVenda(v.id, static_cast<int>(ultimo) + 1, t.usuario))
            throw std::runtime_error("O item não foi cancelado.");
        AtualizaTotalVenda(v.id);
        v.total -= kPrecos[v.itens[ultimo].first - 1] * static_cast<Centavos>(v.itens[ultimo].second);
        v.itens.pop_back();
    }
}

// What the closing screen confirms for the payment chosen: cash exact or with change, card,
// half cash and half card, store credit.
fechamento::DadosFechamento Noite::dadosFechamento(const Terminal& t, VendaModelo& v)
{
    fechamento::DadosFechamento d;
    const auto valor = [](Centavos c) { return static_cast<double>(c) / 100.0; };
    v.dinheiro = v.cartao = v.fiado = 0;
    if (v.modo == 0 || v.modo == 1) {
        const Centavos entregue = v.modo == 0 ? v.total : ((v.total / 5000) + 1) * 5000;
        d.linhas[0] = {kDinheiro, valor(entregue), true, false};
        if (entregue > v.total) {
            d.linhaTroco = 0;
            d.troco = valor(entregue - v.total);
        }
        v.dinheiro = v.total;
    } else if (v.modo == 2) {
        d.linhas[0] = {kCartao, valor(v.total), false, false};
        v.cartao = v.total;
    } else if (v.modo == 3) {
        v.dinheiro = v.total / 2;
        v.cartao = v.total - v.dinheiro;
        d.linhas[0] = {kDinheiro, valor(v.dinheiro), true, false};
        d.linhas[1] = {kCartao, valor(v.cartao), false, false};
    } else {
        v.fiado = v.total;
        d.linhas[0] = {kFiado, valor(v.total), false, true};
        d.id_cliente = v.cliente;
        d.valor_fiado = valor(v.total);
        d.parcelasFiado = {{QStringLiteral("%1/1").arg(v.id), QDate::currentDate().addDays(30), valor(v.total)}};
    }
    d.id_venda = v.id;
    d.nro_venda = v.id;
    d.id_caixa = t.id_caixa;
    d.valor_venda = valor(v.total);
    return d;
}

// The closing screen's confirmation: the recording, then (no fiscal document on this till)
// its conclusion; the recording undone when the sale could not be finished. The refusal
// shown, or nothing when the sale closed. `morre` (0 to 2) stops the program after that many
// steps, as a terminal switched off in the middle.
std::optional<QString> Noite::fechaVenda(Terminal& t, VendaModelo& v, int morre)
{
    if (v.nfce)
        return fechaNFCe(t, v);
    fechamento::DadosFechamento d = dadosFechamento(t, v);
    std::optional<fechamento::FechamentoGravado> gravado;
    if (morre == 0)
        return QString();
    if (auto r = tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                       [&] { gravado = fechamento::GravaFechamento(d); }))
        return r;
    if (morre == 1)
        return QString();
    if (auto r = tenta(QStringLiteral("Não foi possível concluir a venda."),
                       [&] { fechamento::ConcluiFechamento(v.id, d.valor_venda, 0, 0); })) {
        tenta(QStringLiteral("Não foi possível desfazer o fechamento."),
              [&] { fechamento::DesfazFechamento(v.id, gravado->enc_001); });
        return r;
    }
    return std::nullopt;
}

// What a closed sale leaves in the night's books.
void Noite::registraFechada(Terminal& t, const VendaModelo& v)
{
    if (v.fiado > 0 && saldoCliente_[v.cliente] - v.fiado < -kLimiteFiado)
        quebra(QStringLiteral("limite de fiado"),
               QStringLiteral("fiado de %1 aceito para o cliente %2 com saldo %3 e limite %4")
                   .arg(reais(v.fiado))
                   .arg(v.cliente)
                   .arg(reais(saldoCliente_[v.cliente]), reais(kLimiteFiado)));
    for (const auto& [produto, quantidade] : v.itens)
        estoque_[produto] -= quantidade;
    // a closing that waited for the authority put its money in the drawer when it was recorded
    SessaoModelo& s = sessoes_[v.caixaDoPendente ? v.caixaDoPendente : t.id_caixa];
    if (!v.caixaDoPendente) {
        s.saldo += v.dinheiro + v.cartao;
        s.dinheiro += v.dinheiro;
    }
    if (v.fiado > 0)
        saldoCliente_[v.cliente] -= v.fiado;
    vendas_.push_back(v);
    tocadas_.insert(v.id);
}

// A sale the terminal left open (refused, or the program died in it) is taken up again as
// the point of sale does when it opens: its closing recorded and not finished is undone by
// the recovery (no fiscal document can exist on this till), and the sale is closed in cash.
QString Noite::retomaAberta(Terminal& t)
{
    VendaModelo v = abertas_[t.nome];
    tocadas_.insert(v.id);
    std::optional<int> aberta;
    bool vazia = false;
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível retomar a venda."), [&] {
                aberta = VendaAbertaDoTerminal(t.nome);
                // an NFC-e sale's closing is taken up by its own closing, which issues the document
                if (aberta && !v.nfce)
                    fechamento::retomaFechamentoPendente(*aberta, [](EmissorFiscal&, const QString&) { return false; });
            }))
            return r;
        if (!aberta || *aberta != v.id)
            return std::nullopt;
        // the grid shows the items the sale holds (an item the fault stopped is not there):
        // the first ones of the basket the night typed
        leItensConferidos(t.conexao, v, std::vector<std::pair<int, double>>(v.itens), 0);
        if (v.itens.empty()) {
            vazia = ExcluiVendaSemItens(v.id, {}, t.conexao);
            return vazia ? std::nullopt : std::optional<QString>(QStringLiteral("A venda %1 não tem itens.").arg(v.id));
        }
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
        v.modo = 0;
        return fechaVenda(t, v, 3);
    });
    if (recusa) {
        anota(*recusa);
        recusou(*recusa, causaDoFiado(v));
        if (v.nfce && aberta && *aberta == v.id) {
            acompanhaPendente(t, v);
            abertas_[t.nome] = v;
        }
        return QStringLiteral("venda %1 retomada e recusada: %2").arg(v.id).arg(*recusa);
    }
    abertas_.erase(t.nome);
    if (vazia)
        return QStringLiteral("venda %1 sem itens excluída").arg(v.id);
    if (!aberta || *aberta != v.id) {
        // it had closed before the program died
        if (!v.fechadaAntes)
            quebra(QStringLiteral("uma venda fechada por venda entregue"),
                   QStringLiteral("a venda %1 aberta no %2 não foi achada na retomada (achada: %3)")
                       .arg(v.id)
                       .arg(t.nome)
                       .arg(aberta.value_or(0)));
        registraFechada(t, v);
        return QStringLiteral("venda %1 já fechada antes da queda").arg(v.id);
    }
    if (v.fechadaAntes)
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("a venda %1 fechada antes da queda voltou aberta").arg(v.id));
    registraFechada(t, v);
    return QStringLiteral("venda %1 retomada e fechada em dinheiro (%2)").arg(v.id).arg(reais(v.total));
}

QString Noite::vende(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        // a refusal leaves the sale open, and the clerk tries again once the fault is over
        std::optional<QString> r = fechaVenda(t, v, 3);
        if (r) {
            anota(*r);
            encerraFalha();
            r = fechaVenda(t, v, 3);
        }
        return r;
    });
    if (recusa) {
        anota(*recusa);
        recusou(*recusa, causaDoFiado(v));
        // a store credit above the limit is the one refusal the night expects of a closing
        if (v.fiado > 0 && saldoCliente_[v.cliente] - v.fiado >= -kLimiteFiado && v.id > 0)
            quebra(QStringLiteral("limite de fiado"),
                   QStringLiteral("fiado de %1 dentro do limite recusado: %2").arg(reais(v.fiado), *recusa));
        // the sale stays open on the terminal with its items: the next sale takes it up
        if (v.id > 0)
            abertas_[t.nome] = v;
        tocadas_.insert(v.id);
        return QStringLiteral("venda %1 de %2 recusada: %3").arg(v.id).arg(reais(v.total)).arg(*recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda %1 de %2 (modo %3)").arg(v.id).arg(reais(v.total)).arg(v.modo);
}

// The terminal is switched off in the middle of a sale (after its items, after the closing's
// recording, or after its conclusion) and started again: its session to the server ends with
// whatever it held, and the point of sale takes up what it left, as at start-up.
QString Noite::quedaNaVenda(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    // store credit more often here: its undo is what the recovery has to give back
    if (dado_.chance(300)) {
        v.modo = 4;
        v.cliente = kClientes[dado_.abaixo(2)];
    }
    const int ponto = dado_.abaixo(3);
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        return fechaVenda(t, v, ponto == 2 ? 3 : ponto);
    });
    if (recusa && !recusa->isEmpty()) {
        anota(*recusa);
        recusou(*recusa, causaDoFiado(v));
        if (v.id > 0)
            abertas_[t.nome] = v;
        return QStringLiteral("venda %1 recusada antes da queda: %2").arg(v.id).arg(*recusa);
    }
    v.fechadaAntes = !recusa;
    t.conexao.close();
    t.conexao.open(t.conexao.settings());
    abertas_[t.nome] = v;
    return QStringLiteral("terminal %1 desligado no passo %2 da venda %3; ").arg(t.nome).arg(ponto).arg(v.id) +
           retomaAberta(t);
}


}  // namespace qvx::noite
