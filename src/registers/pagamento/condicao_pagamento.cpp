/*
 * Generates, checks and stores payment conditions with their instalments. geraParcelas fills the
 * list in memory, and salvaCondicaoPagamento checks it and then takes one of two ways. An existing
 * condition whose header was passed as read goes to gravaAlteracoes, which receives the old and
 * new values of columns and instalments. Otherwise a transaction writes the whole header and
 * replaces the instalments. Both ways write instalments through gravaParcelas and set
 * gravandoParcelas just before, so that a database error can be reported for the right part.
 */
#include "registers/pagamento/condicao_pagamento.h"

#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/db/recusa_banco.h"

namespace qvx::cadastros {
namespace {

const QString kCampoNumeroParcelas = QStringLiteral("edNumeroParcelas");
const QString kCampoPeriodicidade = QStringLiteral("edPeriodicidade");

// The number comes apart from the struct, because a new condition is inserted under a number that
// is not yet in c. Empty optionals are bound as 0. The insert, the full update and the comparison
// of changes all take their values from here.
db::Params parametros(const CondicaoPagamento& c, int numero)
{
    return {{QStringLiteral("id_condicaopagamento"), numero},
            {QStringLiteral("id_empresa"), c.id_empresa},
            {QStringLiteral("descricao"), c.descricao},
            {QStringLiteral("numero_parcelas"), c.numero_parcelas.value_or(0)},
            {QStringLiteral("periodicidade"), c.periodicidade.value_or(0)},
            {QStringLiteral("periodicidade_inicio"), c.periodicidade_inicio},
            {QStringLiteral("possui_entrada"), c.possui_entrada},
            {QStringLiteral("id_situacao"), c.id_situacao}};
}

void insereCabecalho(const CondicaoPagamento& c, int numero)
{
    db::mainConnection().exec(
        QStringLiteral("insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas, "
                       "  periodicidade, periodicidade_inicio, possui_entrada, id_situacao) "
                       "values (:id_condicaopagamento, :id_empresa, :descricao, :numero_parcelas, :periodicidade, "
                       "  :periodicidade_inicio, :possui_entrada, :id_situacao)"),
        parametros(c, numero));
}

// The columns that may change; the two keys are left out. Each name must also exist in parametros,
// where atualizaAlterados looks up the current value by it.
const QStringList kColunasCabecalho{QStringLiteral("descricao"), QStringLiteral("numero_parcelas"),
                                    QStringLiteral("periodicidade"), QStringLiteral("periodicidade_inicio"),
                                    QStringLiteral("possui_entrada"), QStringLiteral("id_situacao")};

// The instalments as one value: what the conflict check compares and the warning shows.
QString textoParcelas(const QList<ParcelaCondicao>& parcelas)
{
    // Days 30, 60 and 90 give "3 parcela(s) com 30, 60, 90 dias". Only the days in list order and
    // their count enter the text, not nro_parcela, and an empty list gives an empty text.
    QStringList dias;
    for (const ParcelaCondicao& p : parcelas)
        dias << QString::number(p.dias_prazo);
    return parcelas.isEmpty() ? QString()
                              : QStringLiteral("%1 parcela(s) com %2 dias").arg(parcelas.size()).arg(dias.join(QStringLiteral(", ")));
}

// Declared ahead because a lambda in atualizaAlterados calls it.
void gravaParcelas(int idCondicao, int idEmpresa, const QList<ParcelaCondicao>& parcelas);

// Only the header columns and the instalments changed since `lida` and `parcelasLidas`;
// false when the user kept what another terminal wrote into one of them.
bool atualizaAlterados(const CondicaoPagamento& c, const QVariantMap& lida, const QList<ParcelaCondicao>& parcelasLidas,
                       bool& gravandoParcelas)
{
    const db::Params valores = parametros(c, c.id_condicaopagamento);
    LinhaEditada linha;
    linha.tabela = QStringLiteral("condicaopagamento");
    // The keys are taken from the header as read, so lida must hold both key columns besides the
    // compared ones.
    linha.chaves = {{QStringLiteral("id_condicaopagamento"), lida.value(QStringLiteral("id_condicaopagamento"))},
                    {QStringLiteral("id_empresa"), lida.value(QStringLiteral("id_empresa"))}};
    linha.colunas = kColunasCabecalho;
    linha.lidos = lida;
    // Taking the values from parametros gives them the form a full write would use, for instance 0
    // for an empty number.
    for (const QString& coluna : kColunasCabecalho)
        linha.atuais.insert(coluna, valores.value(coluna));
    linha.legendas = {{QStringLiteral("descricao"), QStringLiteral("Descrição")},
                      {QStringLiteral("numero_parcelas"), QStringLiteral("Número de parcelas")},
                      {QStringLiteral("periodicidade"), QStringLiteral("Periodicidade")},
                      {QStringLiteral("periodicidade_inicio"), QStringLiteral("Início")},
                      {QStringLiteral("possui_entrada"), QStringLiteral("Possui entrada")},
                      {QStringLiteral("id_situacao"), QStringLiteral("Situação")}};
    ListaFilha parcelas;
    parcelas.nome = QStringLiteral("parcelas");
    parcelas.legenda = QStringLiteral("Parcelas");
    parcelas.lida = textoParcelas(parcelasLidas);
    parcelas.atual = textoParcelas(c.parcelas);
    // Reads the stored instalments when called, not now, and turns them into the same kind of text
    // as lida and atual, so the three can be compared.
    parcelas.le = [&c](db::Connection&) { return QVariant(textoParcelas(carregaParcelas(c.id_condicaopagamento, c.id_empresa))); };
    // The flag is set before the write, so an error thrown inside it is already reported as one of
    // the instalments. The lambdas hold references to c and to the flag, so linha must not be kept
    // beyond this call.
    parcelas.grava = [&c, &gravandoParcelas](db::Connection&) {
        gravandoParcelas = true;
        gravaParcelas(c.id_condicaopagamento, c.id_empresa, c.parcelas);
    };
    linha.listas << parcelas;
    return gravaAlteracoes(db::mainConnection(), linha).resultado != ResultadoGravacao::Desistiu;
}

// Writes all the columns, changed or not, and so replaces what another terminal may have stored;
// it serves the way without a header as read.
void atualizaCabecalho(const CondicaoPagamento& c)
{
    db::mainConnection().exec(
        QStringLiteral("update condicaopagamento set descricao = :descricao, numero_parcelas = :numero_parcelas, "
                       "  periodicidade = :periodicidade, periodicidade_inicio = :periodicidade_inicio, "
                       "  possui_entrada = :possui_entrada, id_situacao = :id_situacao "
                       "where id_condicaopagamento = :id_condicaopagamento and id_empresa = :id_empresa"),
        parametros(c, c.id_condicaopagamento));
}

// The stored instalments become those of the list.
void gravaParcelas(int idCondicao, int idEmpresa, const QList<ParcelaCondicao>& parcelas)
{
    // Needs a transaction around it: after the delete the condition has no instalments, and a
    // failing insert would otherwise leave it with none or only some.
    Connection& c = db::mainConnection();
    c.exec(QStringLiteral("delete from condicaopagamentoparcela "
                          "where id_condicaopagamento = :condicao and id_empresa = :empresa"),
           {{QStringLiteral("condicao"), idCondicao}, {QStringLiteral("empresa"), idEmpresa}});
    for (const ParcelaCondicao& p : parcelas)
        c.exec(QStringLiteral("insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, "
                              "  dias_prazo) values (:condicao, :empresa, :parcela, :dias)"),
               {{QStringLiteral("condicao"), idCondicao},
                {QStringLiteral("empresa"), idEmpresa},
                {QStringLiteral("parcela"), p.nro_parcela},
                {QStringLiteral("dias"), p.dias_prazo}});
}

}  // namespace

QVariantMap valoresNovaCondicaoPagamento()
{
    // The starting values come from a default-constructed condition, so they are kept in one
    // place, the struct. The two optionals may be dereferenced because their initial values are 1
    // and 30.
    const CondicaoPagamento padrao;
    return {{QStringLiteral("id_condicaopagamento"), NovoId(QStringLiteral("condicaopagamento"),
                                                            QStringLiteral("id_condicaopagamento"), RecProj.iEmp,
                                                            QStringLiteral("id_empresa"))},
            {QStringLiteral("id_empresa"), RecProj.iEmp},
            {QStringLiteral("id_situacao"), padrao.id_situacao},
            {QStringLiteral("numero_parcelas"), *padrao.numero_parcelas},
            {QStringLiteral("periodicidade"), *padrao.periodicidade},
            {QStringLiteral("periodicidade_inicio"), padrao.periodicidade_inicio},
            {QStringLiteral("possui_entrada"), padrao.possui_entrada}};
}

Verificacao geraParcelas(CondicaoPagamento& condicao)
{
    // Zero passes here: it generates an empty list, which verificaCondicaoPagamento then refuses
    // when saving. A period of zero passes too and puts all the instalments on the same day.
    if (!condicao.numero_parcelas || *condicao.numero_parcelas < 0)
        return Recusa{QStringLiteral("Número de parcelas inválido!"), kCampoNumeroParcelas};
    if (!condicao.periodicidade || *condicao.periodicidade < 0)
        return Recusa{QStringLiteral("Periodicidade inválida!"), kCampoPeriodicidade};
    const int periodo = *condicao.periodicidade;
    // With three instalments and a period of 30 the days are 30, 60, 90; with a down payment they
    // are 0, 30, 60.
    int dias = condicao.possui_entrada ? 0 : periodo;
    condicao.parcelas.clear();
    for (int i = 1; i <= *condicao.numero_parcelas; ++i, dias += periodo)
        condicao.parcelas.append(ParcelaCondicao{i, dias});
    return std::nullopt;
}

Verificacao verificaCondicaoPagamento(const CondicaoPagamento& condicao)
{
    if (condicao.parcelas.isEmpty())
        return Recusa{QStringLiteral("Não foram informadas as parcelas da condição de pagamento!"), {}};
    // Catches a number edited after generating, such as 3 instalments in the list and 4 in the
    // field. An empty field counts as 0, which cannot match because the list is not empty at this
    // point.
    if (condicao.parcelas.size() != condicao.numero_parcelas.value_or(0))
        return Recusa{QStringLiteral("A quantidade de parcelas informada é diferente das pasrcelas geradas!"),
                      kCampoNumeroParcelas};
    return std::nullopt;
}

QList<ParcelaCondicao> carregaParcelas(int idCondicao, int idEmpresa)
{
    // The order matters beyond display: textoParcelas joins the days as they come, so another
    // order would look like a change.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select nro_parcela, dias_prazo from condicaopagamentoparcela "
                       "where id_condicaopagamento = :condicao and id_empresa = :empresa order by nro_parcela"),
        {{QStringLiteral("condicao"), idCondicao}, {QStringLiteral("empresa"), idEmpresa}});
    QList<ParcelaCondicao> parcelas;
    for (int i = 0; i < r.rowCount(); ++i)
        parcelas.append(ParcelaCondicao{r.value(i, 0).toInt(), r.value(i, 1).toInt()});
    return parcelas;
}

Verificacao salvaCondicaoPagamento(CondicaoPagamento& condicao, bool nova, const QVariantMap& lida,
                                   const std::optional<QList<ParcelaCondicao>>& parcelasLidas)
{
    if (auto recusa = verificaCondicaoPagamento(condicao))
        return recusa;
    Connection& c = db::mainConnection();
    bool gravandoParcelas = false;
    try {
        // A new condition, or an existing one without a header as read, skips this block and is
        // written in full below.
        if (!nova && !lida.isEmpty()) {
            // the register engine's own unit: its question is asked with nothing held
            const QList<ParcelaCondicao> lidas =
                parcelasLidas ? *parcelasLidas : carregaParcelas(condicao.id_condicaopagamento, condicao.id_empresa);
            if (!atualizaAlterados(condicao, lida, lidas, gravandoParcelas))
                return Recusa{QStringLiteral("A condição de pagamento não foi gravada: ela foi alterada em outro terminal."),
                              {}, kTituloAtencao, PromptIcon::Informacao};
            return std::nullopt;
        }
        db::Transaction transacao(c);
        int numero = condicao.id_condicaopagamento;
        // The number is fixed only at the insert and may differ from the one proposed to the user.
        // It is kept in numero because the instalments must carry the same key.
        if (nova)
            numero = InsereComNovoId(QStringLiteral("condicaopagamento"), QStringLiteral("id_condicaopagamento"),
                                     condicao.id_empresa, QStringLiteral("id_empresa"),
                                     [&](int n) { insereCabecalho(condicao, n); });
        else
            atualizaCabecalho(condicao);
        gravandoParcelas = true;
        gravaParcelas(numero, condicao.id_empresa, condicao.parcelas);
        transacao.commit();
        // Copied only after the commit, so a failed save leaves the caller's condition with the
        // number it had.
        condicao.id_condicaopagamento = numero;
        return std::nullopt;
    } catch (const db::DbError& e) {
        const QString oQue = gravandoParcelas ? QStringLiteral("as parcelas da condição de pagamento")
                                              : QStringLiteral("a condição de pagamento");
        return Recusa{db::MensagemFalhaGravacao(QStringLiteral("Erro ao gravar %1. Nada foi gravado.").arg(oQue), e), {},
                      kTituloAtencao, PromptIcon::Erro};
    }
}

}  // namespace qvx::cadastros
