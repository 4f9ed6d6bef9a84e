#include "backoffice/notas/estoque_nota.h"

#include "shell/postings/movimento_produto.h"

namespace qvx::backoffice {

void LancarEstoque(db::Connection& conexao, const std::vector<ItemEstoqueNota>& itens, const QString& movimento,
                   int id_usuario, const QString& observacao, bool atualiza_preco_venda)
{
    db::Transaction t(conexao);
    for (const ItemEstoqueNota& i : itens) {
        MovimentoProduto m;
        m.id_produto = i.id_item;
        m.quantidade = i.quantidade;
        m.tipo_mov = movimento;
        m.observacao = observacao;
        m.id_usuario = id_usuario;
        m.tipo_item_mov = i.tipo_item;
        m.id_fornecedor = i.id_fornecedor;
        m.valor_custo = i.valor_custo;
        m.valor_venda = i.valor_venda;
        m.atualiza_preco_venda = atualiza_preco_venda;
        m.id_setor_movimento = i.id_setor;
        InserirMovimentoProduto(m, conexao);
    }
    t.commit();
}

}  // namespace qvx::backoffice
