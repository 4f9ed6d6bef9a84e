/*
 * Turns a refused save of a register window into a message, pairing each labelled column with its
 * current value in the window's query.
 */
#include "backoffice/comum/recusa_banco.h"

#include "shell/forms/frm_modelo_cadastro_simples.h"

namespace qvx::backoffice {

QString MensagemRecusaCadastro(const TfrmModeloCadastroSimples& tela, const db::DbError& erro)
{
    QList<CampoGravado> campos;
    for (const auto& [coluna, rotulo] : tela.camposRotulados())
        campos.append({coluna, rotulo, tela.qrCadastro.valor(coluna)});
    return MensagemRecusaBanco(db::mainConnection(), erro, tela.qrCadastro.tabela(), campos);
}

}  // namespace qvx::backoffice
