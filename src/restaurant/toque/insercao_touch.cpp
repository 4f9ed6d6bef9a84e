/*
 * Computes the amounts of touch sale entries and keeps the batch in memory until it is converted
 * for the writer. An entry and its add-ons sit in two separate lists joined by the item number,
 * which adiciona assigns and remove uses to drop both sides together. Parts of one fractional
 * product also share a positive group number, so they are removed as a unit.
 * AdicionaFracionadoTouch prices each part through CalculaEntradaTouch and then appends it;
 * itensLote and opcionaisLote translate the result at the end.
 */
#include "restaurant/toque/insercao_touch.h"

#include "platform/rounding.h"
#include "platform/valor_produto.h"
#include "shell/postings/preco_item.h"

namespace qvx::restaurante {

ValoresEntradaTouch CalculaEntradaTouch(double quantidade, double valor_unitario, double acrescimo,
                                        std::optional<double> promocao_percentual)
{
    ValoresEntradaTouch v;
    // in cents, as the document states the line's surcharge
    v.acrescimo = roundCents(acrescimo);
    if (promocao_percentual && quantidade > 0) {
        // Required by the call but not used: the line's total is worked out below, where the
        // surcharge counts too. With 2 × 10.00, a surcharge of 3.00 and a discount of 2.00 it is
        // 21.00.
        double total = 0;
        CalculaDescontoItem(*promocao_percentual, quantidade, valor_unitario, 0, v.desconto, total);
    }
    // the line's value as its document states it, a fraction part's share too (its quantity
    // is the share): stored so, no discount is invented between the sale and its document
    v.total = roundCents(ValorProduto(quantidade, valor_unitario) + v.acrescimo - v.desconto);
    return v;
}

// Left unrounded, as 2 × 1.50 = 3.00; CalculaEntradaTouch brings the surcharge to cents.
double AcrescimoProdutoTouch(double quantidade, double total_opcionais) { return quantidade * total_opcionais; }

QString ValidaEntradaTouch(double quantidade, double valor_unitario)
{
    // A tenth of a gram short of the smallest quantity is refused, not rounded up to it.
    if (!(quantidade >= 0.001 - 1e-12) || quantidade > 999999)
        return QStringLiteral("Quantidade inválida!");
    // Written as a negated comparison so that a NaN is refused too, as with the quantity above.
    if (!(valor_unitario > 0) || valor_unitario > 99999999)
        return QStringLiteral("Valor unitário inválido!");
    return {};
}

// Taken from the last entry, not from the count: with 1 and 3 left after removing 2, the next is
// 4, where a count would give 3 again.
int EntradasTouch::item_atual() const { return itens_.isEmpty() ? 1 : itens_.last().item + 1; }

int EntradasTouch::adiciona(EntradaTouch entrada, const QList<OpcionalTouch>& opcionais)
{
    // The number must be read before the append, as item_atual looks at the last entry. Whatever
    // number the caller put in the entry or its add-ons is overwritten.
    entrada.item = item_atual();
    itens_ << entrada;
    for (OpcionalTouch o : opcionais) {
        o.item = entrada.item;
        opcionais_ << o;
    }
    return entrada.item;
}

int EntradasTouch::proximoGrupo() const
{
    // Starting from 0, the mark of a whole item, makes the first group 1. The whole list is
    // searched because the last entry may belong to no group.
    int maior = 0;
    for (const EntradaTouch& e : itens_)
        maior = std::max(maior, e.item_fracionado);
    return maior + 1;
}

void EntradasTouch::remove(int item)
{
    const EntradaTouch* e = entrada(item);
    if (!e)
        return;
    // Copied out before the lists change, because e points into itens_ and removeIf would leave it
    // stale.
    const int grupo = e->item_fracionado;
    QList<int> removidos;
    // The grupo > 0 test matters: whole items all carry group 0, and without it removing one would
    // remove them all.
    for (const EntradaTouch& x : itens_)
        if (x.item == item || (grupo > 0 && x.item_fracionado == grupo))
            removidos << x.item;
    itens_.removeIf([&](const EntradaTouch& x) { return removidos.contains(x.item); });
    opcionais_.removeIf([&](const OpcionalTouch& o) { return removidos.contains(o.item); });
}

// The pointer leads into the list itself, so it holds only until an entry is added or removed;
// nullptr means no such number.
const EntradaTouch* EntradasTouch::entrada(int item) const
{
    for (const EntradaTouch& e : itens_)
        if (e.item == item)
            return &e;
    return nullptr;
}

double EntradasTouch::valor_total_itens() const
{
    double t = 0;
    for (const EntradaTouch& e : itens_)
        t += e.valor_total;
    // Clears the binary residue that adding doubles can leave behind.
    return roundCents(t);
}

QList<OpcionalTouch> EntradasTouch::opcionaisDe(int item) const
{
    QList<OpcionalTouch> r;
    for (const OpcionalTouch& o : opcionais_)
        if (o.item == item)
            r << o;
    return r;
}

QList<ItemInserido> EntradasTouch::itensLote() const
{
    QList<ItemInserido> r;
    for (const EntradaTouch& e : itens_) {
        ItemInserido i;
        i.nro_item = e.item;
        i.id_material = e.id_material;
        i.quantidade = e.quantidade;
        i.valor_unitario = e.valor_unitario;
        i.desconto = e.desconto;
        i.acrescimo = e.valor_acrescimo;
        i.valor_total = e.valor_total;
        i.observacao = e.observacao;
        i.cod_impressora = e.cod_impressora;
        i.tamanho = e.tamanho;
        i.b_venda_tamanho = e.b_venda_tamanho;
        i.item_fracionado = e.item_fracionado;
        i.b_70pc_valor_unit = e.b_exige_70pc_valor_unit;
        r << i;
    }
    return r;
}

QList<OpcionalInserido> EntradasTouch::opcionaisLote() const
{
    QList<OpcionalInserido> r;
    // Just the item number and the add-on's id go on; the number matches nro_item from itensLote.
    for (const OpcionalTouch& o : opcionais_)
        r << OpcionalInserido{o.item, o.id_opcional};
    return r;
}

void AdicionaFracionadoTouch(EntradasTouch& entradas, const QList<ParteItemFracionado>& partes, double soma_opcionais,
                             const QList<OpcionalEscolhidoTouch>& opcionais,
                             const std::function<std::optional<double>(int id_categoria)>& promocao)
{
    // Also protects the division by the number of parts below.
    if (partes.isEmpty())
        return;
    // Read once before the loop: each part added raises the largest group, so asking again would
    // split the composition.
    const int grupo = entradas.proximoGrupo();
    // the add-ons shared to the cent, the remainder on the last part: the parts' surcharges
    // add up to what was chosen
    const int n = int(partes.size());
    // 10.00 over 3 parts gives 3.33, and the last part takes 10.00 - 6.66 = 3.34.
    const double porParte = roundCents(soma_opcionais / n);
    const double ultimaParte = roundCents(soma_opcionais - porParte * (n - 1));
    // The 0 is a placeholder that adiciona replaces. The add-on's price is not carried, as it is
    // already in the parts' surcharges.
    QList<OpcionalTouch> adicionais;
    for (const OpcionalEscolhidoTouch& o : opcionais)
        adicionais << OpcionalTouch{0, o.descricao, o.id_opcional};
    for (int i = 0; i < n; ++i) {
        const ParteItemFracionado& p = partes[i];
        EntradaTouch e;
        e.id_material = p.id_material;
        e.descricao = p.descricao;
        e.cod_referencia = p.cod_ref;
        e.observacao = p.observacao;
        e.quantidade = p.quantidade;
        e.valor_unitario = p.valor_unit;
        e.tamanho = p.tamanho;
        e.tamanho_descricao = p.tamanho;
        e.b_venda_tamanho = !p.tamanho.isEmpty();
        e.cod_impressora = p.cod_impressora;
        e.b_exige_70pc_valor_unit = p.b_70pc_valor_unit;
        e.item_fracionado = grupo;
        // each part is a line of its own in the document: its value is its own quantity ×
        // unit price, never a share of a running rounding
        const ValoresEntradaTouch v = CalculaEntradaTouch(p.quantidade, p.valor_unit, i == n - 1 ? ultimaParte : porParte,
                                                          promocao ? promocao(p.id_categoria) : std::nullopt);
        e.valor_acrescimo = v.acrescimo;
        e.desconto = v.desconto;
        e.valor_total = v.total;
        entradas.adiciona(e, adicionais);
    }
}

}  // namespace qvx::restaurante
