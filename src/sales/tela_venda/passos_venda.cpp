/*
 * Runs the questions a selling screen asks during a sale: seller, price, customer, product and the
 * right to cancel. The choosers run as modal dialogs, and a `Tag` of 1 marks a confirmed choice;
 * otherwise the caller gets back its own value or an empty optional. Asking for the customer and
 * saving it are separate steps, so the screen decides whether the answer reaches the sale. The
 * sale and product queries are limited to the company in `RecProj.iEmp`.
 */
#include "sales/tela_venda/passos_venda.h"

#include <memory>

#include "platform/prompt.h"
#include "sales/seletores/frm_pdv_cliente.h"
#include "sales/seletores/frm_venda_selecao_preco.h"
#include "sales/seletores/frm_venda_selecao_vendedor.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"

namespace qvx::tela_venda {

// `id_vendedor` is read as well as written: entering with 7 and closing the chooser keeps 7 and
// returns true, while entering with 0 and choosing nobody warns and returns false.
bool EscolheVendedor(QWidget* tela, int& id_vendedor)
{
    std::unique_ptr<TfrmVendaSelecaoVendedor> seletor(TfrmVendaSelecaoVendedor::Create(tela));
    if (seletor && executarModal(*seletor) == QDialog::Accepted && seletor->Tag() == 1)
        id_vendedor = seletor->id_usuario;
    if (id_vendedor != 0)
        return true;
    avisar(QStringLiteral("Para iniciar uma nova venda, é necessário informar o vendedor!"));
    return false;
}

double PrecoEscolhido(QWidget* tela, int id_material, double preco)
{
    std::unique_ptr<TfrmVendaSelecaoPreco> seletor(TfrmVendaSelecaoPreco::Create(tela, id_material));
    if (seletor && executarModal(*seletor) == QDialog::Accepted && seletor->Tag() == 1)
        return seletor->valor;
    // With no chooser or no confirmed choice, the price passed in stands.
    return preco;
}

std::optional<ClienteVenda> PerguntaCliente(QWidget* tela, int id_venda, bool cpfDoCadastro)
{
    // The CPF shown is the sale's; the point of sale falls back on the customer's own.
    const QString cpf = cpfDoCadastro ? QStringLiteral("coalesce(nullif(v.cpf_cliente, ''), c.cli_004)")
                                      : QStringLiteral("v.cpf_cliente");
    // The left join keeps a sale with no customer, whose null id becomes 0 for the dialog. `%1`
    // takes one of the two fixed expressions above; the ids are bound.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(v.cli_001, 0), %1, coalesce(nullif(v.nome_cliente, ''), c.cli_002) "
                       "  from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       " where v.ven_001 = :venda and v.emp_001 = :emp")
            .arg(cpf),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    TfrmPDVCliente dialogo(tela, r.value(0, 0).toInt(), r.value(0, 1).toString(), r.value(0, 2).toString());
    executarModal(dialogo);
    if (dialogo.Tag() != 1)
        return std::nullopt;
    // Nothing is stored yet: the answer reaches the sale through `GravaClienteVenda`.
    return ClienteVenda{dialogo.id_cliente, dialogo.cpf, dialogo.nome_cliente};
}

void GravaClienteVenda(int id_venda, const ClienteVenda& cliente)
{
    // Customer 0 goes back to null, the reverse of the `coalesce` in `PerguntaCliente`. The name
    // is cut to 80 characters.
    db::mainConnection().exec(
        QStringLiteral("update venda set cli_001 = nullif(:cliente, 0), cpf_cliente = :cpf, nome_cliente = :nome "
                       " where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("cliente"), cliente.id_cliente},
         {QStringLiteral("cpf"), cliente.cpf},
         {QStringLiteral("nome"), cliente.nome.left(80)},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("emp"), RecProj.iEmp}});
}

std::optional<QString> PesquisaProduto(QWidget* tela, bool entraCodigo, bool estoque)
{
    const QString sql = QStringLiteral(
        "select mat.mat_001, mat.mat_004, mat.mat_003, cat.cat_002, uni.uni_002, mat.mat_008, "
        "       coalesce(s.quantidade, 0) as estoque, fn_situacoes(mat.sit_001) as situacao "
        "  from materiais mat "
        "  left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001 "
        "  left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
        "  left join setor_estoque_material s "
        "    on s.id_material = mat.mat_001 and s.id_empresa = mat.emp_001 and s.id_setor = mat.id_setor ");
    QStringList titulos{QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                        QStringLiteral("Unidade"), QStringLiteral("Preço")};
    // Positions in the select list, counted from 0 and paired in order with `titulos`: 1 is
    // `mat_004` under "Código", 5 is `mat_008` under "Preço". Position 0, `mat_001`, is not shown.
    QList<int> colunas{1, 2, 3, 4, 5};
    const bool comSituacao = estoque && entraCodigo;
    if (comSituacao) {
        titulos << QStringLiteral("Estoque") << QStringLiteral("Situação");
        colunas << 6 << 7;
    } else if (estoque) {
        titulos << QStringLiteral("Estoque atual");
        colunas << 6;
    }
    TfrmBuscaRegistro busca(tela, sql, colunas, titulos, 1, 1,
                            QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:emp_busca"), 800, 500, false,
                            comSituacao ? QStringLiteral("MAT_003") : QString(),
                            {{QStringLiteral("emp_busca"), RecProj.iEmp}});
    executarModal(busca);
    // Without `entraCodigo` the search is for looking only, and even a confirmed row returns
    // nothing.
    if (!entraCodigo || busca.Tag() != 1)
        return std::nullopt;
    return busca.valor_retorno.toString();
}

bool AutorizaCancelamentoVenda(QWidget* tela, bool exigeSenha, const QString& permissao, int& usuario)
{
    usuario = RecProj.iUsuario;
    // The password is asked for when `exigeSenha` is set or the logged-in user lacks the
    // permission; otherwise the short circuit skips it and `usuario` stays the logged-in user.
    return (!exigeSenha && PermissaoUsuarioLogado(permissao)) || ConfirmacaoSenha(permissao, usuario, tela);
}

}  // namespace qvx::tela_venda
