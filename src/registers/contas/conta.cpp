#include "registers/contas/conta.h"

#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

db::Params parametros(const Conta& c)
{
    return {{QStringLiteral("id_conta"), c.id_conta},
            {QStringLiteral("id_empresa"), c.id_empresa},
            {QStringLiteral("descricao"), c.descricao},
            {QStringLiteral("b_pagar"), c.b_pagar},
            {QStringLiteral("b_receber"), c.b_receber},
            {QStringLiteral("id_situacao"), c.id_situacao}};
}

db::Params chave(int idConta, int idEmpresa)
{
    return {{QStringLiteral("id_conta"), idConta}, {QStringLiteral("id_empresa"), idEmpresa}};
}

}  // namespace

Conta novaConta()
{
    Conta c;
    c.id_empresa = RecProj.iEmp;
    c.id_conta = NovoId(QStringLiteral("conta"), QStringLiteral("id_conta"), c.id_empresa, QStringLiteral("id_empresa"));
    return c;
}

Verificacao verificaConta(const Conta& conta)
{
    if (conta.descricao.trimmed().isEmpty())
        return campoObrigatorio(QStringLiteral("Descrição"), QStringLiteral("edDescricao"));
    return std::nullopt;
}

std::optional<Conta> carregaConta(int idConta, int idEmpresa)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select id_conta, id_empresa, descricao, b_pagar, b_receber, id_situacao from conta "
                       "where id_conta = :id_conta and id_empresa = :id_empresa"),
        chave(idConta, idEmpresa));
    if (r.rowCount() == 0)
        return std::nullopt;
    Conta c;
    c.id_conta = r.value(0, 0).toInt();
    c.id_empresa = r.value(0, 1).toInt();
    c.descricao = r.text(0, 2);
    c.b_pagar = r.value(0, 3).toBool();
    c.b_receber = r.value(0, 4).toBool();
    c.id_situacao = r.value(0, 5).toInt();
    return c;
}

int insereConta(const Conta& conta)
{
    // The proposed number is not written: the key is the one the database assigns.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("insert into conta (descricao, b_pagar, b_receber, id_empresa, id_situacao) "
                       "values (:descricao, :b_pagar, :b_receber, :id_empresa, :id_situacao) returning id_conta"),
        parametros(conta));
    return r.value(0, 0).toInt();
}

void atualizaConta(const Conta& conta)
{
    db::mainConnection().exec(QStringLiteral("update conta set descricao = :descricao, b_pagar = :b_pagar, "
                                             "  b_receber = :b_receber, id_situacao = :id_situacao "
                                             "where id_conta = :id_conta and id_empresa = :id_empresa"),
                              parametros(conta));
}

std::optional<QString> nomeContaAtiva(int idConta, int idEmpresa, bool avisar)
{
    QString nome;
    db::Params p = chave(idConta, idEmpresa);
    p.set(QStringLiteral("ativo"), situacao::kAtivo);
    if (!BuscaCampo(nome,
                    QStringLiteral("select descricao from conta where id_situacao = :ativo and id_conta = :id_conta "
                                   "and id_empresa = :id_empresa"),
                    QStringLiteral("Conta"), avisar, p))
        return std::nullopt;
    return nome;
}

}  // namespace qvx::cadastros
