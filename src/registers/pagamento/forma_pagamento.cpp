#include "registers/pagamento/forma_pagamento.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

QVariant ouNulo(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

db::Params parametros(const FormaPagamento& f, int numero)
{
    return {{QStringLiteral("for_001"), numero},
            {QStringLiteral("emp_001"), f.emp_001},
            {QStringLiteral("for_002"), f.for_002},
            {QStringLiteral("sfi_codigo"), ouNulo(f.sfi_codigo)},
            {QStringLiteral("b_fiado"), f.b_fiado},
            {QStringLiteral("id_conta"), ouNulo(f.id_conta)},
            {QStringLiteral("b_devolucao"), f.b_devolucao},
            {QStringLiteral("bandeira_cartao"), f.bandeira_cartao},
            {QStringLiteral("codigo_ecf"), ouNulo(f.codigo_ecf)},
            {QStringLiteral("b_tef"), f.b_tef},
            {QStringLiteral("sit_001"), f.sit_001},
            {QStringLiteral("dat_001_1"), f.dat_001_1.isValid() ? QVariant(f.dat_001_1) : QVariant()},
            {QStringLiteral("usu_001_1"), f.usu_001_1}};
}

std::optional<int> inteiroOuNada(const db::Result& r, int coluna)
{
    return r.isNull(0, coluna) ? std::nullopt : std::optional<int>(r.value(0, coluna).toInt());
}

}  // namespace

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
    static const QList<OpcaoCodigo> bandeiras = {
        {QStringLiteral("M"), QStringLiteral("Master Card")},
        {QStringLiteral("V"), QStringLiteral("Visa")},
        {QStringLiteral("A"), QStringLiteral("American Express")},
        {QStringLiteral("O"), QStringLiteral("Outro")},
    };
    return bandeiras;
}

FormaPagamento novaFormaPagamento()
{
    FormaPagamento f;
    f.emp_001 = RecProj.iEmp;
    f.for_001 = NovoId(QStringLiteral("formapgto"), QStringLiteral("for_001"), f.emp_001, QStringLiteral("emp_001"));
    f.dat_001_1 = DataServer();
    f.usu_001_1 = RecProj.iUsuario;
    return f;
}

Verificacao verificaFormaPagamento(const FormaPagamento& forma)
{
    if (forma.for_002.trimmed().isEmpty())
        return campoObrigatorio(QStringLiteral("Descrição"), QStringLiteral("edDescricao"));
    if (!forma.sfi_codigo)
        return campoObrigatorio(QStringLiteral("Tipo de forma de pagamento (SAT)"), QStringLiteral("cbTipoSAT"));
    if (!forma.codigo_ecf)
        return campoObrigatorio(QStringLiteral("Código ECF"), QStringLiteral("edCodigoECF"));
    if (forma.b_fiado && !forma.id_conta)
        return Recusa{QStringLiteral("Informe o tipo de conta para Fiado!"), QStringLiteral("edCodConta")};
    return std::nullopt;
}

std::optional<FormaPagamento> carregaFormaPagamento(int idForma, int idEmpresa)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select for_001, emp_001, for_002, sfi_codigo, b_fiado, id_conta, b_devolucao, bandeira_cartao, "
                       "  codigo_ecf, b_tef, sit_001, dat_001_1, usu_001_1 "
                       "from formapgto where for_001 = :for_001 and emp_001 = :emp_001"),
        {{QStringLiteral("for_001"), idForma}, {QStringLiteral("emp_001"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    FormaPagamento f;
    f.for_001 = r.value(0, 0).toInt();
    f.emp_001 = r.value(0, 1).toInt();
    f.for_002 = r.text(0, 2);
    f.sfi_codigo = inteiroOuNada(r, 3);
    f.b_fiado = r.value(0, 4).toBool();
    f.id_conta = inteiroOuNada(r, 5);
    f.b_devolucao = r.value(0, 6).toBool();
    f.bandeira_cartao = r.text(0, 7);
    f.codigo_ecf = inteiroOuNada(r, 8);
    f.b_tef = r.value(0, 9).toBool();
    f.sit_001 = r.value(0, 10).toInt();
    f.dat_001_1 = r.value(0, 11).toDateTime();
    f.usu_001_1 = r.value(0, 12).toInt();
    return f;
}

int insereFormaPagamento(const FormaPagamento& forma)
{
    return InsereComNovoId(
        QStringLiteral("formapgto"), QStringLiteral("for_001"), forma.emp_001, QStringLiteral("emp_001"),
        [&](int numero) {
            db::mainConnection().exec(
                QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, id_conta, "
                               "  b_devolucao, bandeira_cartao, codigo_ecf, b_tef, sit_001, dat_001_1, usu_001_1) "
                               "values (:for_001, :emp_001, :for_002, :sfi_codigo, :b_fiado, :id_conta, :b_devolucao, "
                               "  :bandeira_cartao, :codigo_ecf, :b_tef, :sit_001, "
                               "  coalesce(:dat_001_1::timestamp, localtimestamp(0)), :usu_001_1)"),
                parametros(forma, numero));
        });
}

void atualizaFormaPagamento(const FormaPagamento& forma)
{
    db::mainConnection().exec(
        QStringLiteral("update formapgto set for_002 = :for_002, sfi_codigo = :sfi_codigo, b_fiado = :b_fiado, "
                       "  id_conta = :id_conta, b_devolucao = :b_devolucao, bandeira_cartao = :bandeira_cartao, "
                       "  codigo_ecf = :codigo_ecf, b_tef = :b_tef, sit_001 = :sit_001 "
                       "where for_001 = :for_001 and emp_001 = :emp_001"),
        parametros(forma, forma.for_001));
}

}  // namespace qvx::cadastros
