#pragma once
// The Integrador component: one request to the Integrador program and its reply per call,
// through the Integrador's input and output folders (the worker TComandoIntegrador). It
// serves the MF-e driver of the SAT component, the fiscal web-service calls that travel
// through it, and the payment validator hosted by the Integrador.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/core/component/qvx_integrador_base.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/sat/comando_integrador.h"
#include "fiscal/sat/sorteio_sessao.h"
#include "fiscal/sat/vfpe_pedidos.h"
#include "fiscal/sat/vfpe_respostas.h"

namespace qvx {

class EIntegradorException : public std::runtime_error {
public:
    explicit EIntegradorException(const std::string& msg) : std::runtime_error(msg) {}
};

using TQvxIntegradorGravarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
using TQvxIntegradorGetNumeroSessao = std::function<void(int& NumeroSessao)>;

class TQvxIntegrador : public TQvxIntegradorBase {
public:
    // The clock and the pause go to the worker (empty: the framework's clock, a real sleep).
    explicit TQvxIntegrador(TQvxComponent* AOwner = nullptr, TRelogioIntegrador ARelogio = {},
                            TPausaIntegrador APausa = {});
    ~TQvxIntegrador() override;

    // ---- settings
    std::string ArqLOG;
    TQvxIntegradorGravarLog OnGravarLog;
    TQvxIntegradorGetNumeroSessao OnGetNumeroSessao;
    // Default "Integrador/Input/" and "Integrador/Output/" under the base folder.
    const std::string& PastaInput() const { return FComando->PastaInput(); }
    void SetPastaInput(const std::string& AValue) { FComando->SetPastaInput(AValue); }
    const std::string& PastaOutput() const { return FComando->PastaOutput(); }
    void SetPastaOutput(const std::string& AValue) { FComando->SetPastaOutput(AValue); }
    const std::string& PastaBackup() const { return FComando->PastaBackup(); }
    void SetPastaBackup(const std::string& AValue) { FComando->SetPastaBackup(AValue); }
    int Timeout() const { return FComando->Timeout; }
    void SetTimeout(int AValue) { FComando->Timeout = AValue; }
    // The source of session numbers; tests give one of their own.
    void SetSorteioSessao(std::unique_ptr<TSorteioSessao> ASorteio) { FSorteio = std::move(ASorteio); }

    // ---- state
    bool ErroTimeout() const { return FComando->ErroTimeout(); }
    TComandoIntegrador& ComandoIntegrador() { return *FComando; }
    int NumeroSessao = 0;
    const std::string& UltimaResposta() const { return FComando->Resposta(); }
    const std::string& ErroResposta() const { return FComando->Erro(); }

    // Sets the parameter, replacing its line; an empty value removes it.
    void SetParametro(const std::string& Nome, const std::string& Valor);

    void Clear() override;
    // "H" before the method's name in the homologation environment.
    void SetNomeMetodo(const std::string& ANomeMetodo, bool Homologacao);
    std::string Enviar(bool AdicionarNumeroSessao) override;
    void GerarNumeroSessao();
    std::string ConsultarNumeroSessaoIntegrador(int ANumeroSessao);

    // ---- the payment validator: each reply belongs to the caller
    std::unique_ptr<vfpe::TRespostaPagamento> EnviarPagamento(vfpe::TEnviarPagamento& Pagamento);
    std::unique_ptr<vfpe::TRespostaStatusPagamento> EnviarStatusPagamento(vfpe::TStatusPagamento& StatusPagamento);
    std::unique_ptr<vfpe::TRespostaVerificarStatusValidador> VerificarStatusValidador(
        vfpe::TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<vfpe::TRetornoRespostaFiscal> RespostaFiscal(vfpe::TRespostaFiscal& ARespostaFiscal);

    void DoLog(const std::string& AString);

private:
    // The envelope of NomeComponente, NomeMetodo and Parametros.
    std::string GerarArquivo();
    [[noreturn]] void Erro(const std::string& mensagem);
    // One payment-validator exchange: the request's XML as the request `metodo`; the whole reply.
    template <class Pedido>
    std::string TrocarComValidador(const char* metodo, Pedido& pedido);

    std::unique_ptr<TComandoIntegrador> FComando;
    std::unique_ptr<TSorteioSessao> FSorteio;
    TGerador FGerador;
};

}  // namespace qvx
