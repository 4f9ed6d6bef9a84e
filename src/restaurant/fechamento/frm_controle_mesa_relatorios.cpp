/*
 * Builds the content of a table's or tab's bill and sends it to the cash desk by one of two
 * routes, POS text or page report. The constructor reads the table settings, the tab settings and
 * the route once, and later calls work from those fields. ImprimeVenda and MontaPreConta both
 * begin with cupomDaPreConta, which loads the sale, picks its settings, may question the operator
 * and fills a CupomPOS. The closing receipt fills the same structure in MontaCupomContaMesa, but
 * from the record and payments its caller passes, and ImprimeCupom takes its route from the
 * options instead of modoImpCaixa.
 */
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"

#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "restaurant/config_mesa.h"
#include "restaurant/fechamento/dados_conta.h"
#include "restaurant/fechamento/relatorio_conta.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "shell/db/connection.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {
namespace {

const QString kLugarCaixa = QStringLiteral("CAIXA");

// The pre-bill's settings of the sale type, through the table/tab pairs.
ConfigContaMesa leConfigContaMesa(const QString& tipo)
{
    ConfigContaMesa c;
    c.taxa = LerConfigMesaBool(ConfigMesa::TaxaAdicional, tipo);
    c.couvert = LerConfigMesaBool(ConfigMesa::Couvert, tipo);
    c.couvert_masc = LerConfigMesaNumero(ConfigMesa::ValorCouvertMasc, tipo);
    c.couvert_fem = LerConfigMesaNumero(ConfigMesa::ValorCouvertFem, tipo);
    c.sMensagemTxServico = LerConfigMesaTexto(ConfigMesa::MensagemTxServico, tipo);
    c.sMensagemCouvert = LerConfigMesaTexto(ConfigMesa::MensagemCouvert, tipo);
    c.agrupar_itens = LerConfigMesaBool(ConfigMesa::AgruparItensImpressao, tipo);
    return c;
}

bool imprimePagina(const report::Document& doc, const QString& titulo, int copias, const QString& impressora,
                   const ImprimeRelatorioPagina& imprime)
{
    // A ReportError ends here as a message and false, so callers only test the result. Any other
    // exception passes through to them.
    try {
        report::ReportJob job(titulo);
        // Copies are repeated pages of one job: with copias = 2 the document is added twice and
        // sent once. The copy count is not put into PrintSettings.
        for (int i = 0; i < copias; ++i)
            job.add(doc);
        report::PrintSettings destino;
        destino.printerName = impressora;
        // An empty std::function tests false and must not be called, hence the fallback to the
        // job's own print.
        if (imprime)
            imprime(job, destino);
        else
            job.print(destino);
        return true;
    } catch (const report::ReportError& e) {
        mostrarErro(QStringLiteral("Não foi possível imprimir o cupom. Detalhes do erro:\r\n") + e.message());
        return false;
    }
}

}  // namespace

TfrmControleMesaRelatorios::TfrmControleMesaRelatorios()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    configMesa = leConfigContaMesa(QStringLiteral("M"));
    configComanda = leConfigContaMesa(QStringLiteral("C"));
    // Only the exact value 1 selects the POS route. The default 0 and any other number lead to the
    // page route.
    modoImpCaixa = LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), arquivo, 0);
    impressoraCaixa = LerStringConfig(QStringLiteral("CAMIMPCAIXA"), arquivo, {});
}

// Hands back the filled bill and, through `cfg`, a pointer into this object's own configMesa or
// configComanda, so it must not outlive the object. The result is empty when the sale has no row,
// the operator declines the reprint or the totals query finds nothing. `cfg` may still be null
// then, so callers test the result before they use it.
std::optional<CupomPOS> TfrmControleMesaRelatorios::cupomDaPreConta(int id_venda, const ConfigContaMesa*& cfg)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select sit_001 as status, ven_024 as tipo_venda, imprimir_prefechamento_mobile "
                       "from venda where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (!r.rowCount())
        return std::nullopt;
    // Every type other than "M" takes the tab settings.
    cfg = r.text(0, 1) == QLatin1String("M") ? &configMesa : &configComanda;
    // The question comes last in the test, so it appears only for status 21 without the mobile
    // flag. Status 21 with the flag set goes on silently, and so does status 8.
    if (r.value(0, 0).toInt() == 21 && !r.value(0, 2).toBool() &&
        !perguntarSimNao(kPerguntaReimprimir, kTituloAtencao))
        return std::nullopt;
    // The same 0 or 1 goes to the totals, the item lists and the advance payments, which keeps the
    // three in agreement about the service charge.
    const int taxa = cfg->taxa ? 1 : 0;
    const std::optional<TotaisMesaRep> t =
        qrVendaMesaRep(id_venda, RecProj.iEmp, cfg->couvert, cfg->couvert_masc, cfg->couvert_fem, taxa);
    if (!t)
        return std::nullopt;

    CupomPOS cupom;
    cupom.empresa = CarregaEmpresaCupomPOS(db::mainConnection(), RecProj.iEmp);
    CupomPOSVenda& v = cupom.venda;
    v.tipo_venda = t->tipo_venda;
    v.descricao_mesa = t->descricao_mesa;
    v.observacoes = t->obs_mesa;
    v.data_abertura = t->data_abertura;
    v.data_atual = t->data_atual;
    v.nro_venda = QString::number(t->nro_venda);
    v.total_itens = t->total_itens;
    v.valor_desconto_itens = t->valor_desconto_itens;
    v.valor_tx = t->valor_tx;
    v.total_couvert = t->total_couvert;
    v.nro_pessoas = t->nro_pessoas;
    v.valor_pessoa = t->valor_pessoa;
    v.valor_total_venda = t->valor_total_venda;
    v.nro_itens = t->nro_itens;
    ItensContaCupom(cupom, id_venda, cfg->agrupar_itens, taxa);
    // Needs the couvert total worked out above, so it has to follow the totals query.
    cupom.pagamentos = qrVendaPagAntecipado(id_venda, taxa, t->total_couvert);
    return cupom;
}

namespace {

// Pre_Fechamento is what sets these options apart from those ImprimeCupom builds for the closing
// receipt; the report variation is 1 in both.
OpcoesCupomPOS opcoesPreConta(const ConfigContaMesa& cfg)
{
    OpcoesCupomPOS opcoes;
    opcoes.variacao_relatorio = 1;
    opcoes.mensagem_couvert = RotuloCouvert(cfg.sMensagemCouvert);
    opcoes.mensagem_final = cfg.sMensagemTxServico;
    opcoes.Pre_Fechamento = true;
    return opcoes;
}

QString tituloPreConta(const CupomPOS& cupom) { return QStringLiteral("Pré-conta de %1").arg(cupom.venda.descricao_mesa); }

}  // namespace

bool TfrmControleMesaRelatorios::ImprimeVenda(int id_venda, bool pre_visualizar, std::function<void()> aoImprimir)
{
    const ConfigContaMesa* cfg = nullptr;
    const std::optional<CupomPOS> cupom = cupomDaPreConta(id_venda, cfg);
    if (!cupom)
        return false;
    // The POS preview gets no callback, so aoImprimir is dropped here. The final `true` is what
    // asks for the preview.
    if (modoImpCaixa == 1 && pre_visualizar)
        return ImprimeCupomPOS(*cupom, opcoesPreConta(*cfg), kLugarCaixa, 1, true);
    if (modoImpCaixa == 1)  // beside the window: a silent printer freezes no screen
        return ImprimeCupomPOSAoLado(*cupom, opcoesPreConta(*cfg), kLugarCaixa, 1, tituloPreConta(*cupom),
                                     std::move(aoImprimir));
    // The last argument is true for a pre-bill and false for the closing receipt.
    const report::Document doc = RelatorioContaMesa(*cupom, {cfg->sMensagemTxServico, cfg->sMensagemCouvert}, true);
    if (pre_visualizar) {
        report::ReportJob job(QStringLiteral("Pré-conta"));
        job.add(doc);
        job.preview(nullptr, {impressoraCaixa, 1});
        // A page preview reports false, so the caller does not take the bill as printed.
        return false;
    }
    // This route prints within the call, so aoImprimir can run directly after it. On the POS route
    // the callback is handed on instead, because the outcome comes later.
    if (!imprimePagina(doc, tituloPreConta(*cupom), 1, impressoraCaixa, imprimeRelatorio))
        return false;
    if (aoImprimir)
        aoImprimir();
    return true;
}

// Goes through cupomDaPreConta as well, so it can still ask the reprint question. Either `lugar`
// and `texto` are filled or `impressora` and `pagina`, and a non-empty `lugar` tells the receiver
// which pair to use.
std::optional<PreContaMontada> TfrmControleMesaRelatorios::MontaPreConta(int id_venda)
{
    const ConfigContaMesa* cfg = nullptr;
    const std::optional<CupomPOS> cupom = cupomDaPreConta(id_venda, cfg);
    if (!cupom)
        return std::nullopt;
    PreContaMontada p;
    if (modoImpCaixa == 1) {
        p.lugar = kLugarCaixa;
        p.texto = TextoCupomPOSDoLugar(*cupom, opcoesPreConta(*cfg), kLugarCaixa);
        // An empty text counts as nothing to print, so no empty job is passed on.
        if (p.texto.isEmpty())
            return std::nullopt;
        return p;
    }
    p.impressora = impressoraCaixa;
    p.pagina.setTitle(tituloPreConta(*cupom));
    p.pagina.add(RelatorioContaMesa(*cupom, {cfg->sMensagemTxServico, cfg->sMensagemCouvert}, true));
    return p;
}

CupomPOS MontaCupomContaMesa(const FechamentoContaMesa& f, const QList<CupomPOSPagamento>& pagamentos,
                             const OpcoesCupomContaMesa& opcoes)
{
    CupomPOS cupom;
    cupom.empresa = CarregaEmpresaCupomPOS(db::mainConnection(), RecProj.iEmp);
    CupomPOSVenda& v = cupom.venda;
    v.tipo_venda = f.tipo_venda;
    v.descricao_mesa = f.descricao_mesa;
    v.observacoes = f.obs_mesa;
    v.data_abertura = f.data_abertura;
    // The receipt carries the closing time where the pre-bill carries the current one.
    v.data_atual = f.data_fechamento;
    v.nro_venda = QString::number(f.nro_venda);
    // A receipt number of 0 or less becomes an empty text: 57 gives "57", 0 gives "" and not "0".
    v.numero_cupom = f.numero_cupom > 0 ? QString::number(f.numero_cupom) : QString();
    v.id_venda = f.id_venda;
    v.total_itens = f.valor_venda;
    v.valor_desconto_itens = f.valor_desconto_itens;
    v.desconto = f.desconto;
    v.valor_tx = f.valor_tx;
    v.total_couvert = f.total_couvert;
    v.valor_total_venda = f.valor_total_venda;
    v.nro_itens = f.nro_itens;
    v.nro_pessoas = f.nro_pessoas;
    v.valor_pessoa = f.valor_pessoa;
    v.valor_troco = f.valor_troco;
    // Without a customer id the customer part keeps its default values and no lookup is made.
    if (f.cli_001 > 0)
        cupom.cliente = fechamento::ClienteCupom(f.cli_001);
    // The waiver wins over the setting: taxa_adicional with nao_cobrar_taxa gives 0, and only
    // taxa_adicional alone gives 1.
    const int taxa = opcoes.taxa_adicional && !opcoes.nao_cobrar_taxa ? 1 : 0;
    ItensContaCupom(cupom, f.id_venda, opcoes.agrupa_itens_cupom, taxa);
    cupom.pagamentos = pagamentos;
    cupom.parcelasFiado = fechamento::ParcelasFiadoCupom(f.id_venda);
    return cupom;
}

bool ImprimeCupom(const FechamentoContaMesa& venda, const QList<CupomPOSPagamento>& pagamentos,
                  const OpcoesCupomContaMesa& opcoes, int copias, const ImprimeRelatorioPagina& imprime)
{
    const CupomPOS cupom = MontaCupomContaMesa(venda, pagamentos, opcoes);
    if (opcoes.impressora_modo_pos) {
        OpcoesCupomPOS o;
        o.variacao_relatorio = 1;
        o.mensagem_couvert = RotuloCouvert(opcoes.mensagem_couvert);
        o.mensagem_final = opcoes.mensagem_taxa;
        // True here means only that the receipt was handed over, while on the page route below it
        // means that printing ended without a ReportError.
        return ImprimeCupomPOSAoLado(cupom, o, kLugarCaixa, copias,
                                     NomeDoCupomPOS(cupom.venda, QStringLiteral("Cupom de %1").arg(venda.descricao_mesa)));
    }
    return imprimePagina(RelatorioContaMesa(cupom, {opcoes.mensagem_taxa, opcoes.mensagem_couvert}, false),
                         QStringLiteral("Cupom de %1").arg(venda.descricao_mesa), copias, opcoes.impressora_caixa,
                         imprime);
}

}  // namespace qvx::restaurante
