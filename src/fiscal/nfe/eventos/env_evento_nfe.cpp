/*
 * Builds the XML of a batch of NF-e events and reads a saved event back into the batch. GerarXML
 * writes the envelope and hands each item to gerarEvento, which sets the event's Id, writes the
 * common fields and leaves the part that depends on the type to gerarDetalhe and, for EPEC,
 * gerarEPEC. They append to the one Gerador, so the order of the calls is the order of the
 * elements. Invalid data do not stop the writing; they raise alerts, which make GerarXML return
 * false. Reading goes through the reply reader and adds an item to Evento.
 */
#include "fiscal/nfe/eventos/env_evento_nfe.h"

#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/pcn_auxiliar.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {
namespace {


// gerarAutor asks this because the author of these events is the recipient, so the series in the
// issuer's key says nothing about whether that author is a CPF.
bool ehManifestacaoDoDestinatario(TpcnTpEvento tipo)
{
    return tipo == teManifDestConfirmacao || tipo == teManifDestCiencia || tipo == teManifDestDesconhecimento ||
           tipo == teManifDestOperNaoRealizada;
}

// 1 gives 01 and 12 stays 12; nothing is cut, so 100 would keep its three digits.
std::string comDoisDigitosAoMenos(int numero)
{
    std::string texto = std::to_string(numero);
    if (texto.size() < 2)
        texto.insert(0, 2 - texto.size(), '0');
    return texto;
}

}  // namespace

std::string TEventoNFe::dataHoraComFuso(TDateTime dataHora, std::string_view fusoLido, int codigoUF) const
{
    return DateTimeTodh(dataHora) + FusoLidoOuDoEstado(fusoLido, CodigoParaUF(codigoUF), dataHora);
}

// A false result still leaves the whole text in ArquivoFormatoXML; the caller decides what to do
// with the alerts.
bool TEventoNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    const std::string ns = "xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"";
    // The attributes travel with the name in the opening call, while the closing call takes the
    // bare name after a slash.
    Gerador.wGrupo("envEvento " + ns);
    Gerador.wCampo(tcInt, "HP03", "idLote", 1, 15, 1, idLote, "Numero do Lote");
    for (int i = 0; i < Evento.Count(); ++i)
        gerarEvento(Evento[i]);
    Gerador.wGrupo("/envEvento");
    return Gerador.ListaDeAlertas.empty();
}

void TEventoNFe::gerarEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& evento = item.InfEvento;
    const std::string chave = OnlyNumber(evento.chNFe);
    // Two letters, the six digits of the type, the 44 of the key and two of the sequence make 54
    // characters. The Id is stored in the item, so the caller finds it there after GerarXML.
    evento.id = "ID" + evento.TipoEvento() + chave + comDoisDigitosAoMenos(evento.nSeqEvento);
    // Digits 21 and 22 of the key are the model. A shorter key leaves it empty, and an EPEC is
    // then written in the form used for models other than 55.
    const std::string modelo = chave.size() >= 22 ? chave.substr(20, 2) : std::string();

    Gerador.wGrupo("evento xmlns=\"" + std::string(kNameSpaceNFe) + "\" versao=\"" + Versao + "\"");
    Gerador.wGrupo("infEvento Id=\"" + evento.id + "\"");
    // A key with fewer than 44 digits shows up here as an Id that is too short.
    if (evento.id.size() < 54)
        Gerador.wAlerta("HP07", "ID", "", "ID de Evento inválido");
    Gerador.wCampo(tcInt, "HP08", "cOrgao", 1, 2, 1, evento.cOrgao());
    Gerador.wCampo(tcStr, "HP09", "tpAmb", 1, 1, 1, TpAmbToStr(evento.tpAmb));
    gerarAutor(evento);
    Gerador.wCampo(tcStr, "HP12", "chNFe", 44, 44, 1, evento.chNFe);
    if (!ValidarChave(evento.chNFe))
        Gerador.wAlerta("HP12", "chNFe", "", "Chave de NFe inválida");
    Gerador.wCampo(tcStr, "HP13", "dhEvento", 1, 50, 1,
                   dataHoraComFuso(evento.dhEvento, evento.dhEventoFuso, evento.cOrgao()));
    Gerador.wCampo(tcInt, "HP14", "tpEvento", 6, 6, 1, StrToInt64Def(evento.TipoEvento(), 0));
    Gerador.wCampo(tcInt, "HP15", "nSeqEvento", 1, 2, 1, evento.nSeqEvento);
    // An event without a version of its own takes that of the batch.
    Gerador.wCampo(tcStr, "HP16", "verEvento", 1, 4, 1, evento.versaoEvento.empty() ? Versao : evento.versaoEvento);

    Gerador.wGrupo("detEvento versao=\"" + Versao + "\"");
    Gerador.wCampo(tcStr, "HP19", "descEvento", 4, 60, 1, evento.DescEvento());
    gerarDetalhe(evento, modelo);
    Gerador.wGrupo("/detEvento");
    Gerador.wGrupo("/infEvento");

    // An item without a signature URI is written unsigned. The signature has its own generator,
    // which takes over the indentation setting here, and its text goes in after infEvento closes,
    // still inside evento.
    if (!item.signature.URI.empty()) {
        item.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        item.signature.GerarXML();
        Gerador.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo("/evento");
}

// The event's own CNPJ field comes first, then the CNPJ held in the key. With a key of a CPF
// series, the 14 digits lose their three leading zeros and go out as a CPF, except for the
// recipient's manifestations. The length of the result, 11 or 14, picks the element.
void TEventoNFe::gerarAutor(const TInfEvento& evento)
{
    std::string autor = OnlyNumber(evento.CNPJ);
    if (autor.empty())
        autor = ExtrairCNPJChaveAcesso(evento.chNFe);
    // An individual issuing under a CPF series carries "000" + CPF in the key.
    if (autor.size() == 14 && SerieEmitidaPorCPF(ExtrairSerieChaveAcesso(evento.chNFe))
        && !ehManifestacaoDoDestinatario(evento.tpEvento))
        autor = autor.substr(3, 11);

    if (autor.size() == 11) {
        Gerador.wCampo(tcStr, "HP11", "CPF", 11, 11, 1, autor);
        if (!ValidarCPF(autor))
            Gerador.wAlerta("HP11", "CPF", "CPF", TGerador::kConteudoInvalido);
    } else if (autor.size() == 14) {
        Gerador.wCampo(tcStr, "HP10", "CNPJ", 14, 14, 1, autor, "CNPJ(MF)");
        if (!ValidarCNPJ(autor))
            Gerador.wAlerta("HP10", "CNPJ", "CNPJ(MF)", TGerador::kConteudoInvalido);
    }
}

// Writes what follows descEvento in detEvento. The model matters to the EPEC alone; types that
// reach the default have no further fields.
void TEventoNFe::gerarDetalhe(const TInfEvento& evento, const std::string& modelo)
{
    const TDetEvento& det = evento.detEvento;
    switch (evento.tpEvento) {
    case teCCe:
        Gerador.wCampo(tcStr, "HP20", "xCorrecao", 15, 1000, 1, det.xCorrecao);
        Gerador.wCampo(tcStr, "HP20a", "xCondUso", 1, 5000, 1, det.xCondUso());
        break;
    case teCancelamento:
        Gerador.wCampo(tcStr, "HP20", "nProt", 15, 15, 1, det.nProt);
        Gerador.wCampo(tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
        break;
    // Alone among the four manifestations of the recipient, this one carries a justification.
    case teManifDestOperNaoRealizada:
        Gerador.wCampo(tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
        break;
    case teEPECNFe:
        gerarEPEC(evento, modelo);
        break;
    case tePedProrrog1:
    case tePedProrrog2:
        Gerador.wCampo(tcStr, "P19", "nProt", 15, 15, 1, det.nProt);
        // The item number goes as an attribute of the group and the quantity as its content.
        for (int i = 0; i < det.itemPedido.Count(); ++i) {
            const TitemPedidoCollectionItem& item = det.itemPedido[i];
            Gerador.wGrupo("itemPedido numItem=\"" + std::to_string(item.numItem) + "\"");
            Gerador.wCampo(tcDe2, "P22", "qtdeItem", 1, 15, 1, item.qtdeItem);
            Gerador.wGrupo("/itemPedido");
        }
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        // The 54 characters are the length of an event Id as gerarEvento builds it: the request
        // being cancelled is named by its Id.
        Gerador.wCampo(tcStr, "P19", "idPedidoCancelado", 54, 54, 1, det.idPedidoCancelado);
        Gerador.wCampo(tcStr, "P20", "nProt", 15, 15, 1, det.nProt);
        break;
    // Besides the protocol of the document being cancelled, this type names a second document by
    // its key, which is checked like the event's own. The author type is fixed at 1, whereas the
    // EPEC writes the one in its detail.
    case teCancSubst:
        Gerador.wCampo(tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, det.cOrgaoAutor);
        Gerador.wCampo(tcStr, "HP21", "tpAutor", 1, 1, 1, "1");
        Gerador.wCampo(tcStr, "HP22", "verAplic", 1, 20, 1, det.verAplic);
        Gerador.wCampo(tcStr, "HP23", "nProt", 15, 15, 1, det.nProt);
        Gerador.wCampo(tcStr, "HP30", "xJust", 15, 255, 1, det.xJust);
        Gerador.wCampo(tcStr, "HP31", "chNFeRef", 44, 44, 1, det.chNFeRef, "Chave do DFe");
        if (!ValidarChave(det.chNFeRef))
            Gerador.wAlerta("HP31", "chNFeRef", "", "Chave de NFe Refenciada inválida");
        break;
    default: break;
    }
}

// Both models share the fields up to IE and differ in where the amounts go: inside dest and
// followed by vST for model 55, after dest and without vST otherwise.
void TEventoNFe::gerarEPEC(const TInfEvento& evento, const std::string& modelo)
{
    const TDetEvento& det = evento.detEvento;
    Gerador.wCampo(tcInt, "P20", "cOrgaoAutor", 1, 2, 1, det.cOrgaoAutor);
    Gerador.wCampo(tcStr, "P21", "tpAutor", 1, 1, 1, TipoAutorToStr(det.tpAutor));
    Gerador.wCampo(tcStr, "P22", "verAplic", 1, 20, 1, det.verAplic);
    // No offset text is passed for the emission date, so it is worked out from the state of
    // cOrgaoAutor.
    Gerador.wCampo(tcStr, "P23", "dhEmi", 1, 50, 1, dataHoraComFuso(det.dhEmi, {}, det.cOrgaoAutor));
    Gerador.wCampo(tcStr, "P24", "tpNF", 1, 1, 1, tpNFToStr(det.tpNF));
    Gerador.wCampo(tcStr, "P25", "IE", 2, 14, 1, det.IE);

    if (modelo == "55") {
        // The NF-e's recipient is always written and carries the amounts.
        Gerador.wGrupo("dest");
        gerarIdentificacaoDestinatario(det.dest);
        if (!det.dest.IE.empty())
            Gerador.wCampo(tcStr, "P31", "IE", 2, 14, 1, det.dest.IE);
        gerarValoresEPEC(det);
        Gerador.wCampo(tcDe2, "P34", "vST", 1, 15, 1, det.vST, "Valor TOTAL Icms substituição Tributária");
        Gerador.wGrupo("/dest");
        return;
    }
    // An NFC-e names its consumer only when it has one.
    if (!det.dest.UF.empty() && (!det.dest.CNPJCPF.empty() || !det.dest.idEstrangeiro.empty())) {
        Gerador.wGrupo("dest");
        gerarIdentificacaoDestinatario(det.dest);
        Gerador.wGrupo("/dest");
    }
    // Written even when the consumer was left out.
    gerarValoresEPEC(det);
}

void TEventoNFe::gerarValoresEPEC(const TDetEvento& det)
{
    Gerador.wCampo(tcDe2, "P32", "vNF", 1, 15, 1, det.vNF, "Valor Total do DF-e");
    Gerador.wCampo(tcDe2, "P33", "vICMS", 1, 15, 1, det.vICMS, "Valor do ICMS");
}

// Writes the state and then a single identification. A foreign id wins over a CPF or CNPJ, and
// state EX writes idEstrangeiro even when it is empty.
void TEventoNFe::gerarIdentificacaoDestinatario(const TDestinatario& dest)
{
    Gerador.wCampo(tcStr, "P27", "UF", 2, 2, 1, dest.UF);
    if (!dest.idEstrangeiro.empty() || dest.UF == "EX") {
        Gerador.wCampo(tcStr, "P30", "idEstrangeiro", 5, 20, 1, dest.idEstrangeiro);
        return;
    }
    const std::string documento = OnlyNumber(dest.CNPJCPF);
    if (documento.size() == 11) {
        Gerador.wCampo(tcStr, "P29", "CPF", 11, 11, 1, documento);
        if (!ValidarCPF(documento))
            Gerador.wAlerta("P29", "CPF", "CPF", TGerador::kConteudoInvalido);
    } else if (documento.size() == 14) {
        Gerador.wCampo(tcStr, "P28", "CNPJ", 14, 14, 1, documento);
        if (!ValidarCNPJ(documento))
            Gerador.wAlerta("P28", "CNPJ", "CNPJ", TGerador::kConteudoInvalido);
    }
}

bool TEventoNFe::LerXML(const std::string& CaminhoArquivo)
{
    TLeitor arquivo;
    arquivo.CarregarArquivo(CaminhoArquivo);
    return LerXMLFromString(arquivo.Arquivo);
}

// Items already in Evento stay, so reading several files in turn gathers them in one batch. The
// new item is added whatever the reader returns; check the result before using it.
bool TEventoNFe::LerXMLFromString(const std::string& AXML)
{
    TRetEventoNFe resposta;
    resposta.Leitor.Arquivo = AXML;
    const bool resultado = resposta.LerXml();

    TInfEventoCollectionItem& item = Evento.New();
    item.InfEvento = resposta.InfEvento;  // the reply reader takes no prorogation items
    item.signature.Assign(resposta.signature);

    // Only the first result is taken, since one item holds one event. It is copied before its
    // fields are cleared, then moved into the item.
    if (resposta.retEvento.Count() > 0) {
        // The pending keys and the saved file belong to the reply, not to the event.
        TRetInfEvento resultadoDoEvento = resposta.retEvento[0].RetInfEvento;
        resultadoDoEvento.chNFePend.Clear();
        resultadoDoEvento.NomeArquivo.clear();
        item.RetInfEvento = std::move(resultadoDoEvento);
    }
    return resultado;
}

// The type comes from the caller, not from the events. Batch 7 of correction letters gives
// 7-cce.xml, while EPEC and prorogation names start with the key of the first event.
std::string TEventoNFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const
{
    const auto chaveDoPrimeiro = [this]() { return Evento.Count() > 0 ? Evento[0].InfEvento.chNFe : std::string(); };
    switch (tpEvento) {
    case teCCe: return std::to_string(idLote) + "-cce.xml";
    case teCancelamento:
    case teCancSubst: return std::to_string(idLote) + "-can-eve.xml";
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return std::to_string(idLote) + "-man-des.xml";
    case teEPECNFe: return chaveDoPrimeiro() + "-ped-epec.xml";
    case tePedProrrog1:
    case tePedProrrog2: return chaveDoPrimeiro() + "-ped-prorr.xml";
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chaveDoPrimeiro() + "-can-prorr.xml";
    // A new event type needs a case here as well as in gerarDetalhe, or asking for its file name
    // throws.
    default: throw EventoException("Obter nome do arquivo de Evento não Implementado!");
    }
}

}  // namespace qvx
