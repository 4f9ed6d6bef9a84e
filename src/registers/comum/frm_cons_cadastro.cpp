/*
 * Runs a register list from its DefinicaoConsulta, which supplies the query, the key column and
 * the function that makes the register window.
 */
#include "registers/comum/frm_cons_cadastro.h"

#include <QLineEdit>
#include <QTableView>
#include <memory>

#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"

namespace qvx::cadastros {

// The base is initialised before definicao_, so it reads these fields before the move empties the
// parameter.
TfrmConsCadastro::TfrmConsCadastro(QWidget* sender, DefinicaoConsulta definicao)
    : TfrmModeloConsultaTabelaUnica(sender, definicao.sql, definicao.visiveis, definicao.filtros, definicao.descricoes,
                                    definicao.indicePadraoFiltro, definicao.filtroWhere),
      definicao_(std::move(definicao))
{
    setObjectName(definicao_.objectName);
    setWindowTitle(definicao_.caption);
}

void TfrmConsCadastro::Atualizar()
{
    // A search of spaces only counts as none and gives the full list, cut at 10000 rows.
    if (!edBusca->text().trimmed().isEmpty()) {
        Pesquisar();
        return;
    }
    abreGrade(montaSqlConsulta(definicao_.sql, definicao_.filtroWhere, {}, QStringLiteral(" limit 10000 ")), {});
    configuraGrade(*cxGrid1, *dsConsulta, definicao_.visiveis, definicao_.descricoes);
}

void TfrmConsCadastro::btNovoClick() { abreCadastro(0, definicao_.atualizaAposNovo); }

void TfrmConsCadastro::btAbrirRegistroClick()
{
    if (linhaAtual() < 0)
        return;
    abreCadastro(valorLinhaAtual(definicao_.colunaChave).toInt(), true);
}

void TfrmConsCadastro::abreCadastro(int id, bool atualiza)
{
    // A null window means nothing was opened, so the rows are left alone. Otherwise it is
    // destroyed before they are read again.
    std::unique_ptr<QDialog> cadastro(definicao_.abreCadastro(this, id));
    if (!cadastro)
        return;
    executarModal(*cadastro);
    cadastro.reset();
    if (atualiza)
        Atualizar();
}

}  // namespace qvx::cadastros
