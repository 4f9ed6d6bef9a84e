#pragma once
// The driver of a SAT device reached through its maker's shared library, loaded at run time
// by NomeDLL: fifteen C functions looked up by name, each taking the session number first
// and returning a NUL-terminated 8-bit reply line that the library owns.
//
// Makers ship their libraries with one of two calling conventions on other platforms; on
// Linux x86-64 there is one C convention, so one driver serves both models and keeps only
// the model text of each.

#include <string>

#include "fiscal/sat/qvx_sat_class.h"

namespace qvx {

class TQvxSATDinamico : public TQvxSATClass {
public:
    // `AModelo` is satDinamico_cdecl or satDinamico_stdcall.
    TQvxSATDinamico(TQvxComponent* AOwner, TQvxSATModelo AModelo);
    ~TQvxSATDinamico() override;

    // Resolves the fifteen exports in order; the first failure stops the loading and the
    // addresses found before it stay set.
    void LoadDLLFunctions() override;
    // Releases the library and clears every address.
    void UnLoadDLLFunctions() override;
    // Whether the export of that name has its address.
    bool FuncaoCarregada(const std::string& nome) const;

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

    // The exports in the order they are loaded.
    static constexpr int kNumeroDeFuncoes = 15;

private:
    struct Funcao {
        const char* nome;
        void* endereco = nullptr;
    };
    template <class Assinatura, class... Args>
    std::string Chamar(int indice, Args... args);
    int IndiceDe(const std::string& nome) const;

    Funcao FFuncoes[kNumeroDeFuncoes];
};

}  // namespace qvx
