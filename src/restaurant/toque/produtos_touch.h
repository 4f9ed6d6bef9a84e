#pragma once
// The category and product lists of the touch screens' pads, read the same way by the
// insertion screen, the touch fractional item and the touch counter sale: the company's
// active categories that hold an active product, largest first, and its active products
// of one category or of one code (matched whole), by name.

#include <QList>
#include <QString>

#include "restaurant/mesas/pedido_mesa.h"

namespace qvx::restaurante {

struct CategoriaTouch {
    int id_categoria = 0;
    QString descricao;
    bool b_exibir_icone = false;
    QString arquivo_img;
    int nro_produtos = 0;
};

struct ProdutoTouch : ProdutoMesa {
    QString arquivo_img;
    QList<QString> legendas_tamanho;  // the company's names of P, M, G, GG and E
};

QList<CategoriaTouch> CarregaCategoriasTouch();
QList<ProdutoTouch> ProdutosDaCategoriaTouch(int id_categoria);
// A code is matched as typed: "%" and "_" in it are no wildcards.
QList<ProdutoTouch> ProdutosDoCodigoTouch(const QString& codigo);

// An active add-on, as its pad shows it: "BACON (3,00)".
struct OpcionalPadTouch {
    int id_opcional = 0;
    QString descricao;
    double valor = 0;
    QString descricao_valor;
    bool flag_selecionado = false;
};
// The add-ons linked to the product.
QList<OpcionalPadTouch> OpcionaisDoProdutoTouch(int id_material);
// Every active add-on of the company, whatever the product.
QList<OpcionalPadTouch> OpcionaisDaEmpresaTouch();

}  // namespace qvx::restaurante
