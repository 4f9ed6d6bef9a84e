/*
 * Lists the company's held sales in a grid and takes the chosen one off hold. The list is read
 * again whenever the dialog is shown, and the sale and company are looked up in the current row by
 * column name. Confirming always closes the dialog: accepted once the sale was taken up, rejected
 * otherwise. After an accepted close the caller reads the keys from the row that is still current.
 */
#include "sales/seletores/frm_pesquisavendabalcao1.h"

#include "platform/prompt.h"
#include "sales/seletores/venda_em_espera.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"

namespace qvx {

TfrmPesquisavendabalcao1::TfrmPesquisavendabalcao1(QWidget* owner)
    : TfrmSelecaoGrade(owner, QStringLiteral("Finalizar Venda"), QStringLiteral("Cancelar"))
{
    setObjectName(QStringLiteral("frmPesquisavendabalcao1"));
    setWindowTitle(QStringLiteral("Pesquisa Vendas Balcão"));
    resize(520, 360);
}

void TfrmPesquisavendabalcao1::showEvent(QShowEvent* event)
{
    abreLista();
    TfrmSelecaoGrade::showEvent(event);
}

void TfrmPesquisavendabalcao1::abreLista()
{
    // Read whole: the list is short and opens on its last row.
    dsGrade->mostra(db::mainConnection().exec(
        QStringLiteral("SELECT * FROM VENDA WHERE SIT_001=21 and emp_001=:emp_001 order by ven_001"),
        {{QStringLiteral("emp_001"), RecProj.iEmp}}));
    // The query selects every column of the table, so positions are looked up by name instead of
    // being fixed.
    configuraGrade(*cxGrid1, *dsGrade,
                   {dsGrade->columnIndex(QStringLiteral("ven_001")), dsGrade->columnIndex(QStringLiteral("nome_cliente")),
                    dsGrade->columnIndex(QStringLiteral("ven_009"))},
                   {QStringLiteral("Venda"), QStringLiteral("Cliente"), QStringLiteral("Valor R$")});
    // The highest ven_001 comes last; an empty list gives -1, which posicionaLinha ignores.
    posicionaLinha(dsGrade->rowCount() - 1);
}

int TfrmPesquisavendabalcao1::valorAtual(const QString& coluna) const
{
    const int linha = linhaAtual();
    return linha < 0 ? 0 : dsGrade->valor(linha, dsGrade->columnIndex(coluna)).toInt();
}

int TfrmPesquisavendabalcao1::ven_001() const { return valorAtual(QStringLiteral("ven_001")); }

int TfrmPesquisavendabalcao1::emp_001() const { return valorAtual(QStringLiteral("emp_001")); }

void TfrmPesquisavendabalcao1::btConfirmaClick()
{
    if (linhaAtual() < 0) {
        prompt().show(QStringLiteral("Não existe vendas a serem fechadas! "), kTituloAtencao, PromptIcon::Pergunta);
        reject();
        return;
    }
    // Answering no closes the picker too, rather than returning to the list.
    if (!perguntarSimNao(QStringLiteral("Deseja realmente retornar a essa venda?"))) {
        reject();
        return;
    }
    // The list may be older than the table, so this conditional update, not the row shown, decides
    // who gets the sale.
    if (!RetomaVendaEmEspera(ven_001(), emp_001())) {
        avisar(QStringLiteral("A venda %1 já foi retomada em outro terminal.").arg(ven_001()));
        reject();
        return;
    }
    accept();
}

}  // namespace qvx
