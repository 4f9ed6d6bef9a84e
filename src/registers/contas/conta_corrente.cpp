/*
 * Carries a bank account between the contacorrente table and a plain struct, with no window
 * involved. A new account starts from novaContaCorrente, and both writes draw on one parameter
 * list. Neither write checks the required texts, so verificaContaCorrente has to be called before
 * them.
 */
#include "registers/contas/conta_corrente.h"

#include "platform/rounding.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

// Shared by the insert and the update. The insert has no placeholder for id_contacorrente, so the
// proposed number passed here is not stored. The balance goes through roundCents here, which
// covers both writes.
db::Params parametros(const ContaCorrente& c)
{
    return {{QStringLiteral("id_contacorrente"), c.id_contacorrente},
            {QStringLiteral("id_empresa"), c.id_empresa},
            {QStringLiteral("agencia"), c.agencia},
            {QStringLiteral("conta"), c.conta},
            {QStringLiteral("banco"), c.banco},
            {QStringLiteral("saldo"), roundCents(c.saldo)},
            {QStringLiteral("observacao"), c.observacao},
            {QStringLiteral("id_situacao"), c.id_situacao}};
}

}  // namespace

ContaCorrente novaContaCorrente()
{
    ContaCorrente c;
    c.id_empresa = RecProj.iEmp;
    // The company is set first because the number is proposed within it; the balance and state
    // keep the struct's defaults.
    c.id_contacorrente = NovoId(QStringLiteral("contacorrente"), QStringLiteral("id_contacorrente"), c.id_empresa,
                                QStringLiteral("id_empresa"));
    return c;
}

Verificacao verificaContaCorrente(const ContaCorrente& conta)
{
    // The order of the rows is the order of refusal: with Agência filled and both Conta and Banco
    // blank, edConta is named. valor refers into the caller's struct, so no text is copied.
    const struct {
        const QString& valor;
        QString rotulo;
        QString campo;
    } obrigatorios[] = {
        {conta.agencia, QStringLiteral("Agência"), QStringLiteral("edAgencia")},
        {conta.conta, QStringLiteral("Conta"), QStringLiteral("edConta")},
        {conta.banco, QStringLiteral("Banco"), QStringLiteral("edBanco")},
    };
    for (const auto& o : obrigatorios)
        if (o.valor.trimmed().isEmpty())
            return campoObrigatorio(o.rotulo, o.campo);
    return std::nullopt;
}

std::optional<ContaCorrente> carregaContaCorrente(int idContaCorrente, int idEmpresa)
{
    // The values are read by position below, so a change to the column order must be made in both
    // places. A null balance loads as 0.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select id_contacorrente, id_empresa, agencia, conta, banco, coalesce(saldo, 0), observacao, "
                       "  id_situacao from contacorrente "
                       "where id_contacorrente = :id_contacorrente and id_empresa = :id_empresa"),
        {{QStringLiteral("id_contacorrente"), idContaCorrente}, {QStringLiteral("id_empresa"), idEmpresa}});
    if (r.rowCount() == 0)
        return std::nullopt;
    ContaCorrente c;
    c.id_contacorrente = r.value(0, 0).toInt();
    c.id_empresa = r.value(0, 1).toInt();
    c.agencia = r.text(0, 2);
    c.conta = r.text(0, 3);
    c.banco = r.text(0, 4);
    c.saldo = r.value(0, 5).toDouble();
    c.observacao = r.text(0, 6);
    c.id_situacao = r.value(0, 7).toInt();
    return c;
}

int insereContaCorrente(const ContaCorrente& conta)
{
    // The proposed number is not written: the key is the one the database assigns.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("insert into contacorrente (id_empresa, agencia, conta, banco, saldo, id_situacao, observacao) "
                       "values (:id_empresa, :agencia, :conta, :banco, :saldo, :id_situacao, :observacao) "
                       "returning id_contacorrente"),
        parametros(conta));
    return r.value(0, 0).toInt();
}

void atualizaContaCorrente(const ContaCorrente& conta)
{
    // The key and the company only locate the row, so an update cannot renumber an account or move
    // it to another company.
    db::mainConnection().exec(
        QStringLiteral("update contacorrente set agencia = :agencia, conta = :conta, banco = :banco, saldo = :saldo, "
                       "  observacao = :observacao, id_situacao = :id_situacao "
                       "where id_contacorrente = :id_contacorrente and id_empresa = :id_empresa"),
        parametros(conta));
}

}  // namespace qvx::cadastros
