// Act family: the counter sale through its screen, and the cash printer's documents (receipts,
// cash slips, the printed pre-bill). Expects each document printed once or named to the clerk.

#include "noite/noite_interna.h"

namespace qvx::noite {

// ---- the counter, the closing receipts and the printed pre-bill at the cash printer

// The counter's products carry their codes (1001 to 1003) and prices; the counter screen asks
// the counter right; its items go to no production printer here (the kitchen's lines are the
// tables'), and its closing is the closing screen registered by name, as in the program.
void Noite::preparaBalcao()
{
    test::execSql(QStringLiteral(
        "update materiais set mat_004 = (1000 + mat_001)::text, cat_001 = 1, sit_001 = 4, "
        "  mat_008 = (array[%1, %2, %3])[mat_001] / 100.0 where emp_001 = 1;"
        "insert into desc_tamanho_material (id_empresa) values (1);"
        "update usuarios set b_acesso_venda_balcao = true;")
                      .arg(kPrecos[0])
                      .arg(kPrecos[1])
                      .arg(kPrecos[2]));
    GravaBooelanConfig(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"), true, settings::caminhoConfiguracaoTerminal());
    fechamento::registrarTelas(ScreenRegistry::instance());
}

Noite::Impressao Noite::sorteiaImpressao()
{
    if (!p_.falhas || !dadoImpressao_.chance(400))
        return Impressao::Responde;
    const auto modo = static_cast<Impressao>(dadoImpressao_.entre(1, 3));
    ++r_.falhas[QString::fromUtf8(kNomesImpressao[static_cast<int>(modo)])];
    return modo;
}

// The cash printer of one act, its ports made as drawn.
void Noite::ligaImpressoraCaixa(Impressao modo)
{
    impressao_ = modo;
    CaixaImprimeTexto();
    logCaixa_.reset();
    caladaCaixa_.reset();
    if (modo == Impressao::Responde)
        logCaixa_ = test::useFakePort(QvxPosPrinter1());
    else
        caladaCaixa_ = test::usaPortaCalada(QvxPosPrinter1(), modo == Impressao::NaoRecebe     ? test::PortaCalada::Onde::NaoRecebe
                                                              : modo == Impressao::NaoResponde ? test::PortaCalada::Onde::NaoResponde
                                                                                               : test::PortaCalada::Onde::Atrasada);
}

bool Noite::confereImpressaoCaixa(const QString& invariante, const QString& documento, bool entregue)
{
    if (caladaCaixa_) {
        // the bound of the wait only ends a night whose document never reached the printer
        if (entregue && !caladaCaixa_->aguardaSegurar()) {
            quebra(invariante, QStringLiteral("%1 não chegou à impressora").arg(documento));
        } else if (entregue) {
            std::lock_guard l(caladaCaixa_->mutex);
            if (*caladaCaixa_->thread == std::this_thread::get_id())
                quebra(invariante, QStringLiteral("a impressora parada segurou a tela: %1").arg(documento));
        }
        caladaCaixa_->libera();
    }
    if (!AguardaImpressoesAoLado(60000))
        quebra(invariante, QStringLiteral("%1 não terminou de imprimir").arg(documento));
    // what the printing posted back to the window: its message, the pre-bill's state
    QCoreApplication::processEvents();
    QvxPosPrinter1().SetFabricaPorta({});
    QvxPosPrinter1().Desativar();
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 0, settings::caminhoConfiguracaoTerminal());
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    if (!entregue || quebrado())
        return false;
    // named as not printed (what follows a printed paper and failed is told apart)
    const bool nomeado = std::any_of(mensagens.begin(), mensagens.end(), [&](const QString& m) {
        return m.contains(documento) && !m.startsWith(kImpressoSemGravar);
    });
    if (impressao_ == Impressao::NaoRecebe || impressao_ == Impressao::NaoResponde) {
        if (!nomeado)
            quebra(invariante, QStringLiteral("%1 não impresso não foi nomeado (mensagens: %2)")
                                   .arg(documento, mensagens.join(QStringLiteral(" | "))));
        return false;
    }
    int trabalhos = 0;
    if (logCaixa_) {
        trabalhos = static_cast<int>(logCaixa_->jobs.size());
    } else {
        std::lock_guard l(caladaCaixa_->mutex);
        trabalhos = caladaCaixa_->bytes.isEmpty() ? 0 : 1;
    }
    if (trabalhos != 1 || nomeado)
        quebra(invariante, QStringLiteral("%1 com a impressora respondendo: %2 trabalho(s), mensagens: %3")
                               .arg(documento)
                               .arg(trabalhos)
                               .arg(mensagens.join(QStringLiteral(" | "))));
    return true;
}

// The counter screen's closing: the payment the night drew typed on its lines (the point of
// sale's choice of cash, change, card or both), the receipt asked, confirmed.
bool Noite::fechaNoBalcao(balcao::TfrmVendaBalcao& tela, Terminal& t, VendaModelo& v)
{
    const fechamento::DadosFechamento d = dadosFechamento(t, v);
    bool fechou = false;
    QStringList outros;
    setExecutorModal([&](QDialog& dialogo) {
        auto* f = qobject_cast<fechamento::TfrmPDVFechamento*>(&dialogo);
        if (!f) {
            outros << dialogo.objectName();
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < 3; ++i) {
            if (d.linhas[i].valor <= 0)
                continue;
            f->cbFormaPag[i]->setCurrentIndex(f->cbFormaPag[i]->findData(d.linhas[i].id_formapgto));
            f->edValorPag[i]->setValue(d.linhas[i].valor);
            f->ValorPagamentoSaida(i);
        }
        f->ckImprimirCupom->setChecked(true);
        f->Confirma();
        fechou = f->Tag() == 1;
        return dialogo.result();
    });
    struct Volta {
        ~Volta() { resetExecutorModal(); }
    } volta;
    tela.FecharVenda();
    if (!outros.isEmpty())
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o fechamento da venda balcão %1 abriu %2").arg(v.id).arg(outros.join(QStringLiteral(", "))));
    return fechou;
}

// A counter sale through its screen: the items by "quantity*code", the closing screen with
// the receipt at the cash printer as drawn. The closing is kept whatever the printer does; a
// receipt not printed is named. A closing refused twice leaves the sale open on the terminal,
// where the next sale takes it up.
QString Noite::vendeNoBalcao(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    // store credit asks the customer's dialog of its own, and an item taken back the
    // manager's: the counter here pays in cash, with change, by card or both
    if (v.modo == 4)
        v.modo = dado_.abaixo(4);
    v.cliente = 0;
    v.cancelaItem = false;
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    bool fechou = false;
    int senha = 0;
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        std::unique_ptr<balcao::TfrmVendaBalcao> tela;
        if (auto r = tenta(QStringLiteral("Não foi possível abrir a venda balcão."),
                           [&] { tela.reset(balcao::TfrmVendaBalcao::Create(nullptr)); }))
            return r;
        if (!tela)
            return QStringLiteral("A venda balcão não abriu.");
        if (tela->id_venda() != 0) {
            quebra(QStringLiteral("uma venda fechada por venda entregue"),
                   QStringLiteral("a venda balcão do %1 abriu com a venda %2, que a noite não deixou aberta")
                       .arg(t.nome)
                       .arg(tela->id_venda()));
            return QString();
        }
        // the keys the clerk types; an item a fault refused may or may not be stored, the ones
        // before it are
        const std::vector<std::pair<int, double>> digitados = v.itens;
        size_t aceitos = 0;
        const auto lanca = tenta(QStringLiteral("Não foi possível gravar o item."), [&] {
            for (const auto& [produto, quantidade] : digitados) {
                tela->edCodigo->setText(QStringLiteral("%1*%2").arg(quantidade).arg(1000 + produto));
                tela->SaiCodigo();
                tela->InsereVendaItem();
                ++aceitos;
            }
        });
        v.id = tela->id_venda();
        if (v.id == 0)
            return lanca.value_or(QStringLiteral("A venda balcão não foi aberta."));
        tocadas_.insert(v.id);
        // the sale as the screen stored it, against the keys typed: an item a fault refused
        // is not there
        leItensConferidos(t.conexao, v, lanca ? std::vector<std::pair<int, double>>(digitados.begin(), digitados.begin() + static_cast<std::ptrdiff_t>(std::min(aceitos + 1, digitados.size()))) : digitados, aceitos);
        if (v.itens.empty()) {
            // nothing to close: leaving the screen deletes the empty sale
            encerraFalha();
            tenta(QStringLiteral("Não foi possível sair da venda."), [&] { tela->reject(); });
            v.id = 0;
            return lanca.value_or(QStringLiteral("A venda balcão ficou sem itens."));
        }
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
        std::optional<QString> r = tenta(QStringLiteral("Não foi possível fechar a venda."),
                                         [&] { fechou = fechaNoBalcao(*tela, t, v); });
        if (!fechou) {
            // the clerk tries again once the fault is over
            encerraFalha();
            r = tenta(QStringLiteral("Não foi possível fechar a venda."), [&] { fechou = fechaNoBalcao(*tela, t, v); });
        }
        if (!fechou)
            return r.value_or(QStringLiteral("A venda balcão não fechou."));
        senha = static_cast<int>(test::numero(QStringLiteral("select ven_029 from venda where ven_001 = :v"),
                                              {{QStringLiteral("v"), v.id}}));
        // leaving the screen deletes the empty sale it opened after the closing
        encerraFalha();
        tenta(QStringLiteral("Não foi possível sair da venda."), [&] { tela->reject(); });
        return std::nullopt;
    });
    const QString documento = QStringLiteral("Cupom da venda %1").arg(senha);
    const bool impresso = noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, fechou); });
    const QString sob = impressao == Impressao::Responde
                            ? QString()
                            : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]);
    if (recusa) {
        if (!recusa->isEmpty())
            anota(*recusa);
        recusou(*recusa);
        if (v.id > 0)
            abertas_[t.nome] = v;
        tocadas_.insert(v.id);
        return QStringLiteral("venda balcão %1 recusada%2: %3").arg(v.id).arg(sob, *recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda balcão %1 (senha %2) de %3 (modo %4)%5, cupom %6")
        .arg(v.id)
        .arg(senha)
        .arg(reais(v.total))
        .arg(v.modo)
        .arg(sob, impresso ? QStringLiteral("impresso") : QStringLiteral("nomeado"));
}

// The pre-bill printed at the cash printer as the table map prints it (PreFechaVendaMesa with
// the pre-bill's printing): printed, the table is pre-closed; not printed, it stays as it was.
QString Noite::preContaImpressa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    const QString invariante = QStringLiteral("pré-conta impressa fecha a mesa, não impressa a deixa como estava");
    const QString documento = QStringLiteral("Pré-conta de ") + conta->descricao();
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    int antes = 0;
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir a pré-conta."), [&] {
            antes = t.conexao
                        .exec(QStringLiteral("select sit_001 from venda where ven_001 = :v and emp_001 = 1"),
                              {{QStringLiteral("v"), conta->id}})
                        .value(0, 0)
                        .toInt();
            // a pre-closed table asks before the pre-bill prints again: the waiter says yes
            if (antes == 21)
                (*prompt_)->answer(PromptAnswer::Sim);
            restaurante::TfrmControleMesaRelatorios relatorios;
            entregue = restaurante::PreFechaVendaMesa(conta->id, [&](int id, std::function<void()> aoImprimir) {
                return relatorios.ImprimeVenda(id, false, std::move(aoImprimir));
            });
        });
    });
    contasTocadas_.push_back(conta->id);
    // the printer answers while the act's fault still stands: the table is marked then, or
    // the clerk is told it was not
    const bool impressa = noTerminal(t, [&] { return confereImpressaoCaixa(invariante, documento, entregue && !erro); });
    if (erro)
        anota(*erro);
    const QString sob = impressao == Impressao::Responde
                            ? QString()
                            : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]);
    if (quebrado() || servidorParado_)
        return documento;
    const QStringList mensagens = (*prompt_)->texts();
    const bool marcada = impressa && std::none_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
                             return m.startsWith(kImpressoSemGravar);
                         });
    const int depois = static_cast<int>(test::numero(QStringLiteral("select sit_001 from venda where ven_001 = :v"),
                                                     {{QStringLiteral("v"), conta->id}}));
    const int esperado = marcada ? 21 : antes;
    if (antes != 0 && depois != esperado)
        quebra(invariante, QStringLiteral("a %1 (venda %2) estava no estado %3, a pré-conta %4, e ficou no estado %5")
                               .arg(conta->descricao())
                               .arg(conta->id)
                               .arg(antes)
                               .arg(impressa ? QStringLiteral("impressa") : QStringLiteral("não impressa"))
                               .arg(depois));
    if (!erro && !entregue && falhaAtiva_.isEmpty())
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("a pré-conta da %1 aberta não foi entregue à impressora").arg(conta->descricao()));
    return QStringLiteral("pré-conta da %1 (venda %2)%3 %4")
        .arg(conta->descricao())
        .arg(conta->id)
        .arg(sob, marcada    ? QStringLiteral("impressa")
                  : impressa ? QStringLiteral("impressa, a mesa não marcada")
                             : QStringLiteral("não impressa"));
}

// The slip the cash session's screen prints once its opening or closing is stored, at the
// cash printer beside the window: the session stays as stored whatever the printer does; a
// slip not printed is named ("Abertura de caixa", "Fechamento de caixa").
QString Noite::imprimeComprovanteCaixa(Terminal& t, int id_caixa, bool fechamento, const caixa::ValoresInformados& valores,
                                       Centavos inicial)
{
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    (*prompt_)->clear();
    const QString documento = fechamento ? QStringLiteral("Fechamento de caixa") : QStringLiteral("Abertura de caixa");
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir o comprovante do caixa."), [&] {
            caixa::ImpressaoAberturaFechamento i = caixa::CarregaImpressaoAberturaFechamento(id_caixa, kEmpresa, fechamento);
            i.terminal = t.nome;
            i.valores = valores;
            i.valor_inicial = static_cast<double>(inicial) / 100.0;
            if (!fechamento)
                i.valores.dinheiro = i.valor_inicial;
            i.agora = QDateTime::currentDateTime();
            entregue = EnviaTextoPOSAoLado(caixa::TextoCaixaAberturaFechamento(i), QStringLiteral("CAIXA"), 1, documento);
        });
    });
    const bool impresso = noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, entregue); });
    if (erro)
        anota(*erro);
    else if (!entregue && !quebrado())
        quebra(kImpressoOuNomeado, QStringLiteral("%1 não foi entregue à impressora e nada foi dito").arg(documento));
    return QStringLiteral("%1 %2%3")
        .arg(documento.toLower(), impresso ? QStringLiteral("impresso") : QStringLiteral("não impresso"),
             impressao == Impressao::Responde ? QString()
                                              : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]));
}

// The table closing screen's receipt after its closing (the route of a printer in text mode):
// the closing stays whatever the printer does; a receipt not printed is named.
QString Noite::imprimeCupomDaMesa(Terminal& t, const ContaMesa& conta, const restaurante::FechamentoMesa& f)
{
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    restaurante::FechamentoContaMesa v;
    v.id_venda = conta.id;
    v.tipo_venda = conta.mesa ? QStringLiteral("M") : QStringLiteral("C");
    v.descricao_mesa = conta.descricao();
    v.nro_venda = f.nro_venda;
    v.valor_venda = f.valores.valor_venda;
    v.valor_total_venda = f.valores.valor_venda;
    v.nro_itens = static_cast<int>(conta.linhas.size());
    v.data_fechamento = QDateTime::currentDateTime();
    QList<CupomPOSPagamento> pagamentos;
    for (const fechamento::ParcelaPagamento& p : f.parcelas)
        pagamentos.append({p.desc_formapag, p.valor});
    restaurante::OpcoesCupomContaMesa o;
    o.impressora_modo_pos = true;
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir o cupom."),
                     [&] { entregue = restaurante::ImprimeCupom(v, pagamentos, o, 1); });
    });
    const QString documento = QStringLiteral("Cupom de ") + conta.descricao();
    const bool impresso =
        noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, entregue); });
    if (erro)
        anota(*erro);
    else if (!entregue && !quebrado())
        quebra(kImpressoOuNomeado,
               QStringLiteral("%1 não foi entregue à impressora e nada foi dito").arg(documento));
    return QStringLiteral("cupom %1%2")
        .arg(impresso ? QStringLiteral("impresso") : QStringLiteral("não impresso"),
             impressao == Impressao::Responde ? QString()
                                              : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]));
}


}  // namespace qvx::noite
