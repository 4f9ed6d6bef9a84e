// The kitchen ticket's text: golden tickets of a table with a pizza in three parts, a
// delivery taken at the counter in large type, a counter sale and a tab, and the widths.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include "restaurant/cozinha/ticket_cozinha.h"

namespace qvx::restaurante {
namespace {

// Golden files beside this source; QVX_UPDATE_GOLDEN=1 rewrites them (review the diff!).
void comparaTicketGolden(const QString& texto, const QString& nome)
{
    const QString caminho = QStringLiteral(QVX_GOLDEN_DIR "/") + nome;
    // An unset or non-numeric variable reads as 0 and leads to the comparison. In rewrite mode
    // nothing is compared.
    if (qEnvironmentVariableIntValue("QVX_UPDATE_GOLDEN") == 1) {
        QFile f(caminho);
        // A failed ASSERT leaves this helper only; the calling test goes on to its next check.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return;
    }
    // Opened without the Text flag, so the ticket's "\r\n" line ends are compared as they are on
    // every platform.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    EXPECT_EQ(texto.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << nome.toStdString();
}

// The quantity arrives as finished text, "1/3" or "2,000". Group 0 marks an item that is no part
// of a fraction, and ingredients are set by the caller afterwards.
ItemTicketCozinha item(int n, const QString& produto, const QString& qtd, int grupo = 0, QStringList extras = {})
{
    ItemTicketCozinha i;
    i.item = n;
    i.produto = produto;
    i.quantidade = qtd;
    i.item_fracionado = grupo;
    i.extras = std::move(extras);
    return i;
}

// Items 1 to 3 share group 1 and make up one pizza; items 4 and 5 stand alone. Add-ons hang on the
// third part only, so a test can tell whether they are printed under the right part.
TicketCozinha mesaComPizza()
{
    TicketCozinha t;
    t.mesa_delivery = QStringLiteral("MESA 05");
    t.tipo_venda = QStringLiteral("M");
    t.nome_mesa = QStringLiteral("Aniversário da Ana");
    t.nro_venda = 12;
    t.garcom = QStringLiteral("GARÇOM: JOAO");
    t.itens = {item(1, QStringLiteral("CALABRESA"), QStringLiteral("1/3"), 1),
               item(2, QStringLiteral("MUSSARELA"), QStringLiteral("1/3"), 1),
               item(3, QStringLiteral("PORTUGUESA (Grande)"), QStringLiteral("1/3"), 1,
                    {QStringLiteral("OPC.: BORDA DE CATUPIRY"), QStringLiteral("OPC.: CHEDDAR")}),
               item(4, QStringLiteral("REFRIGERANTE"), QStringLiteral("2,000")),
               item(5, QStringLiteral("ESFIHA DE CARNE"), QStringLiteral("2,000"), 0, {QStringLiteral("OBS.: BEM PASSADA")})};
    // Index 4 is the fifth item, the ESFIHA; adding an item before it would move the ingredients
    // to another one.
    t.itens[4].ingredientes = {{QStringLiteral("CARNE MOIDA TEMPERADA"), QStringLiteral("KG"), 0.08},
                               {QStringLiteral("CEBOLA"), QStringLiteral("UN"), 1}};
    return t;
}

TEST(TicketCozinha, TableWithAPizzaInThreePartsAndIngredients)
{
    // The print time is passed in as text, so the golden file does not depend on the clock.
    const QString texto = MontaTicketCozinha(mesaComPizza(), {42, false, false, QStringLiteral("16/12/2026 19:05")});
    comparaTicketGolden(texto, QStringLiteral("mesa_pizza_42.txt"));
    // one heading for the group, add-ons under its third part only, one rule after it
    EXPECT_EQ(texto.count(QStringLiteral("ITEM FRACIONADO")), 1);
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    const qsizetype terceira = linhas.indexOf(QRegularExpression(QStringLiteral("^1/3 +PORTUGUESA.*")));
    // Stops here when the line is missing: indexOf then gives -1, and the positions counted from
    // it below would point at the wrong lines.
    ASSERT_GT(terceira, 0);
    EXPECT_EQ(linhas.mid(terceira + 1, 3),
              (QStringList{"<n>OPC.: BORDA DE CATUPIRY</n>", "<n>OPC.: CHEDDAR</n>", "</linha_simples>"}));
    // The rule is followed directly by item 4, so the group has closed before the drink.
    EXPECT_EQ(linhas.at(terceira + 4).left(5), QStringLiteral("2,000"));
}

TEST(TicketCozinha, ExpandedDeliveryTakenAtTheCounter)
{
    TicketCozinha t;
    t.mesa_delivery = QStringLiteral("DELIVERY");
    t.tipo_venda = QStringLiteral("D");
    t.nro_venda = 731;
    // A delivery without the fee is headed as a pick-up at the counter; with the fee the heading
    // is plain "DELIVERY", as the header cases below check.
    t.b_taxa_entrega = false;
    t.data_agendamento = QDate(2026, 12, 24);
    t.hora_agendamento = QTime(20, 30);
    t.cliente = ClienteTicket{QStringLiteral("MARIA DA SILVA"), QStringLiteral("RUA DAS PALMEIRAS, 45"),
                              QStringLiteral("JARDIM EUROPA")};
    t.itens = {item(1, QStringLiteral("PIZZA GRANDE DE FRANGO COM CATUPIRY E MILHO VERDE E AZEITONAS PRETAS"),
                    QStringLiteral("1,000"))};
    t.itens[0].ingredientes = {{QStringLiteral("FRANGO DESFIADO"), QStringLiteral("KG"), 0.25}};
    const QString texto = MontaTicketCozinha(t, {48, true, true, QStringLiteral("16/12/2026 19:05")});
    comparaTicketGolden(texto, QStringLiteral("delivery_expandido.txt"));
    EXPECT_TRUE(texto.contains(QStringLiteral("<n>DELIVERY - RETIRADA NO BALCÃO</n>")));

    // The laid-out lines (order, items) are 24 wide in large type, the description broken
    // between words; the ingredients keep the profile's 48.
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // Of the 24 columns the quantity takes 7, leaving 17 for the description. "PIZZA GRANDE DE" is
    // 15 long and "FRANGO" would make it 22, so it moves down; "VERDE E AZEITONAS" is exactly 17
    // and fits. Shorter lines are padded to the full width before the closing tag.
    const QStringList esperadas = {QStringLiteral("PEDIDO: 731             </e>"),
                                   QStringLiteral("<e>1,000  PIZZA GRANDE DE  "),
                                   QStringLiteral("       FRANGO COM       "),
                                   QStringLiteral("       CATUPIRY E MILHO "),
                                   QStringLiteral("       VERDE E AZEITONAS"),
                                   QStringLiteral("       PRETAS           </e>"),
                                   QStringLiteral("     0,250  KG FRANGO DESFIADO                  ")};
    // This finds each line wherever it stands; their order is held by the golden file.
    for (const QString& linha : esperadas)
        EXPECT_TRUE(linhas.contains(linha)) << linha.toStdString();
}

TEST(TicketCozinha, LongDescriptionWrapsUnderSevenBlanksToItsLastCharacter)
{
    TicketCozinha t;
    t.mesa_delivery = QStringLiteral("VENDA");
    t.tipo_venda = QStringLiteral("B");
    t.nro_venda = 3;
    // 20 columns leave 13 for the description: 27 characters are 13 + 13 + 1
    t.itens = {item(1, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ!"), QStringLiteral("1,000"))};
    // The description has no blank to break at, so it is cut at the column limit, and none of its
    // characters may be lost.
    const QStringList linhas =
        MontaTicketCozinha(t, {20, false, false, QStringLiteral("16/12/2026 19:05")}).split(QStringLiteral("\r\n"));
    const qsizetype primeira = linhas.indexOf(QStringLiteral("1,000  ABCDEFGHIJKLM"));
    ASSERT_GT(primeira, 0);
    EXPECT_EQ(linhas.at(primeira + 1), QStringLiteral("       NOPQRSTUVWXYZ"));
    // The last piece is padded as well: 7 blanks, the "!" and 12 more blanks make 20.
    EXPECT_EQ(linhas.at(primeira + 2), QStringLiteral("       !            "));
    EXPECT_EQ(linhas.at(2), QStringLiteral("<n>VENDA</n>"));
}

TEST(TicketCozinha, HeadersAndWidths)
{
    // One row of the table below: what goes into the ticket and the heading and width expected
    // back. The requested columns and the expected width differ only where the request is zero or
    // negative, which falls back to 48.
    struct Caso {
        const char* nome;
        QString tipo;
        QString mesa;
        QString titulo;
        bool taxa;
        int colunas;
        QString cabecalho;
        int largura;  // of the rule-free header line "QTDE..."' neighbours: the group heading
    };
    // The tab's name comes out in capitals, and a table without a name still prints "NOME : " with
    // nothing after it.
    const QList<Caso> casos = {
        {"tab", "C", "COMANDA 40", "Mesa do fundo", false, 48, "<n>COMANDA 40 NOME : MESA DO FUNDO</n>", 48},
        {"table", "M", "MESA 05", "", false, 42, "<n>MESA 05 NOME : </n>", 42},
        {"delivery with fee", "D", "DELIVERY", "", true, 42, "<n>DELIVERY</n>", 42},
        {"counter sale", "B", "VENDA", "", false, 32, "<n>VENDA</n>", 32},
        {"no columns", "B", "VENDA", "", false, 0, "<n>VENDA</n>", 48},
        {"negative columns", "B", "VENDA", "", false, -5, "<n>VENDA</n>", 48},
    };
    for (const Caso& c : casos) {
        TicketCozinha t;
        t.tipo_venda = c.tipo;
        t.mesa_delivery = c.mesa;
        t.nome_mesa = c.titulo;
        t.b_taxa_entrega = c.taxa;
        t.nro_venda = 9;
        // Both halves carry the same group number, so they come under one heading.
        t.itens = {item(1, QStringLiteral("CALABRESA"), QStringLiteral("1/2"), 7),
                   item(2, QStringLiteral("MUSSARELA"), QStringLiteral("1/2"), 7)};
        const QStringList linhas =
            MontaTicketCozinha(t, {c.colunas, false, false, QStringLiteral("16/12/2026 19:05")}).split(QStringLiteral("\r\n"));
        EXPECT_EQ(linhas.at(2), c.cabecalho) << c.nome;
        // The heading's text is 15 long and dashes fill the rest, the odd one going to the right:
        // at 42 columns 27 dashes are split 13 and 14, at 48 columns 33 are split 16 and 17. The
        // tags take up no columns.
        const QString grupo = QStringLiteral("</ce><n>") +
                              QString((c.largura - 15) / 2, QLatin1Char('-')) + QStringLiteral("ITEM FRACIONADO") +
                              QString(c.largura - 15 - (c.largura - 15) / 2, QLatin1Char('-')) + QStringLiteral("</n>");
        EXPECT_TRUE(linhas.contains(grupo)) << c.nome;
        // "1/2" and four blanks fill the 7 quantity columns; at 32 columns the name is padded to
        // 25.
        EXPECT_TRUE(linhas.contains(QStringLiteral("</ae>1/2    ") + QStringLiteral("CALABRESA").leftJustified(c.largura - 7)))
            << c.nome;
    }
}

// A third is recognised from three or four decimals, so the match can't be an exact one. A fifth
// and a whole have no fraction text and give an empty string.
TEST(TicketCozinha, FractionTexts)
{
    EXPECT_EQ(TextoFracao(0.5), QStringLiteral("1/2"));
    EXPECT_EQ(TextoFracao(0.333), QStringLiteral("1/3"));
    EXPECT_EQ(TextoFracao(0.3333), QStringLiteral("1/3"));
    EXPECT_EQ(TextoFracao(0.25), QStringLiteral("1/4"));
    EXPECT_EQ(TextoFracao(0.2), QString());
    EXPECT_EQ(TextoFracao(1), QString());
}

}  // namespace
}  // namespace qvx::restaurante
