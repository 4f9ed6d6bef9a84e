// The receipt and pre-bill text: golden texts of the layouts at 48 and 42 columns, item
// wrapping and the preview's view of a tag text.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "shell/printing/quebra_linha_item_cupom.h"
#include "shell/printing/texto_cupom_pos.h"
#include "shell/printing/texto_visualizacao.h"

namespace qvx {
namespace {

// Golden files beside this source; QVX_UPDATE_GOLDEN=1 rewrites them (review the diff!).
void compararComGolden(const QString& texto, const QString& nome)
{
    // The folder is a string literal supplied by the build, so the tests find the files whatever
    // directory they are run from.
    const QString caminho = QStringLiteral(QVX_GOLDEN_DIR "/") + nome;
    // Only the value 1 rewrites; unset or non-numeric values read as 0 and compare. A rewriting
    // run returns without comparing, so its success says nothing about the text.
    if (qEnvironmentVariableIntValue("QVX_UPDATE_GOLDEN") == 1) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return;
    }
    QFile f(caminho);
    // Opened without text mode, so CR LF pairs are compared exactly as printed. A failed assertion
    // leaves only this helper, and the caller goes on to its next layout.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    EXPECT_EQ(texto.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << nome.toStdString();
}

// Operator, footer and version are fixed, since real ones would change the golden texts from one
// machine or release to the next.
const CupomPOSAmbiente kAmbiente{QStringLiteral("MARIA"), QStringLiteral("Quorvix - www.quorvix.com.br"),
                                 QStringLiteral("1.0.0.0")};

// The sale behind every golden text; other builders copy it and change what they need. Its amounts
// fit together, so after changing one, work out those that depend on it and rewrite the golden
// files.
CupomPOS cupomBase(const QString& tipo)
{
    CupomPOS c;
    c.empresa = {QStringLiteral("RESTAURANTE BOM SABOR"), QStringLiteral("12.345.678/0001-95"),
                 QStringLiteral("RUA DAS FLORES"), QStringLiteral("123"), QStringLiteral("CENTRO"),
                 QStringLiteral("(11) 3333-4444")};
    CupomPOSVenda& v = c.venda;
    v.tipo_venda = tipo;
    v.descricao_mesa = QStringLiteral("MESA 12");
    // Opening and printing times are constants; the current time would make every run differ from
    // the files.
    v.data_abertura = QDateTime(QDate(2024, 3, 5), QTime(19, 30));
    v.data_atual = QDateTime(QDate(2024, 3, 5), QTime(21, 5));
    v.nro_venda = QStringLiteral("1534");
    v.numero_cupom = QStringLiteral("887");
    v.nome_vendedor = QStringLiteral("JOÃO");
    v.total_itens = 1234.5;
    v.valor_desconto_itens = 2.5;
    v.desconto = 10;
    v.valor_tx = 123.45;
    v.total_couvert = 16;
    v.nro_pessoas = 4;
    // 1363.95 shared by 4 people is 340.9875, rounded to 340.99.
    v.valor_pessoa = 340.99;
    // Items 1234.50, less the discount of 10, plus service 123.45 and couvert 16, make 1363.95.
    v.valor_total_venda = 1363.95;
    v.nro_itens = 5;
    // The payments below add up to 1400, which leaves 36.05 after the total.
    v.valor_troco = 36.05;
    // The items cover different shapes: a 27-character description with a short note, a plain one,
    // and a short accented one whose long note has to be wrapped.
    c.itens = {
        {QStringLiteral("PICANHA NA CHAPA COM FRITAS"), 89.9, 2, 179.8, {QStringLiteral("SEM CEBOLA")}},
        {QStringLiteral("REFRIGERANTE LATA"), 6.5, 3, 19.5, {}},
        {QStringLiteral("CAFÉ"), 1054.7, 1, 1054.7,
         {QStringLiteral("ADOÇANTE À PARTE, XÍCARA GRANDE E LEITE VAPORIZADO QUENTE")}},
    };
    c.pagamentos = {{QStringLiteral("DINHEIRO"), 1300}, {QStringLiteral("CARTÃO DE DÉBITO"), 100}};
    return c;
}

CupomPOS cupomComFracionados()
{
    CupomPOS c = cupomBase(QStringLiteral("M"));
    // Each amount is the full price times the fraction: half of 45 is 22.50, half of 42 is 21, a
    // third of 48 is 16.
    c.itensFracionados = {
        {1, QStringLiteral("PIZZA CALABRESA"), 45, QStringLiteral("1/2"), 22.5, {QStringLiteral("BORDA CATUPIRY")}},
        {1, QStringLiteral("PIZZA MARGUERITA"), 42, QStringLiteral("1/2"), 21, {}},
        {2, QStringLiteral("PIZZA PORTUGUESA"), 48, QStringLiteral("1/3"), 16, {}},
    };
    return c;
}

CupomPOS cupomEntrega(bool retirada)
{
    CupomPOS c = cupomBase(QStringLiteral("D"));
    // Pickup differs from delivery in this flag alone. The customer and address stay filled in, so
    // differences between the two golden texts come from the flag or from the options.
    c.venda.b_taxa_entrega = !retirada;
    c.venda.nome_cliente = QStringLiteral("ANA PAULA");
    c.venda.endereco = QStringLiteral("AVENIDA BRASIL");
    c.venda.observacoes = QStringLiteral("INTERFONE 12");
    c.cliente = CupomPOSCliente{QStringLiteral("ANA PAULA"), QStringLiteral("AVENIDA BRASIL"),
                                QStringLiteral("JARDIM AMÉRICA"), QStringLiteral("SÃO PAULO"),
                                QStringLiteral("(11) 98888-7777"), QStringLiteral("123.456.789-09"),
                                QStringLiteral("1500"), QStringLiteral("APTO 42 BLOCO B"),
                                QStringLiteral("PERTO DA PADARIA"), QStringLiteral("(11) 2222-1111"),
                                QStringLiteral("(11) 97777-6666")};
    return c;
}

CupomPOS cupomBalcaoFiado()
{
    CupomPOS c = cupomBase(QStringLiteral("B"));
    c.cliente = CupomPOSCliente{QStringLiteral("CARLOS LIMA"), QStringLiteral("RUA A, 10"), QStringLiteral("VILA NOVA"),
                                QStringLiteral("CAMPINAS"), QStringLiteral("(19) 3232-0000"),
                                QStringLiteral("987.654.321-00"), {}, {}, {}, {}, {}};
    // The two instalments, 681.98 and 681.97, add up to the sale's 1363.95; the odd cent goes to
    // the first.
    c.parcelasFiado = {{QStringLiteral("1534/1"), QDate(2024, 4, 5), 681.98},
                       {QStringLiteral("1534/2"), QDate(2024, 5, 5), 681.97}};
    return c;
}

// A layout is a function that builds the receipt plus the options to print it with. The function
// is a plain pointer, so lambdas in the table cannot capture anything.
struct CasoLayout {
    const char* golden;
    CupomPOS (*cupom)();
    OpcoesCupomPOS opcoes;
};

// Optional texts are given by position, with {} for those skipped, so a text placed one argument
// off still compiles and lands on another line of the receipt.
OpcoesCupomPOS opcoes(int variacao, bool preFechamento, QString final = {}, QString entregador = {},
                      QString comanda = {}, bool suprimir = false)
{
    OpcoesCupomPOS o;
    o.variacao_relatorio = variacao;
    o.mensagem_couvert = QStringLiteral("Couvert artístico (+)");
    o.mensagem_final = std::move(final);
    o.entregador_delivery = std::move(entregador);
    o.mensagem_comanda = std::move(comanda);
    o.suprimir_cabecalho_rodape_cupom = suprimir;
    o.Pre_Fechamento = preFechamento;
    return o;
}

// Has to stay above the table: objects in one source file are initialized in the order they are
// defined, and the table copies this text.
const QString kTaxa = QStringLiteral("TAXA DE SERVIÇO NÃO É OBRIGATÓRIA");

// Seven layouts over the sale types M, D, P and B. Each is printed at both widths, so a new row
// needs two golden files, such as pdv_48.txt and pdv_42.txt.
const CasoLayout kCasos[] = {
    {"mesa_fechamento", cupomComFracionados, opcoes(1, false, kTaxa)},
    {"mesa_prefechamento", cupomComFracionados, opcoes(2, true, kTaxa, QStringLiteral("JOSÉ"))},
    {"entrega", [] { return cupomEntrega(false); }, opcoes(2, false, {}, QStringLiteral("JOSÉ"))},
    {"entrega_retirada", [] { return cupomEntrega(true); }, opcoes(1, false)},
    {"pdv", [] { return cupomBase(QStringLiteral("P")); },
     opcoes(1, false, {}, {}, QStringLiteral("COMANDA: 1534"))},
    {"balcao_fiado", cupomBalcaoFiado, opcoes(2, false)},
    {"balcao_sem_cabecalho", [] { return cupomBase(QStringLiteral("B")); }, opcoes(1, false, {}, {}, {}, true)},
};

TEST(ReceiptText, GoldenLayouts)
{
    for (int colunas : {48, 42})
        for (const CasoLayout& c : kCasos)
            compararComGolden(MontaTextoCupomPOS(c.cupom(), c.opcoes, kAmbiente, colunas),
                              QStringLiteral("%1_%2.txt").arg(QString::fromLatin1(c.golden)).arg(colunas));
}

TEST(ReceiptText, OtherColumnCountsGiveNoText)
{
    // An unsupported width gives an empty text and is not rounded to the nearest layout. 0 matters
    // as well: it is what a profile without a column count loads.
    EXPECT_TRUE(MontaTextoCupomPOS(cupomBase(QStringLiteral("B")), opcoes(1, false), kAmbiente, 40).isEmpty());
    EXPECT_TRUE(MontaTextoCupomPOS(cupomBase(QStringLiteral("B")), opcoes(1, false), kAmbiente, 0).isEmpty());
}

TEST(ReceiptText, PreBillLeavesOutClosingLines)
{
    OpcoesCupomPOS o = opcoes(1, true, {}, QStringLiteral("JOSÉ"));
    // Starts from the credit sale and turns it into a table sale, so discount, change, instalments
    // and courier all have data. Without that, the missing lines would prove nothing about the
    // pre-bill.
    CupomPOS c = cupomBalcaoFiado();
    c.venda.tipo_venda = QStringLiteral("M");
    const QString texto = MontaTextoCupomPOS(c, o, kAmbiente, 48);
    for (const char* ausente : {"Desconto (-)", "TROCO", "Assinatura do Cliente", "Entregador:"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente;
    for (const char* presente : {"Sub total", "Taxa de serviço (+)", "Couvert artístico", "Qtde. de pessoas: 4",
                                 "Total por pessoa: R$ 340,99"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(presente))) << presente;
}

// The messages the shop types in the settings reach the text as typed and never as a command:
// a pasted ESC, GS or DLE sequence (a cut, the drawer's pulse) is dropped, a "<" stays a "<".
TEST(ReceiptText, ControlBytesTypedIntoTheMessagesNeverReachThePrinter)
{
    // Traced: ESC goes and "p0" stays, 0x19 goes, GS goes and "V" stays, the last three control
    // bytes go, and the "<" becomes the tag </menor>. The result is "VOLTEp0 SEMPREV </menor>n>".
    const QString sujo = QStringLiteral("VOLTE\x1B" "p0\x19 SEMPRE\x1DV\x01\x10\x14 <n>");
    OpcoesCupomPOS o = opcoes(1, false, sujo, {}, sujo);
    o.mensagem_couvert = QStringLiteral("Couvert\x1B@ (+)");
    for (int colunas : {48, 42}) {
        SCOPED_TRACE(colunas);
        const QString texto = MontaTextoCupomPOS(cupomComFracionados(), o, kAmbiente, colunas);
        // CR and LF are the only control characters allowed, because the layout ends its lines
        // with them.
        for (const QChar c : texto)
            EXPECT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                << "control byte " << int(c.unicode());
        // Twice, because the same text was given as the final message and as the comanda message.
        EXPECT_EQ(texto.count(QStringLiteral("VOLTEp0 SEMPREV </menor>n>")), 2) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Couvert@ (+)"))) << texto.toStdString();
    }
}

TEST(ReceiptText, DeliveryChangeLabelIsCutIn42Columns)
{
    const QString texto = MontaTextoCupomPOS(cupomEntrega(false), opcoes(1, false), kAmbiente, 42);
    // The label is cut to "TROCO SOLICI", 12 characters, and the amount takes 8, so the pair fills
    // 20 positions inside the <e> tag.
    EXPECT_TRUE(texto.contains(QStringLiteral("<n><e>TROCO SOLICI   36,05</e></n>\r\n")));
    EXPECT_EQ(texto.count(QStringLiteral("Descrição do item")), 1);
}

// largura is the width of the description alone. antes and depois surround it on the first line;
// later lines get blanks in their place.
struct CasoQuebra {
    const char* descricao;
    int largura;
    const char* antes;
    const char* depois;
    const char* esperado;
};

TEST(ItemWrapping, SlicesFollowWithIndentAndPadding)
{
    // A full line is as long as antes, largura and depois together: 0 + 23 + 25 = 48 in the first
    // case, so "XYZ0" is followed by 44 blanks. An empty description still gives one padded line.
    const CasoQuebra casos[] = {
        // 27 characters at 23: the last 4 on a second line padded to the full width.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", 23, "", "    89,90  2,000   179,80",
         "ABCDEFGHIJKLMNOPQRSTUVW    89,90  2,000   179,80\r\nXYZ0                                            "},
        // Exactly 24: the last character alone on the second line.
        {"ABCDEFGHIJKLMNOPQRSTUVWX", 23, "", "12", "ABCDEFGHIJKLMNOPQRSTUVW12\r\nX                        "},
        {"CURTO", 10, "1,000  ", "|", "1,000  CURTO     |"},
        {"ABCDEFGHIJ", 5, ">>", "", ">>ABCDE\r\n  FGHIJ"},
        {"", 5, "a", "b", "a     b"},
    };
    for (const CasoQuebra& c : casos)
        EXPECT_EQ(QuebraLinhaItemCupom(QString::fromUtf8(c.descricao), c.largura, QString::fromUtf8(c.antes),
                                       QString::fromUtf8(c.depois)),
                  QString::fromUtf8(c.esperado))
            << c.descricao;
}

// Whole words to a line, a word wider than the line the only one cut, with the indent and
// padding above.
TEST(ItemWrapping, DescriptionsBreakBetweenWords)
{
    // The word cut at width 4 goes as follows: "X" stays alone because the next word does not fit
    // beside it, then come ABCD, EFGH and IJ. "IJ KL" would need 5 positions, so KL moves to a
    // line of its own.
    const CasoQuebra casos[] = {
        // the pizza the demo sells, at 23 and at 17 columns
        {"PIZZA DE MUSSARELA (GRANDE)", 23, "", "|", "PIZZA DE MUSSARELA     |\r\n(GRANDE)                "},
        {"PIZZA DE MUSSARELA (GRANDE)", 17, "1,000  ", "",
         "1,000  PIZZA DE         \r\n       MUSSARELA        \r\n       (GRANDE)         "},
        // a line exactly full, then the next word alone
        {"AB CD EF", 5, "", "", "AB CD\r\nEF   "},
        // a word wider than the line is cut, the rest of it leads the next line
        {"X ABCDEFGHIJ KL", 4, ">", "", ">X   \r\n ABCD\r\n EFGH\r\n IJ  \r\n KL  "},
        // blanks in a row count once; nothing but blanks is an empty line
        {"  UM   DOIS ", 8, "", "|", "UM DOIS |"},
        {"   ", 3, "a", "b", "a   b"},
    };
    // A failed expectation does not stop the loop, so one run lists every broken case; the width
    // is shown because the same description appears twice.
    for (const CasoQuebra& c : casos)
        EXPECT_EQ(QuebraLinhaItemCupom(QString::fromUtf8(c.descricao), c.largura, QString::fromUtf8(c.antes),
                                       QString::fromUtf8(c.depois)),
                  QString::fromUtf8(c.esperado))
            << c.descricao << " / " << c.largura;
}

// colunas is used for the length of the rules drawn in place of their tags, as the cases with 5, 3
// and 0 show.
struct CasoVisualizacao {
    const char* texto;
    int colunas;
    const char* esperado;
};

TEST(PreviewText, TagsAreStripped)
{
    // A "<" that is never closed swallows the rest, so "antes < depois" keeps only "antes ", while
    // a lone ">" is ordinary text. Blanks around a removed tag both stay, giving "a  c ". Tag
    // names match in either case, and line breaks are kept.
    const CasoVisualizacao casos[] = {
        {"<n>PALAVRA</n>", 48, "PALAVRA"},
        {"A</linha_simples>B", 5, "A-----B"},
        {"</LINHA_DUPLA>", 3, "==="},
        {"</ce><e>TOTAL</e>\r\n</corte_total>", 48, "TOTAL\r\n"},
        {"antes < depois", 48, "antes "},
        {"a <b> c <d", 48, "a  c "},
        {"2 > 1 <x>ok", 48, "2 > 1 ok"},
        {"</linha_simples>", 0, ""},
    };
    for (const CasoVisualizacao& c : casos)
        EXPECT_EQ(TextoVisualizacao(QString::fromUtf8(c.texto), c.colunas), QString::fromUtf8(c.esperado)) << c.texto;
}

}  // namespace
}  // namespace qvx
