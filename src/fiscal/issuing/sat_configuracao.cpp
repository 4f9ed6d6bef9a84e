/*
 * Drives one SAT component on behalf of the settings window. Each button action first rebuilds the
 * component's whole setup for the company passed in, then sends one command and turns the answer
 * into text, except the log extraction, which opens a window. The component outlives the single
 * action, so nothing of an earlier company may be left in it. The end-to-end test also fills a
 * sample sale, whose tax groups follow the regime that the setup has just stored.
 */
#include "fiscal/issuing/sat_configuracao.h"

#include "fiscal/core/amount.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/frm_log_aparelho.h"
#include "fiscal/issuing/textos_emissao.h"
#include "platform/environment.h"
#include "shell/modal_dialog.h"
#include "shell/ufuncoes.h"

namespace qvx::issuing {
namespace {

using configuracao::EmitenteSat;

constexpr int kCodigoTesteFimAFimOk = 9000;
// The recipient of the end-to-end test: any valid CNPJ serves.
constexpr const char* kCnpjDestinatarioTeste = "00000000000191";

// Strips punctuation from a registration, so "123.456" becomes "123456".
std::string digitos(const QString& texto) { return ApenasNumero(texto).toStdString(); }

// In this format "nn" is the minutes, since "mm" is already the month.
QString dataHora(TDateTime d) { return q(FormatarDataHora(d, "dd/mm/yyyy hh:nn:ss")); }
QString data(TDateTime d) { return q(FormatarDataHora(d, "dd/mm/yyyy")); }

}  // namespace

SatDaConfiguracao::SatDaConfiguracao()
{
    // Both callbacks read the const_sat values when the component asks, not when they are
    // installed, so a reload in AjustaSAT reaches them without installing them again.
    sat_.OnGetcodigoDeAtivacao = [](std::string& chave) { chave = const_sat::CODIGO_ATIVACAO_SAT.toStdString(); };
    sat_.OnGetsignAC = [](std::string& chave) { chave = const_sat::ASSINATURA_AC_SAT.toStdString(); };
}

// Order matters here: settings are reloaded before anything reads them, the component is stopped
// before its library and configuration change, and it starts only once both are complete. Calling
// it again with another company is expected.
void SatDaConfiguracao::AjustaSAT(const EmitenteSat& emitente)
{
    const_sat::lerDadosConfig();

    // The old library name, configuration, file options and CF-e all go, so a field not set below
    // cannot carry over from the previous company.
    sat_.DesInicializar();
    sat_.SetNomeDLL({});
    sat_.Config().Clear();
    sat_.ConfigArquivos().Clear();
    sat_.CFe().Clear();

    // The company's mfe flag alone picks the model. integrador_ is declared before sat_, so it is
    // destroyed after the component that is set up with it.
    const_sat::DefineModeloSAT(sat_, emitente.mfe ? mfe_Integrador_XML : satDinamico_stdcall, integrador_);
    sat_.SetNomeDLL(const_sat::NOME_DLL.toStdString());

    TQvxSATConfig& config = sat_.Config();
    config.ide_CNPJ = const_sat::CNPJ_SOFTHOUSE.toStdString();
    config.ide_numeroCaixa = 1;
    // the device takes the registrations as digits only
    config.emit_CNPJ = digitos(emitente.cnpj);
    config.emit_IE = digitos(emitente.inscricaoEstadual);
    config.emit_IM = digitos(emitente.inscricaoMunicipal);
    // Only regime 3 is the normal one; every other value, 0 included, is sent as Simples Nacional.
    // TesteFimAFim later chooses its tax groups from this field.
    config.emit_cRegTrib = emitente.regimeTributario == 3 ? RTRegimeNormal : RTSimplesNacional;
    config.PaginaDeCodigo = 0;
    config.SetEhUTF8(true);
    config.infCFe_versaoDadosEnt = 0.07;

    TQvxSATConfigArquivos& arquivos = sat_.ConfigArquivos();
    arquivos.SalvarCFe = true;
    arquivos.SalvarCFeCanc = true;
    // Files are split by month but not by CNPJ, so companies configured in turn share the same two
    // folders.
    arquivos.SepararPorCNPJ = false;
    arquivos.SetSepararPorMes(true);
    arquivos.SetPastaCFeVenda(const_sat::PATH_CFE_VENDA.toStdString());
    arquivos.SetPastaCFeCancelamento(const_sat::PATH_CFE_CANC.toStdString());

    sat_.Inicializar();
    sat_.InicializaCFe();
    // Set after the CF-e was cleared and initialised, so that neither step can undo it.
    sat_.CFe().IdentarXML = true;
    sat_.CFe().TamanhoIdentacao = 3;
}

QString SatDaConfiguracao::AtivarSAT(const EmitenteSat& emitente)
{
    AjustaSAT(emitente);
    // The text comes straight from the call here, while ConsultarSAT and TesteFimAFim read theirs
    // from the component's Resposta().
    return q(sat_.AtivarSAT(1, digitos(emitente.cnpj), 35));
}

QString SatDaConfiguracao::AtualizarSoftwareSAT(const EmitenteSat& emitente)
{
    AjustaSAT(emitente);
    return q(sat_.AtualizarSoftwareSAT());
}

QString SatDaConfiguracao::ConsultarSAT(const EmitenteSat& emitente)
{
    AjustaSAT(emitente);
    sat_.ConsultarSAT();
    return q(sat_.Resposta().mensagemRetorno);
}

QString SatDaConfiguracao::StatusOperacional(const EmitenteSat& emitente)
{
    AjustaSAT(emitente);
    // The query leaves its result in Status(), which is formatted right after it.
    sat_.ConsultarStatusOperacional();
    return TextoStatusOperacional(sat_.Status());
}

void SatDaConfiguracao::ExtrairLog(const EmitenteSat& emitente, QWidget* dono)
{
    AjustaSAT(emitente);
    // The log goes to the path named by the window's own constant, and must be written before the
    // window opens.
    sat_.ExtrairLogs(environment::pathUnderBase(TfrmLogAparelho::kArquivoLog).toStdString());
    TfrmLogAparelho janela(dono);
    executarModal(janela);
}

QString SatDaConfiguracao::TesteFimAFim(const EmitenteSat& emitente)
{
    AjustaSAT(emitente);
    // Needs AjustaSAT first: it empties the CF-e and sets the regime tested here, so regime 3
    // gives the normal tax groups.
    PreencheCFeTeste(sat_.Config().emit_cRegTrib == RTRegimeNormal);
    sat_.TesteFimAFim(sat_.CFe().GerarXML(true));
    const QString mensagem = q(sat_.Resposta().mensagemRetorno);
    // Only code 9000 counts as success; with any other code the same message is returned behind
    // "Erro:", which is how the caller can tell them apart.
    if (sat_.Resposta().codigoDeRetorno != kCodigoTesteFimAFimOk)
        return QStringLiteral("Erro:") + mensagem;
    return mensagem;
}

// Fills a one-item sale. The item and the payment are added with New(), so the CF-e must be empty
// on entry or a repeated test would pile them up.
void SatDaConfiguracao::PreencheCFeTeste(bool regimeNormal)
{
    cfe::TCFe& cfe = sat_.CFe();
    cfe.ide.numeroCaixa = 1;
    cfe.Dest.CNPJCPF = kCnpjDestinatarioTeste;
    cfe.Dest.xNome = "EMPRESA TESTE";
    cfe.Entrega.xLgr = "logradouro";
    cfe.Entrega.nro = "112233";
    cfe.Entrega.xCpl = "complemento";
    cfe.Entrega.xBairro = "bairro";
    cfe.Entrega.xMun = "municipio";
    cfe.Entrega.UF = "RJ";

    cfe::TDetCollectionItem& det = cfe.Det.New();
    det.nItem = 1;
    const std::string numero = Poem_Zeros(det.nItem, 3);
    det.Prod.cProd = "QVX" + numero;
    det.Prod.cEAN = "6291041500213";
    det.Prod.xProd = "DESCRICAO DO PRODUTO GIGANTE " + numero;
    det.Prod.NCM = "99";
    det.Prod.CFOP = "5001";
    det.Prod.uCom = "UN";
    det.Prod.qCom = Amount::fromDouble(1);
    det.Prod.vUnCom = 654.32;
    det.Prod.indRegra = irArredondamento;
    det.infAdProd = "Informacoes adicionais";

    // One unit at 654.32, so the item's price is also the PIS and COFINS base.
    const Amount total = Amount::fromDouble(654.32);
    cfe::TImposto& imposto = det.Imposto;
    imposto.ICMS.orig = oeNacional;
    // The normal regime states ICMS by CST with rates and bases; Simples Nacional uses a CSOSN and
    // carries none.
    if (regimeNormal) {
        imposto.ICMS.CST = cst00;
        imposto.ICMS.pICMS = Amount::fromDouble(12);
        imposto.PIS.CST = pis01;
        imposto.PIS.vBC = total;
        imposto.PIS.pPIS = Amount::fromDouble(0.0165);
        imposto.COFINS.CST = cof01;
        imposto.COFINS.vBC = total;
        imposto.COFINS.pCOFINS = Amount::fromDouble(0.076);
    } else {
        imposto.ICMS.CSOSN = csosn102;
        imposto.PIS.CST = pis49;
        imposto.COFINS.CST = cof49;
    }
    // The approximate tax shown to the buyer, 12% of the price: 654.32 * 0.12 = 78.5184 before
    // conversion to Amount.
    imposto.vItem12741 = Amount::fromDouble(654.32 * 0.12);

    cfe::TMPCollectionItem& pagamento = cfe.Pagto.New();
    pagamento.cMP = mpDinheiro;
    // More than the price on purpose of the sample: 2000.00 against 654.32 leaves 1345.68 over.
    pagamento.vMP = Amount::fromDouble(2000.00);
    cfe.InfAdic.infCpl = "Teste Fim a Fim com SAT";
}

QString TextoStatusOperacional(const TQvxSATStatus& s)
{
    // Labels are padded with dots to 15 characters, the length of CERT_VENCIMENTO, so the values
    // line up in a fixed-width font. A new label should keep that width.
    const QStringList linhas = {
        QStringLiteral("NSERIE.........: ") + q(s.NSERIE),
        QStringLiteral("LAN_MAC........: ") + q(s.LAN_MAC),
        QStringLiteral("STATUS_LAN.....: ") + q(StatusLanToStr(s.STATUS_LAN)),
        QStringLiteral("NIVEL_BATERIA..: ") + q(NivelBateriaToStr(s.NIVEL_BATERIA)),
        QStringLiteral("MT_TOTAL.......: ") + q(s.MT_TOTAL),
        QStringLiteral("MT_USADA.......: ") + q(s.MT_USADA),
        QStringLiteral("DH_ATUAL.......: ") + dataHora(s.DH_ATUAL),
        QStringLiteral("VER_SB.........: ") + q(s.VER_SB),
        QStringLiteral("VER_LAYOUT.....: ") + q(s.VER_LAYOUT),
        QStringLiteral("ULTIMO_CFe.....: ") + q(s.ULTIMO_CFe),
        QStringLiteral("LISTA_INICIAL..: ") + q(s.LISTA_INICIAL),
        QStringLiteral("LISTA_FINAL....: ") + q(s.LISTA_FINAL),
        QStringLiteral("DH_CFe.........: ") + dataHora(s.DH_CFe),
        QStringLiteral("DH_ULTIMA......: ") + dataHora(s.DH_ULTIMA),
        QStringLiteral("CERT_EMISSAO...: ") + data(s.CERT_EMISSAO),
        QStringLiteral("CERT_VENCIMENTO: ") + data(s.CERT_VENCIMENTO),
        QStringLiteral("ESTADO_OPERACAO: ") + q(EstadoOperacaoToStr(s.ESTADO_OPERACAO)),
    };
    // CRLF goes between lines only; the last one has no break after it.
    return linhas.join(QStringLiteral("\r\n"));
}

}  // namespace qvx::issuing
