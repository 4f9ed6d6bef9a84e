/*
 * Builds the kitchen ticket as one string of text and printer tags. MontaTicketCozinha writes it
 * from top to bottom: heading, issue time, order and waiter, client, items, then the paper cut.
 * The helpers before it pad, wrap and centre plain text to a column width, and escaping comes
 * after them so that it doesn't disturb the column count. Large type is switched on and off by a
 * pair of tags that may sit several lines apart.
 */
#include "restaurant/cozinha/ticket_cozinha.h"

#include <algorithm>

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "shell/printing/quebra_linha_item_cupom.h"
#include "shell/ufuncoes.h"

namespace qvx::restaurante {
namespace {

const QString kTicketFimLinha = QStringLiteral("\r\n");

// Cuts before padding, so a quantity of nine characters in a field of seven loses its last two
// instead of pushing the product to the right.
QString ticketPad(const QString& texto, int largura)
{
    return AcertaTexto(texto.left(largura), QStringLiteral("E"), largura);
}

// A wrap needs a width of at least one character: a prefix as wide as the line still
// prints its text, one character a line, and never loops for ever.
QString ticketQuebra(const QString& texto, int largura, const QString& prefixo)
{
    return QuebraLinhaItemCupom(texto, std::max(largura, 1), prefixo, QString());
}

// The left side gets half the free space rounded down and the right side the rest: 15 characters
// in 24 columns get 4 before and 5 after. A text wider than the line gets no filling and loses its
// end.
QString ticketCentro(const QString& texto, int largura, QChar preenchimento)
{
    const int antes = std::max<int>((largura - int(texto.size())) / 2, 0);
    QString out = QString(antes, preenchimento) + texto;
    if (out.size() < largura)
        out += QString(largura - out.size(), preenchimento);
    return out.left(largura);
}

}  // namespace

QString MontaTicketCozinha(const TicketCozinha& t, const OpcoesTicketCozinha& o)
{
    // Both tags are empty in normal type, so the same concatenations serve the two sizes.
    const QString X = o.expandido ? QStringLiteral("<e>") : QString();
    const QString Y = o.expandido ? QStringLiteral("</e>") : QString();
    const int C = o.colunas > 0 ? o.colunas : kColunasTicketPadrao;
    // W is the width for text in large type when that is on. Ingredients print outside X and Y, in
    // normal type, and so are laid out by C.
    const int W = o.expandido ? kColunasTicketExpandido : C;
    const QString& nl = kTicketFimLinha;
    // Names, products and observations are people's text: escaped once laid out, so a
    // "<" in them prints as typed and never as a printer command.
    const auto v = [](const QString& valor) { return escpos::escaparTexto(valor); };
    // the same for a wrapped text or an observation, whose line breaks stay
    const auto vl = [](const QString& valor) { return escpos::escaparTextoLinhas(valor); };

    QString cabecalho = t.mesa_delivery;
    if (t.tipo_venda == QLatin1String("M") || t.tipo_venda == QLatin1String("C"))
        cabecalho += QStringLiteral(" NOME : ") + t.nome_mesa.toUpper();
    else if (t.tipo_venda == QLatin1String("D") && !t.b_taxa_entrega)
        cabecalho += QStringLiteral(" - RETIRADA NO BALCÃO");

    QString s;
    s += QStringLiteral("</zera>") + nl;
    s += QStringLiteral("</linha_dupla>") + nl;
    s += X + QStringLiteral("<n>") + v(cabecalho) + QStringLiteral("</n>") + Y + nl;
    // The X opened here stays on through the issue line and is closed by the Y after the order and
    // waiter.
    s += QStringLiteral("</linha_dupla>") + X + nl;
    s += QStringLiteral("EMISSÃO:") + o.data_hora + nl;
    const QString pedido = QStringLiteral("PEDIDO: ") + QString::number(t.nro_venda) + QLatin1Char(' ');
    // The waiter wraps in what the order prefix leaves free: for sale 123 the prefix takes 12
    // characters, leaving 36 of 48 columns or 12 of 24.
    s += vl(ticketQuebra(t.garcom, W - int(pedido.size()), pedido)) + Y + nl;
    if (t.cliente) {
        s += X + QStringLiteral("CLIENTE: ") + v(t.cliente->nome) + Y + nl;
        if (o.endereco_cliente)
            s += X + v(t.cliente->rua) + nl + v(t.cliente->bairro) + Y + nl;
        // With a valid date but no valid time, QDateTime takes midnight and the ticket shows
        // 00:00.
        if (t.tipo_venda == QLatin1String("D") && t.data_agendamento.isValid())
            s += X + QStringLiteral("DATA AGENDAMENTO: ") +
                 br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), QDateTime(t.data_agendamento, t.hora_agendamento)) +
                 Y + nl;
    }
    s += QStringLiteral("</linha_dupla>") + X + nl;
    s += QStringLiteral("QTDE   DESCRIÇÃO") + Y + nl;
    s += QStringLiteral("</linha_dupla>") + nl;

    // Fraction groups are numbered above 0, so starting at 0 makes the first one print its
    // heading.
    int ultimoGrupo = 0;
    for (qsizetype i = 0; i < t.itens.size(); ++i) {
        const ItemTicketCozinha& item = t.itens[i];
        const bool extras = !item.ingredientes.isEmpty() || !item.extras.isEmpty();
        if (item.item_fracionado > 0) {
            if (item.item_fracionado != ultimoGrupo) {
                s += X + QStringLiteral("</ce><n>") + ticketCentro(QStringLiteral("ITEM FRACIONADO"), W, QLatin1Char('-')) +
                     QStringLiteral("</n>") + Y + nl + QStringLiteral("</ae>");
                ultimoGrupo = item.item_fracionado;
            }
        } else if (extras) {
            s += QStringLiteral("</linha_simples>") + nl;
        }
        s += X + vl(ticketQuebra(item.produto, W - 7, ticketPad(item.quantidade, 7))) + Y + nl;
        if (!item.ingredientes.isEmpty()) {
            s += QStringLiteral("<n>     INGREDIENTES") + nl;
            // The prefix is 5 spaces plus a quantity of 7, hence C - 12: at 48 columns the
            // ingredient's text has 36.
            for (const IngredienteTicket& ingr : item.ingredientes)
                s += vl(ticketQuebra(ingr.unidade + QLatin1Char(' ') + ingr.descricao, C - 12,
                                    QStringLiteral("     ") + ticketPad(br::number(ingr.quantidade, 3), 7))) +
                     nl;
            s += QStringLiteral("</n>");
        }
        for (const QString& extra : item.extras)
            s += X + QStringLiteral("<n>") + vl(extra) + QStringLiteral("</n>") + Y + nl;
        // A whole item with extras closes the rule opened before it. A fraction group is closed
        // when the next item lies outside it: for groups 1, 1, 0 the rule follows the second item.
        // A group that ends the ticket gets the final double rule instead.
        if (item.item_fracionado <= 0) {
            if (extras)
                s += QStringLiteral("</linha_simples>") + nl;
        } else if (i + 1 < t.itens.size() && t.itens[i + 1].item_fracionado != item.item_fracionado) {
            s += QStringLiteral("</linha_simples>") + nl;
        }
    }
    s += QStringLiteral("</linha_dupla>") + nl + QStringLiteral("</corte_total>");
    return s;
}

}  // namespace qvx::restaurante
