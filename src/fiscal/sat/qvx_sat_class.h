#pragma once
// The contract of a SAT driver: how the SAT component's commands reach a device. The SAT
// component creates the driver its Modelo names and owns it; this base serves the model
// "not defined": every command raises that it is not implemented for it.
//
// Text arguments and replies are the program's UTF-8 text; a driver converts them to the
// device's bytes at its edge. The session number and the activation code of each call come
// from the owning component.

#include <string>

#include "fiscal/core/component/qvx_component.h"

namespace qvx {

class TQvxSAT;

enum TQvxSATModelo : int { satNenhum, satDinamico_cdecl, satDinamico_stdcall, mfe_Integrador_XML };

class TQvxSATClass : public TQvxComponent {
public:
    // `AOwner` must be a TQvxSAT.
    explicit TQvxSATClass(TQvxComponent* AOwner);
    ~TQvxSATClass() override;

    virtual std::string GetModeloStr() const { return FModeloStr; }

    virtual void LoadDLLFunctions();
    // Releases the library loaded under NomeDLL.
    virtual void UnLoadDLLFunctions();
    // Resolves one export of the library named by NomeDLL, loading the library when needed;
    // an address already held is kept.
    virtual void FunctionDetectLibSAT(const std::string& FuncName, void*& LibPointer);
    virtual void Inicializar() { LoadDLLFunctions(); }
    virtual void DesInicializar() { UnLoadDLLFunctions(); }

    virtual std::string AssociarAssinatura(const std::string& CNPJvalue, const std::string& assinaturaCNPJs);
    virtual std::string AtivarSAT(int subComando, const std::string& CNPJ, int cUF);
    virtual std::string AtualizarSoftwareSAT();
    virtual std::string BloquearSAT();
    virtual std::string CancelarUltimaVenda(const std::string& chave, const std::string& dadosCancelamento);
    virtual std::string ComunicarCertificadoICPBRASIL(const std::string& certificado);
    virtual std::string ConfigurarInterfaceDeRede(const std::string& dadosConfiguracao);
    virtual std::string ConsultarNumeroSessao(int cNumeroDeSessao);
    virtual std::string ConsultarSAT();
    virtual std::string ConsultarStatusOperacional();
    virtual std::string DesbloquearSAT();
    virtual std::string EnviarDadosVenda(const std::string& dadosVenda);
    virtual std::string ExtrairLogs();
    virtual std::string TesteFimAFim(const std::string& dadosVenda);
    virtual std::string TrocarCodigoDeAtivacao(const std::string& codigoDeAtivacaoOuEmergencia, int opcao,
                                               const std::string& novoCodigo);

protected:
    TQvxSAT& SAT() const { return *FOwner; }
    std::string GetNomeDLL() const;
    std::string GetcodigoDeAtivacao() const;
    int GetnumeroSessao() const;

    std::string FModeloStr = "Não Definido";

private:
    [[noreturn]] void NaoImplementada(const char* operacao) const;

    TQvxSAT* FOwner;
    void* FBiblioteca = nullptr;  // the dlopen handle of NomeDLL
};

}  // namespace qvx
