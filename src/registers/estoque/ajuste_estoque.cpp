/*
 * Finds a stock item by its code, checks a row before it joins the adjustment list, and posts the
 * finished list as product movements. The lookup comes before the check, which compares items by
 * the id found. gravaAjuste does not repeat the checks, so the list must already have passed them.
 */
#include "registers/estoque/ajuste_estoque.h"

#include "registers/estoque/itens_estoque.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

std::optional<ItemAjuste> localizaItemAjuste(const QString& tipo, const QString& codigo)
{
    // Both queries return the same four columns in the same order, so one reading serves either
    // table. Any kind other than kItemProduto searches composicao.
    const QString sql =
        tipo == kItemProduto
            ? QStringLiteral("select mat_001 as id_material,emp_001 as empresa ,mat_003 as descricao,mat_004 as codigo "
                             "from materiais  where emp_001=:emp and mat_004=:codigo and sit_001=4")
            : QStringLiteral("select id_composicao as id_material,id_empresa as empresa, descricao,codigo_ref as codigo "
                             "from composicao  where id_empresa=:emp and codigo_ref=:codigo and id_situacao=4");
    const db::Result r = db::mainConnection().exec(
        sql, {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("codigo"), codigo.trimmed()}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return ItemAjuste{r.value(0, 0).toInt(), r.value(0, 3).toString(), r.value(0, 2).toString()};
}

QString mensagemItemAjusteNaoEncontrado(const QString& tipo)
{
    return tipo == kItemProduto
               ? QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!")
               : QStringLiteral("INGREDIENTE NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!");
}

Verificacao verificaInsercaoAjuste(const QList<LinhaAjuste>& lista, const InsercaoAjuste& insercao)
{
    const QString codigo = QStringLiteral("edCodigo");
    if (insercao.codigo.trimmed().isEmpty())
        return Recusa{QStringLiteral("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!"), codigo, kTituloAlerta};
    // Written as a negation so that NaN is refused along with zero and negatives. An exit is told
    // by tipo_movimento, not by a minus sign.
    if (!(insercao.quantidade > 0))
        return Recusa{QStringLiteral("QUANTIDADE INVÁLIDA!"), QStringLiteral("edQuantidade"), kTituloAlerta};
    if (insercao.tipo_material.isEmpty())
        return Recusa{QStringLiteral("CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO"), QStringLiteral("rgTipoEstoque"),
                      kTituloAlerta};
    if (insercao.tipo_movimento.isEmpty())
        return Recusa{QStringLiteral("CAMPO TIPO DE MOVIMENTO NÃO PODE SER VAZIO, POR FAVIR INFORME SE O MOVIMENTO É "
                                     "ENTRADA OU SAIDA!"),
                      QStringLiteral("rgTipoMovimento"), kTituloAlerta};
    // The kind travels with the id because products and ingredients are numbered in separate
    // tables: product 7 and ingredient 7 are different items.
    QList<ItemDaLista> itens;
    for (const LinhaAjuste& l : lista)
        itens.append({l.id_codigo, l.tipo_material});
    if (auto recusa = verificaTipoDaLista(itens, insercao.linhaAtual, insercao.tipo_material, codigo))
        return recusa;
    return verificaItemRepetido(itens, {insercao.id_codigo, insercao.tipo_material}, codigo);
}

void gravaAjuste(const QList<LinhaAjuste>& lista, int idUsuario, const QDate& data, db::Connection& c)
{
    // If a posting throws, commit is not reached and the rows already posted are not kept.
    db::Transaction transacao(c);
    for (const LinhaAjuste& l : lista) {
        MovimentoProduto m;
        m.id_produto = l.id_codigo;
        m.quantidade = l.quantidade;
        m.tipo_mov = l.tipo_movimento;
        m.id_usuario = idUsuario;
        m.tipo_item_mov = l.tipo_material;
        // The movement is dated at midnight, so all rows of one save carry the same moment.
        m.data_movimento = QDateTime(data, QTime(0, 0));
        m.id_setor_movimento = l.id_setor;
        // Must use the connection that holds the transaction; on another one the movement would
        // fall outside it.
        InserirMovimentoProduto(m, c);
    }
    transacao.commit();
}

}  // namespace qvx::cadastros
