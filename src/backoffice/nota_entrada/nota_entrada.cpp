/*
 * Keeps the supplier invoices: lists them, saves their header, recomputes totals from the items,
 * removes rows, deletes invoices and launches them into stock and accounts payable. Much of the
 * work goes to generic note routines, which receive TabelasNotaEntrada() and, where needed, the
 * checks defined here as callbacks. An invoice is open to change while its id_situacao is
 * kNotaEntradaEmDigitacao; LancarNota sets it to 1, and from then on saving, deleting and
 * launching again are refused. The state check therefore belongs in the same transaction as the
 * write it guards.
 */
#include "backoffice/nota_entrada/nota_entrada.h"

#include "backoffice/nota_entrada/regras_nota_entrada.h"
#include "backoffice/nota_saida/item_nota_saida.h"
#include "backoffice/notas/consultas_nota.h"
#include "backoffice/notas/estoque_nota.h"
#include "backoffice/notas/filhos_nota.h"
#include "backoffice/notas/gravacao_nota.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "shell/db/db_error.h"
#include "shell/forms/registro_cadastro.h"

namespace qvx::backoffice {
namespace {

// The writes of an invoice's rows and header: only while it is being typed.
void neExigeEmDigitacao(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    // Throws when the invoice has left typing, so the write that follows is never reached. It has
    // the plain three-argument signature because RemoveLinhaNota takes it as a function pointer.
    ExigeNotaEntradaEmDigitacao(conexao, id_nota_entrada, id_empresa, kMsgNotaEntradaLancada);
}

// The same test as neExigeEmDigitacao, but answered as text instead of thrown: an empty string
// means the change may go on. ConfiguraRegistroFilhoNotaEntrada hands it to the child rows' form.
QString neRecusaAlteracao(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    return TravaNotaEntrada(conexao, id_nota_entrada, id_empresa) != kNotaEntradaEmDigitacao ? kMsgNotaEntradaLancada
                                                                                              : QString();
}

}  // namespace

// The period filters by emission or by entry date as the filter asks, while the order is by entry
// date and number in both cases. The supplier is a left join, so an invoice whose supplier is not
// found in the company is still listed, with a null name.
db::Result ConsultaNotasEntrada(db::Connection& conexao, int id_empresa, const FiltroNotaEntrada& filtro)
{
    const QString data = filtro.por_emissao ? QStringLiteral("data_emissao") : QStringLiteral("data_entrada");
    db::Params p;
    // The condition text and p belong together: p starts empty, goes through this call with the
    // filter's values and is then bound to the query that receives the text.
    const QString where = CondicoesListaNota({QStringLiteral("ne"), data, QStringLiteral("id_fornecedor")}, id_empresa,
                                             filtro.de, filtro.ate, filtro.id_fornecedor, filtro.situacao, filtro.cfop, p);
    return conexao.exec(
        QStringLiteral("select ne.id_nota_entrada, ne.id_fornecedor, f.razao_social as nome_fornecedor, ne.serie,"
                       " ne.numero, ne.cfop, ne.valor_total, ne.valor_desconto, ne.valor_base_icms, ne.valor_icms,"
                       " ne.id_situacao, ne.data_entrada,"
                       " case ne.id_situacao when 1 then 'LANÇADA' else 'EM DIGITAÇÃO' end as status"
                       " from nota_entrada ne"
                       " left join fornecedor f on f.id_fornecedor = ne.id_fornecedor and f.id_empresa = ne.id_empresa"
                       " where %1 order by ne.data_entrada, ne.numero")
            .arg(where),
        p);
}

// Spaces around the number are accepted, so " 12 " gives 12; empty text, "12a" or a number too
// large for int gives 0, which the lookups below take as no supplier.
int CodigoFornecedorDigitado(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// An empty answer covers both no supplier chosen (0, which runs no query) and a key that does not
// exist in this company; the caller cannot tell them apart.
QString NomeFornecedorNotaEntrada(db::Connection& conexao, int id_empresa, int id_fornecedor)
{
    if (id_fornecedor == 0)
        return {};
    const db::Result r = conexao.exec(
        QStringLiteral("select razao_social from fornecedor where id_fornecedor = :fornecedor and id_empresa = :empresa"),
        {{QStringLiteral("fornecedor"), id_fornecedor}, {QStringLiteral("empresa"), id_empresa}});
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

// A blank code runs no query, and a code without a description gives an empty string rather than
// an error.
QString DescricaoCfopNotaEntrada(db::Connection& conexao, const QString& cfop)
{
    return cfop.trimmed().isEmpty() ? QString() : DescricaoCfop(conexao, cfop).value_or(QString());
}

// Answers the invoice's id_situacao, which callers compare with kNotaEntradaEmDigitacao. Callers
// that go on to write open their transaction first, so that the answer and the write belong
// together.
int TravaNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    return TravaNota<ErroNotaEntrada>(conexao, TabelasNotaEntrada(), id_nota_entrada, id_empresa);
}

// The refusal text is a parameter because one rule serves several actions: changing a launched
// invoice and deleting it are told in different words.
void ExigeNotaEntradaEmDigitacao(db::Connection& conexao, int id_nota_entrada, int id_empresa, const QString& recusa)
{
    if (TravaNotaEntrada(conexao, id_nota_entrada, id_empresa) != kNotaEntradaEmDigitacao)
        throw ErroNotaEntrada(recusa);
}

void ExcluiNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    ExcluiNota(conexao, TabelasNotaEntrada(), id_nota_entrada, id_empresa,
               [](db::Connection& c, int id, int empresa) {
                   // Handed over as a callback so that the check runs as part of the deletion,
                   // with the text meant for deleting instead of the one for editing.
                   ExigeNotaEntradaEmDigitacao(c, id, empresa, kNotaEntradaExclusaoLancada);
               });
}

// Runs in a fixed order inside one transaction: lock and check the header, move the stock, create
// one payable per instalment, mark the invoice as launched. The commit comes last, so stock and
// payables do not stand without the new situation, nor the reverse. The one sector given applies
// to all items.
LancamentoNotaEntrada LancarNota(db::Connection& conexao, int id_nota_entrada, int id_empresa, int id_usuario,
                                 int id_setor)
{
    LancamentoNotaEntrada resultado;
    const db::Params chave = ChaveNota(id_nota_entrada, id_empresa);
    // Opened before the header is read because the row lock of "for update" lasts only until the
    // transaction ends. Two terminals launching the same invoice queue here, and the second cannot
    // launch it again.
    db::Transaction t(conexao);
    // the company's default payables account with the header: read once
    const db::Result cab = conexao.exec(
        QStringLiteral("select n.id_fornecedor, n.numero, n.valor_total, n.id_situacao,"
                       " (select coalesce(e.id_conta_padrao_cpagar_nfe, 0) from empresas e where e.emp_001 = :empresa)"
                       " from nota_entrada n where n.id_nota_entrada = :id and n.id_empresa = :empresa for update of n"),
        chave);
    // An invoice not found in this company is not an error here: the result goes back without
    // lancada being set, so callers must look at that flag.
    if (cab.rowCount() == 0)
        return resultado;
    if (cab.value(0, 3).toInt() != kNotaEntradaEmDigitacao)
        throw ErroNotaEntrada(kMsgNotaEntradaLancada);
    const int id_fornecedor = cab.value(0, 0).toInt();
    const int numero = cab.value(0, 1).toInt();
    // Kept as the variant the query returned, since it is only copied into each payable and needs
    // no arithmetic.
    const QVariant valor_total = cab.value(0, 2);

    // Only rows with id_situacao 4 count. The item's key is the material or, when that is null,
    // the composition, and tipo_item travels along with it. An invoice whose rows are all in
    // another situation is refused below as having no items.
    const db::Result linhas = conexao.exec(
        QStringLiteral("select coalesce(ni.id_material, ni.id_composicao), ni.quantidade, ni.tipo_item,"
                       " ni.valor_unitario, coalesce(ni.valor_venda, 0)"
                       " from nota_entrada_item ni"
                       " where ni.id_situacao = 4 and ni.id_nota_entrada = :id and ni.id_empresa = :empresa"
                       " order by ni.item"),
        chave);
    if (linhas.rowCount() == 0)
        throw ErroNotaEntrada(kNotaEntradaSemItens);
    std::vector<ItemEstoqueNota> itens;
    for (int r = 0; r < linhas.rowCount(); ++r) {
        ItemEstoqueNota i;
        i.id_item = linhas.value(r, 0).toInt();
        i.quantidade = linhas.value(r, 1).toDouble();
        i.tipo_item = linhas.value(r, 2).toString();
        i.valor_custo = linhas.value(r, 3).toDouble();
        i.valor_venda = linhas.value(r, 4).toDouble();
        i.id_fornecedor = id_fornecedor;
        i.id_setor = id_setor;
        itens.push_back(i);
    }
    // The text recorded with the movement carries the internal key id_nota_entrada, not the
    // supplier's invoice number, which the payables below use.
    LancarEstoque(conexao, itens, QStringLiteral("E"), id_usuario, QStringLiteral("Nota: %1").arg(id_nota_entrada),
                  true);

    // The order by item matters: the position in this result becomes the instalment number of each
    // payable.
    const db::Result duplicatas = conexao.exec(
        QStringLiteral("select numero_duplicata, data_vencimento, valor from nota_entrada_duplicata"
                       " where id_nota_entrada = :id and id_empresa = :empresa order by item"),
        chave);
    if (duplicatas.rowCount() > 0) {
        // 0 stands for no default account, since the query turns a null into 0. The launch still
        // goes through in that case, without payables, and sem_conta_padrao lets the caller tell
        // the user.
        const int conta = cab.value(0, 4).toInt();
        if (conta == 0) {
            resultado.sem_conta_padrao = true;
        } else {
            for (int r = 0; r < duplicatas.rowCount(); ++r) {
                // Counted by position, not by the stored item number: invoice 1234 with
                // instalments stored as items 1 and 3 gives documents 1234/1 and 1234/2.
                const int n = r + 1;
                // valor_nota repeats the whole invoice's total on each payable, while valor is the
                // instalment's own amount. A user key of 0 or less is stored as null.
                conexao.exec(
                    QStringLiteral("insert into cpagar (id_empresa, id_fornecedor, data, id_conta, nota, descricao,"
                                   " valor_nota, valor, data_vencimento, documento, parcela_nota, id_usuario,"
                                   " id_situacao)"
                                   " values (:empresa, :fornecedor, localtimestamp, :conta, :numero, :descricao,"
                                   " :valor_nota, :valor, :vencimento, :documento, :parcela, :usuario, 4)"),
                    {{QStringLiteral("empresa"), id_empresa},
                     {QStringLiteral("fornecedor"), id_fornecedor},
                     {QStringLiteral("conta"), conta},
                     {QStringLiteral("numero"), numero},
                     {QStringLiteral("descricao"),
                      QStringLiteral("Fatura do fornecedor: ") + duplicatas.value(r, 0).toString()},
                     {QStringLiteral("valor_nota"), valor_total},
                     {QStringLiteral("valor"), duplicatas.value(r, 2)},
                     {QStringLiteral("vencimento"), duplicatas.value(r, 1)},
                     {QStringLiteral("documento"), QStringLiteral("%1/%2").arg(numero).arg(n)},
                     {QStringLiteral("parcela"), n},
                     {QStringLiteral("usuario"), id_usuario > 0 ? QVariant(id_usuario) : QVariant()}});
                ++resultado.contas_pagar;
            }
        }
    }
    // 1 is the situation the list shows as LANÇADA; once it is committed, the typing checks in
    // this code refuse further changes.
    conexao.exec(QStringLiteral("update nota_entrada set id_situacao = 1 where id_nota_entrada = :id"
                                " and id_empresa = :empresa"),
                 chave);
    t.commit();
    // Set only after the commit, so true means the launch is stored.
    resultado.lancada = true;
    return resultado;
}

// A key of 0 inserts and any other updates; the answer is the invoice's key in both cases. campos
// is taken by value, so the columns removed below stay in the caller's map.
int SalvaNotaEntrada(db::Connection& conexao, int id_empresa, int id_nota_entrada, QVariantMap campos)
{
    for (const QString& k : {QStringLiteral("id_nota_entrada"), QStringLiteral("id_empresa"),
                             QStringLiteral("id_situacao")})
        campos.remove(k);  // the key, the company and the launch are never the form's
    // This copy exists only for the validation. The columns written come from campos, so stored
    // values and defaults merged in here are not sent back to the table.
    QVariantMap verificados = campos;
    verificados.insert(QStringLiteral("id_empresa"), id_empresa);
    verificados.insert(QStringLiteral("id_situacao"), kNotaEntradaEmDigitacao);
    if (id_nota_entrada != 0) {
        // an update is checked on the columns it keeps as well as on those it changes
        const db::Result atual = conexao.exec(
            QStringLiteral("select id_fornecedor, id_usuario, numero, data_emissao, cfop, tipo_pagamento,"
                           " transp_modalidade, transp_placa_uf from nota_entrada"
                           " where id_nota_entrada = :id and id_empresa = :empresa"),
            ChaveNota(id_nota_entrada, id_empresa));
        if (atual.rowCount() == 0)
            throw ErroNotaEntrada(QStringLiteral("Nota não encontrada!"));
        // The form's value wins and the stored one only fills gaps: a save that sends just cfop is
        // checked with the stored number and supplier. A field sent as null counts as present, so
        // clearing one is checked as cleared.
        for (int c = 0; c < atual.columnCount(); ++c)
            if (!verificados.contains(atual.columnName(c)))
                verificados.insert(atual.columnName(c), atual.value(0, c));
    } else {
        // the columns' defaults
        if (!verificados.contains(QStringLiteral("tipo_pagamento")))
            verificados.insert(QStringLiteral("tipo_pagamento"), 0);
        if (!verificados.contains(QStringLiteral("transp_modalidade")))
            verificados.insert(QStringLiteral("transp_modalidade"), 1);
    }
    const QString recusa = RecusaCabecalhoNotaEntrada(verificados);
    if (!recusa.isEmpty())
        throw ErroNotaEntrada(recusa);
    ColunasCabecalhoNota colunas = ColunasCabecalho(conexao, TabelasNotaEntrada(), campos, id_nota_entrada, id_empresa);
    db::Transaction t(conexao);
    if (id_nota_entrada == 0) {
        // a new invoice typed without its entry date entered today, by the server's clock
        const int semEntrada = colunas.colunas.indexOf(QStringLiteral("data_entrada"));
        // The entry date can be missing in two ways: the column was not sent, and is appended, or
        // it was sent as null, and its value is replaced. colunas and valores run in parallel, so
        // both must grow together and share the index.
        if (semEntrada < 0) {
            colunas.colunas << QStringLiteral("data_entrada");
            colunas.valores << QStringLiteral("localtimestamp");
        } else if (campos.value(QStringLiteral("data_entrada")).isNull()) {
            colunas.valores[semEntrada] = QStringLiteral("localtimestamp");
        }
        const int id = InsereCabecalhoNota(conexao, TabelasNotaEntrada(), colunas);
        t.commit();
        return id;
    }
    // The invoice was read above before the transaction began and may have been launched since, so
    // its situation is tested here, right before the update.
    neExigeEmDigitacao(conexao, id_nota_entrada, id_empresa);
    AtualizaCabecalhoNota(conexao, TabelasNotaEntrada(), colunas);
    t.commit();
    return id_nota_entrada;
}

// A number repeats when the same supplier already has it in the same emission year; the series
// takes no part. The invoice being edited is left out by its key, and a new one passes 0. Without
// a supplier or a number there is nothing to compare, so the answer is false.
bool NumeroNotaEntradaRepetido(db::Connection& conexao, int id_empresa, int id_fornecedor, int numero, int ano,
                               int id_nota_entrada)
{
    if (id_fornecedor == 0 || numero == 0)
        return false;
    return conexao
               .exec(QStringLiteral("select 1 from nota_entrada where id_empresa = :empresa"
                                    " and date_part('year', data_emissao) = :ano and id_fornecedor = :fornecedor"
                                    " and numero = :numero and id_nota_entrada <> :id"),
                     {{QStringLiteral("empresa"), id_empresa},
                      {QStringLiteral("ano"), ano},
                      {QStringLiteral("fornecedor"), id_fornecedor},
                      {QStringLiteral("numero"), numero},
                      {QStringLiteral("id"), id_nota_entrada}})
               .rowCount()
           > 0;
}

// Rebuilds the header's sums from the item rows instead of adjusting them by differences, so
// calling it again on unchanged items gives the same totals.
void AtualizaTotalNotaEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    db::Transaction t(conexao);
    // Unlike the other writes, this one leaves quietly when the invoice is no longer being typed:
    // its totals stay as they were launched.
    if (TravaNotaEntrada(conexao, id_nota_entrada, id_empresa) != kNotaEntradaEmDigitacao)
        return;
    // the shares by value follow the items as they add up now: the header's products are only
    // written below, and after the first item they would still read 0
    const FreteSeguroNota cabecalho =
        RateiaFreteSeguroNota(conexao, TabelasNotaEntrada(), id_nota_entrada, id_empresa, Rateio::SemArredondar);

    // The total adds freight, items, insurance, ST and IPI: 10 + 100 + 5 + 8 + 2 gives 125. ICMS,
    // PIS, COFINS, discount and expenses go to their own columns and are not added again here.
    db::Params p = ChaveNota(id_nota_entrada, id_empresa);
    p.set(QStringLiteral("frete"), cabecalho.frete).set(QStringLiteral("seguro"), cabecalho.seguro);
    // The subquery has no group by, so it yields one row even without items; the coalesces then
    // write zeros and the total falls to freight plus insurance. Products are rounded row by row:
    // two rows of 1 x 0.335 give 0.68, not 0.67.
    conexao.exec(
        QStringLiteral("update nota_entrada n set"
                       " valor_icms = coalesce(s.icms, 0), valor_base_icms = coalesce(s.base, 0),"
                       " valor_icms_sub = coalesce(s.st, 0), valor_base_icms_sub = coalesce(s.base_st, 0),"
                       " valor_ipi = coalesce(s.ipi, 0), valor_despesas = coalesce(s.despesas, 0),"
                       " valor_desconto = coalesce(s.desconto, 0), valor_produtos = coalesce(s.produtos, 0),"
                       " valor_icms_retido = 0, valor_pis = coalesce(s.pis, 0), valor_cofins = coalesce(s.cofins, 0),"
                       " valor_total = :frete + coalesce(s.itens, 0) + :seguro + coalesce(s.st, 0) + coalesce(s.ipi, 0)"
                       " from (select sum(valor_base_icms) as base, sum(valor_icms) as icms,"
                       "   sum(valor_base_icms_sub) as base_st, sum(valor_icms_sub) as st, sum(valor_total) as itens,"
                       "   sum(round(valor_unitario * quantidade, 2)) as produtos, sum(valor_desconto) as desconto,"
                       "   sum(valor_despesas) as despesas, sum(valor_ipi) as ipi, sum(valor_pis) as pis,"
                       "   sum(valor_cofins) as cofins"
                       "   from nota_entrada_item where id_nota_entrada = :id and id_empresa = :empresa) s"
                       " where n.id_nota_entrada = :id and n.id_empresa = :empresa"),
        p);
    t.commit();
}

void RemoveLinhaNotaEntrada(db::Connection& conexao, const QString& tabela, int id_nota_entrada, int id_empresa,
                            int item)
{
    // The typing check and the recalculation go in as function pointers, so removing a row of the
    // given child table is tied to both.
    RemoveLinhaNota(conexao, TabelasNotaEntrada(), tabela, id_nota_entrada, id_empresa, item, &neExigeEmDigitacao,
                    &AtualizaTotalNotaEntrada);
}

double RestanteDuplicatasEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    return RestanteDuplicatasNota(conexao, TabelasNotaEntrada(), id_nota_entrada, id_empresa);
}

bool PodeAdicionarDuplicataEntrada(db::Connection& conexao, int id_nota_entrada, int id_empresa)
{
    // Strictly greater than 0: a remainder of 0.01 still allows an instalment, while 0 or a
    // negative one does not.
    return RestanteDuplicatasEntrada(conexao, id_nota_entrada, id_empresa) > 0;
}

// Type "C" reads a composition and any other type is looked up as a product. A composition sets
// only code, description, cost, stock and unit; its tax fields keep the struct's defaults. Missing
// or inactive items throw, so a returned item can be used as it is.
ItemEscolhidoNotaEntrada EscolheItemNotaEntrada(db::Connection& conexao, const QString& tipo_item, int id,
                                                int id_empresa)
{
    ItemEscolhidoNotaEntrada e;
    if (tipo_item == QLatin1String("C")) {
        // The unit and the stock are left joins: a composition without a unit, or without a stock
        // row in its own sector, is still found, with an empty unit or a stock of 0.
        const db::Result r = conexao.exec(
            QStringLiteral("select c.descricao, c.valor_custo, sc.quantidade, u.uni_003, c.id_situacao"
                           " from composicao c"
                           " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
                           " left join setor_estoque_composicao sc on sc.id_composicao = c.id_composicao"
                           "   and sc.id_empresa = c.id_empresa and sc.id_setor = c.id_setor"
                           " where c.id_composicao = :id and c.id_empresa = :empresa"),
            {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), id_empresa}});
        if (r.rowCount() == 0)
            throw ErroNotaEntrada(QStringLiteral("Item não encontrado!"));
        if (r.value(0, 4).toInt() == 3)
            throw ErroNotaEntrada(kItemNotaEntradaInativo);
        // A composition is shown by its own key, whereas a product below brings the code held in
        // its register.
        e.codigo_material = QString::number(id);
        e.descricao = r.value(0, 0).toString();
        e.valor_unitario = r.value(0, 1).toDouble();
        e.estoque = r.value(0, 2).toDouble();
        e.unidade = r.value(0, 3).toString();
        return e;
    }
    const std::optional<ProdutoNotaItem> p = LeProdutoNotaItem(conexao, id, id_empresa);
    if (!p)
        throw ErroNotaEntrada(QStringLiteral("Produto não encontrado!"));
    if (p->id_situacao == 3)
        throw ErroNotaEntrada(kItemNotaEntradaInativo);
    e.codigo_material = p->codigo_material;
    e.descricao = p->descricao_material;
    e.estoque = p->estoque;
    e.unidade = p->unidade;
    e.ncm = p->ncm;
    e.cest = p->cest;
    e.cst = p->cst;
    e.csosn = p->csosn;
    e.cst_pis = p->cst_pis;
    e.cst_cofins = p->cst_cofins;
    e.icms_aliq = p->icms_aliq;
    e.ipi_aliq = p->ipi_aliq;
    e.pis_aliq = p->pis_aliq;
    e.cofins_aliq = p->cofins_aliq;
    e.valor_unitario = p->valor_unitario;
    return e;
}

void ConfiguraRegistroFilhoNotaEntrada(RegistroCadastro& registro, const QString& tabela, int id_nota_entrada,
                                       int id_empresa)
{
    // The rule goes in as the variant that answers text, not the one that throws, so the form gets
    // a message to show, or an empty string to go on.
    ConfiguraRegistroFilho(registro, TabelasNotaEntrada(), tabela, id_nota_entrada, id_empresa, &neRecusaAlteracao);
}

}  // namespace qvx::backoffice
