// A SAT device maker's library as the tests need it: the fifteen exports of the device, each
// answering the next line the test queued for it (empty when none) and recording its call
// with every argument, plus the exports through which the test scripts and reads it.
// "{sessao}" in a queued line becomes the session number the call received. With no line
// queued, a generator the test set for the function answers from the call's text.
// Built twice: the second build (FAKESAT_SEM_EXTRAIR_LOGS) lacks ExtrairLogs.
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using Gerador = const char* (*)(const char* chamada);

std::map<std::string, std::deque<std::string>> respostas;
std::map<std::string, Gerador> geradores;
std::vector<std::string> chamadas;
std::string ultimaResposta;

std::string texto(const char* s) { return s ? s : "(nulo)"; }
std::string texto(int n) { return std::to_string(n); }

template <class... Args>
const char* responder(const char* funcao, int numeroSessao, Args... args)
{
    std::string chamada = std::string(funcao) + "|" + std::to_string(numeroSessao);
    ((chamada += "|" + texto(args)), ...);
    chamadas.push_back(chamada);

    ultimaResposta.clear();
    auto& fila = respostas[funcao];
    if (!fila.empty()) {
        ultimaResposta = fila.front();
        fila.pop_front();
    } else if (const auto gerador = geradores.find(funcao); gerador != geradores.end()) {
        ultimaResposta = gerador->second(chamada.c_str());
    }
    const std::string marca = "{sessao}";
    for (auto pos = ultimaResposta.find(marca); pos != std::string::npos; pos = ultimaResposta.find(marca))
        ultimaResposta.replace(pos, marca.size(), std::to_string(numeroSessao));
    return ultimaResposta.c_str();
}

}  // namespace

extern "C" {

// ---- scripting
void fakesat_enfileirar(const char* funcao, const char* resposta) { respostas[funcao].push_back(resposta); }
void fakesat_gerar(const char* funcao, Gerador gerador) { geradores[funcao] = gerador; }
void fakesat_limpar()
{
    respostas.clear();
    geradores.clear();
    chamadas.clear();
}
int fakesat_total_chamadas() { return static_cast<int>(chamadas.size()); }
const char* fakesat_chamada(int i) { return chamadas.at(static_cast<std::size_t>(i)).c_str(); }

// ---- the device
const char* AssociarAssinatura(int s, const char* codigo, const char* cnpj, const char* assinatura)
{
    return responder("AssociarAssinatura", s, codigo, cnpj, assinatura);
}
const char* AtivarSAT(int s, int subComando, const char* codigo, const char* cnpj, int cUF)
{
    return responder("AtivarSAT", s, subComando, codigo, cnpj, cUF);
}
const char* AtualizarSoftwareSAT(int s, const char* codigo) { return responder("AtualizarSoftwareSAT", s, codigo); }
const char* BloquearSAT(int s, const char* codigo) { return responder("BloquearSAT", s, codigo); }
const char* CancelarUltimaVenda(int s, const char* codigo, const char* chave, const char* dados)
{
    return responder("CancelarUltimaVenda", s, codigo, chave, dados);
}
const char* ComunicarCertificadoICPBRASIL(int s, const char* codigo, const char* certificado)
{
    return responder("ComunicarCertificadoICPBRASIL", s, codigo, certificado);
}
const char* ConfigurarInterfaceDeRede(int s, const char* codigo, const char* dados)
{
    return responder("ConfigurarInterfaceDeRede", s, codigo, dados);
}
const char* ConsultarNumeroSessao(int s, const char* codigo, int sessao)
{
    return responder("ConsultarNumeroSessao", s, codigo, sessao);
}
const char* ConsultarSAT(int s) { return responder("ConsultarSAT", s); }
const char* ConsultarStatusOperacional(int s, const char* codigo)
{
    return responder("ConsultarStatusOperacional", s, codigo);
}
const char* DesbloquearSAT(int s, const char* codigo) { return responder("DesbloquearSAT", s, codigo); }
const char* EnviarDadosVenda(int s, const char* codigo, const char* dados)
{
    return responder("EnviarDadosVenda", s, codigo, dados);
}
#ifndef FAKESAT_SEM_EXTRAIR_LOGS
const char* ExtrairLogs(int s, const char* codigo) { return responder("ExtrairLogs", s, codigo); }
#endif
const char* TesteFimAFim(int s, const char* codigo, const char* dados)
{
    return responder("TesteFimAFim", s, codigo, dados);
}
const char* TrocarCodigoDeAtivacao(int s, const char* codigo, int opcao, const char* novo, const char* confirmacao)
{
    return responder("TrocarCodigoDeAtivacao", s, codigo, opcao, novo, confirmacao);
}

}  // extern "C"
