#pragma once
// The lists of the small registers: a single-table list whose "Novo" opens the register
// window empty and whose "Abrir" opens it on the selected row (when there is one); the
// rows are read again after the window closes.

#include <QDialog>
#include <functional>

#include "shell/forms/frm_modelo_consulta_tabela_unica.h"

namespace qvx::cadastros {

// What a list is made of: the arguments of the single-table list, the key column of its
// rows and the register window it opens (key 0 for a new record).
struct DefinicaoConsulta {
    QString caption;
    QString objectName;
    QString sql;
    QList<int> visiveis;
    QList<int> filtros;
    QStringList descricoes;
    int indicePadraoFiltro = 0;
    QString filtroWhere;  // the fixed condition; empty for none
    QString colunaChave;
    std::function<QDialog*(QWidget* dono, int id)> abreCadastro;
    bool atualizaAposNovo = true;
};

class TfrmConsCadastro : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    TfrmConsCadastro(QWidget* sender, DefinicaoConsulta definicao);

    // Reads the rows again, with the search typed when there is one.
    void Atualizar();

protected:
    void btNovoClick() override;
    void btAbrirRegistroClick() override;

private:
    void abreCadastro(int id, bool atualiza);

    DefinicaoConsulta definicao_;
};

}  // namespace qvx::cadastros
