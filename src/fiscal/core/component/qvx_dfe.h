#pragma once
// The base of every fiscal-document component. It owns the configuration tree, one security
// facade, the service endpoint table and the list of schema files; saves XML files; sends
// e-mail through a linked mail component; passes log lines and errors through its hooks; and
// may link an MF-e Integrador through which web-service calls travel instead of HTTPS.
// No user interface, no database.
//
// Build a component with CriarComponente<T>(owner): the configuration is made in
// AfterConstruction by the virtual CreateConfiguracoes, so a descendant's configuration
// class is used.
//
// Every fatal error goes through GerarException: it reaches OnGerarLog first as
// "ERRO: " + message, and the hook may mark it handled, in which case nothing is raised and
// the caller goes on.

#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/core/component/configuracoes.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ini_file.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/component/qvx_integrador_base.h"
#include "fiscal/core/component/qvx_mail.h"

namespace qvx {

using TQvxDFeOnTransmit =
    std::function<void(const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                       const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                       int& InternalErrorCode)>;
using TQvxDFeOnTransmitError =
    std::function<void(int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
                       const std::string& SoapAction, bool& Retentar, bool& Tratado)>;
using TQvxGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TNotifyEvent = std::function<void(TQvxComponent& Sender)>;

class TQvxDFe : public TQvxComponent {
public:
    explicit TQvxDFe(TQvxComponent* AOwner = nullptr);
    ~TQvxDFe() override;

    // Configuration, facade primed from it, endpoint table document.
    void AfterConstruction() override;

    // ---- links (not owned; cleared when the linked component is destroyed)
    TQvxMail* MAIL() const { return FMAIL; }
    void SetMAIL(TQvxMail* AValue);
    TQvxIntegradorBase* Integrador() const { return FIntegrador; }
    void SetIntegrador(TQvxIntegradorBase* AValue);

    // ---- events
    TQvxDFeOnTransmit OnTransmit;
    TQvxDFeOnTransmitError OnTransmitError;
    // Fired by descendants when their service status changes.
    TNotifyEvent OnStatusChange;
    TQvxGravarLog OnGerarLog;
    // The facade's AntesDeAssinar.
    TDFeSSLAntesDeAssinar GetOnAntesDeAssinar() const { return FSSL->AntesDeAssinar; }
    void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar AValue) { FSSL->AntesDeAssinar = std::move(AValue); }

    TDFeSSL& SSL() { return *FSSL; }
    TConfiguracoes& Configuracoes();

    // ---- files, mail, log and errors
    // Saves the XML text as UTF-8 under `NomeArquivo`'s folder, else `aPath`, else
    // Arquivos.PathSalvar; false when an error was handled by OnGerarLog. With fgTXT the text is
    // written as it is, a plain UTF-8 text without the XML declaration.
    bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = {},
                bool ConteudoEhUTF8 = true, TpcnFormatoGravacao Formato = fgXML);
    // Every argument after `sAssunto` may be left empty.
    virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                             const std::vector<std::string>& Anexos = {}, std::istream* StreamNFe = nullptr,
                             const std::string& NomeArq = {}, const std::vector<std::string>& sReplyTo = {});
    void FazerLog(const std::string& Msg, bool& Tratado);
    // `Msg`, followed by CR LF and the cause's message when there is one.
    void GerarException(const std::string& Msg, const std::exception* E = nullptr);

    // ---- service endpoint table and schema files
    virtual void LerParamsIni(bool ApenasSeNaoLido = false);
    const DocumentoIni& IniParams() const { return *FPIniParams; }
    bool IniParamsCarregado() const { return FPIniParamsCarregado; }

    void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                 std::string& URL);
    void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                     std::string& Servico);
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL);
    virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);
    virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                       TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                       double VersaoBase);

    // The schema name of a service; none in the base (no schema lookup).
    virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico);
    // The text between the first "_v" and the following ".xsd"; empty without "_v".
    virtual std::string ExtrairVersaoNomeArquivoSchema(const std::string& ArqSchema);
    // "4.00" for a version above 0, else empty.
    virtual std::string VersaoSchemaDoubleToString(double AVersao);
    virtual double VersaoSchemaStringToDouble(const std::string& AVersao);
    // The schema file of `NomeSchema` in Arquivos.PathSchemas for `AVersao`, or the highest
    // version below it; `AVersao` becomes the version found (0 when none).
    virtual void AchaArquivoSchema(const std::string& NomeSchema, double& AVersao, std::string& ArqSchema);
    // The ".xsd" names of the schema folder, sorted, as last read.
    const std::vector<std::string>& ListaDeSchemas() const { return FListaDeSchemas; }

    virtual std::string GetNomeModeloDFe();
    virtual std::string GetNameSpaceURI();

protected:
    virtual std::unique_ptr<TConfiguracoes> CreateConfiguracoes();
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;

private:
    template <class T>
    void TrocarLink(T*& link, T* AValue);

    TQvxMail* FMAIL = nullptr;
    TQvxIntegradorBase* FIntegrador = nullptr;
    std::unique_ptr<TDFeSSL> FSSL;
    std::vector<std::string> FListaDeSchemas;
    std::string FPathSchemas;
    std::unique_ptr<TConfiguracoes> FPConfiguracoes;
    std::unique_ptr<DocumentoIni> FPIniParams;
    bool FPIniParamsCarregado = false;
    const std::string FPSeparadorVersaoSchema = "_v";
};

}  // namespace qvx
