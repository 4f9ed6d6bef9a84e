/*
 * Edits one row of a table through a select: abrir reads it, inserir or editar opens it for
 * change, salvar writes it and cancelar reads it again. linha_ keeps the columns of the last
 * select, registro_ the current values and originais_ the values as read, which name the row in
 * updates and deletes. An edit is saved through gravaAlteracoes, an insert by a statement built
 * here. setTabela has to come before numeraAoInserir and before any save. salvar changes neither
 * the state nor originais_, so the record stays in editing until it is opened again or closed.
 */
#include "shell/forms/registro_cadastro.h"

#include <stdexcept>

#include "shell/db/db_error.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"

namespace qvx {

RegistroCadastro::RegistroCadastro(db::Connection& conexao, QObject* parent) : QObject(parent), conexao_(conexao)
{
    connect(&registro_, &Registro::estadoAlterado, this, &RegistroCadastro::estadoMudou);
}

void RegistroCadastro::setTabela(const QString& tabela, const QStringList& colunasChave)
{
    // The checks come before the assignments, so a refused name leaves the former table in place.
    conexao_.requireTable(tabela);
    for (const QString& coluna : colunasChave)
        conexao_.requireColumn(tabela, coluna);
    tabela_ = tabela;
    colunasChave_ = colunasChave;
}

void RegistroCadastro::numeraAoInserir(const QString& colunaNumero, const QString& colunaEmpresa, const QString& filtro,
                                       const db::Params& filtroParams)
{
    filtroNumero_ = filtro;
    filtroNumeroParams_ = filtroParams;
    conexao_.requireColumn(tabela_, colunaNumero);
    conexao_.requireColumn(tabela_, colunaEmpresa);
    colunaNumero_ = colunaNumero;
    colunaEmpresa_ = colunaEmpresa;
}

void RegistroCadastro::abrir()
{
    linha_ = conexao_.exec(sql_, params_);
    registro_.carrega(linha_);
    originais_ = registro_.valores();
}

// linha_ stays, so campos, temCampo and tipoCampo still answer after closing.
void RegistroCadastro::fechar()
{
    originais_.clear();
    registro_.fecha();
}

QStringList RegistroCadastro::campos() const
{
    QStringList nomes;
    for (int c = 0; c < linha_.columnCount(); ++c)
        nomes << linha_.columnName(c);
    return nomes;
}

bool RegistroCadastro::temCampo(const QString& campo) const { return linha_.columnIndex(campo) >= 0; }

unsigned RegistroCadastro::tipoCampo(const QString& campo) const
{
    const int c = linha_.columnIndex(campo);
    return c < 0 ? 0 : linha_.columnType(c);
}

QVariant RegistroCadastro::valor(const QString& campo) const
{
    // Goes through linha_ to reach the name as the select spells it, since the keys of registro_
    // are case-sensitive.
    const int c = linha_.columnIndex(campo);
    return c < 0 ? QVariant() : registro_.valor(linha_.columnName(c));
}

void RegistroCadastro::setValor(const QString& campo, const QVariant& valor)
{
    const int c = linha_.columnIndex(campo);
    // An unknown field throws in any state, while a known one is silently ignored outside editing.
    if (c < 0)
        throw std::invalid_argument("campo desconhecido: " + campo.toStdString());
    if (!emEdicao())
        return;
    registro_.setValor(linha_.columnName(c), valor);
}

void RegistroCadastro::inserir()
{
    // The field names come from the last select, so a closed record is read first; without it the
    // new record could have no fields.
    if (estado() == Estado::Fechado)
        abrir();
    QVariantMap vazios;
    for (const QString& campo : campos())
        vazios.insert(campo, QVariant());
    originais_.clear();
    registro_.insere(vazios);
}

void RegistroCadastro::editar()
{
    if (estado() == Estado::Navegando && !isEmpty())
        registro_.edita();
}

bool RegistroCadastro::colunaDaTabela(const QString& coluna)
{
    try {
        conexao_.requireColumn(tabela_, coluna);
        return true;
    } catch (const db::DbError&) {
        return false;  // a joined or computed column of the select
    }
}

// Uses the values as read, so a key the user has changed still finds its old row.
QString RegistroCadastro::condicaoChaves(db::Params& params) const
{
    QStringList partes;
    for (int i = 0; i < colunasChave_.size(); ++i) {
        const QString nome = QStringLiteral("chave_%1").arg(i);
        partes << QStringLiteral("%1 = :%2").arg(colunasChave_[i], nome);
        params.set(nome, originais_.value(colunasChave_[i]));
    }
    return partes.join(QStringLiteral(" and "));
}

db::Result RegistroCadastro::insere(const QStringList& colunas, const QStringList& valores, db::Params& params,
                                   const QString& retorno)
{
    const auto insert = [&](const QStringList& cols, const QStringList& vals) {
        const QString sql = cols.isEmpty() ? QStringLiteral("insert into %1 default values").arg(tabela_)
                                           : QStringLiteral("insert into %1 (%2) values (%3)")
                                                 .arg(tabela_, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
        return conexao_.exec(sql + retorno, params);
    };
    if (colunaNumero_.isEmpty())
        return insert(colunas, valores);
    db::Result salvo;
    // The callback inserts with the number it is given and hands the returned row out through
    // `salvo`. It works on copies of the lists, so a further call would not add the number column
    // twice.
    InsereComNovoId(
        tabela_, colunaNumero_, registro_.inteiro(colunaEmpresa_), colunaEmpresa_,
        [&](int numero) {
            params.set(QStringLiteral("numero"), numero);
            salvo = insert(QStringList(colunas) << colunaNumero_, QStringList(valores) << QStringLiteral(":numero"));
        },
        filtroNumero_, filtroNumeroParams_, conexao_);
    return salvo;
}

std::optional<QVariantMap> RegistroCadastro::salvar()
{
    if (!emEdicao())
        throw std::logic_error("registro fora de edição");
    if (estado() == Estado::Editando)
        return atualizaLinha();
    if (!verificaAoGravar_)
        return insereLinha();
    // Check and insert share one transaction, so a check that throws stops the save before the
    // insert. An edit passes the same check to gravaAlteracoes instead.
    db::Transaction transacao(conexao_);
    verificaAoGravar_(conexao_);
    const QVariantMap chaves = insereLinha();
    transacao.commit();
    return chaves;
}

QVariantMap RegistroCadastro::insereLinha()
{
    const QString retorno = QStringLiteral(" returning ") + colunasChave_.join(QStringLiteral(", "));
    db::Params params;
    QStringList colunas;
    QStringList valores;
    const QVariantMap& atuais = registro_.valores();
    for (auto it = atuais.cbegin(); it != atuais.cend(); ++it) {
        // Nulls are left out so that the column's default applies, and the number column because
        // insere adds it. With key id null, nome "X" and a joined column, the statement is "insert
        // into t (nome) values (:v0) returning id".
        if (it.value().isNull() || it.key() == colunaNumero_ || !colunaDaTabela(it.key()))
            continue;
        const QString nome = QStringLiteral("v%1").arg(colunas.size());
        params.set(nome, it.value());
        colunas << it.key();
        valores << QLatin1Char(':') + nome;
    }
    const db::Result salvo = insere(colunas, valores, params, retorno);
    QVariantMap chaves;
    for (int c = 0; c < salvo.columnCount(); ++c)
        chaves.insert(salvo.columnName(c), salvo.value(0, c));
    return chaves;
}

std::optional<QVariantMap> RegistroCadastro::atualizaLinha()
{
    LinhaEditada linha;
    linha.tabela = tabela_;
    for (const QString& chave : colunasChave_)
        linha.chaves.insert(chave, originais_.value(chave));
    // Key columns are offered too, so an edited key is written and its new value comes back in
    // g.chaves; gravaAlteracoes picks out those that differ from originais_.
    for (auto it = registro_.valores().cbegin(); it != registro_.valores().cend(); ++it)
        if (colunaDaTabela(it.key()))
            linha.colunas << it.key();
    linha.lidos = originais_;
    linha.atuais = registro_.valores();
    linha.legendas = legendas_;
    const GravacaoLinha g = gravaAlteracoes(conexao_, linha, verificaAoGravar_);
    if (g.resultado == ResultadoGravacao::Desistiu)
        return std::nullopt;
    return g.chaves;
}

// Reads the row again instead of restoring originais_, which also drops a record being inserted
// and shows what is stored now.
void RegistroCadastro::cancelar() { abrir(); }

// Deletes in the database only: the values and state held here stay until the record is opened
// again or closed.
void RegistroCadastro::excluir()
{
    db::Params params;
    conexao_.exec(QStringLiteral("delete from %1 where %2").arg(tabela_, condicaoChaves(params)), params);
}

}  // namespace qvx
