#pragma once
// Bank accounts (table contacorrente). As with accounts, the database gives the key and
// the register reads the new row back by the key the insert returned. The balance is
// typed here when the account is opened and moved afterwards by the bank postings.

#include <QString>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

struct ContaCorrente {
    int id_contacorrente = 0;
    int id_empresa = 0;
    QString agencia;
    QString conta;
    QString banco;
    double saldo = 0.0;
    QString observacao;
    int id_situacao = situacao::kAtivo;
};

// A new bank account of the login company, with the proposed number and no balance.
ContaCorrente novaContaCorrente();
// Agência, Conta and Banco are required, in that order.
Verificacao verificaContaCorrente(const ContaCorrente& conta);
std::optional<ContaCorrente> carregaContaCorrente(int idContaCorrente, int idEmpresa);
// Returns the key the database gave the new row.
int insereContaCorrente(const ContaCorrente& conta);
void atualizaContaCorrente(const ContaCorrente& conta);

}  // namespace qvx::cadastros
