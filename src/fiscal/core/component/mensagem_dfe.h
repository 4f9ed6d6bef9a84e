#pragma once
// The message box of the fiscal components: a web-service reply is shown when the
// configuration asks for it (WebServices.Visualizar). The fiscal libraries have no user
// interface of their own, so the program installs a display that goes through its prompt and
// tests install theirs; with none installed nothing is shown.

#include <functional>
#include <string>

namespace qvx {

class ExibirMensagemDFe {
public:
    static void exibir(const std::string& mensagem);
    static void definir(std::function<void(const std::string&)> exibidor);
    static void restaurar();
};

}  // namespace qvx
