/*
 * Sends a batch of fiscal events to the tax authority and writes each answer back onto the event
 * it belongs to. DefinirURL takes the endpoint, environment and CNPJ from the first event;
 * DefinirDadosMsg depends on the TpAmb, FPLayout and VersaoServico it leaves, so it has to run
 * first. DefinirDadosMsg copies the batch, generates the XML, signs the events one by one and
 * validates the result. TratarResposta pairs reply items with events, builds procEventoNFe from
 * the signed DadosMsg and the decoded reply, and writes files last. Elements are cut out by text
 * search, so signed content is copied unchanged.
 */
#include "fiscal/nfe/webservices/nfe_env_evento.h"

#include <vector>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {
namespace {

// Declared on the Signature element that ProcessarEvento rebuilds around the copied signature
// parts.
constexpr std::string_view kNameSpaceAssinatura = "http://www.w3.org/2000/09/xmldsig#";

// The schema of an event type's detail; schErro for a type without one.
TSchemaNFe schemaDoTipo(TpcnTpEvento tipo)
{
    // A type that falls to schErro leaves the schema chosen by CopiarEvento as it was, and a batch
    // made only of such types is refused by ValidarMensagem. A new event type therefore needs a
    // case here, and one in CopiarEvento if it has detail fields.
    switch (tipo) {
    case teCCe: return schEnvCCe;
    case teCancelamento: return schcancNFe;
    case teManifDestConfirmacao: return schManifDestConfirmacao;
    case teManifDestCiencia: return schManifDestCiencia;
    case teManifDestDesconhecimento: return schManifDestDesconhecimento;
    case teManifDestOperNaoRealizada: return schManifDestOperNaoRealizada;
    case teEPECNFe: return schEnvEPEC;
    case tePedProrrog1: return schPedProrrog1;
    case tePedProrrog2: return schPedProrrog2;
    case teCanPedProrrog1: return schCanPedProrrog1;
    case teCanPedProrrog2: return schCanPedProrrog2;
    case teCancSubst: return schCancSubst;
    default: return schErro;
    }
}

// The events a state authority registers itself; the others go to the national environment.
bool registradoPeloEstado(TpcnTpEvento tipo)
{
    // DefinirURL reads this after its own EPEC test. The manifestations reach the default, as does
    // an event of an unmapped type.
    switch (tipo) {
    case teCCe:
    case teCancelamento:
    case tePedProrrog1:
    case tePedProrrog2:
    case teCanPedProrrog1:
    case teCanPedProrrog2:
    case teCancSubst: return true;
    default: return false;
    }
}

// Every element named `nome` in the text, start and end tags included, in order (elements
// of that name are not nested in these messages).
std::vector<std::string> elementos(const std::string& texto, std::string_view nome)
{
    std::vector<std::string> encontrados;
    const std::string abre = "<" + std::string(nome);
    const std::string fecha = "</" + std::string(nome) + ">";
    for (std::size_t pos = texto.find(abre); pos != std::string::npos; pos = texto.find(abre, pos + 1)) {
        // The character after the name separates a whole name from a longer one: for "evento",
        // both "<evento " and "<evento>" pass, while "<eventoX" is skipped. At the end of the text
        // the '\0' fails the test too.
        const char depois = pos + abre.size() < texto.size() ? texto[pos + abre.size()] : '\0';
        if (depois != ' ' && depois != '>' && depois != '/')
            continue;
        const std::size_t fim = texto.find(fecha, pos);
        // A start tag without its end tag stops the search; the elements found before it are still
        // returned.
        if (fim == std::string::npos)
            break;
        encontrados.push_back(texto.substr(pos, fim + fecha.size() - pos));
        // The search resumes inside the end tag just copied, so the element's content is not
        // scanned again. For "a" in "<a>1</a><a>2</a>", the first match has pos 0 and fim 4, and
        // the next search from 5 finds the second at 8.
        pos = fim;
    }
    return encontrados;
}

// The content of the first element `nome` of the text; empty when it has none.
std::string conteudo(const std::string& texto, std::string_view nome)
{
    const std::vector<std::string> achados = elementos(texto, nome);
    if (achados.empty())
        return {};
    const std::string& elemento = achados.front();
    // Skips the whole start tag, attributes included. "<a>1</a>" gives inicio 3 and fim 4, so "1";
    // "<a></a>" gives 3 and 3, so an empty string.
    const std::size_t inicio = elemento.find('>') + 1;
    const std::size_t fim = elemento.rfind("</");
    return fim > inicio ? elemento.substr(inicio, fim - inicio) : std::string();
}

}  // namespace

TNFeEnvEvento::TNFeEnvEvento(TQvxNFe& AOwner, TEventoNFe& AEvento) : TNFeWebService(AOwner), FEvento(AEvento)
{
    // FEventoRetorno is null until Clear creates the reader, and EventoRetorno and GerarMsgLog
    // dereference it without a check.
    Clear();
}

// Resets the reply side and the file names. The batch and idLote are the caller's input and stay;
// a fresh reader keeps items of an earlier reply from being matched with the next batch.
void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    FPStatus = stNFeEvento;
    FPLayout = LayNFeEvento;
    ArqEnv = "ped-eve";
    ArqResp = "eve";
    cStat = 0;
    xMotivo.clear();
    FCNPJ.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
}

std::string TNFeEnvEvento::GerarPathEvento(const std::string& CNPJ) const
{
    // An empty batch has no first event to ask, so the folder is looked up for teNaoMapeado
    // instead of reading index 0.
    const TpcnTpEvento tipo = FEvento.Evento.Count() > 0 ? FEvento.Evento[0].InfEvento.tpEvento : teNaoMapeado;
    return ConfiguracoesNFe().Arquivos().GetPathEvento(tipo, CNPJ);
}

std::string TNFeEnvEvento::GerarPrefixoArquivo() { return std::to_string(idLote); }

// Chooses the endpoint from the first event alone, so the events of one batch must share a
// destination. FCNPJ and TpAmb are also fixed here: the first names the folder in Gravar, the
// second is stamped on each copied event.
void TNFeEnvEvento::DefinirURL()
{
    auto& configuracoes = ConfiguracoesNFe();
    FPLayout = LayNFeEvento;
    double versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    // Stays default-constructed when the batch is empty, so the lines below need no further check.
    TInfEvento primeiro;
    if (FEvento.Evento.Count() > 0)
        primeiro = FEvento.Evento[0].InfEvento;
    FCNPJ = primeiro.CNPJ;
    TpAmb = primeiro.tpAmb;

    bool ok = false;
    // The model comes from the document's access key; when the key yields no known model, ok is
    // false and the NF-e prefix is used.
    const TpcnModeloDF modelo = StrToModeloDF(ok, ExtrairModeloChaveAcesso(primeiro.chNFe));
    const std::string prefixo = ModeloDFToPrefixo(ok ? modelo : moNFe);
    // The state is the one in the access key, not the one in the settings, since the event belongs
    // to the document.
    std::string estado = EstadoDaSecao(ExtrairUFChaveAcesso(primeiro.chNFe));
    // This case must come before the general one: EPEC is not among the state's events, so it
    // would otherwise go to "AN". Here it keeps the state from the key and takes its own layout.
    if (primeiro.tpEvento == teEPECNFe && configuracoes.WebServices().UFCodigo() == 35 &&
        configuracoes.Geral().ModeloDF() == moNFCe) {
        FPLayout = LayNFCeEPEC;
    } else if (!registradoPeloEstado(primeiro.tpEvento)) {
        FPLayout = LayNFeEventoAN;
        estado = "AN";
    }

    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // The qualified name calls the base class's lookup directly, without virtual dispatch. The
    // version goes in as configured, and VersaoServico is formatted from its value after the call.
    QvxNFe().TQvxDFe::LerServicoDeParams(prefixo, estado, TpAmb, LayOutToServico(FPLayout), versao, URL, Servico,
                                         SoapAction);
    VersaoServico = FormatarVersao(versao);
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    // Below 4.00 the service name replaces whatever the lookup left in Servico, and the action is
    // that same text.
    if (ConfiguracoesNFe().Geral().VersaoDF < ve400) {
        Servico = Wsdl("RecepcaoEvento");
        SoapAction = Servico;
        return;
    }
    CompletarServicoEAction("NFeRecepcaoEvento4", "/nfeRecepcaoEvento");
}

// Copies the common fields and then just the detail fields the event's type uses. A field missing
// here does not reach the generated XML, even if the caller filled it in.
void TNFeEnvEvento::CopiarEvento(const TInfEvento& origem, TInfEvento& destino, TSchemaNFe& schemaEvento) const
{
    // The environment of the first event is applied to all of them, so a batch cannot mix
    // environments.
    destino.tpAmb = TpAmb;
    destino.CNPJ = origem.CNPJ;
    destino.chNFe = origem.chNFe;
    destino.dhEvento = origem.dhEvento;
    destino.dhEventoFuso = origem.dhEventoFuso;
    destino.tpEvento = origem.tpEvento;
    destino.nSeqEvento = origem.nSeqEvento;
    destino.versaoEvento = origem.versaoEvento;
    destino.SetcOrgao(origem.cOrgao());

    const TDetEvento& de = origem.detEvento;
    TDetEvento& para = destino.detEvento;
    switch (origem.tpEvento) {
    case teCCe:
        para.xCorrecao = de.xCorrecao;
        para.SetxCondUso(de.xCondUso());
        break;
    case teCancelamento:
        para.nProt = de.nProt;
        para.xJust = de.xJust;
        break;
    case teManifDestOperNaoRealizada: para.xJust = de.xJust; break;
    case teEPECNFe:
        para.cOrgaoAutor = de.cOrgaoAutor;
        para.tpAutor = de.tpAutor;
        para.verAplic = de.verAplic;
        para.dhEmi = de.dhEmi;
        para.tpNF = de.tpNF;
        para.IE = de.IE;
        para.dest = de.dest;
        para.vNF = de.vNF;
        para.vICMS = de.vICMS;
        para.vST = de.vST;
        break;
    case tePedProrrog1:
    case tePedProrrog2:
        para.nProt = de.nProt;
        para.itemPedido = de.itemPedido;
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        para.idPedidoCancelado = de.idPedidoCancelado;
        para.nProt = de.nProt;
        break;
    case teCancSubst:
        para.cOrgaoAutor = de.cOrgaoAutor;
        para.tpAutor = de.tpAutor;
        para.verAplic = de.verAplic;
        para.nProt = de.nProt;
        para.xJust = de.xJust;
        para.chNFeRef = de.chNFeRef;
        break;
    // The other manifestations arrive here: they carry no detail field to copy, although they do
    // have a schema.
    default: break;
    }
    // Written only for a type with a schema, so after the loop in DefinirDadosMsg the last such
    // type wins and schErro means that none had one.
    if (schemaDoTipo(origem.tpEvento) != schErro)
        schemaEvento = schemaDoTipo(origem.tpEvento);
}

// Works on a copy, so the caller's batch is unchanged until validation has passed and the Ids are
// copied back.
void TNFeEnvEvento::DefinirDadosMsg()
{
    TEventoNFe envio;
    envio.idLote = idLote;
    TSchemaNFe schemaEvento = schErro;
    for (int i = 0; i < FEvento.Evento.Count(); ++i)
        CopiarEvento(FEvento.Evento[i].InfEvento, envio.Evento.New().InfEvento, schemaEvento);
    envio.Versao = VersaoServico;
    AjustarOpcoes(envio.Gerador.Opcoes);
    envio.GerarXML();

    const std::string& texto = envio.Gerador.ArquivoFormatoXML;
    // Splits the text into the header before the first event and the run of events, leaving out
    // the closing tag, which is added again after signing.
    const std::size_t inicioEventos = texto.find("<evento ");
    const std::size_t fimEventos = texto.rfind("</envEvento>");
    const std::string cabecalho = texto.substr(0, inicioEventos);
    const std::string eventos = inicioEventos == std::string::npos || fimEventos == std::string::npos
                                    ? std::string()
                                    : texto.substr(inicioEventos, fimEventos - inicioEventos);

    std::string assinados;
    for (const std::string& evento : elementos(eventos, "evento")) {
        // A failure the log handled leaves nothing signed, never the previous event again.
        DadosMsg.clear();
        // The signed event is left in DadosMsg, which serves as a work buffer here; the pieces are
        // joined in assinados before DadosMsg receives the full message.
        AssinarXML(evento, "evento", "infEvento", "Falha ao assinar o Envio de Evento ");
        assinados += DadosMsg;
    }
    DadosMsg = cabecalho + assinados + "</envEvento>";

    ValidarMensagem(schemaEvento);
    // The details are taken from the unsigned text; the full signed message was checked just
    // above.
    ValidarDetalhes(eventos, envio, schemaEvento);
    // The Ids are produced by GerarXML on the copy. TratarResposta needs them in the batch for the
    // file names, and the indexes agree because each event was copied once, in order.
    for (int i = 0; i < FEvento.Evento.Count(); ++i)
        FEvento.Evento[i].InfEvento.id = envio.Evento[i].InfEvento.id;
}

void TNFeEnvEvento::ValidarMensagem(TSchemaNFe schemaEvento) const
{
    std::string erro;
    const bool valida =
        QvxNFe().SSL().Validar(DadosMsg, QvxNFe().GerarNomeArqSchema(FPLayout, LerVersao(VersaoServico)), erro);
    // A message that passes its schema is still refused when no event type had a schema of its
    // own; the exception then carries the text about the undefined schema.
    if (valida && schemaEvento != schErro)
        return;
    throw EQvxNFeException("Falha na validação da Mensagem do Evento: " +
                           (erro.empty() && schemaEvento == schErro ? std::string("Schema do Evento não foi definido")
                                                                    : erro));
}

void TNFeEnvEvento::ValidarDetalhes(const std::string& eventos, const TEventoNFe& envio,
                                    TSchemaNFe schemaEvento) const
{
    const double versao = LerVersao(VersaoServico);
    const std::vector<std::string> textos = elementos(eventos, "evento");
    for (std::size_t i = 0; i < textos.size(); ++i) {
        // Each detail against its own type's schema, so that a batch may mix types.
        const TSchemaNFe doTipo = i < static_cast<std::size_t>(envio.Evento.Count())
                                      ? schemaDoTipo(envio.Evento[static_cast<int>(i)].InfEvento.tpEvento)
                                      : schErro;
        // The detail is validated as a document of its own, so the wrapper is rebuilt with the
        // namespace and version that it would otherwise take from its surroundings.
        const std::string detalhe = "<detEvento versao=\"" + VersaoServico + "\" xmlns=\"" +
                                    QvxNFe().GetNameSpaceURI() + "\">" + conteudo(textos[i], "detEvento") +
                                    "</detEvento>";
        std::string erro;
        // A type without a schema falls back to the one the batch ended with, which
        // ValidarMensagem has already ensured is not schErro.
        const std::string schema =
            QvxNFe().GerarNomeArqSchemaEvento(doTipo == schErro ? schemaEvento : doTipo, versao);
        if (!QvxNFe().SSL().Validar(detalhe, schema, erro))
            throw EQvxNFeException("Falha na validação dos dados do Evento: " + erro);
    }
}

void TNFeEnvEvento::DefinirDadosIntegrador()
{
    TNFeWebService::DefinirDadosIntegrador();
    TNotasFiscais& notas = QvxNFe().NotasFiscais();
    // The note parameters are added only for a cancellation with a note loaded, and describe the
    // first note; the method name is set in either case.
    if (FEvento.Evento.Count() > 0 && FEvento.Evento[0].InfEvento.tpEvento == teCancelamento && notas.Count() > 0) {
        const TNFe& primeira = notas[0].NFe();
        DefinirParametroIntegrador("versaoDados", FormatarVersao(primeira.infNFe.GetVersao()));
        DefinirParametroIntegrador("NumeroNFCe", OnlyNumber(primeira.infNFe.ID));
        DefinirParametroIntegrador("DataHoraNFCeGerado", FormatarDataHora(primeira.Ide.dEmi, "yyyymmddhhnnss"));
        DefinirParametroIntegrador("ValorNFCe", primeira.Total.ICMSTot.vNF.toString(2));
    }
    DefinirMetodoIntegrador("RecepcaoEvento");
}

// Builds names from the batch number: with idLote 7, the request becomes "7-ped-eve.xml" and its
// envelope "7-ped-eve-soap.xml".
void TNFeEnvEvento::Gravar(const std::string& parte, const std::string& conteudo)
{
    QvxNFe().Gravar(PathWithDelim(GerarPathEvento(FCNPJ)) + GerarPrefixoArquivo() + "-" + parte, conteudo);
}

void TNFeEnvEvento::SalvarEnvio()
{
    if (ConfiguracoesNFe().Geral().Salvar)
        Gravar(ArqEnv + ".xml", DadosMsg);
    if (ConfiguracoesNFe().WebServices().Salvar)
        Gravar(ArqEnv + "-soap.xml", EnvelopeSoap);
}

void TNFeEnvEvento::SalvarResposta()
{
    if (ConfiguracoesNFe().Geral().Salvar)
        Gravar(ArqResp + ".xml", RetWS);
    if (ConfiguracoesNFe().WebServices().Salvar)
        Gravar(ArqResp + "-soap.xml", RetornoWS);
}

int TNFeEnvEvento::ItemDaResposta(const TInfEvento& evento) const
{
    const TRetInfEventoCollection& itens = FEventoRetorno->retEvento;
    for (int j = 0; j < itens.Count(); ++j) {
        const TRetInfEvento& item = itens[j].RetInfEvento;
        if (item.chNFe != evento.chNFe)
            continue;
        // An item with just one of the two filled in must still match on both, so several events
        // for one document are not confused.
        const bool semTipoNemSequencia = item.tpEvento == teNaoMapeado && item.nSeqEvento == 0;
        if (semTipoNemSequencia || (item.tpEvento == evento.tpEvento && item.nSeqEvento == evento.nSeqEvento))
            return j;
    }
    return -1;
}

std::string TNFeEnvEvento::ProcessarEvento(int i, int j, const std::string& versao) const
{
    // Gives the n-th element or an empty string. One index serves all the signature parts because
    // each signed event contributes one of each, in batch order.
    auto iesimo = [](const std::string& texto, std::string_view nome, int n) {
        const std::vector<std::string> achados = elementos(texto, nome);
        return n < static_cast<int>(achados.size()) ? achados[static_cast<std::size_t>(n)] : std::string();
    };
    const std::string v = "versao=\"" + versao + "\"";
    return "<procEventoNFe " + v + " xmlns=\"" + QvxNFe().GetNameSpaceURI() + "\"><evento " + v + ">" +
           iesimo(DadosMsg, "infEvento", i) + "<Signature xmlns=\"" + std::string(kNameSpaceAssinatura) + "\">" +
           iesimo(DadosMsg, "SignedInfo", i) + iesimo(DadosMsg, "SignatureValue", i) +
           iesimo(DadosMsg, "KeyInfo", i) + "</Signature></evento><retEvento " + v + ">" +
           iesimo(FEventoRetorno->Leitor.Arquivo, "infEvento", j) + "</retEvento></procEventoNFe>";
}

// Records the answers and returns true only for a batch status of 128. With any other status no
// event of the batch receives a result.
bool TNFeEnvEvento::TratarResposta()
{
    FEvento.idLote = idLote;
    RetWS = ConteudoDaResposta({"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
    VerificarSemResposta();

    FEventoRetorno->Leitor.Arquivo = DecodificarResposta(RetWS);
    FEventoRetorno->LerXml();
    cStat = FEventoRetorno->cStat;
    xMotivo = FEventoRetorno->xMotivo;
    TpAmb = FEventoRetorno->tpAmb;
    Msg = xMotivo;
    if (cStat != 128)
        return false;

    // Every result is recorded before any file is written: a file that fails loses no event.
    struct Processado {
        // Pointers into the batch and the reply; they hold because neither collection is changed
        // between the two loops.
        TRetInfEvento* evento;
        TRetInfEvento* item;
        std::string caminho;
    };
    std::vector<Processado> aGravar;
    const std::string versao = QvxNFe().LerVersaoDeParams(LayNFeEvento);
    for (int i = 0; i < FEvento.Evento.Count(); ++i) {
        TInfEventoCollectionItem& evento = FEvento.Evento[i];
        const int j = ItemDaResposta(evento.InfEvento);
        // An event without an answer keeps the result it had; the others are still handled.
        if (j < 0)
            continue;
        TRetInfEvento& item = FEventoRetorno->retEvento[j].RetInfEvento;
        TRetInfEvento& resultado = evento.RetInfEvento;
        resultado.tpAmb = item.tpAmb;
        resultado.nProt = item.nProt;
        resultado.dhRegEvento = item.dhRegEvento;
        resultado.cStat = item.cStat;
        resultado.xMotivo = item.xMotivo;
        const bool registrado = CodigoEventoRegistrado(item.cStat);
        const std::string processado = registrado ? ProcessarEvento(i, j, versao) : std::string();
        // A refused event gets an empty XML, which also removes a processed form left from an
        // earlier send.
        resultado.XML = processado;
        item.XML = processado;
        if (registrado && ConfiguracoesNFe().Arquivos().Salvar)
            aGravar.push_back({&resultado, &item,
                               PathWithDelim(GerarPathEvento(evento.InfEvento.CNPJ)) +
                                   OnlyNumber(evento.InfEvento.id) + "-procEventoNFe.xml"});
    }

    std::string falhas;
    for (const Processado& p : aGravar) {
        try {
            // NomeArquivo is set only after a successful write, so it does not point to a file
            // that this call failed to create.
            if (!QvxNFe().Gravar(p.caminho, p.evento->XML))
                continue;
            p.evento->NomeArquivo = p.caminho;
            p.item->NomeArquivo = p.caminho;
        } catch (const std::exception& e) {
            falhas += (falhas.empty() ? "" : "\r\n") + std::string(e.what());
        }
    }
    // Thrown once the other files have been tried; the registrations are already recorded in the
    // batch, so the caller can still save the XML from there.
    if (!falhas.empty())
        throw EQvxNFeException("Evento registrado, mas o arquivo não foi gravado: " + falhas);
    return true;
}

std::string TNFeEnvEvento::GerarMsgLog()
{
    const TRetEventoNFe& resposta = *FEventoRetorno;
    std::string texto = LinhasDeLog({{"Versão Layout: %s ", resposta.versao},
                                     {"Ambiente: %s ", TpAmbToStr(resposta.tpAmb)},
                                     {"Versão Aplicativo: %s ", resposta.verAplic},
                                     {"Status Código: %s ", std::to_string(resposta.cStat)},
                                     {"Status Descrição: %s ", resposta.xMotivo}});
    // The receipt time comes from the first item only, and the line is left out when the reply has
    // none.
    if (resposta.retEvento.Count() > 0)
        texto += LinhasDeLog({{"Recebimento: %s ", DataHoraBrasileira(resposta.retEvento[0].RetInfEvento.dhRegEvento)}});
    return texto;
}

}  // namespace qvx
