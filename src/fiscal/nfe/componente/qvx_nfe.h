#pragma once
// The component through which the system issues NF-e (55) and NFC-e (65) documents: its
// settings, its document collection, the event and correction-letter batches, the names
// and schemas of its services, the NFC-e QR code, consultation address and contingency key,
// and the links to the printout and mail components.
//
// Build it with CriarComponente<TQvxNFe>(owner). Errors of its own operations go through
// GerarException (EQvxDFeException unless OnGerarLog handled them); the collection raises
// EQvxNFeException.
//
// The tax-authority services live in WebServices: the status, the sending of a batch with
// its receipt polling, the receipt and the protocol queries, the voiding of numbers, the
// registration of events, the taxpayer-registry query, the NFC-e CSC administration, the
// distribution of documents and the generic send.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/core/amount.h"
#include "fiscal/core/component/qvx_dfe.h"
#include "fiscal/nfe/componente/configuracoes_nfe.h"
#include "fiscal/nfe/componente/notas_fiscais.h"
#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"
#include "fiscal/nfe/componente/qvx_nfe_exception.h"
#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/nfe/inutilizacao/inut_nfe.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {

class TWebServices;

// The correction letters waiting to be sent as events.
class TCartaCorrecao {
public:
    TEventoNFe CCe;
};

class TQvxNFe : public TQvxDFe {
public:
    explicit TQvxNFe(TQvxComponent* AOwner = nullptr);
    ~TQvxNFe() override;

    // The settings, then the collection and the batches.
    void AfterConstruction() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TQvxDFe::Configuracoes()); }
    TNotasFiscais& NotasFiscais() { return *FNotasFiscais; }
    TCartaCorrecao& CartaCorrecao() { return *FCartaCorrecao; }
    TEventoNFe& EventoNFe() { return *FEventoNFe; }
    // A voiding of the caller's, for instance one loaded from its file to be printed.
    TinutNFe& InutNFe() { return *FInutNFe; }
    TWebServices& WebServices() { return *FWebServices; }

    // ---- sending and queries
    // Signs and validates the 1 to 50 loaded documents, sends them as batch `ALote` (and
    // polls its receipt unless answered synchronously) and, with `Imprimir` and a linked
    // printout, prints the confirmed ones. A document that was authorised keeps its protocol
    // and processed text whatever fails after it: a file or a printout that fails is
    // reported once everything else is done.
    bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(int ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // The protocol query of `AChave` (the collection is emptied first), or of every loaded
    // document when no key is given. False when any query said the document is neither
    // authorised nor cancelled.
    bool Consultar(const std::string& AChave = {});
    // The CSC administration for the CNPJ's first eight digits; false from the authority
    // fails through GerarException with its message.
    bool AdministrarCSC(const std::string& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC,
                        const std::string& ACodigoCSC);
    // The distribution by NSU, else by access key, else after the last NSU; false from the
    // authority fails through GerarException with its message.
    bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                         const std::string& ANSU, const std::string& AchNFe = {});
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);

    // ---- events and voiding
    // Registers the 1 to 20 events of EventoNFe as batch `idLote`. Sequence 0 goes as 1 and
    // every event in the configured environment; with documents loaded, each event's key
    // must be one of theirs (an event without a key takes the first document's), and a
    // missing author CNPJ and cancellation protocol come from that document, the protocol
    // from a protocol query when the document has none either. False, after GerarException,
    // when the batch was not processed.
    bool EnviarEvento(std::int64_t idLote);
    // The correction letters of CartaCorrecao as the event batch.
    bool EnviarCartaCorrecao(std::int64_t idLote);
    // Cancels every loaded document: its protocol queried, then a cancellation event of it.
    // The event service's result; a failure carries the reply's reason when the authority
    // answered, else the error itself.
    bool Cancelamento(const std::string& AJustificativa, int ALote = 0);
    // WebServices.Inutiliza for the configured model.
    bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                    int ANumInicial, int ANumFinal);

    // ---- the printout link (not owned; mutual)
    TQvxDFeDANFeReport* DANFE() const { return FDANFE; }
    void SetDANFE(TQvxDFeDANFeReport* Value);

    // ---- status: OnStatusChange is called after every change
    TStatusQvxNFe Status() const { return FStatus; }
    void SetStatus(TStatusQvxNFe stNewStatus);

    // ---- model, names and schemas
    // "NFCe" for an NFC-e configuration, else "NFe".
    std::string GetNomeModeloDFe() override;
    std::string GetNameSpaceURI() override;
    // Confirmed: authorised (100, 150) only; processed: authorised or denied (110, 301 to 303,
    // whose protocol is kept); cancelled (101, 135, 151, 155). The codes are the one table
    // of desfecho_resposta.h.
    static bool CstatConfirmada(int AValue);
    static bool CstatProcessado(int AValue);
    static bool CstatCancelada(int AValue);
    // Whether a batch goes to the authorisation services (layouts 3.10 and 4.00; not an
    // NFC-e 3.10 of state 13) rather than to the older reception ones.
    static bool EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo);
    // The schema of a document, a cancellation, a voiding or an event text.
    static TSchemaNFe IdentificaSchema(const std::string& AXML);
    // "Nfe", "consStatServ", ...; empty for a name that is no service.
    std::string NomeServicoToNomeSchema(const std::string& NomeServico) override;
    std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // The event detail's schema file in the schema folder; empty for version 0.
    std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
    using TQvxDFe::LerVersaoDeParams;
    // "4.00": the service's version in the endpoint table for the configured state,
    // layout and environment.
    std::string LerVersaoDeParams(TLayOut LayOutServico);

    // ---- NFC-e QR code, consultation address, contingency key, endpoint section
    static TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML);
    std::string GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);
    // Refuses a configuration without CSC or its id: the hash is worthless without them.
    std::string GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                             const std::string& Destinatario, TDateTime DataHoraEmissao, Amount ValorTotalNF,
                             Amount ValorTotalICMS, const std::string& DigestValue, double Versao);
    // True when the code of the document of this key is made without the signature's digest
    // (the second version's online code), so that it can go into the document before signing.
    bool QRCodeSemDigestValue(const std::string& AChaveNFe, double Versao);
    // The 36 digits of a DANFE on security paper; fewer, with check digit 0, when data lack.
    static std::string GerarChaveContingencia(const TNFe& FNFe);
    using TQvxDFe::LerServicoDeParams;
    // The section of the state, or of SVC-AN / SVC-RS in those contingencies.
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);

    // ---- printing and mail
    // The event batch or the voiding through the linked printout; without one,
    // "Componente DANFE não associado.".
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();
    // Status stNFeEmail while the message goes, stIdle afterwards, also when it fails.
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                     const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                     const std::vector<std::string>& Anexos = {}, std::istream* StreamNFe = nullptr,
                     const std::string& NomeArq = {}, const std::vector<std::string>& sReplyTo = {}) override;
    // The event batch as PDF, attached with `Anexos`.
    void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                           const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {});

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override;
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;

private:
    // The sequence, environment, key, author and cancellation protocol of an event sent
    // with documents loaded; false when a failure was reported and handled.
    bool CompletarEvento(TInfEvento& evento);
    // The linked printout; without one, GerarException (none when the log handled it).
    TQvxDFeDANFeReport* DANFEParaImprimir();
    // The entry of the endpoint table's NFC-e section for the QR version in use.
    std::string URLNFCe(const std::string& chave, int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);

    TQvxDFeDANFeReport* FDANFE = nullptr;
    TStatusQvxNFe FStatus = stIdle;
    std::unique_ptr<TNotasFiscais> FNotasFiscais;
    std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
    std::unique_ptr<TEventoNFe> FEventoNFe;
    std::unique_ptr<TinutNFe> FInutNFe;
    std::unique_ptr<TWebServices> FWebServices;
};

}  // namespace qvx
