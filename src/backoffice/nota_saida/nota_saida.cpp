/*
 * Carries an outgoing invoice through its states on the database: 0 while it is being typed, 11
 * once authorised, 2 once cancelled. The writers that depend on the state first lock the header
 * through TravaNotaSaida and then ask RecusaAcaoNotaSaida whether the action is allowed, so two
 * terminals cannot both act on the same old state. While a send is pending the state stays 0 and
 * only the recorded key tells it apart. Stock moves on authorisation and moves back on
 * cancellation, in the same transaction as the state. Work shared with other kinds of note is
 * delegated, with TabelasNotaSaida naming this one's tables.
 */
#include "backoffice/nota_saida/nota_saida.h"

#include "backoffice/notas/imposto_item.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "backoffice/notas/estoque_nota.h"
#include "backoffice/notas/filhos_nota.h"
#include "backoffice/notas/gravacao_nota.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "platform/rounding.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/forms/registro_cadastro.h"

namespace qvx::backoffice {
namespace {

// The lock comes before the rule: the state judged is the one read under the lock, and it holds
// until the caller's transaction ends. An empty refusal means the action is allowed; otherwise its
// text becomes the exception's message.
void nsExigeSituacao(db::Connection& conexao, int id_nota_saida, int id_empresa, AcaoNotaSaida acao)
{
    const QString recusa = RecusaAcaoNotaSaida(acao, TravaNotaSaida(conexao, id_nota_saida, id_empresa));
    if (!recusa.isEmpty())
        throw ErroNotaSaida(recusa);
}

// The writes of an invoice's rows and header: only while it is unsent.
void nsExigeAberta(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    nsExigeSituacao(conexao, id_nota_saida, id_empresa, AcaoNotaSaida::Salvar);
}

// Applies the same rule as nsExigeAberta but hands the refusal back as text, for the child
// record's set-up, which takes a function of this form. An empty text lets the write go on.
QString nsRecusaAlteracao(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    return RecusaAcaoNotaSaida(AcaoNotaSaida::Salvar, TravaNotaSaida(conexao, id_nota_saida, id_empresa));
}

// One movement per item of the invoice, in item order, by the product's stock sector.
void nsLancarEstoque(db::Connection& conexao, int id_nota_saida, int id_empresa, const QString& movimento,
                     int id_usuario)
{
    // The inner join leaves out an item whose product is not registered for the company, so such
    // an item moves no stock. A product without a sector is posted with sector 0.
    const db::Result linhas = conexao.exec(
        QStringLiteral("select i.id_material, i.quantidade, coalesce(m.id_setor, 0)"
                       " from nota_saida_item i"
                       " join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"
                       " where i.id_nota_saida = :id and i.id_empresa = :empresa order by i.item"),
        ChaveNota(id_nota_saida, id_empresa));
    std::vector<ItemEstoqueNota> itens;
    for (int r = 0; r < linhas.rowCount(); ++r) {
        ItemEstoqueNota i;
        // id_item receives the product's id (id_material), not the item's number in the invoice.
        i.id_item = linhas.value(r, 0).toInt();
        i.quantidade = linhas.value(r, 1).toDouble();
        i.id_setor = linhas.value(r, 2).toInt();
        itens.push_back(i);
    }
    LancarEstoque(conexao, itens, movimento, id_usuario, QStringLiteral("Nota: %1").arg(id_nota_saida), false);
}

// Takes no lock of its own. AutorizaNFE and RegistraCancelamentoNFe call it after locking the
// header; SalvaNotaSaida calls it before its transaction, for the check alone.
int nsFinalidade(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    return conexao
        .exec(QStringLiteral("select finalidade from nota_saida where id_nota_saida = :id and id_empresa = :empresa"),
              ChaveNota(id_nota_saida, id_empresa))
        .value(0, 0)
        .toInt();
}

// Judges only what the map carries: without a "cfop" the CFOP rule is skipped, and a CFOP without
// a "finalidade" is judged as purpose 0. That is why SalvaNotaSaida fills in the stored purpose
// first. The plate's UF is checked in either case, an absent one as an empty text.
void nsVerificaCabecalho(const QVariantMap& campos)
{
    if (campos.contains(QStringLiteral("cfop"))) {
        const QString recusa = RecusaCfopFinalidade(campos.value(QStringLiteral("cfop")).toString(),
                                                    campos.value(QStringLiteral("finalidade"), 0).toInt());
        if (!recusa.isEmpty())
            throw ErroNotaSaida(recusa);
    }
    if (!UfPlacaValida(campos.value(QStringLiteral("transp_placa_uf")).toString()))
        throw ErroNotaSaida(kUfPlacaInvalida);
}

}  // namespace

// The template argument is the exception type, so that a missing invoice is reported as this
// module's own ErroNotaSaida.
int TravaNotaSaida(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    return TravaNota<ErroNotaSaida>(conexao, TabelasNotaSaida(), id_nota_saida, id_empresa);
}

// The steps depend on their order: the checks run on the values as sent, then the protected
// columns are dropped, and only then is the column list built, from which both the insert and the
// update are written. The map is taken by value, so these removals do not reach the caller's copy.
NotaSaidaSalva SalvaNotaSaida(db::Connection& conexao, int id_empresa, int id_nota_saida, QVariantMap campos)
{
    // The checks work on a copy so that the stored purpose can join them without being written
    // back. For example, saving only a new CFOP on an invoice of purpose 8 judges that CFOP
    // against 8, not against the default 0.
    QVariantMap verificados = campos;
    if (id_nota_saida != 0 && !verificados.contains(QStringLiteral("finalidade")))
        verificados.insert(QStringLiteral("finalidade"), nsFinalidade(conexao, id_nota_saida, id_empresa));
    nsVerificaCabecalho(verificados);
    for (const QString& k : {QStringLiteral("id_nota_saida"), QStringLiteral("id_empresa"), QStringLiteral("numero"),
                             QStringLiteral("id_situacao"), QStringLiteral("chave_autorizacao"),
                             QStringLiteral("chave_envio"), QStringLiteral("emissao_envio")})
        campos.remove(k);  // written only by the numbering and the authority's answers
    // A new invoice keeps its "serie" in the map, because the numbering below reads it from there.
    if (id_nota_saida != 0)
        campos.remove(QStringLiteral("serie"));  // the number was taken in its series
    const ColunasCabecalhoNota colunas =
        ColunasCabecalho(conexao, TabelasNotaSaida(), campos, id_nota_saida, id_empresa);

    NotaSaidaSalva salva;
    if (id_nota_saida == 0) {
        const int serie = campos.value(QStringLiteral("serie"), 1).toInt();
        // Each call starts from a fresh copy of the unnumbered columns, so a number never piles up
        // on an earlier one. Name and placeholder are both prepended, which keeps the two lists
        // paired position by position.
        const auto n = InsereNotaSaidaNumerada(conexao, id_empresa, serie, [&](int numero) {
            ColunasCabecalhoNota numerada = colunas;
            numerada.colunas.prepend(QStringLiteral("numero"));
            numerada.valores.prepend(QStringLiteral(":numero"));
            numerada.params.set(QStringLiteral("numero"), numero);
            return InsereCabecalhoNota(conexao, TabelasNotaSaida(), numerada);
        });
        salva.id_nota_saida = n.id_nota_saida;
        salva.numero = n.numero;
        return salva;
    }

    // Only the update opens its transaction here; for a new invoice that is left to
    // InsereNotaSaidaNumerada, which takes the number and calls the insert. The state check must
    // precede the update, or a header already sent could be overwritten.
    db::Transaction t(conexao);
    nsExigeAberta(conexao, id_nota_saida, id_empresa);
    AtualizaCabecalhoNota(conexao, TabelasNotaSaida(), colunas);
    salva.id_nota_saida = id_nota_saida;
    // The number is read from the row because any "numero" in the map was dropped above; the
    // caller gets the stored one.
    salva.numero = conexao
                       .exec(QStringLiteral("select numero from nota_saida where id_nota_saida = :id"
                                            " and id_empresa = :empresa"),
                             ChaveNota(id_nota_saida, id_empresa))
                       .value(0, 0)
                       .toInt();
    t.commit();
    return salva;
}

void ConfiguraRegistroFilhoNotaSaida(RegistroCadastro& registro, const QString& tabela, int id_nota_saida,
                                     int id_empresa)
{
    // nsRecusaAlteracao is passed as a function and not called here: the state has to be judged at
    // each write, not when the record is set up.
    ConfiguraRegistroFilho(registro, TabelasNotaSaida(), tabela, id_nota_saida, id_empresa, &nsRecusaAlteracao);
}

// Works in three passes that must keep their order: the freight and insurance are spread over the
// items, the ICMS of the computing items is redone with those shares in its base, and the items
// are read again and summed into the header. Summing earlier would put the old ICMS into the
// totals.
void AtualizaTotalNota(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    db::Transaction t(conexao);
    // Outside the typing state the function returns without an error and before any write, so a
    // caller is not told that nothing was recomputed.
    if (TravaNotaSaida(conexao, id_nota_saida, id_empresa) != kNotaEmDigitacao)
        return;
    const db::Params chave = ChaveNota(id_nota_saida, id_empresa);
    const db::Result cab = conexao.exec(
        QStringLiteral("select ns.transp_modalidade, coalesce(e.crt_codigo, 0), coalesce(ns.tipo_consumidor = 'SIM', false)"
                       " from nota_saida ns join empresas e on e.emp_001 = ns.id_empresa"
                       " where ns.id_nota_saida = :id and ns.id_empresa = :empresa"),
        chave);
    const int modalidade = cab.value(0, 0).toInt();
    const int regime = cab.value(0, 1).toInt();
    const bool consumidorFinal = cab.value(0, 2).toBool();

    // The shares by each item's net total over the items' net sum, so that they add up to the
    // header's figures with no more than rounding's cents left for item 1.
    const FreteSeguroNota cabecalho =
        RateiaFreteSeguroNota(conexao, TabelasNotaSaida(), id_nota_saida, id_empresa, Rateio::Centavos);

    // The freight and insurance the issuer charges enter the ICMS base of the items that
    // compute their taxes; the base follows the modality when it changes.
    const db::Result calculados = conexao.exec(
        QStringLiteral("select item, quantidade, valor_unitario, valor_desconto, valor_despesas, cst, csosn, cst_pis,"
                       " cst_cofins, cfop, icms_aliq, icms_aliq_reducao, pis_aliq, cofins_aliq, valor_frete,"
                       " valor_seguro, valor_ipi from nota_saida_item where id_nota_saida = :id and id_empresa = :empresa"
                       " and efetuar_calculos order by item"),
        chave);
    // These rows were selected after the spread, so columns 14 and 15 already hold the new freight
    // and insurance shares. Columns are read by position: a change to the select list shifts the
    // indexes below.
    for (int r = 0; r < calculados.rowCount(); ++r) {
        const auto v = [&](int c) { return Amount::fromDouble(calculados.value(r, c).toDouble()); };
        CalculoItemNota l;
        l.quantidade = v(1);
        l.valor_unitario = v(2);
        l.valor_desconto = v(3);
        l.valor_despesas = v(4);
        l.cst = calculados.value(r, 5).toInt();
        l.csosn = calculados.value(r, 6).toInt();
        l.cst_pis = calculados.value(r, 7).toInt();
        l.cst_cofins = calculados.value(r, 8).toInt();
        l.cfop = calculados.text(r, 9).trimmed();
        l.icms_aliq = v(10);
        l.icms_aliq_reducao = v(11);
        l.pis_aliq = v(12);
        l.cofins_aliq = v(13);
        // The modality and the final-consumer flag decide how much of the freight, insurance and
        // IPI (columns 14 to 16) enters the ICMS base.
        const AcrescimosBaseICMS acrescimos = AcrescimosBaseICMSItem(modalidade, consumidorFinal, v(14), v(15), v(16));
        l.frete_base = acrescimos.frete_base;
        l.ipi_base = acrescimos.ipi_base;
        const CalculoItemNota c = CalculaItemNota(l, regime);
        // The parameters are copied from the key for each item, so nothing bound for one row
        // carries over to the next. Of the whole calculation only the ICMS base and value are
        // stored; the item's PIS and COFINS values stay as they were.
        db::Params p = chave;
        p.set(QStringLiteral("item"), calculados.value(r, 0).toInt())
            .set(QStringLiteral("base"), c.valor_base_icms.toDouble())
            .set(QStringLiteral("icms"), c.valor_icms.toDouble());
        conexao.exec(QStringLiteral("update nota_saida_item set valor_base_icms = :base, valor_icms = :icms"
                                    " where id_nota_saida = :id and id_empresa = :empresa and item = :item"),
                     p);
    }

    // The header's own ICMS is what the items' document groups carry: an item that does not
    // compute its taxes keeps what was typed on it, which its code's group may leave out.
    const db::Result itens = conexao.exec(
        QStringLiteral("select quantidade, valor_unitario, valor_total, valor_icms, valor_base_icms, valor_icms_sub,"
                       " valor_base_icms_sub, valor_ipi, valor_despesas, valor_desconto, valor_pis, valor_cofins,"
                       " cst, csosn from nota_saida_item where id_nota_saida = :id and id_empresa = :empresa"
                       " order by item"),
        chave);
    std::vector<ItemTotal> linhas;
    // Every item takes part here, including those left out of the calculation above.
    for (int r = 0; r < itens.rowCount(); ++r) {
        auto v = [&](int c) { return itens.value(r, c).toDouble(); };
        // The twelve values fill ItemTotal by position, in the order of the select; the two codes
        // after them serve only to find the group.
        ItemTotal linha{v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11)};
        // The zeroing below touches only this copy, not the stored row. An item typed with an ICMS
        // of 18.00 whose group carries no own ICMS keeps 18.00 in nota_saida_item and adds 0 to
        // the header.
        const GrupoICMS grupo = GrupoICMSItem(regime, itens.value(r, 12).toInt(), itens.value(r, 13).toInt());
        if (!grupo.proprio)
            linha.valor_icms = linha.valor_base_icms = 0;
        // nor does the ST of a code whose group carries none reach the document's vNF
        if (!grupo.st)
            linha.valor_icms_sub = linha.valor_base_icms_sub = 0;
        linhas.push_back(linha);
    }
    // This is the overload that works on rows in memory, not a recursive call: it receives the
    // items and the header's freight and insurance and returns the totals.
    const TotaisNotaSaida s = AtualizaTotalNota(linhas, cabecalho.frete, cabecalho.seguro);

    db::Params p = chave;
    p.set(QStringLiteral("icms"), s.valor_icms)
        .set(QStringLiteral("base"), s.valor_base_icms)
        .set(QStringLiteral("st"), s.valor_icms_sub)
        .set(QStringLiteral("base_st"), s.valor_base_icms_sub)
        .set(QStringLiteral("ipi"), s.valor_ipi)
        .set(QStringLiteral("despesas"), s.valor_despesas)
        .set(QStringLiteral("desconto"), s.valor_desconto)
        .set(QStringLiteral("pis"), s.valor_pis)
        .set(QStringLiteral("cofins"), s.valor_cofins)
        .set(QStringLiteral("produtos"), s.valor_produtos)
        .set(QStringLiteral("total"), s.valor_total);
    // valor_icms_retido is set to 0 on every recomputation, whatever it held. The header's freight
    // and insurance are inputs here and are not rewritten.
    conexao.exec(QStringLiteral("update nota_saida set valor_icms = :icms, valor_base_icms = :base,"
                                " valor_icms_sub = :st, valor_base_icms_sub = :base_st, valor_ipi = :ipi,"
                                " valor_despesas = :despesas, valor_desconto = :desconto, valor_pis = :pis,"
                                " valor_cofins = :cofins, valor_produtos = :produtos, valor_icms_retido = 0,"
                                " valor_total = :total where id_nota_saida = :id and id_empresa = :empresa"),
                 p);
    t.commit();
}

void ReordenaItensNf(db::Connection& conexao, const QString& tabela, int id_nota_saida, int id_empresa)
{
    ReordenaFilhaNota(conexao, TabelasNotaSaida(), tabela, id_nota_saida, id_empresa);
}

void RemoveLinhaNotaSaida(db::Connection& conexao, const QString& tabela, int id_nota_saida, int id_empresa, int item)
{
    // The two functions passed are the check, which refuses an invoice no longer open, and the
    // recomputation of the totals. The lambda picks the overload that works on the database, since
    // AtualizaTotalNota also names the one over rows in memory.
    RemoveLinhaNota(conexao, TabelasNotaSaida(), tabela, id_nota_saida, id_empresa, item, &nsExigeAberta,
                    [](db::Connection& c, int id, int empresa) { AtualizaTotalNota(c, id, empresa); });
}

void ExcluiNotaSaida(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    // Deleting is judged by its own action, Excluir, and not by the Salvar rule that guards edits.
    ExcluiNota(conexao, TabelasNotaSaida(), id_nota_saida, id_empresa, [](db::Connection& c, int id, int empresa) {
        nsExigeSituacao(c, id, empresa, AcaoNotaSaida::Excluir);
    });
}

// Must be committed before the request leaves, so that the key survives a lost answer. The state
// is not changed: a pending send is an invoice in state 0 with a chave_envio. Another call while
// it is still allowed to send replaces the earlier key and time.
void RegistraEnvioNFe(db::Connection& conexao, int id_nota_saida, int id_empresa, const QString& chave,
                      const QDateTime& emissao)
{
    db::Transaction t(conexao);
    nsExigeSituacao(conexao, id_nota_saida, id_empresa, AcaoNotaSaida::Enviar);
    db::Params p = ChaveNota(id_nota_saida, id_empresa);
    p.set(QStringLiteral("chave"), chave).set(QStringLiteral("emissao"), emissao);
    conexao.exec(QStringLiteral("update nota_saida set chave_envio = :chave, emissao_envio = :emissao"
                                " where id_nota_saida = :id and id_empresa = :empresa"),
                 p);
    t.commit();
}

// Reads without a lock, so the answer may be out of date by the time it is used; AutorizaNFE
// checks the state again under the lock. The state condition means a key on an invoice that has
// left state 0 is not reported as pending.
EnvioPendenteNFe LeEnvioPendenteNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    const db::Result r = conexao.exec(QStringLiteral("select chave_envio, emissao_envio from nota_saida"
                                                     " where id_nota_saida = :id and id_empresa = :empresa"
                                                     " and id_situacao = 0 and chave_envio is not null"),
                                      ChaveNota(id_nota_saida, id_empresa));
    if (r.rowCount() == 0)
        return {};
    return {r.text(0, 0), r.value(0, 1).toDateTime()};
}

void LimpaEnvioNFe(db::Connection& conexao, int id_nota_saida, int id_empresa)
{
    // The state condition sits in the update itself, so an invoice authorised in the meantime is
    // left alone, with no row changed and no error.
    conexao.exec(QStringLiteral("update nota_saida set chave_envio = null, emissao_envio = null"
                                " where id_nota_saida = :id and id_empresa = :empresa and id_situacao = 0"),
                 ChaveNota(id_nota_saida, id_empresa));
}

void AutorizaNFE(db::Connection& conexao, int id_nota_saida, int id_empresa, const QString& chave,
                 const QDate& data_emissao, const QDate& data_saida, int id_usuario)
{
    db::Transaction t(conexao);
    const int situacao = TravaNotaSaida(conexao, id_nota_saida, id_empresa);
    const db::Params ch = ChaveNota(id_nota_saida, id_empresa);
    // The same answer arriving twice ends here, before the stock is touched. The key is compared
    // as well as the state: an authorised invoice that holds another key falls through to the
    // refusal below.
    if (situacao == kNotaAutorizada
        && conexao
                   .exec(QStringLiteral("select chave_autorizacao from nota_saida where id_nota_saida = :id"
                                        " and id_empresa = :empresa"),
                         ch)
                   .text(0, 0)
               == chave)
        return;
    if (situacao != kNotaEmDigitacao)
        throw ErroNotaSaida(RecusaAcaoNotaSaida(AcaoNotaSaida::Enviar, situacao));
    db::Params p = ch;
    // Without a valid exit date, the emission date is stored as the exit date.
    p.set(QStringLiteral("chave"), chave)
        .set(QStringLiteral("emissao"), data_emissao)
        .set(QStringLiteral("saida"), data_saida.isValid() ? data_saida : data_emissao);
    // The pending key is cleared in the same update that sets state 11, so LeEnvioPendenteNFe has
    // nothing left to settle for this invoice.
    conexao.exec(QStringLiteral("update nota_saida set id_situacao = 11, chave_autorizacao = :chave,"
                                " data_emissao = :emissao, data_saida = :saida, chave_envio = null,"
                                " emissao_envio = null where id_nota_saida = :id and id_empresa = :empresa"),
                 p);
    // Purpose 0 posts movement "S" and purpose 8 posts "E"; any other purpose, such as 4, posts
    // none. RegistraCancelamentoNFe mirrors this choice, so a purpose added here needs its reverse
    // there.
    const int finalidade = nsFinalidade(conexao, id_nota_saida, id_empresa);
    if (finalidade == 0)
        nsLancarEstoque(conexao, id_nota_saida, id_empresa, QStringLiteral("S"), id_usuario);
    else if (finalidade == 8)
        nsLancarEstoque(conexao, id_nota_saida, id_empresa, QStringLiteral("E"), id_usuario);
    // With no quote behind the invoice the subquery gives no row, the comparison is null and no
    // quote is updated.
    conexao.exec(QStringLiteral("update orcamento set id_situacao = 1 where id_empresa = :empresa and id_orcamento ="
                                " (select id_orcamento from nota_saida where id_nota_saida = :id"
                                " and id_empresa = :empresa and id_orcamento > 0)"),
                 ch);
    t.commit();
}

void RegistraCancelamentoNFe(db::Connection& conexao, int id_nota_saida, int id_empresa,
                             const QString& chave_cancelamento, const QDate& data_cancelamento, int id_usuario)
{
    db::Transaction t(conexao);
    nsExigeSituacao(conexao, id_nota_saida, id_empresa, AcaoNotaSaida::Cancelar);
    db::Params p = ChaveNota(id_nota_saida, id_empresa);
    p.set(QStringLiteral("chave"), chave_cancelamento).set(QStringLiteral("data"), data_cancelamento);
    conexao.exec(QStringLiteral("update nota_saida set id_situacao = 2, chave_cancelamento = :chave,"
                                " data_cancelamento = :data where id_nota_saida = :id and id_empresa = :empresa"),
                 p);
    // The movements are those of the authorisation with "E" and "S" exchanged: an invoice of
    // purpose 0 that took 5 units out puts 5 back in. The quote closed by AutorizaNFE is not
    // touched here.
    const int finalidade = nsFinalidade(conexao, id_nota_saida, id_empresa);
    if (finalidade == 0)
        nsLancarEstoque(conexao, id_nota_saida, id_empresa, QStringLiteral("E"), id_usuario);
    else if (finalidade == 8)
        nsLancarEstoque(conexao, id_nota_saida, id_empresa, QStringLiteral("S"), id_usuario);
    t.commit();
}

int RegistraCartaCorrecaoNFe(db::Connection& conexao, int id_nota_saida, int id_empresa, int sequencia,
                             const QString& correcao)
{
    db::Transaction t(conexao);
    nsExigeSituacao(conexao, id_nota_saida, id_empresa, AcaoNotaSaida::CartaCorrecao);
    db::Params p = ChaveNota(id_nota_saida, id_empresa);
    p.set(QStringLiteral("seq"), sequencia).set(QStringLiteral("correcao"), correcao);
    // Both expressions see the row as it was before the update, so their order does not matter.
    // With 3 stored, a letter 2 changes nothing and the answer is 3; a second letter 3 replaces
    // the text; a letter 4 replaces both text and sequence. A null sequence counts as 0.
    const db::Result r = conexao.exec(
        QStringLiteral("update nota_saida set"
                       "   carta_correcao = case when coalesce(carta_correcao_sequencial, 0) <= :seq"
                       "     then :correcao else carta_correcao end,"
                       "   carta_correcao_sequencial = greatest(coalesce(carta_correcao_sequencial, 0), :seq)"
                       " where id_nota_saida = :id and id_empresa = :empresa returning carta_correcao_sequencial"),
        p);
    t.commit();
    // "returning" gives the sequence after the update, which may be higher than the one passed in.
    // The argument is answered only if no row came back.
    return r.rowCount() ? r.value(0, 0).toInt() : sequencia;
}

}  // namespace qvx::backoffice

namespace qvx::backoffice {

db::Result ConsultaNotasSaida(db::Connection& conexao, int id_empresa, const FiltroNotaSaida& filtro)
{
    // A column name cannot be bound as a parameter, so it is picked from this fixed list and no
    // text from the filter reaches the SQL as a name. A tipo_data outside 0 to 2 falls back to the
    // emission date.
    static const char* const colunasData[] = {"data_emissao", "data_saida", "data_cancelamento"};
    const int tipo = filtro.tipo_data >= 0 && filtro.tipo_data <= 2 ? filtro.tipo_data : 0;
    db::Params p;
    QString where = CondicoesListaNota(
        {QStringLiteral("ns"), QLatin1String(colunasData[tipo]), QStringLiteral("id_cliente")}, id_empresa, filtro.de,
        filtro.ate, filtro.cod_cliente, filtro.situacao, filtro.cfop, p);
    // 99 stands for no filter because 0 is itself a purpose that can be searched for.
    if (filtro.finalidade != 99) {
        where += QStringLiteral(" and ns.finalidade = :finalidade");
        p.set(QStringLiteral("finalidade"), filtro.finalidade);
    }
    // The outer join keeps an invoice whose client has no row, with cliente and email_cliente
    // null. A state other than 0, 11 or 2 is listed with an empty status.
    return conexao.exec(
        QStringLiteral("select ns.id_nota_saida, ns.numero, ns.serie, ns.data_emissao, c.cli_002 as cliente, ns.cfop,"
                       " ns.valor_total, ns.valor_desconto, ns.valor_base_icms, ns.valor_icms,"
                       " case ns.id_situacao when 0 then 'EM DIGITAÇÃO' when 11 then 'AUTORIZADA'"
                       "   when 2 then 'CANCELADA' else '' end as status,"
                       " ns.id_situacao, ns.finalidade, ns.chave_autorizacao, ns.id_cliente, c.email as email_cliente"
                       " from nota_saida ns"
                       " left join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa"
                       " where %1 order by ns.numero")
            .arg(where),
        p);
}

}  // namespace qvx::backoffice
