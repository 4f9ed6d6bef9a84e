/*
 * Finds a CFOP's description by query, or lets the user pick a code in a modal search; an empty
 * optional means that nothing was found or chosen.
 */
#include "backoffice/notas/consultas_nota.h"

#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"

namespace qvx::backoffice {

std::optional<QString> DescricaoCfop(db::Connection& conexao, const QString& cfop)
{
    const db::Result r = conexao.exec(QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :cfop"),
                                      {{QStringLiteral("cfop"), cfop.trimmed()}});
    if (r.rowCount() == 0)
        return std::nullopt;
    // A null description comes out as an empty text, so a listed code still differs from an
    // unknown one.
    return r.value(0, 0).toString();
}

std::optional<QString> EscolheCfop(QWidget* dono, const QString& filtro)
{
    TfrmBuscaRegistro busca(dono, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, 1, filtro);
    executarModal(busca);
    if (busca.Tag() != 1)
        return std::nullopt;
    return busca.valor_retorno.toString();
}

}  // namespace qvx::backoffice
