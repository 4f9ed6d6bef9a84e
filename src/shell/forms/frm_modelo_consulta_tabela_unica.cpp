/*
 * Composes, opens and searches the statement of a single-table list. The constructor opens it
 * without a condition and then fills the field drop-down from the columns that came back.
 * Pesquisar passes the chosen column and text to pesquisaColuna, whose callback reopens the list
 * through abreConsulta.
 */
#include "shell/forms/frm_modelo_consulta_tabela_unica.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "shell/forms/grade_consulta.h"
#include "shell/forms/teclas_consulta.h"

namespace qvx {

// The where line is written even for a blank filter, so a condition can follow it with a leading
// "and". Select "select * from t", a blank filter and condition "and id = 5" give "select * from
// t", "where true", "and id = 5" and the final line.
QString montaSqlConsulta(const QString& select, const QString& filtroWhere, const QString& condicao,
                         const QString& linhaFinal)
{
    QStringList linhas{select, QStringLiteral("where ") + (filtroWhere.trimmed().isEmpty() ? QStringLiteral("true")
                                                                                         : filtroWhere)};
    if (!condicao.isEmpty())
        linhas << condicao;
    linhas << linhaFinal;
    return linhas.join(QLatin1Char('\n'));
}


TfrmModeloConsultaTabelaUnica::TfrmModeloConsultaTabelaUnica(
    QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
    const QList<int>& campos_filtro, const QStringList& descricao_campos, int indice_padrao_filtro,
    const QString& filtro_where, int largura_janela, int altura_janela)
    : TfrmModeloConsulta(sender), sqlConsulta_(sql_consulta), camposVisiveis_(campos_visiveis_grid),
      camposFiltro_(campos_filtro), descricoes_(descricao_campos), indicePadraoFiltro_(indice_padrao_filtro),
      filtroWhere_(filtro_where)
{
    setObjectName(QStringLiteral("frmModeloConsultaTabelaUnica"));
    btPesquisar = criaBotao(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), linhaBusca);
    linhaBusca->layout()->addWidget(btPesquisar);
    // The button is created after the grid and would come after it in tab order; these calls put
    // it between the drop-down and the grid.
    setTabOrder(cbCampoFiltro, btPesquisar);
    setTabOrder(btPesquisar, cxGrid1);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmModeloConsultaTabelaUnica::Pesquisar);

    teclas_ = new TeclasConsulta(this, edBusca, cxGrid1, [this] { btPesquisar->click(); },
                                 [this] { btAbrirRegistro->click(); });

    // Small or zero arguments keep the base window's measure: 900 by 200 gives 900 by 480.
    QSize tamanho = size();
    if (largura_janela > 500)
        tamanho.setWidth(largura_janela);
    if (altura_janela > 280)
        tamanho.setHeight(altura_janela);
    resize(tamanho);

    // Must come before preencheCamposFiltro, which reads the opened result's columns.
    abreConsulta({}, {});
    preencheCamposFiltro();
}

QString TfrmModeloConsultaTabelaUnica::sqlAtual() const { return dsConsulta->sql(); }

void TfrmModeloConsultaTabelaUnica::abreConsulta(const QString& condicao, const db::Params& params)
{
    abreGrade(montaSqlConsulta(sqlConsulta_, filtroWhere_, condicao, QStringLiteral(" limit 10000 ")), params);
    configuraGrade(*cxGrid1, *dsConsulta, camposVisiveis_, descricoes_);
}

void TfrmModeloConsultaTabelaUnica::preencheCamposFiltro()
{
    cbCampoFiltro->clear();
    const GradeModel& colunas = *dsConsulta;
    // i runs over the visible columns, and captions go by that position, not by column number.
    // Visible {0, 2, 5}, filter {2, 5} and captions A, B, C give the entries B with data 2 and C
    // with data 5; a default index of 1 then selects C.
    for (int i = 0; i < camposVisiveis_.size(); ++i) {
        const int coluna = camposVisiveis_[i];
        if (!camposFiltro_.contains(coluna) || coluna < 0 || coluna >= colunas.columnCount())
            continue;
        const QString caption = descricoes_.size() == camposVisiveis_.size() ? descricoes_[i] : colunas.columnName(coluna);
        cbCampoFiltro->addItem(caption, coluna);
    }
    if (indicePadraoFiltro_ >= 0 && indicePadraoFiltro_ < cbCampoFiltro->count())
        cbCampoFiltro->setCurrentIndex(indicePadraoFiltro_);
}

void TfrmModeloConsultaTabelaUnica::Pesquisar()
{
    // The list is reopened inside the callback alone, so a refused text leaves rows and statement
    // unchanged.
    pesquisaColuna(*cbCampoFiltro, *edBusca, *cxGrid1, *dsConsulta, ModoBuscaTexto::Contem,
                   [this](const CondicaoBusca& condicao, const QString&) { abreConsulta(condicao.sql, condicao.params); });
}

void TfrmModeloConsultaTabelaUnica::showEvent(QShowEvent* event)
{
    TfrmModeloConsulta::showEvent(event);
    teclas_->observaControles();
    edBusca->setFocus();
}

}  // namespace qvx
