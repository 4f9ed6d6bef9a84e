#pragma once
// The product under entry at the counter: the code matched as stored (mat_004), in any
// state, with its unit, the company's size captions and prices, its stock, the company's
// negative-stock switch, the counter's promotion for its category and the sale's last
// item number.

#include <QList>
#include <QString>
#include <optional>

#include "sales/pdv/produto_pdv.h"

namespace qvx::balcao {

struct ProdutoBalcao : pdv::ProdutoPdv {
    struct Tamanho {
        QString codigo;     // "P", "M", "G", "GG", "E"
        QString descricao;  // the description followed by " (" + caption + ")"
        double valor = 0;
    };
    QList<Tamanho> tamanhos;  // the five sizes, in that order

    const Tamanho* tamanho(const QString& codigo) const;
};

std::optional<ProdutoBalcao> BuscaProdutoBalcao(const QString& codigo, int id_venda);

}  // namespace qvx::balcao
