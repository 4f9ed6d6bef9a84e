#pragma once
// The restaurant's tables of the login company: a numbered range created at once, the free
// ones deleted, and the ranges of numbers of the company's four environments with their
// names.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qvx::cadastros {

// Table numbers from `inicial` to `final`; 0 to 0 leaves an environment unused.
struct FaixaMesas {
    int inicial = 0;
    int final = 0;
};
using FaixasAmbientes = std::array<FaixaMesas, 4>;

// The first free table of the company numbered inside the range, if any.
std::optional<int> mesaLivreNaFaixa(const FaixaMesas& faixa);

// Tables `prefixo` + " " + n (trimmed) numbered n over the range, free, in environment row
// `idAmbiente`, all in one transaction: a failure stores none of them. Each takes the
// company's next id under the key lock, so two terminals never take the same.
void criaMesas(const QString& prefixo, const FaixaMesas& faixa, int idAmbiente);

// Deletes the company's free tables (state 4 and no live sale: open, pre-closed, reserved or
// awaiting cleaning); the others stay, and with them their bills. Under the tables' row
// locks, which an opening takes too. Returns how many went.
int excluiMesasLivres();

// Why a set of environment ranges is refused, and the environment (0 to 3) whose first
// number takes the focus.
struct RecusaFaixas {
    QString mensagem;
    int ambiente;
};
std::optional<RecusaFaixas> validaFaixas(const FaixasAmbientes& faixas);

// The company's environment names and the ranges of its free tables per environment
// (0 to 0 where it has none).
struct AmbientesEmpresa {
    bool existe = false;  // the company's row of names was stored before
    QStringList nomes{QString(), QString(), QString(), QString()};
    FaixasAmbientes faixas{};
};
AmbientesEmpresa leAmbientes();

// Stores the environments this form changed since `lidos` (as leAmbientes gave them): the
// name, and the tables of the range assigned to the environment (the others' only when
// their first number is above 0), in one transaction. An environment another terminal
// changed too is asked about (gravacao_alteracoes.h); false when the user kept the other's.
bool gravaAmbientes(const AmbientesEmpresa& lidos, const QStringList& nomes, const FaixasAmbientes& faixas);

}  // namespace qvx::cadastros
