/*
 * Shared base of the selling dialogs: a derived screen calls the monta functions, each building
 * one part and copying its control pointers into the public members, then retomaVenda. That call
 * has to come last, because it loads the terminal's open sale and touches the price field.
 */
#include "sales/tela_venda/tela_venda.h"

#include <QLineEdit>
#include <QTableView>

#include "sales/tela_venda/passos_venda.h"
#include "sales/venda.h"
#include "shell/printing/impressora_pos.h"
#include "shell/ufuncoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::tela_venda {

TelaVenda::TelaVenda(QWidget* owner, const char* nome, const QString& titulo, const ConfigTelaVenda& config)
    : QDialog(owner), alteraValorUnitario_(config.alteraValorUnitario), utilizaGaveta_(config.utilizaGaveta)
{
    setObjectName(QString::fromLatin1(nome));
    setWindowTitle(titulo);
    setWindowState(Qt::WindowMaximized);
}

TelaVenda::~TelaVenda() = default;

void TelaVenda::montaEntrada(const FormatoEntrada& formato)
{
    entrada_ = EntradaItem::Monta(this, this, formato);
    edCodigo = entrada_.edCodigo;
    lbDescricao = entrada_.lbDescricao;
    edQuantidade = entrada_.edQuantidade;
    edValorUnitario = entrada_.edValorUnitario;
    lbValorTotal = entrada_.lbValorTotal;
}

void TelaVenda::montaGrade()
{
    grade_ = std::make_unique<GradeItens>(this);
    grItens = grade_->grade();
    qrVendaItem = grade_->itens();
}

void TelaVenda::montaTotais(ColunaCampos& coluna, const FormatoTotais& formato)
{
    totais_ = PainelTotais::Monta(this, coluna, formato);
    lbCliente = totais_.lbCliente;
    lbVendedor = totais_.lbVendedor;
}

void TelaVenda::retomaVenda()
{
    // Ends in the derived screen's abreVenda, so it must run once that screen is fully built.
    if (const std::optional<int> aberta = VendaAbertaDoTerminal(NomeDoTerminal()))
        abreVenda(*aberta);
    // Set after abreVenda, so the field ends up following the setting and the user's right.
    edValorUnitario->setEnabled(alteraPreco());
}

bool TelaVenda::alteraPreco() const
{
    return alteraValorUnitario_ && PermissaoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
}

bool TelaVenda::precoDigitadoPermitido(bool exigido)
{
    // A price the product demands passes without the user's right being looked up.
    if (exigido || alteraPreco())
        return true;
    VerificaPermissaoAcesso(false);
    edValorUnitario->setEnabled(false);
    return false;
}

bool TelaVenda::pesquisaCodigo(bool entraCodigo, bool estoque)
{
    const std::optional<QString> codigo = PesquisaProduto(this, entraCodigo, estoque);
    // No code to enter leaves the code field's text untouched.
    if (!codigo)
        return false;
    edCodigo->setText(*codigo);
    return true;
}

void TelaVenda::AbreGaveta()
{
    if (utilizaGaveta_)
        AbrirGaveta(false);
}

}  // namespace qvx::tela_venda
