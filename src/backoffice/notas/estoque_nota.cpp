/*
 * Turns an invoice's item list into stock movements in the same order and hands them over in a
 * single call on the caller's connection.
 */
#include "backoffice/notas/estoque_nota.h"

#include "shell/postings/movimentos_estoque.h"

namespace qvx::backoffice {

void LancarEstoque(db::Connection& conexao, const std::vector<ItemEstoqueNota>& itens, const QString& movimento,
                   int id_usuario, const QString& observacao, bool atualiza_preco_venda)
{
    std::vector<postings::ItemMovimentoEstoque> lote;
    lote.reserve(itens.size());
    for (const ItemEstoqueNota& i : itens) {
        postings::ItemMovimentoEstoque m;
        m.id_item = i.id_item;
        // Case is ignored, so "m" and "M" both mark a product; other text, the empty string
        // included, leaves produto false.
        m.produto = i.tipo_item.toUpper() == QLatin1String("M");
        m.quantidade = i.quantidade;
        m.id_setor = i.id_setor;
        m.id_fornecedor = i.id_fornecedor;
        m.valor_custo = i.valor_custo;
        m.valor_venda = i.valor_venda;
        lote.push_back(m);
    }
    postings::InserirMovimentosEstoque(conexao, lote, movimento, id_usuario, observacao, atualiza_preco_venda);
}

}  // namespace qvx::backoffice
