/*
 * The lookups turn typed text or an item number into a record of the login company, always on the
 * main connection, and report an empty result as nothing or as a Consulta state. The price methods
 * work in memory on one PrecosMovimento, where custoAlterado picks which of the other two runs.
 * postaMovimento copies a filled Movimento into a MovimentoProduto and passes it to
 * InserirMovimentoProduto on the caller's connection, opening no transaction of its own.
 */
#include "registers/estoque/movimento_estoque.h"

#include "registers/estoque/itens_estoque.h"
#include "shell/postings/movimento_produto.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

std::optional<int> inteiroDigitado(const QString& texto)
{
    bool ok = false;
    // " 12 " gives 12, while "12,5", an empty text or a number too large for int clear `ok`, so
    // bad text is told apart from a typed 0.
    const int numero = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(numero) : std::nullopt;
}

}  // namespace

std::optional<QString> codigoDoItem(const QString& tipo, int id)
{
    const QString sql = tipo == kItemProduto
                            ? QStringLiteral("select mat_004 from materiais where mat_001 = :id and emp_001 = :emp")
                            : QStringLiteral("select id_composicao from composicao where id_composicao = :id and "
                                             "id_empresa = :emp");
    const db::Result r = db::mainConnection().exec(sql, {{QStringLiteral("id"), id}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.value(0, 0).toString();
}

std::optional<ItemMovimento> localizaItemMovimento(const QString& tipo, const QString& codigo)
{
    db::Result r;
    if (tipo == kItemProduto) {
        r = db::mainConnection().exec(
            QStringLiteral("select mat_001, mat_003, mat_012, mat_008, mat_018, id_setor from materiais "
                           "where mat_004 = :codigo and emp_001 = :emp"),
            {{QStringLiteral("codigo"), codigo.trimmed()}, {QStringLiteral("emp"), RecProj.iEmp}});
    } else {
        const auto numero = inteiroDigitado(codigo);
        if (!numero)
            return std::nullopt;
        // The columns keep the positions of the product select because the row is read by index
        // below. The cost fills both the cost and the sale price, and the margin is a constant 0.
        r = db::mainConnection().exec(
            QStringLiteral("select id_composicao, descricao, valor_custo, valor_custo, 0.0, id_setor from composicao "
                           "where id_composicao = :id and id_empresa = :emp"),
            {{QStringLiteral("id"), *numero}, {QStringLiteral("emp"), RecProj.iEmp}});
    }
    if (r.rowCount() == 0)
        return std::nullopt;
    return ItemMovimento{r.value(0, 0).toInt(),    r.value(0, 1).toString(), r.value(0, 2).toDouble(),
                         r.value(0, 3).toDouble(), r.value(0, 4).toDouble(), r.value(0, 5).toInt()};
}

namespace {

// An edit naming a record by its number: empty, not a number, unknown or found.
Consulta consultaPorNumero(const QString& texto, const QString& sql)
{
    if (texto.trimmed().isEmpty())
        return {};
    const auto numero = inteiroDigitado(texto);
    if (!numero)
        return {Consulta::Resultado::Invalido};
    // The sql passed in must use both :id and :emp and select the name first, since column 0
    // becomes the `nome` of the result.
    const db::Result r =
        db::mainConnection().exec(sql, {{QStringLiteral("id"), *numero}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return {Consulta::Resultado::NaoEncontrado};
    return {Consulta::Resultado::Encontrado, *numero, r.value(0, 0).toString()};
}

}  // namespace

Consulta localizaFornecedorAtivo(const QString& texto)
{
    return consultaPorNumero(texto, QStringLiteral("select nome_fantasia from fornecedor "
                                                   "where id_situacao = 4 and id_empresa = :emp and id_fornecedor = :id"));
}

Consulta localizaSetor(const QString& texto)
{
    return consultaPorNumero(texto,
                             QStringLiteral("select descricao from setor_estoque where id_setor = :id and id_empresa = :emp"));
}

// Cost 50 with margin 20 gives a sale price of 50 + 50 * 20 * 0.01 = 60.
void PrecosMovimento::margemAlterada() { venda = custo + custo * margem * 0.01; }

void PrecosMovimento::vendaAlterada()
{
    // A zero cost would divide by zero, so the margin then keeps its old value. Cost 50 and sale
    // 75 give 50 percent.
    if (custo != 0.0)
        margem = (venda - custo) / custo * 100.0;
}

void PrecosMovimento::custoAlterado()
{
    if (custo == 0.0)
        return;
    // A margin already set is kept and the sale price follows it: margin 20 and a new cost of 80
    // give 96. With margin 0 the sale price is kept instead, so sale 100 over cost 80 gives margin
    // 25.
    if (margem != 0.0)
        margemAlterada();
    else
        vendaAlterada();
}

void postaMovimento(const Movimento& m, db::Connection& c)
{
    MovimentoProduto p;
    p.id_produto = m.idItem;
    p.quantidade = m.quantidade;
    p.tipo_mov = m.saida ? QStringLiteral("S") : QStringLiteral("E");
    p.observacao = m.observacao;
    p.id_usuario = RecProj.iUsuario;
    p.tipo_item_mov = m.tipoItem;
    // The flag passes for products only; an ingredient is posted with false whatever the screen
    // held.
    p.movimenta_composicao = m.movimentaComposicao && m.tipoItem == kItemProduto;
    p.id_fornecedor = m.idFornecedor;
    p.valor_custo = m.custo;
    p.valor_venda = m.venda;
    p.data_movimento = QDateTime(m.data, QTime(0, 0));
    p.atualiza_preco_venda = true;
    p.id_setor_movimento = m.idSetor;
    InserirMovimentoProduto(p, c);
}

}  // namespace qvx::cadastros
