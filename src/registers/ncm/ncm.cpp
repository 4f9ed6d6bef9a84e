/*
 * Adds NCM codes to table ncm one at a time. The input goes through verificaNovoNcm, which writes
 * nothing; when it gives no refusal, a record is prepared, put into insertion, filled and saved. A
 * duplicate is caught twice, by the lookup before the insert and by the unique violation while
 * saving, and both give the same refusal.
 */
#include "registers/ncm/ncm.h"

#include <QRegularExpression>

#include "shell/forms/registro_cadastro.h"
#include "shell/funcao_db.h"

namespace qvx::cadastros {
namespace {

Recusa alerta(const QString& mensagem, const QString& campo)
{
    return Recusa{mensagem, campo, kTituloAlertaNcm};
}

Recusa ncmJaCadastrado()
{
    return alerta(QStringLiteral("NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO"), QStringLiteral("edCodigo"));
}

bool apenasDigitos(const QString& codigo)
{
    // The pattern is built once, at the first call. "12345678" matches; "1234.56" and a code of
    // eleven digits do not.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,%1}$").arg(kTamanhoCodigoNcm));
    return re.match(codigo).hasMatch();
}

}  // namespace

Verificacao verificaNovoNcm(const QString& codigo, const QString& descricao)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return alerta(QStringLiteral("CAMPO CÓDIGO NÃO PODE SER VAZIO"), QStringLiteral("edCodigo"));
    if (!apenasDigitos(c))
        return alerta(QStringLiteral("CAMPO CÓDIGO DEVE TER APENAS NÚMEROS (ATÉ %1 DÍGITOS)").arg(kTamanhoCodigoNcm),
                      QStringLiteral("edCodigo"));
    if (descricao.trimmed().isEmpty())
        return alerta(QStringLiteral("CAMPO DESCIÇÃO NÃO PODE SER VAZIO"), QStringLiteral("edDescricao"));
    // Whether a row was found decides; the text read into existente is not used.
    QString existente;
    if (BuscaCampo(existente, QStringLiteral("select ncm_codigo,ncm_descricao from ncm where ncm_codigo=:ncm_codigo"), {},
                   false, {{QStringLiteral("ncm_codigo"), c}}))
        return ncmJaCadastrado();
    return std::nullopt;
}

void preparaRegistroNcm(RegistroCadastro& registro)
{
    registro.setTabela(QStringLiteral("ncm"), {QStringLiteral("ncm_codigo")});
    registro.setSql(QStringLiteral("select ncm_codigo, ncm_descricao from ncm where ncm_codigo = :ncm_codigo"));
}

Verificacao cadastraNcm(const QString& codigo, const QString& descricao)
{
    if (auto recusa = verificaNovoNcm(codigo, descricao))
        return recusa;
    RegistroCadastro registro;
    preparaRegistroNcm(registro);
    registro.params().set(QStringLiteral("ncm_codigo"), QString());
    registro.inserir();
    // The code is stored trimmed, the form in which it was checked; the description is stored as
    // typed.
    registro.setValor(QStringLiteral("ncm_codigo"), codigo.trimmed());
    registro.setValor(QStringLiteral("ncm_descricao"), descricao);
    try {
        registro.salvar();
    } catch (const db::DbError& e) {
        // another terminal stored the same code after the check
        if (e.isUniqueViolation())
            return ncmJaCadastrado();
        // Other database errors leave as exceptions, so a caller has to expect both a refusal and
        // a DbError.
        throw;
    }
    return std::nullopt;
}

}  // namespace qvx::cadastros
