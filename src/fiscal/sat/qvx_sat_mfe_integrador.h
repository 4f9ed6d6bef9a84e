#pragma once
// The SAT driver of an MF-e: each SAT command becomes one request of the component "MF-e"
// to the Integrador program. While the driver exists it takes over the Integrador's session
// numbers (the SAT component's) and log (the SAT component's); it gives the Integrador its
// own handlers back when it goes.

#include <memory>
#include <string>

#include "fiscal/sat/qvx_integrador.h"
#include "fiscal/sat/qvx_sat_class.h"

namespace qvx {

class TQvxSATMFe_integrador_XML : public TQvxSATClass {
public:
    // Raises when the SAT component has no Integrador linked.
    explicit TQvxSATMFe_integrador_XML(TQvxComponent* AOwner);
    ~TQvxSATMFe_integrador_XML() override;

    // Nothing to load: the Integrador is another program.
    void LoadDLLFunctions() override {}
    void UnLoadDLLFunctions() override {}

    std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs) override;
    std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF) override;
    std::string AtualizarSoftwareSAT() override;
    std::string BloquearSAT() override;
    std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento) override;
    std::string ComunicarCertificadoICPBRASIL(const std::string& certificado) override;
    std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao) override;
    std::string ConsultarNumeroSessao(int cNumeroDeSessao) override;
    std::string ConsultarSAT() override;
    std::string ConsultarStatusOperacional() override;
    std::string DesbloquearSAT() override;
    std::string EnviarDadosVenda(const std::string& dadosVenda) override;
    std::string ExtrairLogs() override;
    std::string TesteFimAFim(const std::string& dadosVenda) override;
    std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                       const std::string& novoCodigo) override;

    // The payment validator, each exchange as one SAT command; the reply belongs to the caller.
    std::unique_ptr<vfpe::TRespostaPagamento> EnviarPagamento(vfpe::TEnviarPagamento& Pagamento);
    std::unique_ptr<vfpe::TRespostaStatusPagamento> EnviarStatusPagamento(vfpe::TStatusPagamento& StatusPagamento);
    std::unique_ptr<vfpe::TRespostaVerificarStatusValidador> VerificarStatusValidador(
        vfpe::TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<vfpe::TRetornoRespostaFiscal> RespostaFiscal(vfpe::TRespostaFiscal& ARespostaFiscal);

protected:
    void Notification(TQvxComponent* AComponent, TOperation Operation) override;

private:
    struct Parametro {
        const char* nome;
        std::string valor;
    };
    // One request of the component "MF-e"; the session number goes first.
    std::string Comando(const char* metodo, std::initializer_list<Parametro> parametros);
    template <class Resposta, class Troca>
    std::unique_ptr<Resposta> ComandoValidador(const char* nome, Troca&& troca);

    TQvxIntegrador* FIntegrador;
    TQvxIntegradorGetNumeroSessao FOldOnGetNumeroSessao;
    TQvxIntegradorGravarLog FOldOnGravarLog;
};

// The XML as one line inside a CDATA section: line breaks removed, runs of blanks made one
// and "> <" closed up; `fim` closes the section.
std::string EnvolverXMLIntegrador(std::string xml, std::string_view fim = "]]>");

}  // namespace qvx
