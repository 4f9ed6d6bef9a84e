#pragma once
// The generic call of one tax-authority web service. Executar runs a fixed order of steps:
// the descendant names the endpoint, the service namespace and the SOAP action and writes
// the request; the base wraps it in the SOAP 1.2 envelope, saves it, sends it (through the
// owner's OnTransmit hook, else through the owner's MF-e Integrador, else over HTTPS through
// the owner's security facade), retries as long as the owner's OnTransmitError asks for it,
// logs, saves the reply and hands it to the descendant for reading.
//
// The object belongs to a fiscal component and uses its configuration, facade, hooks and
// Integrador; the component must outlive it. Errors go through the component's
// GerarException, so its log hook may turn them into log lines.

#include <exception>
#include <string>

#include "fiscal/core/xml/gerador.h"

namespace qvx {

class TConfiguracoes;
class TQvxDFe;

class TDFeWebService {
public:
    explicit TDFeWebService(TQvxDFe* AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    std::string SoapVersion;             // prefix of the envelope's elements
    std::string SoapEnvelopeAtributtes;  // namespace declarations of the envelope element
    std::string HeaderElement;           // element of the SOAP header; empty: no header
    std::string BodyElement;             // element that wraps the request
    std::string Servico;                 // namespace of the service (xmlns of both elements)
    std::string SoapAction;              // "*": none
    std::string MimeType;                // empty: the facade's default
    std::string URL;
    std::string VersaoServico;
    std::string CabMsg;
    std::string DadosMsg;      // the request
    std::string EnvelopeSoap;  // the whole SOAP request
    std::string RetornoWS;     // the whole reply as received
    std::string RetWS;         // the part of the reply the descendant took out
    std::string Msg;           // the reply's message for the user
    std::string ArqEnv;        // stems of the saved request and reply; empty: not saved
    std::string ArqResp;

    virtual void Clear();
    // True when the descendant's TratarResposta says so.
    virtual bool Executar();

    // The general and web-service settings that the request writers and the reply readers
    // use; also copies the configured time zone into the shared setting.
    void AjustarOpcoes(TGeradorOpcoes& AOpcoes);
    bool TemIntegrador() const;

    // The name of the concrete class, for the messages.
    virtual std::string NomeClasse() const;

protected:
    virtual void FazerLog(const std::string& Mensagem, bool Exibir);
    virtual void GerarException(const std::string& Mensagem, const std::exception* E = nullptr);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirDadosIntegrador();
    virtual void DefinirEnvelopeSoap();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    virtual void FinalizarServico() {}
    // Descendants call it in TratarResposta: an empty RetWS is an error.
    virtual void VerificarSemResposta();
    virtual std::string GetUrlWsd();
    // DadosMsg := the signed AXML; a failure is the error `MsgErro` followed by its cause.
    virtual void AssinarXML(const std::string& AXML, const std::string& docElement, const std::string& infElement,
                            const std::string& MsgErro, const std::string& SignatureNode = {},
                            const std::string& SelectionNamespaces = {}, const std::string& IdSignature = {});
    virtual std::string GerarMsgLog() { return {}; }
    virtual std::string GerarMsgErro(const std::exception& /*E*/) { return {}; }
    virtual std::string GerarCabecalhoSoap();
    virtual std::string GerarVersaoDadosSoap();
    virtual std::string GerarUFSoap();
    // The moment as "yyyymmddhhnnss" (the framework's clock, which tests may set).
    virtual std::string GerarPrefixoArquivo();
    // Sets `nome`=`valor` among the linked Integrador's parameters, replacing that name's.
    void DefinirParametroIntegrador(const std::string& nome, const std::string& valor);

    TQvxDFe* FPDFeOwner;
    TConfiguracoes* FPConfiguracoes;

private:
    void Erro(const std::string& texto);
    void EnviarPeloIntegrador();
    void VerificarValidadeDoCertificado();
    void Salvar(const std::string& nome, const std::string& conteudo, bool ehUTF8);
};

}  // namespace qvx
