/*
 * Gives tests a C++ handle on the fake device library by loading it with dlopen and binding its
 * exported functions to pointers. Scripted replies and the call log pass straight through those
 * pointers. Generators need a detour, because the library accepts only plain function pointers:
 * Gerar stores the std::function in a process-wide table and registers a trampoline that looks it
 * up by function name.
 */
#include "fakesat/fakesat.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>

namespace qvx::test {
namespace {

// The type F is taken on trust: dlsym returns only an address, so the pointer types in the class
// must match the library's exported signatures by hand.
template <class F>
F Funcao(void* biblioteca, const char* nome)
{
    void* endereco = dlsym(biblioteca, nome);
    if (!endereco)
        throw std::runtime_error(std::string("fake SAT sem ") + nome);
    return reinterpret_cast<F>(endereco);
}

// The library takes plain function pointers: one trampoline per function name, each
// calling the generator the test gave for it.
std::map<std::string, std::function<std::string(const std::string&)>>& geradores()
{
    static std::map<std::string, std::function<std::string(const std::string&)>> tabela;
    return tabela;
}

template <const char* Nome>
const char* trampolim(const char* chamada)
{
    // Static so that the returned pointer outlives the call; it stays valid until the same
    // function's trampoline runs again.
    static std::string resposta;
    resposta = geradores().at(Nome)(chamada);
    return resposta.c_str();
}

// Named arrays, because a string literal cannot be a template argument. A new function needs a
// constant here and a branch in trampolimDe.
constexpr char kEnviarDadosVenda[] = "EnviarDadosVenda";
constexpr char kCancelarUltimaVenda[] = "CancelarUltimaVenda";
constexpr char kConsultarStatusOperacional[] = "ConsultarStatusOperacional";
constexpr char kConsultarNumeroSessao[] = "ConsultarNumeroSessao";

const char* (*trampolimDe(const std::string& funcao))(const char*)
{
    if (funcao == kEnviarDadosVenda)
        return &trampolim<kEnviarDadosVenda>;
    if (funcao == kCancelarUltimaVenda)
        return &trampolim<kCancelarUltimaVenda>;
    if (funcao == kConsultarStatusOperacional)
        return &trampolim<kConsultarStatusOperacional>;
    if (funcao == kConsultarNumeroSessao)
        return &trampolim<kConsultarNumeroSessao>;
    throw std::invalid_argument("fake SAT sem gerador para " + funcao);
}

}  // namespace

std::string CaminhoFakeSat() { return QVX_FAKESAT; }
std::string CaminhoFakeSatSemExtrairLogs() { return QVX_FAKESAT_SEM_EXTRAIR_LOGS; }

// Missing exports are reported here, by name, rather than at the first use.
FakeSat::FakeSat(const std::string& caminho) : FBiblioteca(dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!FBiblioteca)
        throw std::runtime_error("fake SAT não carregado: " + caminho);
    FEnfileirar = Funcao<decltype(FEnfileirar)>(FBiblioteca, "fakesat_enfileirar");
    FLimpar = Funcao<decltype(FLimpar)>(FBiblioteca, "fakesat_limpar");
    FGerar = Funcao<decltype(FGerar)>(FBiblioteca, "fakesat_gerar");
    FTotal = Funcao<decltype(FTotal)>(FBiblioteca, "fakesat_total_chamadas");
    FChamada = Funcao<decltype(FChamada)>(FBiblioteca, "fakesat_chamada");
    FLimpar();
}

FakeSat::~FakeSat() { dlclose(FBiblioteca); }

void FakeSat::Responder(const std::string& funcao, const std::string& resposta)
{
    FEnfileirar(funcao.c_str(), resposta.c_str());
}

std::vector<std::string> FakeSat::Chamadas() const
{
    std::vector<std::string> chamadas;
    for (int i = 0; i < FTotal(); ++i)
        chamadas.emplace_back(FChamada(i));
    return chamadas;
}

void FakeSat::Gerar(const std::string& funcao, std::function<std::string(const std::string& chamada)> gerador)
{
    // Looked up first, so that an unsupported name throws before the table changes. The generator
    // is then stored before the library can call its trampoline.
    const auto trampolim = trampolimDe(funcao);
    geradores()[funcao] = std::move(gerador);
    FGerar(funcao.c_str(), trampolim);
}

void FakeSat::Limpar() { FLimpar(); }

}  // namespace qvx::test
