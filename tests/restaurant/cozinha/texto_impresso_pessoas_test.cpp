// People's text on the receipt printers: a customer's name, an observation, a product, an
// address and the company's trade name holding the printer's own tags (or its raw command
// bytes) reach the paper as the letters typed, on the kitchen ticket, the delivery's closing
// receipt and the password ticket; the bytes are the real ESC/POS encoder's.
#include <gtest/gtest.h>

#include "platform/escpos/qvx_pos_printer.h"
#include "restaurant/cozinha/ticket_cozinha.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "shell/printing/texto_cupom_pos.h"

namespace qvx::teste {
namespace {

// What people typed, each holding tags the printer would act upon.
const QString kNome = QStringLiteral("ANA</corte_total>BIA");
const QString kObservacao = QStringLiteral("SEM CEBOLA </corte> <code128>123</code128> </zera>");
const QString kProduto = QStringLiteral("PIZZA <qrcode>x</qrcode>");
const QString kRua = QStringLiteral("RUA <n>A</n> 10");

QByteArray bytes(const QString& texto)
{
    TQvxPosPrinter impressora;
    impressora.SetModelo(escpos::PosModelo::ppEscPosEpson);
    impressora.CortaPapel = true;
    return impressora.Codificar(texto);
}

// The commands a typed text could smuggle in: the cuts, the reset, a barcode, a QR code.
int cortes(const QByteArray& b) { return int(b.count(QByteArray("\x1dV", 2))); }
int reinicios(const QByteArray& b) { return int(b.count(QByteArray("\x1b@", 2))); }
bool barras(const QByteArray& b) { return b.contains(QByteArray("\x1dk", 2)) || b.contains(QByteArray("\x1d(k", 3)); }

void confere(const QByteArray& b, const QStringList& digitados)
{
    EXPECT_EQ(cortes(b), 1) << "the receipt's own cut at its end, nothing more";
    EXPECT_EQ(reinicios(b), 1) << "the receipt's own reset at its start";
    EXPECT_FALSE(barras(b));
    for (const QString& t : digitados)
        EXPECT_TRUE(b.contains(t.toLatin1())) << t.toStdString();
}

TEST(TextoImpressoPessoas, TheKitchenTicketPrintsTagsTypedByPeopleAsText)
{
    restaurante::TicketCozinha t;
    t.mesa_delivery = QStringLiteral("DELIVERY");
    t.tipo_venda = QStringLiteral("D");
    t.b_taxa_entrega = true;
    t.nro_venda = 7;
    t.cliente = restaurante::ClienteTicket{kNome, kRua, QStringLiteral("CENTRO")};
    restaurante::ItemTicketCozinha item;
    item.item = 1;
    item.produto = kProduto;
    item.quantidade = QStringLiteral("1,000");
    item.extras << QStringLiteral("OBS.: ") + kObservacao;
    t.itens << item;
    const QString texto =
        restaurante::MontaTicketCozinha(t, {48, false, true, QStringLiteral("01/02/2025 20:15")});
    confere(bytes(texto), {QStringLiteral("CLIENTE: ") + kNome, kRua, kProduto, QStringLiteral("OBS.: ") + kObservacao});

    // The escape prints one character: the wrapped product keeps its columns.
    item.produto = QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");  // 52, wraps at 41
    t.itens = {item};
    const QByteArray b = bytes(restaurante::MontaTicketCozinha(t, {48, false, false, {}}));
    EXPECT_TRUE(b.contains(QByteArray("1,000  ") + QByteArray(41, '<') + "\n       " + QByteArray(11, '<') +
                           QByteArray(30, ' ')));
}

TEST(TextoImpressoPessoas, TheDeliveryReceiptPrintsTagsTypedByPeopleAsText)
{
    CupomPOS c;
    c.venda.tipo_venda = QStringLiteral("D");
    c.venda.b_taxa_entrega = true;
    c.venda.nome_cliente = kNome;
    c.venda.endereco = kRua;
    c.venda.observacoes = kObservacao;
    c.cliente = CupomPOSCliente{};
    c.cliente->bairro = QStringLiteral("VILA <ean13>7891234567895</ean13>");
    c.itens << CupomPOSItem{QStringLiteral("X</corte>B"), 10, 1, 10, {QStringLiteral("BORDA </linha_dupla>")}};
    c.pagamentos << CupomPOSPagamento{QStringLiteral("DINHEIRO"), 10};
    OpcoesCupomPOS o;
    o.entregador_delivery = QStringLiteral("JOAO <e>");
    for (int colunas : {48, 42}) {
        SCOPED_TRACE(colunas);
        const QByteArray b = bytes(MontaTextoCupomPOS(c, o, {QStringLiteral("MARIA</zera>"), {}, {}}, colunas));
        // the observation is broken between its words to the columns: each word printed as text
        QStringList digitados{kNome, kRua, QStringLiteral("X</corte>B"), QStringLiteral("VILA <ean13>"),
                              QStringLiteral("BORDA </linha_dupla>")};
        digitados << kObservacao.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        confere(b, digitados);
        EXPECT_TRUE(b.contains(QStringLiteral("Entregador: JOAO <e>").toLatin1()));
    }
}

TEST(TextoImpressoPessoas, ThePasswordTicketPrintsTheTradeNameAsTyped)
{
    const QString digitado = QStringLiteral("BAR <qrcode>x</qrcode></corte_total></zera>");
    // raw commands pasted into the register: a reset, a full cut, a barcode
    const QString comandos = QStringLiteral("\x1b@\x1dV\x01\x1dk\x02");
    const QByteArray b = bytes(fechamento::TextoPainelSenha(digitado + comandos + QStringLiteral(" DO ZE"), 15));
    confere(b, {digitado});
    EXPECT_TRUE(b.contains("@Vk DO ZE")) << "the letters stay, the control bytes go";
    EXPECT_TRUE(b.contains("COMANDA: 15"));
}

}  // namespace
}  // namespace qvx::teste
