/*
 * Decides whether a closing may sell on store credit, and asks how many copies to print.
 * VerificaClienteFiado runs its checks in a fixed order and stops at the first that fails, having
 * dealt with the user itself, so its caller needs just the result. The customer search comes in as
 * a function whose 0 means that nobody was chosen, the same convention BuscaClienteFechamento
 * follows. The queries here are tied to the company in RecProj.iEmp.
 */
#include "sales/fechamento/cliente_fechamento.h"

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/fechamento/venda_fechamento.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/postings/conta_cliente.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"

namespace qvx::fechamento {

int BuscaClienteFechamento(QWidget* owner, bool modo_touch)
{
    TfrmBuscaRegistro busca(owner,
                            QStringLiteral(" select cli_001, cli_002, cli_012, saldo_atual, limite_credito, "
                                           "fn_situacoes(sit_001) from clientes "),
                            {0, 1, 2, 3, 4, 5},
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"),
                             QStringLiteral("Saldo Atual"), QStringLiteral("Limite Crédito"), QStringLiteral("Status")},
                            0, 1, QStringLiteral(" sit_001=4 and emp_001=:emp"), 800, 500, modo_touch, {},
                            {{QStringLiteral("emp"), RecProj.iEmp}});
    executarModal(busca);
    // Tag 1 is taken as a confirmed pick; any other way out of the dialog gives 0.
    return busca.Tag() == 1 ? busca.valor_retorno.toInt() : 0;
}

bool VerificaClienteFiado(QWidget* owner, int& idCliente, double valor_fiado, bool utiliza_controle_cliente,
                          const RecusasSituacaoCliente& recusas, const std::function<int()>& buscaCliente)
{
    // idCliente is the caller's variable, so a customer picked here stays set even when a later
    // check refuses.
    if (idCliente <= 0)
        idCliente = buscaCliente();
    if (idCliente <= 0)
        return false;
    // Starts at 1, outside the refused range. States 2 to 5 map to recusas 0 to 3.
    int spc = 1;
    BuscaCampo(spc, QStringLiteral("select id_situacao_spc from clientes where cli_001 = :cliente and emp_001 = :emp"),
               {}, false, {{QStringLiteral("cliente"), idCliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (spc >= 2 && spc <= 5) {
        informar(recusas[spc - 2]);
        return false;
    }
    // The flag is tested first, so the query is not run without it. One open row past its due date
    // is enough to raise the question.
    if (utiliza_controle_cliente &&
        db::mainConnection()
            .execPrepared(QStringLiteral("select 1 from creceber where id_cliente = :cliente and id_empresa = :emp "
                                 "and id_situacao = :aberto and data_vencimento < now() limit 1"),
                  {{QStringLiteral("cliente"), idCliente},
                   {QStringLiteral("emp"), RecProj.iEmp},
                   {QStringLiteral("aberto"), situacao::kAtivo}})
            .rowCount()) {
        if (!perguntarSimNao(QStringLiteral("O cliente possui contas em atraso. Deseja fazer a venda mesmo com as "
                                            "parcelas em atraso?   ")))
            return false;
        int liberador = 0;
        if (!ConfirmacaoSenha(QStringLiteral("b_libera_venda_conta_atraso"), liberador, owner))
            return false;
    }
    double saldo = 0, limite = 0;
    if (!VerificaSaldoFiado(saldo, limite, idCliente, RecProj.iEmp, valor_fiado)) {
        informar(MensagemSaldoFiadoInsuficiente(NomeCliente(idCliente), saldo, limite));
        return false;
    }
    return true;
}

int PerguntaNumeroVias()
{
    // Text that is not a whole number from 1 to 3 brings the question back: a 3 with spaces around
    // it is accepted after trimming, while 0, 4 and abc are not. Cancel leaves the loop with 1,
    // not with the suggested 2.
    for (;;) {
        const std::optional<QString> texto =
            prompt().input(QStringLiteral("Informe o número de vias a imprimir"), QStringLiteral("Número de vias:"),
                           QStringLiteral("2"), false);
        if (!texto)
            return 1;
        bool ok = false;
        const int vias = texto->trimmed().toInt(&ok);
        if (ok && vias >= 1 && vias <= 3)
            return vias;
        informar(QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!"));
    }
}

}  // namespace qvx::fechamento
