/*
 * Prints the fiscal coupon of a closed sale on an ECF printer, takes its card payments through a
 * TEF manager and records the result on the sale. Emitir reads the sale into members, drives the
 * printer from them and then stores the coupon number, while Cancelar undoes the coupon only while
 * it is the printer's latest. During a card payment control passes to the TEF manager, which calls
 * back into the handlers wired by ligaEventosTEF to command the printer, show messages and save
 * confirmations. Those handlers depend on state set earlier: the sale and company ids, the list of
 * card payments and the cancel flag in FQvxTef.
 */
#include "fiscal/issuing/gerar_ecf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "fiscal/issuing/aritmetica_venda.h"
#include "fiscal/issuing/dados_venda.h"
#include "platform/brformat.h"
#include "platform/dispositivo_erro.h"
#include "platform/ecf/espera.h"
#include "platform/environment.h"
#include "sales/ecf/configuracao_ecf_terminal.h"
#include "sales/ecf/respostas_tef.h"
#include "shell/db/connection.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::issuing {
namespace {

using ecf::EstadoECF;
using ecf::GerenciadorTEF;

// Codes the printer sells on its own totalisers (exempt, not taxed, tax substitution).
const QStringList kSemAliquota = {QStringLiteral("40"),  QStringLiteral("41"),  QStringLiteral("60"),
                                  QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("500")};

// The value is the amount handed over, change included: an item of 50.00 with 10.00 of change is
// paid on the printer as 60.00. Ordering by b_tef puts payments flagged false before those flagged
// true, and paga() numbers the card payments in this order.
const QString kPagamentos = QStringLiteral(
    "select f.sfi_codigo as formapagto, p.ite_003 + coalesce(p.troco_dinheiro, 0.00) as valor,"
    " coalesce(p.troco_dinheiro, 0.00) as troco, p.ite_001 as npagto, f.codigo_ecf,"
    " f.for_002 as descricao_forma, f.b_tef"
    " from encerravenda ev"
    " join encerravendaitem p on p.enc_001 = ev.enc_001 and p.emp_001 = ev.emp_001"
    " join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.emp_001"
    " where ev.ven_001 = :VENDA and ev.emp_001 = :EMPRESA and ev.enc_001 = :ENC"
    " order by f.b_tef, p.ite_001");

QString valorLog(double v) { return QString::number(v, 'f', 2); }

// Rounds while the value is still decimal; rounding after the conversion would work on a binary
// approximation.
double doisDecimais(Amount a) { return a.rounded(2).toDouble(); }

// The printer's rate text of an item.
QString aliquotaImpressora(const ProdutoECF& p)
{
    // The codes tested here must stay in step with kSemAliquota. A code listed there but without a
    // branch here would be sold at a percentage that aliquotasAusentes never checked, and a code
    // with a branch but not listed would be refused for lack of a rate the coupon does not use.
    const QString& c = p.ICMS_CSTCSOSN;
    if (c == QLatin1String("40") || c == QLatin1String("400"))
        return QStringLiteral("II");
    if (c == QLatin1String("41") || c == QLatin1String("300"))
        return QStringLiteral("NN");
    if (c == QLatin1String("60") || c == QLatin1String("500"))
        return QStringLiteral("FF");
    return br::formatFloat(QStringLiteral("0.00"), p.ICMS_Perc);
}

// The first line goes in without a leading break, so an empty result still means that nothing was
// reported.
QString juntaLinha(const QString& linhas, const QString& linha)
{
    return linhas.isEmpty() ? linha : linhas + QStringLiteral("\r\n") + linha;
}

}  // namespace

// Appends to one file per day, creating the folder when needed. A file that cannot be opened drops
// the line silently, so logging does not stop the caller from showing its own warning.
void RegistraLogECF(const QString& linha)
{
    const QString pasta = environment::pathUnderBase(QStringLiteral("Log/ECF"));
    QDir().mkpath(pasta);
    QFile arquivo(pasta + QStringLiteral("/ECF_") + environment::now().toString(QStringLiteral("ddMMyyyy")) +
                  QStringLiteral(".log"));
    if (arquivo.open(QIODevice::Append | QIODevice::Text))
        arquivo.write((br::dateTime(environment::now()) + QStringLiteral(" ") + linha + QLatin1Char('\n')).toUtf8());
}

// Settings and event handlers are put in place first and the printer is activated last, so it
// starts with its final configuration. An exception from Ativar reaches whoever constructs the
// object.
GerarECF::GerarECF() : FQvxECF(ecf::NovoECF()), FQvxTef(ecf::NovoTEFD())
{
    ecf::ConfiguraECFTerminal(*FQvxECF);
    ecf::ConfiguraLinhaECFTerminal(*FQvxECF);
    // Assigned after the terminal settings are applied, so this value wins over whatever they put
    // there.
    FQvxECF->BloqueiaMouseTeclado = false;
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    // Decides how leVenda writes the payment index, "05" or "5"; the same text is later looked up
    // on the printer and used to pay.
    FQvxECF.forma_pag_duas_casas = LerBooleanConfig(QStringLiteral("CKECFINDICEFORMAPAGDUASCASAS"), cfg, false);

    ecf::ConfiguraTEFTerminal(*FQvxTef);
    FQvxTef->SuportaSaque = LerBooleanConfig(QStringLiteral("CKTEFSUPORTASAQUE"), cfg, true);
    FQvxTef->SuportaDesconto = LerBooleanConfig(QStringLiteral("CKTEFSUPORTADESCONTO"), cfg, true);
    FQvxTef.tipo_tef = ecf::GerenciadorTEFTerminal();
    FQvxTef->SetGPAtual(FQvxTef.tipo_tef);
    // The main window may not exist; the name then stays as ConfiguraTEFTerminal left it.
    if (frmMenu)
        FQvxTef->NomeAplicacao = frmMenu->windowTitle();
    FQvxTef->VersaoAplicacao = QCoreApplication::applicationVersion();
    FQvxTef->RazaoSocial = RecProj.sEmp;
    FQvxTef->SoftwareHouse = RecProj.sSoftwareHouse;
    ligaEventosTEF();

    FQvxECF->Ativar();
}

GerarECF::~GerarECF()
{
    if (FQvxECF->Ativo())
        FQvxECF->Desativar();
}

// ---- the coupon ---------------------------------------------------------------------------

bool GerarECF::Emitir(int venda, int empresa)
{
    // The ids are kept as members because leVenda, gravaCupom and the card confirmation handler
    // all read them later.
    id_venda = venda;
    id_empresa = empresa;
    // Runs outside the try block of EmitirECF, so a database error here reaches the caller before
    // any coupon is opened.
    leVenda();
    if (!EmitirECF())
        return false;
    // Reached only with a printed coupon. It handles its own failures, so Emitir still returns
    // true when the number could not be stored.
    gravaCupom();
    return true;
}

void GerarECF::leVenda()
{
    const DadosVenda dados = ObterDadosVenda(db::mainConnection(), id_venda, id_empresa, DocumentoVenda::NFCe);
    const CabecalhoVenda& c = dados.cabecalho;
    dest_CNPJCPF = c.CpfCnpjCliente.trimmed();
    dest_Nome = c.Cliente;
    emit_uf = c.EMIT_UF;
    logradouro = c.logradouro;
    numero = c.numero;
    complemento = c.complemento;
    bairro = c.bairro;
    municipio = c.municipio;
    estado = c.estado;
    // EmitirECF sends the printer a single adjustment and looks at the discount first, so the pair
    // is put through the compensation before being stored.
    const DescontoAcrescimo liquido = CompensaDescontoAcrescimo(c.Descto, c.Acresc);
    totalDesconto = doisDecimais(liquido.desconto);
    totalAcrescimo = doisDecimais(liquido.acrescimo);
    totalNota = c.total_venda.toDouble();

    // Lists and totals start from zero because the same object can issue more than one sale.
    aProdutos.clear();
    lr_TotalEstadual = lr_TotalMunicipal = lr_TotalFederal = 0;
    Amount estadual, municipal, federal;
    for (const ItemVenda& i : dados.produtos) {
        // The unit price is rounded before multiplying, because the printer receives the rounded
        // price too. With 10 units at 2.344 the subtotal is 10 x 2.34 = 23.40, not 23.44.
        const Amount unitario = i.Unitario.rounded(2);
        // rounded once from the exact product, halves up, as the fiscal printer totals the item
        const Amount subtotal = ValorProduto(i.Quant, unitario);
        // Each tax is rounded per item and then added up, so the total can differ from the rate
        // applied to the whole sale. Three items of 10.10 at 4.2% give 3 x 0.42 = 1.26, while
        // 30.30 at once would give 1.27.
        estadual += Percentual(i.ALIQESTADUAL, subtotal, 2);
        municipal += Percentual(i.ALIQMUNICIPAL, subtotal, 2);
        federal += Percentual(i.ALIQFEDERAL, subtotal, 2);
        ProdutoECF p;
        p.codigo = i.codigo;
        p.descricao = i.descricao;
        p.unidade = i.Unidade;
        p.quantidade = i.Quant.toDouble();
        p.unitario = unitario.toDouble();
        // Regime 3 uses the CST, padded to two digits so that "0" becomes "00"; other regimes use
        // the CSOSN as it is. The code chosen here drives both the rate check and the rate text
        // sent to the printer.
        p.ICMS_CSTCSOSN = c.Regime == 3 ? i.ICMS_CST.rightJustified(2, QLatin1Char('0')) : i.ICMS_CSOSN;
        p.ICMS_Perc = doisDecimais(i.ICMS_Perc);
        p.total_item = subtotal.toDouble();
        aProdutos << p;
    }
    lr_TotalEstadual = estadual.toDouble();
    lr_TotalMunicipal = municipal.toDouble();
    lr_TotalFederal = federal.toDouble();

    aPagto.clear();
    totalTroco = 0;
    const db::Result pagamentos =
        db::mainConnection().exec(kPagamentos, {{QStringLiteral("VENDA"), id_venda},
                                                {QStringLiteral("EMPRESA"), id_empresa},
                                                {QStringLiteral("ENC"), c.ENC_001}});
    for (int r = 0; r < pagamentos.rowCount(); ++r) {
        // Columns are found by name, so their order in kPagamentos does not matter, but renaming
        // an alias there must be matched here.
        const auto coluna = [&](const char* nome) { return pagamentos.value(r, pagamentos.columnIndex(QLatin1String(nome))); };
        PagamentoECF p;
        p.formaPagto = coluna("formapagto").toInt();
        p.valor = coluna("valor").toDouble();
        const int indice = coluna("codigo_ecf").toInt();
        // Index 5 becomes "05" with two digits and "5" without. An empty codigo_ecf converts to 0
        // and is then looked up as such by formasAusentes.
        p.codigoECF = FQvxECF.forma_pag_duas_casas ? QString::asprintf("%.2d", indice) : QString::number(indice);
        p.descricao = coluna("descricao_forma").toString();
        p.usa_tef = coluna("b_tef").toBool();
        p.numero_pagamento = coluna("npagto").toInt();
        aPagto << p;
        totalTroco += coluna("troco").toDouble();
    }
}

QString GerarECF::aliquotasAusentes()
{
    // Collects every missing rate instead of stopping at the first, so the operator can correct
    // them in one go. An empty result means the sale can proceed; two products with the same
    // missing rate give two lines.
    QString linhas;
    for (const ProdutoECF& p : aProdutos) {
        // The list is tested first, so the printer is not asked for a rate when the item is sold
        // on a fixed totaliser.
        if (kSemAliquota.contains(p.ICMS_CSTCSOSN) || FQvxECF->AchaICMSAliquota(p.ICMS_Perc, QLatin1Char(' ')))
            continue;
        linhas = juntaLinha(linhas, QStringLiteral("Aliquota %1 do produto %2 não encontrada no ECF!")
                                        .arg(br::formatFloat(QStringLiteral("0.00"), p.ICMS_Perc), p.descricao));
    }
    return linhas;
}

QString GerarECF::formasAusentes()
{
    // Works like aliquotasAusentes, for payment indexes. Card payments are checked as well, since
    // their index is passed on to the TEF manager.
    QString linhas;
    for (const PagamentoECF& p : aPagto) {
        if (FQvxECF->AchaFPGIndice(p.codigoECF))
            continue;
        linhas = juntaLinha(linhas, QStringLiteral("Índice %1 da forma de pagamento %2 não encontrada no ECF!")
                                        .arg(p.codigoECF, p.descricao));
    }
    return linhas;
}

bool GerarECF::EmitirECF()
{
    try {
        // This check and the two lookups come before AbreCupom, so a refusal here leaves no open
        // coupon to cancel.
        FQvxECF->TestaPodeAbrirCupom();
        const QString semAliquota = aliquotasAusentes();
        if (!semAliquota.isEmpty()) {
            mensagem = semAliquota;
            return false;
        }
        const QString semForma = formasAusentes();
        if (!semForma.isEmpty()) {
            mensagem = semForma;
            return false;
        }

        ecf::ConsumidorCupom consumidor;
        // Without a CPF or CNPJ the consumer stays blank, even if the sale has a name or address.
        if (!dest_CNPJCPF.isEmpty()) {
            consumidor.documento = dest_CNPJCPF;
            consumidor.nome = dest_Nome;
            if (!logradouro.trimmed().isEmpty())
                consumidor.endereco =
                    QStringLiteral("%1 %2, %3, %4, %5").arg(logradouro, numero, bairro, municipio, estado).trimmed();
        }
        FQvxECF->AbreCupom(consumidor);

        for (const ProdutoECF& p : aProdutos) {
            const bool desconto = p.descto > 0;
            const bool acrescimo = !desconto && p.outros > 0;
            FQvxECF->VendeItem(p.codigo, p.descricao, aliquotaImpressora(p), p.quantidade, p.unitario,
                               desconto ? p.descto : (acrescimo ? p.outros : 0), p.unidade, QLatin1Char('$'),
                               acrescimo ? QLatin1Char('A') : QLatin1Char('D'), -1);
        }

        // One signed number carries the adjustment: a discount of 5.00 goes as -5.00, a surcharge
        // of 2.00 as 2.00, and neither as 0. If both were set, only the discount would be sent.
        const double ajuste = totalDesconto > 0 ? -totalDesconto : (totalAcrescimo > 0 ? totalAcrescimo : 0);
        FQvxECF->SubtotalizaCupom(ajuste, RecProj.sInfoDevSistema2);

        ecf::InfoRodapeCupom rodape;
        // The state of the issuer, not of the customer, selects the footer programme; a state not
        // tested here leaves these flags at their initial values.
        rodape.cupomMania = emit_uf == QLatin1String("RJ");
        rodape.minasLegal = emit_uf == QLatin1String("MG");
        rodape.paraibaLegal = emit_uf == QLatin1String("PB");
        if (emit_uf == QLatin1String("DF")) {
            rodape.notaLegalDFImprimir = true;
            rodape.notaLegalDFProgramaDeCredito = true;
        }
        rodape.imposto.valorAproximadoFederal = lr_TotalFederal;
        rodape.imposto.valorAproximadoEstadual = lr_TotalEstadual;
        rodape.imposto.valorAproximadoMunicipal = lr_TotalMunicipal;
        rodape.imposto.fonte = QStringLiteral("IBPT/FECOMERCIO (sPf1J7)");
        rodape.imposto.modoCompacto = true;
        // Has to precede paga(), which may close the coupon; a footer set afterwards would come
        // too late to be printed on it.
        FQvxECF->SetInfoRodapeCupom(rodape);

        paga();
        // Text that is not a number converts to 0, which Cancelar treats as a sale without a
        // coupon.
        numero_cupom = FQvxECF->NumCupom().trimmed().toInt();
        return true;
    } catch (const std::exception& e) {
        QString nomeEstado;
        EstadoECF estadoImpressora = EstadoECF::estDesconhecido;
        // The printer may be the very thing that failed, so asking for its state can throw again.
        // The state then stays unknown, the original error is still reported and no cancellation
        // is tried.
        try {
            estadoImpressora = FQvxECF->Estado();
        } catch (const std::exception&) {
            estadoImpressora = EstadoECF::estDesconhecido;
        }
        mensagem = QStringLiteral("Erro : ") + QString::fromUtf8(e.what()) + QStringLiteral("\r\nStatus do ECF: ") +
                   ecf::NomeEstadoECF(estadoImpressora);
        // Only a coupon in the middle of sale or payment is cancelled. Reading the state first
        // also avoids a second cancellation when antesDeCancelarTransacao has already done it
        // during a failed card payment.
        if (estadoImpressora == EstadoECF::estVenda || estadoImpressora == EstadoECF::estPagamento) {
            try {
                FQvxECF->CancelaCupom();
            } catch (const std::exception& c) {
                // The cancellation error is added to the message, so the first cause is not lost.
                mensagem += QStringLiteral("\r\n") + QString::fromUtf8(c.what());
            }
        }
        return false;
    }
}

void GerarECF::paga()
{
    // Card entries of an earlier sale would otherwise be matched to the responses of this one in
    // confirmaTransacoes.
    cds_transacoes_tef.clear();
    int contadorTEF = 0;
    for (const PagamentoECF& p : aPagto) {
        if (!p.usa_tef) {
            FQvxECF->EfetuaPagamento(p.codigoECF, p.valor);
            continue;
        }
        const GerenciadorTEF gp = FQvxTef->GPAtual();
        // The manager is initialised at the first card payment, so a sale without cards does not
        // start it from here.
        if (!FQvxTef->Inicializado(gp))
            FQvxTef->Inicializar(gp);
        // A cancel request left over from an earlier operation must not interrupt this one.
        FQvxTef.b_cancelado = false;
        FQvxTef.numero_pagamento_atual = p.numero_pagamento;
        // Pairs the payment number with the position of its TEF response, counting card payments
        // only. With payment 1 in cash and 2 and 3 by card, the entries are {2, 0} and {3, 1}. The
        // entry is added before CRT, so it is already there if a confirmation arrives during that
        // call.
        cds_transacoes_tef << TransacaoTEF{p.numero_pagamento, contadorTEF++};
        if (!FQvxTef->CRT(p.valor, p.codigoECF, FQvxECF->NumCupom(), 0)) {
            // Earlier cards of the same sale may already have gone through, so pending
            // transactions are cancelled before leaving. The exception then lands in EmitirECF,
            // which reports it and cancels the coupon if it is still open.
            FQvxTef->CancelarTransacoesPendentes();
            throw EDispositivoErro(QStringLiteral("Operação TEF cancelada!"));
        }
    }
    // With a card payment the coupon is not closed here: printer operations then come from the TEF
    // manager through OnComandaECF, whose handler passes the same closing text.
    if (contadorTEF == 0)
        FQvxECF->FechaCupom(RecProj.sInfoDevSistema1);
}

// A printed coupon cannot be undone: a COO that cannot be recorded is shown and logged so
// that it can be recorded by hand, and the closing goes on.
void GerarECF::gravaCupom()
{
    try {
        // The number is stored twice, as an integer and as text in ven_038. GerarCFe::Estado reads
        // that same column and takes any non-blank value as an issued document. The time comes
        // from the database server, not from this terminal.
        ExecutaComandoSQL(QStringLiteral("update venda set numero_cupom = :coo, tipofiscal = 'ECF',"
                                         " ven_038 = :coo_texto, ven_037 = localtimestamp"
                                         " where ven_001 = :venda and emp_001 = :empresa"),
                          Params{{QStringLiteral("coo"), numero_cupom},
                                 {QStringLiteral("coo_texto"), QString::number(numero_cupom)},
                                 {QStringLiteral("venda"), id_venda},
                                 {QStringLiteral("empresa"), id_empresa}});
    } catch (const std::exception& e) {
        // The error text is filled in last, so a "%1" inside it cannot be replaced by one of the
        // numbers.
        const QString texto = QStringLiteral("O cupom fiscal COO %1 foi impresso, mas não foi possível registrá-lo na "
                                             "venda %2. Anote o COO. Detalhes do erro:\r\n%3")
                                  .arg(numero_cupom)
                                  .arg(id_venda)
                                  .arg(QString::fromUtf8(e.what()));
        // Logged before the warning is shown, so the record exists even if the program ends while
        // the message is open.
        RegistraLogECF(texto);
        avisar(texto);
    }
}

// ---- cancel -------------------------------------------------------------------------------

bool GerarECF::Cancelar(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    int cupom = 0;
    BuscaCampo(cupom, QStringLiteral("select numero_cupom from venda where ven_001 = :venda and emp_001 = :empresa"),
               {}, false, {{QStringLiteral("venda"), venda}, {QStringLiteral("empresa"), empresa}});
    // A printer that does not answer leaves 0 here, and the cancellation is then refused below
    // instead of failing with an exception.
    int cooAtual = 0;
    try {
        cooAtual = FQvxECF->NumCupom().trimmed().toInt();
    } catch (const std::exception&) {
        cooAtual = 0;
    }
    // The test for 0 is needed on its own: a sale without a coupon and a printer that could not be
    // read would both give 0 and compare as equal. Otherwise the numbers must match, so with
    // coupon 1234 on the sale and 1235 on the printer nothing is cancelled.
    if (cupom == 0 || cupom != cooAtual) {
        mensagem = QStringLiteral(
            "Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, esta "
            "venda não foi o último movimento no ECF.");
        return false;
    }
    // The printer goes first, so ven_034 is not filled for a coupon it refused to cancel.
    FQvxECF->CancelaCupom();
    ExecutaComandoSQL(QStringLiteral("update venda set ven_034 = :coo where ven_001 = :venda and emp_001 = :empresa"),
                      Params{{QStringLiteral("coo"), QString::number(cooAtual)},
                             {QStringLiteral("venda"), venda},
                             {QStringLiteral("empresa"), empresa}});
    return true;
}

// ---- the card manager's events ------------------------------------------------------------

void GerarECF::ligaEventosTEF()
{
    // The handlers keep this and a reference to FQvxTef.log, so the object must stay alive at the
    // same address for as long as the manager can raise events.
    ecf::TQvxTEFD& tef = *FQvxTef;
    QStringList& log = FQvxTef.log;
    tef.OnAguardaResp = [this](const QString& arquivo, int segundos, bool& interromper) {
        aguardaResposta(arquivo, segundos, interromper);
    };
    tef.OnAntesCancelarTransacao = [this] { antesDeCancelarTransacao(); };
    tef.OnAntesFinalizarRequisicao = [&log](const ecf::RequisicaoTEF& r) {
        log << QStringLiteral("Enviando: ") + r.header + QStringLiteral(" ID: ") + QString::number(r.id);
    };
    tef.OnComandaECF = [this, &log](ecf::OperacaoECF operacao) {
        log << QStringLiteral("ComandaECF: ") + ecf::NomeOperacaoECF(operacao);
        // As in the other printer handlers, the command runs inside comandoImpressora, so the
        // manager gets 1 or 0 and not an exception.
        return comandoImpressora([&] { ecf::ExecutaOperacaoECF(*FQvxECF, operacao, RecProj.sInfoDevSistema1); });
    };
    tef.OnComandaECFAbreVinculado = [this, &log](const QString& coo, const QString& indice, double valor) {
        log << QStringLiteral("QvxTEFD1ComandaECFAbreVinculado, COO:") + coo + QStringLiteral(" IndiceECF: ") + indice +
                   QStringLiteral(" Valor: ") + valorLog(valor);
        return comandoImpressora([&] { FQvxECF->AbreCupomVinculado(coo, indice, valor); });
    };
    tef.OnComandaECFImprimeVia = [this, &log](ecf::TipoRelatorioTEF tipo, int via, const QStringList& linhas) {
        // The report type selects the printer call: text for a linked voucher and text for a
        // management report are sent through different commands.
        const bool vinculado = tipo == ecf::TipoRelatorioTEF::trVinculado;
        log << QStringLiteral("QvxTEFD1ComandaECFImprimeVia, Tipo: ") +
                   (vinculado ? QStringLiteral("trVinculado") : QStringLiteral("trGerencial")) +
                   QStringLiteral(" Via: ") + QString::number(via);
        log << linhas;
        const QString texto = linhas.join(QLatin1Char('\n'));
        return comandoImpressora([&] {
            if (vinculado)
                FQvxECF->LinhaCupomVinculado(texto);
            else
                FQvxECF->LinhaRelatorioGerencial(texto);
        });
    };
    tef.OnComandaECFPagamento = [this, &log](const QString& indice, double valor) {
        log << QStringLiteral("ComandaECFPagamento, IndiceECF: ") + indice + QStringLiteral(" Valor: ") + valorLog(valor);
        return comandoImpressora([&] { ecf::EfetuaPagamentoECF(*FQvxECF, indice, valor); });
    };
    tef.OnComandaECFSubtotaliza = [this, &log](double valor) {
        log << QStringLiteral("ComandaECFSubtotaliza: DescAcre: ") + valorLog(valor);
        return comandoImpressora([&] { ecf::SubtotalizaECF(*FQvxECF, valor, RecProj.sInfoDevSistema2); });
    };
    tef.OnDepoisConfirmarTransacoes = [this](const QVector<ecf::RespostaTEF>& respostas) {
        confirmaTransacoes(respostas);
    };
    tef.OnExibeMsg = [this](ecf::OperacaoMensagem operacao, const QString& texto) {
        return exibeMensagem(operacao, texto);
    };
    tef.OnInfoECF = [this](ecf::InfoECF informacao) {
        return ecf::RespondeInfoECF(*FQvxECF, *FQvxTef, FQvxTef->GPAtual(), informacao);
    };
    // One handler serves both request and response changes. Each change of state drops a cancel
    // request made during the previous state.
    const auto mudaEstado = [this, &log](ecf::EstadoTransacaoTEF estadoTEF) {
        log << ecf::NomeEstadoTransacaoTEF(estadoTEF);
        FQvxTef.b_cancelado = false;
    };
    tef.OnMudaEstadoReq = mudaEstado;
    tef.OnMudaEstadoResp = mudaEstado;
    tef.OnRestauraFocoAplicacao = [](bool& tratado) {
        // activeWindow is null while no window of the application has the focus; nothing is raised
        // then.
        if (QWidget* janela = QApplication::activeWindow()) {
            janela->raise();
            janela->activateWindow();
        }
        tratado = false;
    };
}

// Translates a printer command into the answer the TEF manager expects from its events: 1 when it
// ran, 0 when it threw. The error text survives only in the TEF log.
int GerarECF::comandoImpressora(const std::function<void()>& comando)
{
    try {
        comando();
        return 1;
    } catch (const std::exception& e) {
        FQvxTef.log << QStringLiteral("Erro: ") + QString::fromUtf8(e.what());
        return 0;
    }
}

void GerarECF::aguardaResposta(const QString& arquivo, int segundos, bool& interromper)
{
    const GerenciadorTEF gp = FQvxTef->GPAtual();
    // These two managers get a status text only for the value "23"; for the others the file name
    // and the seconds are shown on each call.
    if (gp != GerenciadorTEF::gpCliSiTef && gp != GerenciadorTEF::gpVeSPague) {
        FQvxTef.msg_status = QStringLiteral("Aguardando: ") + arquivo + QLatin1Char(' ') + QString::number(segundos);
    } else if (arquivo == QLatin1String("23")) {
        FQvxTef.msg_status = QStringLiteral("Tecle \"ESC\" para cancelar.");
        // Forgets a cancel request made before the prompt appeared, so only one made from now on
        // counts.
        FQvxTef.b_cancelado = false;
    }
    // Pending input has to be processed before the flag is read; a cancel request handled here
    // then takes effect in this same call instead of the next.
    QCoreApplication::processEvents();
    interromper = FQvxTef.b_cancelado;
}

void GerarECF::antesDeCancelarTransacao()
{
    // Frees the printer from whatever it was doing before a transaction is cancelled: an open
    // coupon is cancelled, an open report closed and a blocked or pending state corrected. A
    // failure is only logged, so it does not stop the TEF cancellation. Estado is inside the try
    // because it can fail as well.
    try {
        switch (FQvxECF->Estado()) {
        case EstadoECF::estVenda:
        case EstadoECF::estPagamento:
            FQvxECF->CancelaCupom();
            break;
        case EstadoECF::estRelatorio:
            FQvxECF->FechaRelatorio();
            break;
        case EstadoECF::estBloqueada:
        case EstadoECF::estRequerZ:
        case EstadoECF::estRequerX:
        case EstadoECF::estNaoFiscal:
            FQvxECF->CorrigeEstadoErro();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        FQvxTef.log << QStringLiteral("Erro: ") + QString::fromUtf8(e.what());
    }
}

void GerarECF::confirmaTransacoes(const QVector<ecf::RespostaTEF>& respostas)
{
    // The index runs over all responses, including unconfirmed ones, because indice_tef is a
    // position in this list. If response 0 is unconfirmed and 1 is confirmed, only the payment
    // with indice_tef 1 is updated.
    for (int i = 0; i < respostas.size(); ++i) {
        const ecf::RespostaTEF& r = respostas[i];
        if (!r.confirmada)
            continue;
        const QString confirmacao = r.header + QStringLiteral(" ID: ") + QString::number(r.id);
        FQvxTef.log << QStringLiteral("Confirmado: ") + confirmacao
                    << QStringLiteral("Rede: ") + r.rede + QStringLiteral("NSU: ") + r.NSU + QStringLiteral("Valor: ") +
                           br::formatFloat(QStringLiteral("###,###,##0.00"), r.valorTotal)
                    << QStringLiteral("Campo 11: ") + r.campo11;
        for (const TransacaoTEF& t : cds_transacoes_tef) {
            if (t.indice_tef != i)
                continue;
            // The item number alone does not identify a payment, so the update is limited to the
            // closings of the current sale and company. It relies on id_venda and id_empresa still
            // being those set by Emitir.
            ExecutaComandoSQL(
                QStringLiteral("update encerravendaitem set tef_transacao = :transacao, tef_confirmacao = :confirmacao,"
                               " tef_rede = :rede, tef_campo_11 = :campo11"
                               " where ite_001 = :item and emp_001 = :id_empresa and enc_001 in"
                               " (select enc_001 from encerravenda where ven_001 = :id_venda and emp_001 = :id_empresa)"),
                Params{{QStringLiteral("transacao"), r.NSU},
                       {QStringLiteral("confirmacao"), confirmacao},
                       {QStringLiteral("rede"), r.rede},
                       {QStringLiteral("campo11"), r.campo11},
                       {QStringLiteral("item"), t.npagto},
                       {QStringLiteral("id_venda"), id_venda},
                       {QStringLiteral("id_empresa"), id_empresa}});
        }
    }
}

PromptAnswer GerarECF::exibeMensagem(ecf::OperacaoMensagem operacao, const QString& texto)
{
    using ecf::OperacaoMensagem;
    const QString linha = QStringLiteral("Mensagem: ") + texto;
    // Messages that ask nothing return Sim; only a yes/no question can change it.
    PromptAnswer resposta = PromptAnswer::Sim;
    switch (operacao) {
    case OperacaoMensagem::opmOK:
        informar(texto);
        break;
    case OperacaoMensagem::opmYesNo:
        // The question about other payment forms is answered with no without being shown, because
        // the payments were already fixed when the sale was closed; any other question goes to the
        // operator.
        resposta = texto == ecf::kPerguntaOutrasFormasPagamento || !perguntarSimNao(texto) ? PromptAnswer::Nao
                                                                                          : PromptAnswer::Sim;
        break;
    case OperacaoMensagem::opmExibirMsgCliente:
    case OperacaoMensagem::opmRemoverMsgCliente:
        // Messages to remove are added to the log like those to show; nothing already there is
        // deleted.
        FQvxTef.log_cliente << linha;
        break;
    case OperacaoMensagem::opmDestaqueVia:
        FQvxTef.log_operador << linha;
        // Counts down three seconds in 15 steps of 200 ms, giving the operator time to handle the
        // printed copy. The remaining time is rounded up: 2800 ms shows 3, 2000 shows 2, 200 shows
        // 1 and 0 shows 0.
        for (int restanteMs = 2800; restanteMs >= 0; restanteMs -= 200) {
            ecf::Espera(200);
            FQvxTef.log_operador << linha + QLatin1Char(' ') + QString::number((restanteMs + 999) / 1000);
        }
        break;
    case OperacaoMensagem::opmExibirMsgOperador:
    case OperacaoMensagem::opmRemoverMsgOperador:
        FQvxTef.log_operador << linha;
        break;
    }
    // Lets the windows repaint before control returns to the TEF manager.
    QCoreApplication::processEvents();
    return resposta;
}

}  // namespace qvx::issuing
