#pragma once
// What the four small registers' lists share: "Novo" opens the record window for a new
// record, "Abrir" (with rows) for the selected one; the window is shown modally, freed,
// and the list is read again.

#include <QString>
#include <memory>

#include "shell/forms/frm_modelo_consulta_tabela_unica.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

// The company condition of a list: " <coluna>=<company>".
inline QString filtroEmpresa(const char* coluna)
{
    return QStringLiteral(" %1=%2").arg(QLatin1String(coluna)).arg(RecProj.iEmp);
}

// Record window D, created as D(owner, key); key 0 makes a new record.
template <class D>
class ListaCadastro : public TfrmModeloConsultaTabelaUnica {
public:
    using TfrmModeloConsultaTabelaUnica::TfrmModeloConsultaTabelaUnica;

protected:
    // The list's key column, the first of the query.
    int chaveSelecionada() const { return valorLinhaAtual(dsConsulta->columnName(0)).toInt(); }

    void btNovoClick() override { abre(0); }
    void btAbrirRegistroClick() override
    {
        if (linhaAtual() >= 0)
            abre(chaveSelecionada());
    }

private:
    void abre(int id)
    {
        {
            std::unique_ptr<D> registro(new D(this, id));
            executarModal(*registro);
        }
        Pesquisar();
    }
};

}  // namespace qvx::cadastros
