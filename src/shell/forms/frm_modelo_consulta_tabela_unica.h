#pragma once
// TfrmModeloConsultaTabelaUnica: a list of one table built from its arguments. The
// statement is the caller's select, its fixed condition ("where true" without one), the
// search condition of "Pesquisar" and a cap of 10 000 rows. The grid shows the visible
// columns in their order with their captions; the field drop-down offers those of them
// that are filter columns. A derived screen implements "Novo" and "Abrir".

#include <QList>
#include <QStringList>

#include "shell/db/params.h"
#include "shell/forms/frm_modelo_consulta.h"

namespace qvx {

class TeclasConsulta;

class TfrmModeloConsultaTabelaUnica : public TfrmModeloConsulta {
    Q_OBJECT
public:
    TfrmModeloConsultaTabelaUnica(QWidget* sender, const QString& sql_consulta, const QList<int>& campos_visiveis_grid,
                                  const QList<int>& campos_filtro, const QStringList& descricao_campos,
                                  int indice_padrao_filtro, const QString& filtro_where, int largura_janela = 0,
                                  int altura_janela = 0);

    QPushButton* btPesquisar = nullptr;

    // Searches the selected column for the search text. A number column with a text that is
    // no number leaves the rows as they were and puts the focus back in the search edit.
    void Pesquisar();

    // The statement as last opened, for the screens' tests.
    QString sqlAtual() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void abreConsulta(const QString& condicao, const db::Params& params);
    void preencheCamposFiltro();

    QString sqlConsulta_;
    QList<int> camposVisiveis_;
    QList<int> camposFiltro_;
    QStringList descricoes_;
    int indicePadraoFiltro_;
    QString filtroWhere_;
    TeclasConsulta* teclas_ = nullptr;
};

// The lines of a list's statement: the select, its where line, the search condition as its
// own line when there is one, and the row cap.
QString montaSqlConsulta(const QString& select, const QString& filtroWhere, const QString& condicao,
                         const QString& linhaFinal);

}  // namespace qvx
