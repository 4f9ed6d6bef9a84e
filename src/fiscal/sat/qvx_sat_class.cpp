/*
 * Ties a driver to the SAT component that owns it and manages the shared library a driver may use.
 * The library name, session number and activation code are asked of the owner at each call, and no
 * copy is kept here. FunctionDetectLibSAT opens the library on first use and holds one handle in
 * FBiblioteca until UnLoadDLLFunctions closes it. The command methods only raise through
 * NaoImplementada, so a driver overrides those its device supports.
 */
#include "fiscal/sat/qvx_sat_class.h"

#include <dlfcn.h>

#include <filesystem>

#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_erro.h"

namespace qvx {
namespace {

TQvxSAT* DonoSAT(TQvxComponent* AOwner)
{
    auto* sat = dynamic_cast<TQvxSAT*>(AOwner);
    // The cast yields null both for a null owner and for a component of another type, so one test
    // refuses both.
    if (!sat)
        throw EQvxSATErro("Essa Classe deve ser instanciada por TQvxSAT");
    return sat;
}

}  // namespace

TQvxSATClass::TQvxSATClass(TQvxComponent* AOwner) : TQvxComponent(AOwner), FOwner(DonoSAT(AOwner)) {}

// Virtual dispatch from a destructor stops at this class, so a driver that holds addresses of its
// own must clear them in its own destructor.
TQvxSATClass::~TQvxSATClass() { TQvxSATClass::UnLoadDLLFunctions(); }

std::string TQvxSATClass::GetNomeDLL() const { return FOwner->NomeDLL(); }

std::string TQvxSATClass::GetcodigoDeAtivacao() const { return FOwner->codigoDeAtivacao(); }

int TQvxSATClass::GetnumeroSessao() const { return FOwner->numeroSessao(); }

void TQvxSATClass::NaoImplementada(const char* operacao) const
{
    throw EQvxSATErro(std::string("Procedure: ") + operacao + " \r\n não implementada para o SAT: " + GetModeloStr());
}

void TQvxSATClass::LoadDLLFunctions() { NaoImplementada("LoadDLLFunctions"); }

void TQvxSATClass::UnLoadDLLFunctions()
{
    if (FBiblioteca)
        dlclose(FBiblioteca);
    FBiblioteca = nullptr;
}

void TQvxSATClass::FunctionDetectLibSAT(const std::string& FuncName, void*& LibPointer)
{
    if (LibPointer)
        return;
    const std::string caminho = GetNomeDLL();
    // A bare file name is left to the loader's search path (LD_LIBRARY_PATH, the cache).
    if (caminho.find('/') != std::string::npos && !std::filesystem::exists(caminho))
        throw EQvxSATErro("Arquivo não encontrado: " + caminho);
    // While a handle is held, names are looked up in the library already open; a changed NomeDLL
    // is opened only after UnLoadDLLFunctions.
    if (!FBiblioteca)
        FBiblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FBiblioteca)
        LibPointer = dlsym(FBiblioteca, FuncName.c_str());
    // Covers both failures, since a library that did not open and an export that is missing each
    // leave the pointer null.
    if (!LibPointer)
        throw EQvxSATErro("Erro ao carregar a função: " + FuncName + " na Biblioteca: " + caminho);
}

std::string TQvxSATClass::AssociarAssinatura(const std::string&, const std::string&)
{
    // NaoImplementada is [[noreturn]], which is why this body and those below need no return
    // value.
    NaoImplementada("AssociarAssinatura");
}
std::string TQvxSATClass::AtivarSAT(int, const std::string&, int) { NaoImplementada("AtivarSAT"); }
std::string TQvxSATClass::AtualizarSoftwareSAT() { NaoImplementada("AtualizarSoftwareSAT"); }
std::string TQvxSATClass::BloquearSAT() { NaoImplementada("BloquearSAT"); }
std::string TQvxSATClass::CancelarUltimaVenda(const std::string&, const std::string&)
{
    NaoImplementada("CancelarUltimaVenda");
}
std::string TQvxSATClass::ComunicarCertificadoICPBRASIL(const std::string&)
{
    NaoImplementada("ComunicarCertificadoICPBRASIL");
}
std::string TQvxSATClass::ConfigurarInterfaceDeRede(const std::string&)
{
    NaoImplementada("ConfigurarInterfaceDeRede");
}
std::string TQvxSATClass::ConsultarNumeroSessao(int) { NaoImplementada("ConsultarNumeroSessao"); }
std::string TQvxSATClass::ConsultarSAT() { NaoImplementada("ConsultarSAT"); }
std::string TQvxSATClass::ConsultarStatusOperacional() { NaoImplementada("ConsultarStatusOperacional"); }
std::string TQvxSATClass::DesbloquearSAT() { NaoImplementada("DesbloquearSAT"); }
std::string TQvxSATClass::EnviarDadosVenda(const std::string&) { NaoImplementada("EnviarDadosVenda"); }
std::string TQvxSATClass::ExtrairLogs() { NaoImplementada("ExtrairLogs"); }
std::string TQvxSATClass::TesteFimAFim(const std::string&) { NaoImplementada("TesteFimAFim"); }
std::string TQvxSATClass::TrocarCodigoDeAtivacao(const std::string&, int, const std::string&)
{
    NaoImplementada("TrocarCodigoDeAtivacao");
}

}  // namespace qvx
