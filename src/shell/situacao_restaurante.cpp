/*
 * Turns a printer sector code into one of two captions by indexing a table, with a null string for
 * a code outside it.
 */
#include "shell/situacao_restaurante.h"

#include <array>

namespace qvx {
namespace {

struct Setor {
    const char* telaMesa;
    const char* producao;
};

// A row's position is its code, so rows must not be reordered: 4 gives "Salao" or "Cozinha 2".
constexpr std::array<Setor, kSetorImpressaoMaximo + 1> kSetores{{
    {"Nenhum", "-"},
    {"Balcão", "Balcão"},
    {"Cozinha", "Cozinha"},
    {"Bar", "Bar"},
    {"Salao", "Cozinha 2"},
    {"Ambiente", "Bar 2"},
}};

bool setorValido(int codigo) { return codigo >= 0 && codigo <= kSetorImpressaoMaximo; }

}  // namespace

QString TextoSetorImpressao(int codigo)
{
    return setorValido(codigo) ? QString::fromUtf8(kSetores[size_t(codigo)].telaMesa) : QString();
}

QString TextoSetorProducao(int codigo)
{
    return setorValido(codigo) ? QString::fromUtf8(kSetores[size_t(codigo)].producao) : QString();
}

}  // namespace qvx
