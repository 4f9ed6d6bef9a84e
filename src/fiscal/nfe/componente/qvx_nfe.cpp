/*
 * Runs the NF-e operations of one component over the documents, events, letters and service
 * objects it owns, which AfterConstruction creates and the operations therefore need. Sending
 * checks the batch size, signs, validates, transmits and then prints the confirmed documents.
 * Cancellations and correction letters are rewritten as entries of the one shared event batch and
 * leave through EnviarEvento, which completes them from the loaded documents. Document queries,
 * cancellation and event completion share one consultation service: its key is set before each run
 * and its reply read right after. The settings choose the model, version, state and environment
 * behind schema names and service addresses.
 */
#include "fiscal/nfe/componente/qvx_nfe.h"

#include "fiscal/core/component/webservices_table.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/web_services.h"

namespace qvx {

TQvxNFe::TQvxNFe(TQvxComponent* AOwner) : TQvxDFe(AOwner) {}

TQvxNFe::~TQvxNFe()
{
    // The services hold the collection; the printout forgets this component through the
    // free-notification; the items go first.
    FWebServices.reset();
    FNotasFiscais.reset();
}

void TQvxNFe::AfterConstruction()
{
    TQvxDFe::AfterConstruction();
    // The collection is created before the services that hold it, the reverse of the order in
    // which the destructor releases them.
    FNotasFiscais = std::make_unique<TNotasFiscais>(this);
    FCartaCorrecao = std::make_unique<TCartaCorrecao>();
    FEventoNFe = std::make_unique<TEventoNFe>();
    FInutNFe = std::make_unique<TinutNFe>();
    FWebServices = std::make_unique<TWebServices>(*this);
}

std::unique_ptr<TConfiguracoes> TQvxNFe::CreateConfiguracoes() { return CriarComponente<TConfiguracoesNFe>(this); }

// ---- the printout link

void TQvxNFe::SetDANFE(TQvxDFeDANFeReport* Value)
{
    // Ends the mutual calls: when the printout started the link, its SetQvxNFE comes back here
    // with the pointer already stored.
    if (Value == FDANFE)
        return;
    TQvxDFeDANFeReport* anterior = FDANFE;
    if (anterior)
        anterior->RemoveFreeNotification(this);
    // Must precede the calls below, because SetQvxNFE of the old printout checks DANFE() and would
    // otherwise try to unlink again.
    FDANFE = Value;
    // An old printout that already points elsewhere started this change itself and must keep its
    // new link.
    if (anterior && anterior->QvxNFe() == this)
        anterior->SetQvxNFE(nullptr);
    if (Value) {
        Value->FreeNotification(this);
        Value->SetQvxNFE(this);
    }
}

void TQvxNFe::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxDFe::Notification(AComponent, Operation);
    // Only the address is compared: the printout is being destroyed.
    if (Operation == opRemove && FDANFE && AComponent == FDANFE)
        FDANFE = nullptr;
}

void TQvxNFe::SetStatus(TStatusQvxNFe stNewStatus)
{
    // OnStatusChange fires for real changes alone, and after the new status is stored, so a
    // handler reads the new one.
    if (stNewStatus == FStatus)
        return;
    FStatus = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

// ---- model, names and schemas

std::string TQvxNFe::GetNomeModeloDFe() { return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF()); }

std::string TQvxNFe::GetNameSpaceURI() { return std::string(kNameSpaceNFe); }

// Authorised only: a denial (110, 301 to 303) is processed, its protocol kept, but never an
// authorisation of the document.
bool TQvxNFe::CstatConfirmada(int AValue) { return CodigoAutorizacao(AValue); }

bool TQvxNFe::CstatProcessado(int AValue) { return CodigoAutorizacao(AValue) || CodigoDenegacao(AValue); }

bool TQvxNFe::CstatCancelada(int AValue) { return CodigoCancelamento(AValue); }

bool TQvxNFe::EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo)
{
    // The comparison relies on TpcnVersaoDF being declared from the oldest version to the newest.
    if (AVersao < ve310)
        return false;
    // One combination is left out: at ve310 an NFC-e with state code 13 gives false, while the
    // same document with code 35, or with code 13 at a later version, gives true.
    return !(AVersao == ve310 && AModelo == moNFCe && AUFCodigo == 13);
}

TSchemaNFe TQvxNFe::IdentificaSchema(const std::string& AXML)
{
    // The marks are searched in a fixed order and the first found wins, so a text holding infNFe
    // is a document whatever else it contains. They lack the closing bracket so that attributes
    // may follow the name.
    if (AXML.find("<infNFe") != std::string::npos)
        return schNfe;
    if (AXML.find("<infCanc") != std::string::npos)
        return schcancNFe;
    if (AXML.find("<infInut") != std::string::npos)
        return schInutNFe;
    // A text with none of the marks is also taken as a document.
    if (AXML.find("<infEvento") == std::string::npos)
        return schNfe;

    TLeitor leitor;
    leitor.Grupo = AXML;
    // All events share the infEvento mark, so the event code picks the schema.
    const std::string tipo = Trim(leitor.rCampo(tcStr, "tpEvento").AsString());
    if (tipo == "110111")
        return schEnvEventoCancNFe;
    if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240")
        return schEnvConfRecebto;
    if (tipo == "110140")
        return schEnvEPEC;
    // An event code that matches none of the above takes the correction letter's schema.
    return schEnvCCe;
}

std::string TQvxNFe::NomeServicoToNomeSchema(const std::string& NomeServico)
{
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, NomeServico);
    // `ok` stays the only sign of an unknown service name; the layout returned with it is not used
    // then.
    return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : std::string();
}

std::string TQvxNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico)
{
    const std::string nomeSchema = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    // A layout without a schema name ends here, before any file is searched.
    if (nomeSchema.empty())
        return {};
    std::string arquivo;
    AchaArquivoSchema(nomeSchema, VersaoServico, arquivo);
    return arquivo;
}

std::string TQvxNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    if (VersaoServico == 0)
        return {};
    // The EPEC file name carries the model between the event name and the version; the other
    // events use one file for all models.
    const std::string modelo = ASchemaEventoNFe == schEnvEPEC ? GetNomeModeloDFe() : std::string();
    return PathWithDelim(Configuracoes().Arquivos().PathSchemas()) + SchemaEventoToStr(ASchemaEventoNFe) + modelo +
           "_v" + FormatarVersao(VersaoServico) + ".xsd";
}

std::string TQvxNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    auto& configuracoes = Configuracoes();
    // The state is the configured one even under SVC contingency, unlike in LerServicoDeParams,
    // which switches it.
    const double versao = TQvxDFe::LerVersaoDeParams(
        GetNomeModeloDFe(), configuracoes.WebServices().UF(), configuracoes.WebServices().Ambiente(),
        LayOutToServico(LayOutServico), VersaoDFToDbl(configuracoes.Geral().VersaoDF));
    return FormatarVersao(versao);
}

void TQvxNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                                 std::string& SoapAction)
{
    auto& configuracoes = Configuracoes();
    std::string uf;
    // Under SVC emission the contingency server's entry replaces the state's, so the same lookup
    // yields the contingency addresses.
    switch (configuracoes.Geral().FormaEmissao()) {
    case teSVCAN: uf = "SVC-AN"; break;
    case teSVCRS: uf = "SVC-RS"; break;
    default: uf = configuracoes.WebServices().UF(); break;
    }
    // The lookup starts from the configured version and empty texts, so no value the caller left
    // in these arguments survives when nothing is found.
    Versao = VersaoDFToDbl(configuracoes.Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TQvxDFe::LerServicoDeParams(GetNomeModeloDFe(), uf, configuracoes.WebServices().Ambiente(),
                                LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

// ---- sending and queries

bool TQvxNFe::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // Cleared before the checks, so a batch refused below does not leave the results of an earlier
    // sending.
    FWebServices->Enviar.Clear();
    FWebServices->Retorno.Clear();

    const int quantidade = FNotasFiscais->Count();
    if (quantidade == 0) {
        GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
        return false;
    }
    // 50 documents pass, 51 are refused.
    if (quantidade > 50) {
        GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                       std::to_string(quantidade));
        return false;
    }
    // Signing comes first because it writes the XML anew, and validation must see the text that
    // will be sent. An invalid document raises here, before anything is transmitted.
    FNotasFiscais->Assinar();
    FNotasFiscais->Validar();

    const bool resultado = FWebServices->Envia(ALote, Sincrono, Zipado);
    if (!FDANFE || !Imprimir)
        return resultado;
    // The printing loop does not depend on `resultado`: in a batch that failed as a whole, the
    // documents that were confirmed are still printed.
    std::string falhas;
    for (int i = 0; i < quantidade; ++i) {
        NotaFiscal& nota = (*FNotasFiscais)[i];
        if (!nota.Confirmada())
            continue;
        // The document is already authorised, so a printing error must not keep the others from
        // being printed. Each failure is kept as the access key and its reason, one per line, and
        // reported together after the loop.
        try {
            nota.Imprimir();
        } catch (const std::exception& e) {
            falhas += (falhas.empty() ? "" : "\r\n") + nota.NumID() + ": " + e.what();
        }
    }
    if (!falhas.empty())
        GerarException("Falha ao imprimir documento(s) autorizado(s):\r\n" + falhas);
    return resultado;
}

bool TQvxNFe::Enviar(int ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
}

bool TQvxNFe::Consultar(const std::string& AChave)
{
    if (FNotasFiscais->Count() == 0 && AChave.empty()) {
        GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
        return false;
    }
    TNFeConsulta& consulta = FWebServices->Consulta;
    // A given key takes precedence over the loaded documents, which are removed before the query
    // and do not come back if it fails.
    if (!AChave.empty()) {
        FNotasFiscais->Clear();
        consulta.SetNFeChave(AChave);
        return consulta.Executar();
    }
    bool todas = true;
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        consulta.SetNFeChave((*FNotasFiscais)[i].NumID());
        // The call stands left of && on purpose: with `todas` first, one failure would skip every
        // later query. Replies of false and then true still query both documents and return false.
        todas = consulta.Executar() && todas;
    }
    return todas;
}

// ---- events and voiding

bool TQvxNFe::EnviarEvento(std::int64_t idLote)
{
    TInfEventoCollection& eventos = FEventoNFe->Evento;
    if (eventos.Count() < 1) {
        GerarException("ERRO: Nenhum Evento adicionado ao Lote");
        return false;
    }
    // 20 events pass, 21 are refused.
    if (eventos.Count() > 20) {
        GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                       std::to_string(eventos.Count()));
        return false;
    }
    TNFeEnvEvento& servico = FWebServices->EnvEvento;
    servico.idLote = idLote;
    // Every event is completed before the batch is sent, so one that cannot be completed stops the
    // whole batch. Events already handled keep the values filled in.
    for (int i = 0; i < eventos.Count(); ++i)
        if (!CompletarEvento(eventos[i].InfEvento))
            return false;

    const bool resultado = servico.Executar();
    // Without a reply the failure was reported already, by the call itself.
    if (!resultado && servico.cStat != 0)
        GerarException(servico.Msg);
    return resultado;
}

bool TQvxNFe::AdministrarCSC(const std::string& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC,
                             const std::string& ACodigoCSC)
{
    TAdministrarCSCNFCe& servico = FWebServices->AdministrarCSCNFCe;
    servico.RaizCNPJ = ARaizCNPJ;
    servico.indOP = AIndOP;
    servico.idCsc = AIdCSC;
    servico.codigoCsc = ACodigoCSC;
    const bool resultado = servico.Executar();
    if (!resultado)
        GerarException(servico.Msg);
    return resultado;
}

// Fills in what the caller left blank from the loaded document the event refers to; the
// environment alone is overwritten in every case. False means the event cannot be sent.
bool TQvxNFe::CompletarEvento(TInfEvento& evento)
{
    if (evento.nSeqEvento == 0)
        evento.nSeqEvento = 1;
    // Replaces any value set before, including the one EnviarCartaCorrecao copies from the letter.
    evento.tpAmb = Configuracoes().WebServices().Ambiente();
    // With no document loaded there is nothing to complete from, and the event goes as the caller
    // filled it.
    if (FNotasFiscais->Count() == 0)
        return true;

    // NumID holds digits alone, so the key is reduced to digits before comparing. An event without
    // a key refers to the first document, and the search loop is then skipped.
    const std::string digitos = OnlyNumber(evento.chNFe);
    NotaFiscal* nota = digitos.empty() ? &(*FNotasFiscais)[0] : nullptr;
    for (int i = 0; !nota && i < FNotasFiscais->Count(); ++i)
        if ((*FNotasFiscais)[i].NumID() == digitos)
            nota = &(*FNotasFiscais)[i];
    if (!nota) {
        GerarException("Não existe NFe com a chave [" + digitos + "] carregada");
        return false;
    }
    if (Trim(evento.CNPJ).empty())
        evento.CNPJ = nota->NFe().Emit.CNPJCPF;
    // Must come before the consultation below, which uses this key.
    if (digitos.empty())
        evento.chNFe = nota->NumID();
    // The protocol is looked up for a cancellation alone, and one given by the caller is kept.
    if (evento.tpEvento != teCancelamento || !Trim(evento.detEvento.nProt).empty())
        return true;

    // The loaded document's protocol is tried first, as it costs no call to the service; the
    // consultation is the last resort.
    evento.detEvento.nProt = nota->NFe().procNFe.nProt;
    if (!Trim(evento.detEvento.nProt).empty())
        return true;
    TNFeConsulta& consulta = FWebServices->Consulta;
    consulta.SetNFeChave(evento.chNFe);
    if (!consulta.Executar()) {
        GerarException(consulta.Msg);
        return false;
    }
    evento.detEvento.nProt = consulta.Protocolo;
    return true;
}

bool TQvxNFe::EnviarCartaCorrecao(std::int64_t idLote)
{
    // The event batch is shared, so events the caller had added there are lost.
    FEventoNFe->Evento.Clear();
    const TInfEventoCollection& cartas = FCartaCorrecao->CCe.Evento;
    for (int i = 0; i < cartas.Count(); ++i) {
        const TInfEvento& carta = cartas[i].InfEvento;
        TInfEvento& evento = FEventoNFe->Evento.New().InfEvento;
        evento.id = carta.id;
        evento.SetcOrgao(carta.cOrgao());
        evento.tpAmb = carta.tpAmb;
        evento.CNPJ = carta.CNPJ;
        evento.chNFe = carta.chNFe;
        evento.dhEvento = carta.dhEvento;
        evento.dhEventoFuso = carta.dhEventoFuso;
        evento.nSeqEvento = carta.nSeqEvento;
        evento.versaoEvento = carta.versaoEvento;
        evento.detEvento.versao = carta.detEvento.versao;
        evento.detEvento.descEvento = carta.detEvento.descEvento;
        evento.detEvento.SetxCondUso(carta.detEvento.xCondUso());
        evento.detEvento.xCorrecao = carta.detEvento.xCorrecao;
        // The type is set here, not copied, so whatever the letter holds goes out as a correction
        // letter.
        evento.tpEvento = teCCe;
    }
    // Missing fields and the limit of 20 are left to EnviarEvento; no letters at all ends in its
    // empty batch error.
    return EnviarEvento(idLote);
}

bool TQvxNFe::Cancelamento(const std::string& AJustificativa, int ALote)
{
    if (FNotasFiscais->Count() == 0) {
        GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
        return false;
    }
    TNFeConsulta& consulta = FWebServices->Consulta;
    // Documents are handled one at a time and the first failure stops the loop, so the events of
    // earlier documents have already been sent by then.
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        NotaFiscal& nota = (*FNotasFiscais)[i];
        consulta.SetNFeChave(nota.NumID());
        if (!consulta.Executar()) {
            GerarException(consulta.Msg);
            return false;
        }
        const std::string chave = consulta.NFeChave();
        // Emptied on each turn, so each sending carries the event of the current document alone;
        // all of them use the same ALote.
        FEventoNFe->Evento.Clear();
        TInfEvento& evento = FEventoNFe->Evento.New().InfEvento;
        evento.CNPJ = nota.NFe().Emit.CNPJCPF;
        // The first two digits of the access key are the state code: a key starting with 35 gives
        // 35. Text that is not a number gives 0.
        evento.SetcOrgao(static_cast<int>(StrToInt64Def(chave.substr(0, 2), 0)));
        evento.dhEvento = RelogioDFe::agora();
        evento.tpEvento = teCancelamento;
        evento.chNFe = chave;
        // Comes from the consultation just made, so CompletarEvento finds it filled and does not
        // query again.
        evento.detEvento.nProt = consulta.Protocolo;
        evento.detEvento.xJust = AJustificativa;
        try {
            if (!EnviarEvento(ALote))
                return false;
        } catch (const std::exception& e) {
            // The message says why: the reply's reason when the authority answered (EnviarEvento
            // raised it), else the error of the call itself.
            GerarException(e.what());
            return false;
        }
    }
    return true;
}

bool TQvxNFe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                         int ANumInicial, int ANumFinal)
{
    // The model comes from the settings; the loaded documents play no part in voiding a number
    // range.
    return FWebServices->Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                                   ANumInicial, ANumFinal);
}

bool TQvxNFe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                              const std::string& ANSU, const std::string& AchNFe)
{
    TDistribuicaoDFe& servico = FWebServices->DistribuicaoDFe;
    // Every field is assigned on each call because the service object is reused: the wrappers
    // below pass empty texts for the filters they do not use, which removes those of an earlier
    // query.
    servico.cUFAutor = AcUFAutor;
    servico.CNPJCPF = ACNPJCPF;
    servico.ultNSU = AultNSU;
    servico.NSU = ANSU;
    servico.chNFe = AchNFe;
    const bool resultado = servico.Executar();
    if (!resultado)
        GerarException(servico.Msg);
    return resultado;
}

bool TQvxNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TQvxNFe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TQvxNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

// ---- printing and mail

TQvxDFeDANFeReport* TQvxNFe::DANFEParaImprimir()
{
    if (!FDANFE)
        GerarException("Componente DANFE não associado.");
    // Null can be returned if GerarException comes back, which is why the callers test the
    // pointer.
    return FDANFE;
}

void TQvxNFe::ImprimirEvento()
{
    if (auto* danfe = DANFEParaImprimir())
        danfe->ImprimirEVENTO();
}

void TQvxNFe::ImprimirEventoPDF()
{
    if (auto* danfe = DANFEParaImprimir())
        danfe->ImprimirEVENTOPDF();
}

void TQvxNFe::ImprimirInutilizacao()
{
    if (auto* danfe = DANFEParaImprimir())
        danfe->ImprimirINUTILIZACAO();
}

void TQvxNFe::ImprimirInutilizacaoPDF()
{
    if (auto* danfe = DANFEParaImprimir())
        danfe->ImprimirINUTILIZACAOPDF();
}

void TQvxNFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          const std::vector<std::string>& Anexos, std::istream* StreamNFe, const std::string& NomeArq,
                          const std::vector<std::string>& sReplyTo)
{
    // The status returns to stIdle on both ways out, not to the one before the call, so a failed
    // mail does not leave the component marked as sending.
    SetStatus(stNFeEmail);
    try {
        TQvxDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo);
    } catch (...) {
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

void TQvxNFe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                                const std::vector<std::string>& Anexos, const std::vector<std::string>& sReplyTo)
{
    std::vector<std::string> anexos = Anexos;
    // Printed before the mail is put together, since the PDF has to be on disk to be attached.
    ImprimirEventoPDF();
    // The name is built from the digits of the first event's id, so it must match the file the
    // printout wrote, and the PDF of that event alone is attached. PathPDF is joined as it is and
    // must bring its own trailing delimiter.
    if (FDANFE && FEventoNFe->Evento.Count() > 0)
        anexos.push_back(FDANFE->PathPDF() + OnlyNumber(FEventoNFe->Evento[0].InfEvento.id) +
                         "-procEventoNFe.pdf");
    // Goes through this class's EnviarEmail, so the status changes as for any other mail; no
    // document stream or name is passed.
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, nullptr, {}, sReplyTo);
}

}  // namespace qvx
