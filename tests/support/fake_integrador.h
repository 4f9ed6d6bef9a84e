#pragma once
// The MF-e Integrador as the fiscal components meet it, in the test's own process: it
// records each command (component, method, parameters) and answers the replies queued, one
// per command, or "Sem resposta do Integrador" when none is left. A reply that carries a
// web service's answer puts it Base64-encoded in field 6, as the Integrador does.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "fiscal/core/component/qvx_integrador_base.h"
#include "fiscal/core/ssl/ssl_util.h"

namespace qvx::test {

class FakeIntegradorEmProcesso : public TQvxIntegradorBase {
public:
    struct Comando {
        std::string componente;
        std::string metodo;
        std::vector<std::string> parametros;
        bool numeroDeSessao = false;
    };

    std::vector<Comando> comandos;
    std::deque<std::string> respostas;

    // The Integrador's reply fields around a web service's SOAP answer.
    static std::string respostaComRetorno(const std::string& soap)
    {
        return "1|0|Processado||||" + EncodeBase64(soap);
    }

    // The value of `nome` among the parameters of command `indice`; empty when absent.
    std::string parametro(std::size_t indice, const std::string& nome) const
    {
        for (const std::string& p : comandos.at(indice).parametros)
            if (p.starts_with(nome + "="))
                return p.substr(nome.size() + 1);
        return {};
    }

    void Clear() override
    {
        NomeComponente.clear();
        NomeMetodo.clear();
        Parametros.clear();
    }

    std::string Enviar(bool AdicionarNumeroSessao) override
    {
        comandos.push_back({NomeComponente, NomeMetodo, Parametros, AdicionarNumeroSessao});
        if (respostas.empty())
            throw std::runtime_error("Sem resposta do Integrador");
        const std::string resposta = respostas.front();
        respostas.pop_front();
        Respostas.clear();
        std::size_t inicio = 0;
        for (std::size_t fim; (fim = resposta.find('|', inicio)) != std::string::npos; inicio = fim + 1)
            Respostas.push_back(resposta.substr(inicio, fim - inicio));
        Respostas.push_back(resposta.substr(inicio));
        return resposta;
    }
};

}  // namespace qvx::test
