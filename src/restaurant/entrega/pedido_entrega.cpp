/*
 * Writes a delivery order from its creation to its confirmation, deletion or inactivation. Changes
 * to its items, customer or fee go through gravaPedido, which locks the sale, checks that it is
 * still open and only then runs the writer it was given; the fractional item instead goes through
 * the sales' own writer with the same check hooked in. Writers that touch items or the fee finish
 * by calling AtualizaTotalVenda, since the total depends on both. CopiaItensEntrega must run
 * before an edit begins, because RestauraItensEntrega can only put back what that copy holds.
 */
#include "restaurant/entrega/pedido_entrega.h"

#include "platform/prompt.h"
#include "platform/valor_produto.h"
#include "restaurant/fechamento/valores_fechamento_mesa.h"
#include "restaurant/mesas/regras_mesa.h"
#include "sales/item_fracionado.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/postings/preco_item.h"
#include "shell/rec_proj.h"
#include "shell/protecao.h"

namespace qvx::restaurante {

namespace {

// The two values that pick one order: its id and the login company. Queries needing more values
// add them with set(), so the names "venda" and "emp" are taken and must not be reused for
// anything else.
db::Params pedidoParams(int id_venda)
{
    return {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
}

}  // namespace

namespace {

// Inside the sale's lock: the order is still one whose items may change.
bool pedidoAberto(db::Connection& c, int id_venda)
{
    // State 6, on the road, is not in the list, so an order that has left with the driver refuses
    // changes just as a finished one does. A sale that is not a delivery, or belongs to another
    // company, also finds no row and counts as closed.
    return c
        .exec(QStringLiteral("select 1 from venda where ven_001 = :venda and emp_001 = :emp and ven_024 = 'D' "
                             "  and sit_001 in (0, 8, 19)"),
              pedidoParams(id_venda))
        .rowCount() > 0;
}

// Runs `gravar` under the sale's lock once the order is found open; the refusal shown
// otherwise. False when nothing was written.
bool gravaPedido(int id_venda, const std::function<void(db::Connection&)>& gravar, QString* motivo = nullptr)
{
    db::Connection& c = db::mainConnection();
    // Starts true so that a refusal raised before the lambda runs is not mistaken for a closed
    // order; only the check made under the lock can turn it false.
    bool aberto = true;
    const std::optional<QString> recusa = GravaComVendaTravadaOuRecusa(id_venda, [&] {
        // Checked after the lock is held: checked earlier, another terminal could finish the order
        // between the check and the write.
        aberto = pedidoAberto(c, id_venda);
        if (aberto)
            gravar(c);
    });
    // an order no longer open, found by the writer's hold or here, in the delivery's words
    if (!aberto || recusa == kVendaNaoAberta) {
        informar(kPedidoEntregaEncerrado);
        if (motivo)
            *motivo = kPedidoEntregaEncerrado;
        return false;
    }
    // Any other refusal keeps its own wording. In both branches the message has already been shown
    // when the caller receives it in motivo.
    if (recusa) {
        avisar(*recusa);
        if (motivo)
            *motivo = *recusa;
        return false;
    }
    return true;
}

// Serves both as the select list of CopiaItensEntrega and, split at each ", ", as the columns and
// parameter names of RestauraItensEntrega. Keep exactly that separator and plain column names
// without alias or expression, or the kept values are no longer found by name.
const QString kPedidoColunasItem = QStringLiteral(
    "ite_001, mat_001, ite_002, ite_003, desconto, acrescimo, ite_005, ite_006, ite_008, ite_011, ite_012, ite_013, "
    "sit_001, tamanho, b_venda_tamanho, item_fracionado, quantidade_impressao, b_70pc_valor_unit");

}  // namespace

double TaxaEntregaCliente(int id_cliente)
{
    // The coalesce moves on only at a null. A district whose fee is 0.00 therefore charges 0.00
    // even when the company default is 5.00; a customer without a district, or a district with no
    // fee filled in, gets the 5.00.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce((select b.bai_003 from clientes c join bairro b on b.bai_001 = c.bai_001 "
                       "  and b.emp_001 = c.emp_001 where c.cli_001 = :cliente and c.emp_001 = :emp), "
                       "  (select e.taxadeliverypadrao from empresas e where e.emp_001 = :emp), 0)"),
        {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    return r.value(0, 0).toDouble();
}

PedidoEntrega CriaPedidoEntrega(int id_cliente, bool numeroPorCaixa)
{
    db::Connection& c = db::mainConnection();
    // The sale and its fee, CPF and number are committed as one unit, so no other terminal sees an
    // order that still lacks its fee.
    db::Transaction transacao(c);
    NovaVenda v;
    v.tipo = TipoVenda::Delivery;
    v.cli_001 = id_cliente;
    v.numero_entrega_caixa = numeroPorCaixa;
    v.b_taxa_entrega = true;
    PedidoEntrega p;
    p.id_venda = InsereVenda(v, c);
    const double taxa = TaxaEntregaCliente(id_cliente);
    // No item has been written yet, so ven_008 and ven_009 both start at the fee alone. A CPF
    // already on the sale wins over the customer's, and nullif makes an empty text count as none.
    // The statement also returns ven_029, the number handed back to the caller.
    const db::Result r = c.exec(
        QStringLiteral("update venda v set ven_008 = :taxa, ven_009 = :taxa, "
                       "  cpf_cliente = coalesce(nullif(v.cpf_cliente, ''), "
                       "    (select nullif(c.cli_004, '') from clientes c where c.cli_001 = v.cli_001 "
                       "     and c.emp_001 = v.emp_001)) "
                       "where ven_001 = :venda and emp_001 = :emp returning ven_029"),
        pedidoParams(p.id_venda).set(QStringLiteral("taxa"), taxa));
    p.nro_venda = r.value(0, 0).toInt();
    transacao.commit();
    return p;
}

namespace {

// The fee rule inside the order's lock: the customer's fee while charging, else 0; the total again.
double pedidoEntregaAplicaTaxa(db::Connection& c, int id_venda, int id_cliente, bool retirada)
{
    // Without a customer the fee is 0 but b_taxa_entrega still follows the pick-up box alone, so
    // the order stays marked as charging and gets its fee once a customer is set.
    const double taxa = !retirada && id_cliente > 0 ? TaxaEntregaCliente(id_cliente) : 0.0;
    c.exec(QStringLiteral("update venda set b_taxa_entrega = :cobra, ven_008 = :taxa "
                          "where ven_001 = :venda and emp_001 = :emp"),
           pedidoParams(id_venda).set(QStringLiteral("cobra"), !retirada).set(QStringLiteral("taxa"), taxa));
    // Has to follow the update, because the total is worked out from the fee just stored.
    AtualizaTotalVenda(id_venda, c);
    return taxa;
}

}  // namespace

double AplicaTaxaEntrega(int id_venda, int id_cliente, bool retirada)
{
    // Stays 0 when gravaPedido refuses, so a returned 0 means either no fee or nothing written.
    double taxa = 0;
    gravaPedido(id_venda, [&](db::Connection& c) { taxa = pedidoEntregaAplicaTaxa(c, id_venda, id_cliente, retirada); });
    return taxa;
}

std::optional<bool> DefineClienteEntrega(int id_venda, int id_cliente, bool retirada)
{
    bool achou = false;
    const bool gravou = gravaPedido(id_venda, [&](db::Connection& c) {
        // The left join keeps the sale's row even when the id names no customer, so cli_001 is
        // then set to null instead of the update matching nothing. The sale is joined a second
        // time as "o" because PostgreSQL does not let a join condition in FROM refer to the table
        // being updated. The CPF is left alone when no customer is found, and otherwise filled
        // only if it is empty.
        const db::Result r = c.exec(
            QStringLiteral("update venda v set cli_001 = c.cli_001, "
                           "  cpf_cliente = case when c.cli_001 is null then v.cpf_cliente "
                           "    else coalesce(nullif(v.cpf_cliente, ''), nullif(c.cli_004, '')) end "
                           "from venda o left join clientes c on c.cli_001 = :cliente and c.emp_001 = o.emp_001 "
                           "where o.ven_001 = v.ven_001 and o.emp_001 = v.emp_001 "
                           "  and v.ven_001 = :venda and v.emp_001 = :emp returning v.cli_001"),
            pedidoParams(id_venda).set(QStringLiteral("cliente"), id_cliente));
        // A null cli_001 coming back is how an unknown id shows. The fee is then applied for
        // customer 0, which clears the fee of the previous customer.
        achou = r.rowCount() > 0 && !r.value(0, 0).isNull();
        pedidoEntregaAplicaTaxa(c, id_venda, achou ? id_cliente : 0, retirada);
    });
    // Three outcomes: true for a customer set, false for an order left without one, and no value
    // when the write was refused.
    return gravou ? std::optional<bool>(achou) : std::nullopt;
}

std::optional<double> GravaTaxaDigitada(int id_venda, std::optional<double> taxa)
{
    // Turns a missing, zero or negative fee into 0, so the statement below never stores a negative
    // charge.
    const double valor = taxa && *taxa > 0 ? *taxa : 0.0;
    const bool gravou = gravaPedido(id_venda, [&](db::Connection& c) {
        // The cast is needed because PostgreSQL rounds to a given number of places only on
        // numeric. Only ven_008 changes, so b_taxa_entrega keeps what the fee rule last wrote.
        c.exec(QStringLiteral("update venda set ven_008 = round(:taxa::numeric, 2) "
                              "where ven_001 = :venda and emp_001 = :emp"),
               pedidoParams(id_venda).set(QStringLiteral("taxa"), valor));
        AtualizaTotalVenda(id_venda, c);
    });
    return gravou ? std::optional<double>(valor) : std::nullopt;
}

std::optional<ClientePedidoEntrega> CarregaClienteEntrega(int id_cliente)
{
    // The last column is the place of the present order: a customer with three sales in state 1
    // gets 4, and one with none gets 1.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select c.cli_002, c.cli_012, c.cli_013, c.celular1, c.celular2, c.cli_014, c.cep_004, "
                       "  c.cli_008, c.cli_009, c.cep_003, c.cidade_desc, c.cep_002, c.cli_007, c.pontos_atuais, "
                       "  1 + (select count(*) from venda v where v.cli_001 = c.cli_001 and v.emp_001 = c.emp_001 "
                       "       and v.sit_001 = 1) "
                       "from clientes c where c.cli_001 = :cliente and c.emp_001 = :emp"),
        {{QStringLiteral("cliente"), id_cliente}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (!r.rowCount())
        return std::nullopt;
    ClientePedidoEntrega k;
    // Filled by position: these 13 pointers must stay in the order of the first 13 selected
    // columns, with the points at index 13 and the sale count at 14. A column added to the select
    // means changing this array, the loop's limit and both indexes together.
    QString* textos[] = {&k.nome,     &k.telefone1,       &k.telefone2,           &k.celular1, &k.celular2,
                         &k.celular3, &k.endereco,        &k.endereco_numero,     &k.endereco_complemento,
                         &k.bairro,   &k.cidade,          &k.cep,                 &k.endereco_referencia};
    for (int i = 0; i < 13; ++i)
        *textos[i] = r.text(0, i);
    k.pontos_atuais = r.value(0, 13).toInt();
    k.nro_vendas = r.value(0, 14).toInt();
    return k;
}

void GravaAgendamentoEntrega(int id_venda, const QDate& dia, const QTime& hora, const QString& observacao)
{
    // An invalid day or time and an empty note are stored as null. This matters for the day, since
    // ConfirmaPedidoEntrega takes any non-null data_agendamento as a scheduled order. Notes are
    // cut at 200 characters.
    db::mainConnection().exec(
        QStringLiteral("update venda set data_agendamento = :dia, hora_agendamento = :hora, ven_027 = :obs "
                       "where ven_001 = :venda and emp_001 = :emp"),
        pedidoParams(id_venda)
            .set(QStringLiteral("dia"), dia.isValid() ? QVariant(dia) : QVariant())
            .set(QStringLiteral("hora"), hora.isValid() ? QVariant(hora) : QVariant())
            .set(QStringLiteral("obs"), observacao.isEmpty() ? QVariant() : QVariant(observacao.left(200))));
}

int ConfirmaPedidoEntrega(int id_venda)
{
    // The state is tested and changed in one statement, so confirming twice does no harm: state 0
    // with a day becomes 19, without one 8, and a second call just returns that state. An order
    // already at 6 stays at 6.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("update venda set sit_001 = case when sit_001 = 0 then "
                       "  case when data_agendamento is not null then 19 else 8 end else sit_001 end "
                       "where ven_001 = :venda and emp_001 = :emp returning sit_001"),
        pedidoParams(id_venda));
    // -1 when the company has no such order.
    return r.rowCount() ? r.value(0, 0).toInt() : -1;
}

bool ExcluiPedidoEntrega(int id_venda)
{
    db::Connection& c = db::mainConnection();
    try {
        db::Transaction transacao(c);
        // An id that matches no row raises no error, so it too returns true.
        c.exec(QStringLiteral("delete from venda where ven_001 = :venda and emp_001 = :emp"), pedidoParams(id_venda));
        transacao.commit();
        return true;
    } catch (const db::DbError&) {
        // rows that refer to the order keep it: it can only be inactivated
        return false;
    }
}

void InativaPedidoEntrega(int id_venda)
{
    // State 3 is outside the states pedidoAberto accepts, so the order's items and fee can no
    // longer be changed through gravaPedido.
    db::mainConnection().exec(QStringLiteral("update venda set sit_001 = 3 where ven_001 = :venda and emp_001 = :emp"),
                              pedidoParams(id_venda));
}

ResultadoItemEntrega InsereItemEntrega(int id_venda, const ItemPedidoEntrega& item)
{
    ResultadoItemEntrega r;
    // Quantity and price are checked before the lock is taken; a refusal here is only returned,
    // not shown.
    const QString invalido = ValidaQuantidadePreco(item.quantidade, item.valor_unitario);
    if (!invalido.isEmpty()) {
        r.recusa = invalido;
        return r;
    }
    NovoItemVenda n;
    n.id_venda = id_venda;
    n.mat_001 = item.mat_001;
    n.quantidade = item.quantidade;
    n.valor_unitario = item.valor_unitario;
    // The total before any promotion; it stands as it is when the category has none.
    n.valor_total = ValorProduto(item.quantidade, item.valor_unitario);
    n.observacao = item.observacao.left(200);
    n.setor_impressao = item.setor_impressao;
    n.tamanho = item.tamanho;
    n.quantidade_impressao = item.quantidade;
    n.b_70pc_valor_unit = item.regra70;
    double percentual = 0;
    // Both tests are needed: a promotion may be found with 0 percent, and then discount and total
    // must stay as set above.
    if (BuscaPromocao(QStringLiteral("D"), item.id_categoria, percentual) && percentual > 0)
        CalculaDescontoItem(percentual, item.quantidade, item.valor_unitario, 0, n.desconto, n.valor_total);
    QString motivo;
    if (!gravaPedido(
            id_venda,
            [&](db::Connection& c) {
                // The item number is known only once the row is written under the lock; on a
                // refusal ite_001 stays 0.
                r.ite_001 = InsereItemVenda(n, c);
                AtualizaTotalVenda(id_venda, c);
            },
            &motivo))
        r.recusa = motivo;
    return r;
}

bool ExcluiItemEntrega(int id_venda, int ite_001)
{
    return gravaPedido(id_venda, [&](db::Connection& c) {
        const db::Params item = pedidoParams(id_venda).set(QStringLiteral("item"), ite_001);
        // a part of a fraction group takes the whole group with it
        const QString doGrupo = QStringLiteral(
            "(ite_001 = :item or item_fracionado = (select nullif(i.item_fracionado, 0) from vendaitem i "
            "  where i.ven_001 = :venda and i.emp_001 = :emp and i.ite_001 = :item))");
        // Add-ons go first because they are found through the item rows, which the next statement
        // deletes.
        c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :venda and id_empresa = :emp "
                              "  and id_vendaitem in (select ite_001 from vendaitem where ven_001 = :venda "
                              "  and emp_001 = :emp and ") + doGrupo + QStringLiteral(")"),
               item);
        c.exec(QStringLiteral("delete from vendaitem where ven_001 = :venda and emp_001 = :emp and ") + doGrupo, item);
        AtualizaTotalVenda(id_venda, c);
    });
}

bool CopiaItensAnteriores(int id_venda, const QList<ItemVendaAnterior>& itens)
{
    // Two passes put the parts of fractions ahead of the whole items, each set keeping the order
    // in which it was ticked.
    QList<ItemVendaAnterior> ordem;
    for (const ItemVendaAnterior& i : itens)
        if (i.item_fracionado != 0)
            ordem << i;
    for (const ItemVendaAnterior& i : itens)
        if (i.item_fracionado == 0)
            ordem << i;
    return gravaPedido(id_venda, [&](db::Connection& c) {
        // One numbering object serves the whole batch, so that parts sharing a source group come
        // out sharing a new one.
        NumeracaoLoteVenda numeracao = NumeracaoLoteVenda::daVenda(id_venda, c);
        for (const ItemVendaAnterior& i : ordem) {
            // the source row at today's price of its product (by its size)
            const db::Result r = c.exec(
                QStringLiteral(
                    "select i.mat_001, i.ite_002, i.ite_006, i.ite_013, i.tamanho, "
                    "  case i.tamanho when 'P' then m.valor_tam_p when 'M' then m.valor_tam_m "
                    "    when 'G' then m.valor_tam_g when 'GG' then m.valor_tam_gg "
                    "    when 'E' then m.valor_tam_extra else m.mat_008 end "
                    "from vendaitem i join venda v on v.ven_001 = i.ven_001 and v.emp_001 = i.emp_001 "
                    "join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                    "where i.ven_001 = :origem and i.emp_001 = :emp and i.ite_001 = :item and v.ven_024 = 'D' "
                    "  and i.sit_001 not in (0, 1, 2, 3)"),
                {{QStringLiteral("origem"), i.id_venda},
                 {QStringLiteral("emp"), RecProj.iEmp},
                 {QStringLiteral("item"), i.item_venda}});
            // A source that is gone, is not a delivery or has an item state from 0 to 3 is left
            // out and the rest are still copied; the result is true even if all are left out.
            if (!r.rowCount())
                continue;
            const QString tamanho = r.text(0, 4);
            NovoItemVenda n;
            n.id_venda = id_venda;
            n.mat_001 = r.value(0, 0).toInt();
            n.quantidade = r.value(0, 1).toDouble();
            // Column 5 is the present price: a row of size 'G' takes valor_tam_g, and one with no
            // size or an unlisted one takes mat_008. The old price and discount are not even read.
            n.valor_unitario = r.value(0, 5).toDouble();
            n.valor_total = ValorProduto(n.quantidade, n.valor_unitario);
            n.observacao = r.text(0, 2);
            n.setor_impressao = r.value(0, 3).toInt();
            n.tamanho = tamanho.trimmed();
            n.quantidade_impressao = n.quantidade;
            // The source sale goes along with the group because a group number has meaning only
            // within its sale: group 1 of two different orders is two groups.
            n.item_fracionado = numeracao.grupo(i.item_fracionado, i.id_venda);
            const int novo = InsereItemVenda(n, c);
            // Needs the number the new item has just received, so it cannot come before
            // InsereItemVenda.
            c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                  "select :venda, :emp, :novo, id_opcional from vendaitemopcional "
                                  "where id_venda = :origem and id_empresa = :emp and id_vendaitem = :item"),
                   pedidoParams(id_venda)
                       .set(QStringLiteral("novo"), novo)
                       .set(QStringLiteral("origem"), i.id_venda)
                       .set(QStringLiteral("item"), i.item_venda));
        }
        AtualizaTotalVenda(id_venda, c);
    });
}

CopiaItensPedido CopiaItensEntrega(int id_venda)
{
    db::Connection& c = db::mainConnection();
    CopiaItensPedido copia;
    // Turns each row into a map from column name to value, which lets the restore look values up
    // by name whatever their position.
    const auto linhas = [](const db::Result& r) {
        QList<QVariantMap> l;
        for (int i = 0; i < r.rowCount(); ++i) {
            QVariantMap m;
            for (int k = 0; k < r.columnCount(); ++k)
                m.insert(r.columnName(k), r.value(i, k));
            l << m;
        }
        return l;
    };
    copia.itens = linhas(c.exec(QStringLiteral("select ") + kPedidoColunasItem +
                                    QStringLiteral(" from vendaitem where ven_001 = :venda and emp_001 = :emp "
                                                   "order by ite_001"),
                                pedidoParams(id_venda)));
    // Each add-on keeps the number of its item in id_vendaitem; the link still holds after a
    // restore because items return under their old ite_001.
    copia.opcionais = linhas(c.exec(QStringLiteral("select id_vendaitem, id_opcional from vendaitemopcional "
                                                   "where id_venda = :venda and id_empresa = :emp "
                                                   "order by id_vendaitem, id_opcional"),
                                    pedidoParams(id_venda)));
    return copia;
}

bool RestauraItensEntrega(int id_venda, const CopiaItensPedido& copia)
{
    try {
        return gravaPedido(id_venda, [&](db::Connection& c) {
            // Everything now on the order is removed, including items added since the copy, and an
            // empty copy leaves it with no items.
            c.exec(QStringLiteral("delete from vendaitemopcional where id_venda = :venda and id_empresa = :emp"),
                   pedidoParams(id_venda));
            c.exec(QStringLiteral("delete from vendaitem where ven_001 = :venda and emp_001 = :emp"),
                   pedidoParams(id_venda));
            const QStringList colunas = kPedidoColunasItem.split(QStringLiteral(", "));
            QStringList marcas;
            // Each column name doubles as its parameter name, so no column in the list may be
            // called "emp" or "venda", which already hold the order's key.
            for (const QString& k : colunas)
                marcas << QLatin1Char(':') + k;
            const QString insere = QStringLiteral("insert into vendaitem (emp_001, ven_001, ") + kPedidoColunasItem +
                                   QStringLiteral(") values (:emp, :venda, ") + marcas.join(QStringLiteral(", ")) +
                                   QStringLiteral(")");
            for (const QVariantMap& item : copia.itens) {
                db::Params p = pedidoParams(id_venda);
                for (const QString& k : colunas)
                    p.set(k, item.value(k));
                c.exec(insere, p);
            }
            for (const QVariantMap& o : copia.opcionais)
                c.exec(QStringLiteral("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                      "values (:venda, :emp, :item, :opcional)"),
                       pedidoParams(id_venda)
                           .set(QStringLiteral("item"), o.value(QStringLiteral("id_vendaitem")))
                           .set(QStringLiteral("opcional"), o.value(QStringLiteral("id_opcional"))));
            AtualizaTotalVenda(id_venda, c);
        });
    } catch (const db::DbError& e) {
        mostrarErro(QStringLiteral("Não foi possível desfazer as alterações da venda. Detalhes do erro:\r\n") +
                    TextoDoErro(e));
        return false;
    }
}

}  // namespace qvx::restaurante

namespace qvx::restaurante {

namespace {

// Thrown inside the sale's lock when the order is no longer open: the parts already written
// in that transaction go back with it.
struct PedidoEntregaFechadoNoFracionado {};

}  // namespace

int InsereFracionadoEntrega(int id_venda, const QList<ParteItemFracionado>& partes)
{
    const auto verifica = [](const ParteItemFracionado& parte) {
        return ValidaQuantidadePreco(parte.quantidade, parte.valor_unit);
    };
    // The parts share one check of the order, made when the first of them reaches ajusta; later
    // parts find the flag set and skip the query.
    bool conferido = false;
    // each part is an item of the order like any other: the delivery promotion of its category
    const auto ajusta = [&](const ParteItemFracionado& parte, NovoItemVenda& item) {
        if (!conferido) {
            // The callback has no return value to refuse with, so it throws to stop the writer in
            // the middle of its work.
            if (!pedidoAberto(db::mainConnection(), id_venda))
                throw PedidoEntregaFechadoNoFracionado{};
            conferido = true;
        }
        double percentual = 0;
        if (BuscaPromocao(QStringLiteral("D"), parte.id_categoria, percentual) && percentual > 0)
            CalculaDescontoItem(percentual, parte.quantidade, parte.valor_unit, 0, item.desconto, item.valor_total);
    };
    int grupo = 0;
    try {
        grupo = InsereItemFracionado(id_venda, partes, verifica, ajusta, kPedidoEntregaEncerrado);
    } catch (const PedidoEntregaFechadoNoFracionado&) {
        informar(kPedidoEntregaEncerrado);
        return 0;
    }
    // Group 0 means nothing was written, so the total is left as it was.
    if (grupo > 0)
        AtualizaTotalVenda(id_venda);
    return grupo;
}

}  // namespace qvx::restaurante
