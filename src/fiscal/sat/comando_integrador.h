#pragma once
// The file-level exchange with the Integrador: a request is written into the input folder
// (as ".tmp", then renamed to ".xml", so that the Integrador never sees half a file) and the
// output folder is searched every 100 ms for the reply that carries the request's session
// number, up to the wait limit. A request the Integrador has not taken after 5 s is written
// again under a new name; whatever request is left at the end is deleted. Replies of other
// sessions (other terminals share the folder) are left in place.
//
// The clock and the pause are the worker's own, so that the timing rules can be followed
// without waiting.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/sat/integrador_resposta.h"

namespace qvx {

class EComandoIntegradorException : public std::runtime_error {
public:
    explicit EComandoIntegradorException(const std::string& msg) : std::runtime_error(msg) {}
};

using TRelogioIntegrador = std::function<TDateTime()>;
using TPausaIntegrador = std::function<void(std::chrono::milliseconds)>;
using TLogIntegrador = std::function<void(const std::string& texto)>;

class TComandoIntegrador {
public:
    static constexpr int kTimeoutPadrao = 30;
    static constexpr int kEsperaMinima = 25;

    // `ALog` receives every log line (the owner's log). An empty clock is the framework's,
    // an empty pause a real sleep.
    explicit TComandoIntegrador(TLogIntegrador ALog, TRelogioIntegrador ARelogio = {}, TPausaIntegrador APausa = {});

    // Delimited when set, "/" becoming the folder separator of the system.
    const std::string& PastaInput() const { return FPastaInput; }
    void SetPastaInput(const std::string& AValue);
    const std::string& PastaOutput() const { return FPastaOutput; }
    void SetPastaOutput(const std::string& AValue);
    // Empty: no copies.
    const std::string& PastaBackup() const { return FPastaBackup; }
    void SetPastaBackup(const std::string& AValue);
    // Seconds; a wait of 25 s or less becomes 25 s.
    int Timeout = kTimeoutPadrao;

    bool ErroTimeout() const { return FErroTimeout; }
    const std::string& Erro() const { return FErro; }
    const std::string& Resposta() const { return FResposta; }
    TIntegradorResposta& IntegradorResposta() { return FIntegradorResposta; }

    void Clear();
    // The worker's clock.
    TDateTime Agora() const { return FRelogio(); }

    // Writes `Comando` as the request `Nome` of session `numeroSessao`, waits for its reply
    // and returns its payload: the whole reply for the Integrador's code "EE", else its
    // retorno (or Resposta) element, the whole reply when it has neither nor an Erro.
    // `TimeOutComando` 0 or less means Timeout.
    std::string EnviaComando(int numeroSessao, const std::string& Nome, int TimeOutComando,
                             const std::string& Comando);

private:
    // Writes the request under `base` and returns the ".xml" path that the Integrador takes.
    std::string CriarArquivo(const std::string& base, const std::string& Comando);
    // One search of the output folder; the reply's text, or empty.
    std::string AguardaArqResposta(int numeroSessao);
    // The file's text, or empty when it cannot be read after five tries.
    std::string LerArquivo(const std::string& caminho);
    void BackupArquivo(const std::string& nome, const std::string& texto);
    std::string Payload(const std::string& resposta);
    void RemoverArquivo(const std::string& caminho, const char* texto);
    [[noreturn]] void Falhar(const std::string& mensagem);

    TLogIntegrador FLog;
    TRelogioIntegrador FRelogio;
    TPausaIntegrador FPausa;
    std::string FPastaInput;
    std::string FPastaOutput;
    std::string FPastaBackup;
    bool FErroTimeout = false;
    std::string FErro;
    std::string FResposta;
    TIntegradorResposta FIntegradorResposta;
};

// The request's text with the activation codes and the network passwords masked, for the
// log and the backup copies.
std::string MascararPedidoIntegrador(std::string pedido);

}  // namespace qvx
