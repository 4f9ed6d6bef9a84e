/*
 * Supplies the starting columns of new accounts and bank accounts, and looks up an account's name.
 * All of it is scoped by company, and the new records take theirs from RecProj.iEmp, which must be
 * set beforehand.
 */
#include "registers/contas/conta.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

QVariantMap valoresNovaConta()
{
    // With 41 as the company's highest number, the proposal is 42. Both uses start switched on.
    return {{QStringLiteral("id_conta"), NovoId(QStringLiteral("conta"), QStringLiteral("id_conta"), RecProj.iEmp,
                                                QStringLiteral("id_empresa"))},
            {QStringLiteral("id_empresa"), RecProj.iEmp},
            {QStringLiteral("b_pagar"), true},
            {QStringLiteral("b_receber"), true},
            {QStringLiteral("id_situacao"), situacao::kAtivo}};
}

QVariantMap valoresNovaContaCorrente()
{
    return {{QStringLiteral("id_contacorrente"), NovoId(QStringLiteral("contacorrente"), QStringLiteral("id_contacorrente"),
                                                        RecProj.iEmp, QStringLiteral("id_empresa"))},
            {QStringLiteral("id_empresa"), RecProj.iEmp},
            {QStringLiteral("saldo"), 0.0},
            {QStringLiteral("id_situacao"), situacao::kAtivo}};
}

std::optional<QString> nomeContaAtiva(int idConta, int idEmpresa, bool avisar)
{
    QString nome;
    // State, number and company must all match, so an inactive account or one of another company
    // counts as not found.
    if (!BuscaCampo(nome,
                    QStringLiteral("select descricao from conta where id_situacao = :ativo and id_conta = :id_conta "
                                   "and id_empresa = :id_empresa"),
                    QStringLiteral("Conta"), avisar,
                    {{QStringLiteral("ativo"), situacao::kAtivo},
                     {QStringLiteral("id_conta"), idConta},
                     {QStringLiteral("id_empresa"), idEmpresa}}))
        return std::nullopt;
    return nome;
}

}  // namespace qvx::cadastros
