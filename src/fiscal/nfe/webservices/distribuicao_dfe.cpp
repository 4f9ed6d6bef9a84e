/*
 * Asks the national environment for a taxpayer's documents, summaries and events and turns the
 * entries of the reply into named files. DefinirURL settles the address and VersaoServico, which
 * DefinirDadosMsg writes into the request, so the address has to be resolved first. TratarResposta
 * reads the reply twice: the first reading feeds the file names and the saving, the second feeds
 * the status, the log and retDistDFeInt(). NomeArq carries the current entry's name from
 * TratarResposta to GravarDocumento.
 */
#include "fiscal/nfe/webservices/distribuicao_dfe.h"

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

// Inside a constructor the virtual call resolves to this class's own Clear, which also creates
// FretDistDFeInt, so retDistDFeInt() has an object to return before the first run.
TDistribuicaoDFe::TDistribuicaoDFe(TQvxNFe& AOwner) : TNFeWebService(AOwner) { Clear(); }

void TDistribuicaoDFe::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stDistDFeInt;
    FPLayout = LayDistDFeInt;
    ArqEnv = "con-dist-dfe";
    ArqResp = "dist-dfe";
    BodyElement = "nfeDistDFeInteresse";
    HeaderElement.clear();
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>("NFe");
    ListaArqs.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    auto& configuracoes = ConfiguracoesNFe();
    double versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    // The qualified call runs the version found in TQvxDFe, not an override or same-named member
    // of the component. "AN" stands where other services pass a state, because this service
    // belongs to the national environment.
    QvxNFe().TQvxDFe::LerServicoDeParams(QvxNFe().GetNomeModeloDFe(), "AN", configuracoes.WebServices().Ambiente(),
                                         LayOutToServico(FPLayout), versao, URL, Servico, SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = Wsdl("NFeDistribuicaoDFe");
    // Built from Servico, so the two assignments cannot be swapped.
    SoapAction = Servico + "/nfeDistDFeInteresse";
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(VersaoServico, "xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\"", "nfeDadosMsg", "consChNFe",
                       "chNFe", true);
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF;
    pedido.ultNSU = Trim(ultNSU);
    pedido.NSU = Trim(NSU);
    pedido.Chave = Trim(chNFe);
    AjustarOpcoes(pedido.Gerador.Opcoes);
    pedido.GerarXML();
    DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

// OnlyNumber is applied to the whole variable part, which keeps path characters of the reply out
// of the file name. For an event, type 110111, the key and sequence 1 padded to two digits are
// joined before the suffix, so two events of one document get different names.
std::string TDistribuicaoDFe::NomeDoArquivo(const TdocZipCollectionItem& item)
{
    switch (item.schema) {
    case schresNFe: return OnlyNumber(item.resDFe.chDFe) + "-resNFe.xml";
    case schresEvento: {
        const TresEvento& evento = item.resEvento;
        // The type as read from the reply is preferred, and the enum's text is used only when that
        // is empty.
        const std::string tipo = evento.tpEventoLido.empty() ? TpEventoToStr(evento.tpEvento) : evento.tpEventoLido;
        return OnlyNumber(tipo + evento.chDFe + Poem_Zeros(evento.nSeqEvento, 2)) +
               "-resEventoNFe.xml";
    }
    case schprocNFe: return OnlyNumber(item.resDFe.chDFe) + "-nfe.xml";
    case schprocEventoNFe: return OnlyNumber(item.procEvento.Id) + "-procEventoNFe.xml";
    default: return {};
    }
}

bool TDistribuicaoDFe::TratarResposta()
{
    RetWS = ConteudoDaResposta({"nfeDistDFeInteresseResult", "nfeResultMsg"});
    VerificarSemResposta();

    // Every entry is unpacked before any is written: a damaged one leaves no file behind.
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>("NFe");
    FretDistDFeInt->Leitor.Arquivo = RetWS;
    FretDistDFeInt->LerXml();
    TdocZipCollection& entradas = FretDistDFeInt->docZip;
    for (int i = 0; i < entradas.Count(); ++i) {
        TdocZipCollectionItem& item = entradas[i];
        // Reset on each pass, so after the loop NomeArq is empty when the last entry was skipped.
        NomeArq.clear();
        if (item.XML.empty())
            continue;
        NomeArq = NomeDoArquivo(item);
        if (NomeArq.empty())
            continue;
        // The name is listed before the saving options are looked at, so ListaArqs also fills when
        // nothing is written.
        ListaArqs.push_back(NomeArq);
        GravarDocumento(item);
    }

    // This reading replaces the object, so a reference taken from retDistDFeInt() before the run
    // is no longer valid after it.
    FretDistDFeInt = std::make_unique<TRetDistDFeInt>("NFe");
    FretDistDFeInt->Leitor.Arquivo = DecodificarResposta(RetWS);
    FretDistDFeInt->LerXml();
    Msg = FretDistDFeInt->xMotivo;
    return FretDistDFeInt->cStat == 137 || FretDistDFeInt->cStat == 138;
}

void TDistribuicaoDFe::GravarDocumento(TdocZipCollectionItem& item)
{
    auto& arquivos = ConfiguracoesNFe().Arquivos();
    if (!arquivos.Salvar)
        return;
    // Summaries and full events both need SalvarEvento on top of Salvar; documents need Salvar
    // alone.
    const bool evento = item.schema == schresEvento || item.schema == schprocEventoNFe;
    if (evento && !arquivos.SalvarEvento)
        return;
    QvxNFe().Gravar(NomeArq, item.XML, GerarPathDistribuicao(item));
}

std::string TDistribuicaoDFe::GerarPathDistribuicao(TdocZipCollectionItem& AItem)
{
    auto& arquivos = ConfiguracoesNFe().Arquivos();
    TDateTime data = RelogioDFe::agora();
    // DataHoraOrigem marks a date that was not filled. An entry holds its date in just the part
    // that matches its kind, so the three are tried in turn: for a full event the first two are at
    // the origin and procEvento.dhEvento is taken. Without EmissaoPathNFe the folder follows the
    // current time.
    if (arquivos.EmissaoPathNFe) {
        data = AItem.resDFe.dhEmi;
        if (data == DataHoraOrigem)
            data = AItem.resEvento.dhEvento;
        if (data == DataHoraOrigem)
            data = AItem.procEvento.dhEvento;
    }
    switch (AItem.schema) {
    case schresNFe:
    case schprocNFe: return arquivos.GetPathDownload(AItem.resDFe.xNome, AItem.resDFe.CNPJCPF, data);
    case schresEvento:
        return arquivos.GetPathDownloadEvento(AItem.resEvento.tpEvento, AItem.resDFe.xNome, AItem.resEvento.CNPJCPF,
                                              data);
    case schprocEventoNFe:
        return arquivos.GetPathDownloadEvento(AItem.procEvento.tpEvento, AItem.resDFe.xNome, AItem.procEvento.CNPJ,
                                              data);
    default: return {};
    }
}

std::string TDistribuicaoDFe::GerarMsgLog()
{
    const TRetDistDFeInt& resposta = *FretDistDFeInt;
    return LinhasDeLog({{"Versão Layout: %s ", resposta.versao},
                        {"Ambiente: %s ", TpAmbToStr(resposta.tpAmb)},
                        {"Versão Aplicativo: %s ", resposta.verAplic},
                        {"Status Código: %s ", std::to_string(resposta.cStat)},
                        {"Status Descrição: %s ", resposta.xMotivo},
                        {"Resposta: %s ", DataHoraBrasileira(resposta.dhResp)},
                        {"Último NSU: %s ", resposta.ultNSU},
                        {"Máximo NSU: %s ", resposta.maxNSU}});
}

std::string TDistribuicaoDFe::GerarMsgErro(const std::exception& /*E*/)
{
    return "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace qvx
