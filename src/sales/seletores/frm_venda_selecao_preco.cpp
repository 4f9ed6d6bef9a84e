/*
 * Offers a product's cash and term prices as two grid rows and keeps the one the cashier confirms.
 * Create runs the query first and builds the dialog only when the product exists, then fills the
 * grid and makes the first row current. Confirma copies the price into valor before accepting, so
 * valor stays 0 after a cancel.
 */
#include "sales/seletores/frm_venda_selecao_preco.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx {
namespace {

// Positions in the select list of kSqlPrecos, where column 0 is the price's label; reordering the
// query means changing these too.
constexpr int kColunaValor = 1;
constexpr int kColunaProduto = 2;

// Null prices count as 0.00, so they show and are refused as such.
const QString kSqlPrecos = QStringLiteral(
    "select 'A vista' as preco, coalesce(mat_008, 0) as valor, mat_003 from materiais "
    " where mat_001 = :mat and emp_001 = :emp\n"
    "union all\n"
    "select 'A prazo', coalesce(valor_tabela2, 0), mat_003 from materiais "
    " where mat_001 = :mat and emp_001 = :emp");

}  // namespace

TfrmVendaSelecaoPreco* TfrmVendaSelecaoPreco::Create(QWidget* owner, int id_material)
{
    const db::Result precos = db::mainConnection().exec(
        kSqlPrecos, {{QStringLiteral("mat"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (precos.rowCount() == 0) {
        informar(QStringLiteral("Produto não encontrado!"));
        return nullptr;
    }
    // Both rows carry the same mat_003, so the first is enough for the heading.
    auto* dialogo = new TfrmVendaSelecaoPreco(owner, precos.text(0, kColunaProduto));
    dialogo->dsGrade->mostra(precos);
    configuraGrade(*dialogo->cxGrid1, *dialogo->dsGrade, {0, kColunaValor},
                   {QStringLiteral("Preço"), QStringLiteral("Valor")});
    dialogo->posicionaLinha(0);
    return dialogo;
}

TfrmVendaSelecaoPreco::TfrmVendaSelecaoPreco(QWidget* owner, const QString& produto)
    : TfrmSelecaoGrade(owner, QStringLiteral("Confirma"), QStringLiteral("Cancelar"))
{
    setObjectName(QStringLiteral("frmVendaSelecaoPreco"));
    setWindowTitle(QStringLiteral("Seleção de preço de venda"));
    lbProduto = new QLabel(produto, pnPrincipal);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    conteudo()->insertWidget(0, lbProduto);
    // Set by position, so it can precede the rows that Create loads afterwards.
    dsGrade->setColunaMoeda(kColunaValor);
    confirmaComEnter();
    resize(360, 200);
}

void TfrmVendaSelecaoPreco::Confirma()
{
    const int linha = linhaAtual();
    const double escolhido = linha < 0 ? 0.0 : dsGrade->valor(linha, kColunaValor).toDouble();
    // A refused price leaves the dialog open for another choice. A product with mat_008 at 10.00
    // and a null valor_tabela2 shows 10.00 and 0.00: the first row is accepted, the second gets
    // the warning.
    if (escolhido <= 0.0) {
        avisar(QStringLiteral("Valor inválido!"));
        return;
    }
    valor = escolhido;
    accept();
}

}  // namespace qvx
