#pragma once
// The SAT component: every conversation with a SAT device or an MF-e. Each command runs one
// cycle: a new session number, the busy flag, a log line, the call into the driver chosen by
// Modelo (or an event that answers in its place), the decoding of the device's
// pipe-separated reply into Resposta, the check that the reply belongs to the session sent
// (with recovery through a session query when asked), and, for sales and cancellations, the
// CF-e carried in the reply loaded into CFe / CFeCanc and optionally saved to disk.
//
// The component owns its settings, its documents, the last reply and status, and the driver;
// MAIL, Integrador and Extrato are links it forgets when they are destroyed. Used from one
// thread: the busy flag refuses a command started while another waits (from one of its
// events), it is no lock.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/component/qvx_integrador_base.h"
#include "fiscal/core/component/qvx_mail.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/qvx_sat_class.h"
#include "fiscal/sat/qvx_sat_config.h"
#include "fiscal/sat/qvx_sat_config_arquivos.h"
#include "fiscal/sat/qvx_sat_extrato.h"
#include "fiscal/sat/qvx_sat_resposta.h"
#include "fiscal/sat/qvx_sat_status.h"
#include "fiscal/sat/rede.h"
#include "fiscal/sat/sorteio_sessao.h"

namespace qvx {

using TQvxSATGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TQvxSATGetChave = std::function<void(std::string& Chave)>;
using TQvxSATGetNumeroSessao = std::function<void(int& NumeroSessao)>;
using TQvxSATNotify = std::function<void(TQvxSAT& Sender)>;
// May answer a command with data in place of the driver (a blank answer leaves it to the driver).
using TQvxSATEventoDados = std::function<void(const std::string& ADados, std::string& ARetorno)>;
// May answer a command without data in place of the driver.
using TQvxSATEventoRetorno = std::function<void(std::string& ARetorno)>;
using TQvxSATMensagemSEFAZ = std::function<void(int ACod, const std::string& AMensagem)>;
using TQvxSATCalcPath = std::function<void(std::string& APath, const std::string& ACNPJ, TDateTime AData)>;

class TQvxSAT : public TQvxComponent {
public:
    explicit TQvxSAT(TQvxComponent* AOwner = nullptr);
    ~TQvxSAT() override;

    // ---- links (not owned)
    TQvxMail* MAIL() const { return FMAIL; }
    void SetMAIL(TQvxMail* AValue);
    TQvxIntegradorBase* Integrador() const { return FIntegrador; }
    void SetIntegrador(TQvxIntegradorBase* AValue);
    TQvxSATExtrato* Extrato() const { return FExtrato; }
    // Detaches the previous extract and tells the new one its SAT.
    void SetExtrato(TQvxSATExtrato* AValue);

    // ---- settings
    TQvxSATModelo Modelo() const { return FModelo; }
    // Replaces the driver; refused while initialised, and for the MF-e without an Integrador.
    void SetModelo(TQvxSATModelo AValue);
    const std::string& NomeDLL() const { return FNomeDLL; }
    // Trimmed; a value that names no file gets "libsat.so" (after a delimiter when a folder
    // is given).
    void SetNomeDLL(const std::string& AValue);
    bool ValidarNumeroSessaoResposta = false;
    int NumeroTentativasValidarSessao = 1;
    std::string ArqLOG;
    std::string PrefixoCFe = "CFe";

    TQvxSATConfig& Config() { return *FConfig; }
    TQvxSATConfigArquivos& ConfigArquivos() { return *FConfigArquivos; }
    TRede& Rede() { return FRede; }
    TDFeSSL& SSL() { return *FSSL; }
    // The source of session numbers; tests give one of their own.
    void SetSorteioSessao(std::unique_ptr<TSorteioSessao> ASorteio) { FSorteio = std::move(ASorteio); }

    // ---- events
    TQvxSATGravarLog OnGravarLog;
    TQvxSATGetChave OnGetcodigoDeAtivacao;
    TQvxSATGetChave OnGetsignAC;
    TQvxSATGetNumeroSessao OnGetNumeroSessao;
    TQvxSATNotify OnAguardandoRespostaChange;
    TQvxSATEventoDados OnEnviarDadosVenda;
    TQvxSATEventoDados OnCancelarUltimaVenda;
    TQvxSATEventoRetorno OnConsultaStatusOperacional;
    TQvxSATEventoRetorno OnExtrairLogs;
    TQvxSATEventoRetorno OnConsultarSAT;
    TQvxSATEventoDados OnConsultarNumeroSessao;
    TQvxSATMensagemSEFAZ OnMensagemSEFAZ;
    TQvxSATCalcPath OnCalcPath;

    // ---- state
    TQvxSATClass& SAT() { return *FDriver; }
    std::string ModeloStr() const { return FDriver->GetModeloStr(); }
    bool Inicializado() const { return FInicializado; }
    void SetInicializado(bool AValue);
    int numeroSessao() const { return FnumeroSessao; }
    // Through their events; empty when none is assigned.
    std::string codigoDeAtivacao() const;
    std::string signAC() const;
    const std::string& RespostaComando() const { return FRespostaComando; }
    bool AguardandoResposta() const { return FAguardandoResposta; }
    cfe::TCFe& CFe() { return FCFe; }
    cfecanc::TCFeCanc& CFeCanc() { return FCFeCanc; }
    TQvxSATStatus& Status() { return FStatus; }
    TQvxSATResposta& Resposta() { return FResposta; }

    // ---- life cycle
    void Inicializar();
    void DesInicializar();

    // ---- commands: each returns the decoded reply and leaves it parsed in Resposta
    std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs);
    std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF);
    std::string AtualizarSoftwareSAT();
    std::string BloquearSAT();
    std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento);
    // Cancels the sale held in CFe.
    std::string CancelarUltimaVenda();
    std::string ComunicarCertificadoICPBRASIL(const std::string& certificado);
    // An empty text sends Rede's document; a given one is read into Rede first.
    std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao = {});
    std::string ConsultarNumeroSessao(int cNumeroDeSessao);
    std::string ConsultarSAT();
    std::string ConsultarStatusOperacional();
    std::string DesbloquearSAT();
    std::string EnviarDadosVenda(const std::string& dadosVenda);
    // Sends the sale data of CFe.
    std::string EnviarDadosVenda();
    // The device's log: its bytes into the stream, its lines into the list, or the lines
    // into a file.
    void ExtrairLogs(std::stringstream& AStream);
    void ExtrairLogs(std::vector<std::string>& ALista);
    void ExtrairLogs(const std::string& NomeArquivo);
    std::string TesteFimAFim(const std::string& dadosVenda);
    std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                       const std::string& novoCodigo);

    // ---- other operations (no session, no busy flag)
    bool ValidarDadosVenda(const std::string& dadosVenda, std::string& msgErro);
    // Clears the CF-e (the component's own when none is given) and fills it from Config.
    void InicializaCFe(cfe::TCFe* ACFe = nullptr);
    // The cancellation of the sale held in CFe.
    void CFe2CFeCanc();
    void ImprimirExtrato();
    void ImprimirExtratoResumido();
    void ImprimirExtratoCancelamento();
    // Mails CFe's XML as "AD" + key + ".xml"; the longer form takes the attachment itself.
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem = {},
                     const std::vector<std::string>& sCC = {}, const std::vector<std::string>& Anexos = {});
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                     const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                     std::istream* StreamCFe, const std::string& NomeArq);
    // Folder (created when missing) + name + suffix + extension of CFe's / CFeCanc's file;
    // an empty name is the prefix and the document's key.
    std::string CalcCFeNomeArq(const std::string& Pasta, const std::string& NomeArquivo = {},
                               const std::string& Extensao = ".xml", const std::string& Sufixo = {});
    std::string CalcCFeCancNomeArq(const std::string& Pasta, const std::string& NomeArquivo = {},
                                   const std::string& Extensao = ".xml", const std::string& Sufixo = {});
    // The device's layout version; raises when it is below VersaoLayout (when above 0).
    double VerificarVersaoSAT(double VersaoLayout = 0);
    void GerarnumeroSessao();
    void DoLog(const std::string& AString);

protected:
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;

private:
    // Runs the payment-validator exchanges as commands of this component.
    friend class TQvxSATMFe_integrador_XML;

    template <class Chamada>
    std::string Executar(const std::string& textoLog, Chamada&& chamada);
    void IniciaComando(const std::string& textoLog);
    std::string FinalizaComando(const std::string& retorno);
    // True when the command ends here normally; false when a recovery query took over.
    bool VerificarSessao();
    void SetAguardandoResposta(bool AValue);
    [[noreturn]] void Erro(const std::string& mensagem);
    void ExigirParametro(const std::string& valor, const char* nome);

    void DecodificarVenda();
    void DecodificarCancelamento();
    void DecodificarStatus();
    // The Base64 field of the reply, decoded.
    std::string CampoBase64(std::size_t indice);
    // The reply's log bytes, or nothing when there is none.
    bool ExtrairLogsBytes(std::string& bytes);
    void GravarEnvio(const std::string& caminho, const std::string& xml, const char* descricao);
    std::string CalcNomeArq(const std::string& Pasta, const std::string& NomeArquivo, const std::string& Extensao,
                            const std::string& Sufixo, const std::string& CNPJ, TDateTime Data,
                            const std::string& nomePadrao);
    void ExigirExtrato();

    TQvxMail* FMAIL = nullptr;
    TQvxIntegradorBase* FIntegrador = nullptr;
    TQvxSATExtrato* FExtrato = nullptr;

    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<TQvxSATConfig> FConfig;
    std::unique_ptr<TQvxSATConfigArquivos> FConfigArquivos;
    std::unique_ptr<TQvxSATClass> FDriver;
    std::unique_ptr<TSorteioSessao> FSorteio;
    TRede FRede;
    cfe::TCFe FCFe;
    cfecanc::TCFeCanc FCFeCanc;
    TQvxSATResposta FResposta;
    TQvxSATStatus FStatus;

    TQvxSATModelo FModelo = satNenhum;
    std::string FNomeDLL;
    bool FInicializado = false;
    bool FAguardandoResposta = false;
    int FnumeroSessao = 0;
    std::string FRespostaComando;
    std::string FComando;  // the command's text for the log
    int FErrosSessaoCount = 0;
    int FSessaoAVerificar = 0;
};

}  // namespace qvx
