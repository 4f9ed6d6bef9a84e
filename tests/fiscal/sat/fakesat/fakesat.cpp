#include "fakesat/fakesat.h"

#include <dlfcn.h>

#include <stdexcept>

namespace qvx::test {
namespace {

template <class F>
F Funcao(void* biblioteca, const char* nome)
{
    void* endereco = dlsym(biblioteca, nome);
    if (!endereco)
        throw std::runtime_error(std::string("fake SAT sem ") + nome);
    return reinterpret_cast<F>(endereco);
}

}  // namespace

std::string CaminhoFakeSat() { return QVX_FAKESAT; }
std::string CaminhoFakeSatSemExtrairLogs() { return QVX_FAKESAT_SEM_EXTRAIR_LOGS; }

FakeSat::FakeSat(const std::string& caminho) : FBiblioteca(dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!FBiblioteca)
        throw std::runtime_error("fake SAT não carregado: " + caminho);
    FEnfileirar = Funcao<decltype(FEnfileirar)>(FBiblioteca, "fakesat_enfileirar");
    FLimpar = Funcao<decltype(FLimpar)>(FBiblioteca, "fakesat_limpar");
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

void FakeSat::Limpar() { FLimpar(); }

}  // namespace qvx::test
