#pragma once
// Accounts of payables and receivables (table conta). The database gives the key of a new
// account; the register proposes the company's highest number plus one while typing and
// reads the stored row back by the key the insert returned.

#include <QString>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

struct Conta {
    int id_conta = 0;
    int id_empresa = 0;
    QString descricao;
    bool b_pagar = true;
    bool b_receber = true;
    int id_situacao = situacao::kAtivo;
};

// A new account of the login company, with the proposed number.
Conta novaConta();
Verificacao verificaConta(const Conta& conta);
std::optional<Conta> carregaConta(int idConta, int idEmpresa);
// Returns the key the database gave the new row.
int insereConta(const Conta& conta);
void atualizaConta(const Conta& conta);

// The name of an active account of the company; nothing (and, when asked, the warning
// "Conta não encontrada(o)!") for any other number.
std::optional<QString> nomeContaAtiva(int idConta, int idEmpresa, bool avisar);

}  // namespace qvx::cadastros
