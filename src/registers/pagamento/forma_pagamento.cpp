/*
 * Supplies the choices, starting values and one check for the register of payment forms. The
 * fiscal types are read from the database at each call, while the card brands are a fixed list.
 * The functions keep no state of a record between them.
 */
#include "registers/pagamento/forma_pagamento.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {

QList<OpcaoCodigo> tiposPagamentoFiscal()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select sfi_codigo, sfi_descricao from formapgto_fiscal order by sfi_codigo"));
    QList<OpcaoCodigo> tipos;
    for (int i = 0; i < r.rowCount(); ++i)
        tipos.append(OpcaoCodigo{r.value(i, 0).toInt(), r.text(i, 1)});
    return tipos;
}

const QList<OpcaoCodigo>& bandeirasCartao()
{
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. Code "O" is also the starting brand in valoresNovaFormaPagamento.
    static const QList<OpcaoCodigo> bandeiras = {
        {QStringLiteral("M"), QStringLiteral("Master Card")},
        {QStringLiteral("V"), QStringLiteral("Visa")},
        {QStringLiteral("A"), QStringLiteral("American Express")},
        {QStringLiteral("O"), QStringLiteral("Outro")},
    };
    return bandeiras;
}

QVariantMap valoresNovaFormaPagamento()
{
    return {{QStringLiteral("for_001"), NovoId(QStringLiteral("formapgto"), QStringLiteral("for_001"), RecProj.iEmp,
                                               QStringLiteral("emp_001"))},
            {QStringLiteral("emp_001"), RecProj.iEmp},
            {QStringLiteral("dat_001_1"), DataServer()},
            {QStringLiteral("usu_001_1"), RecProj.iUsuario},
            {QStringLiteral("sit_001"), situacao::kAtivo},
            {QStringLiteral("b_fiado"), false},
            {QStringLiteral("b_devolucao"), false},
            {QStringLiteral("bandeira_cartao"), QStringLiteral("O")},
            {QStringLiteral("codigo_ecf"), 1},
            {QStringLiteral("b_tef"), false}};
}

Verificacao verificaContaFiado(bool fiado, const QVariant& idConta)
{
    // Null, empty and blank all count as no account, while 0 counts as one because its text is
    // "0". Without fiado the account may be missing.
    const bool semConta = idConta.isNull() || idConta.toString().trimmed().isEmpty();
    if (fiado && semConta)
        return Recusa{QStringLiteral("Informe o tipo de conta para Fiado!"), QStringLiteral("edCodConta")};
    return std::nullopt;
}

}  // namespace qvx::cadastros
