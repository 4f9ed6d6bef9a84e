// Every receipt-printer printout given a name, product, address and note that hold the
// printer's own tags and raw commands (ESC @, GS V 1): the bytes the real ESC/POS encoder
// makes hold exactly the commands of the printout's layout (those of the same printout with
// harmless text), and the typed text prints as typed without its control bytes.
#include <gtest/gtest.h>

#include "fiscal/printouts/qvx_sat_extrato_escpos.h"
#include "fiscal/sat/amostras_cfe.h"
#include "backoffice/contas/contas_receber.h"
#include "platform/escpos/pos_tags.h"
#include "platform/escpos/qvx_pos_printer.h"
#include "registers/estoque/transferencia_estoque.h"
#include "restaurant/cozinha/ticket_cozinha.h"
#include "restaurant/fechamento/juncao_comandas.h"
#include "sales/caixa/impressao_abertura_fechamento.h"
#include "sales/caixa/texto_caixa_detalhado.h"
#include "sales/caixa/texto_resumo_caixa.h"
#include "sales/orcamentos/texto_termico_orcamento.h"
#include "shell/printing/texto_cupom_pos.h"
#include "support/fake_printer_port.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

// What someone typed: the printer's tags and, raw, its reset and its cut.
const QString kHostil = QStringLiteral("A</corte_total><qrcode>Q</qrcode>") + QChar(0x1b) + QLatin1Char('@') +
                        QChar(0x1d) + QLatin1Char('V') + QChar(0x01) + QStringLiteral("Z");
// The same letters, harmless: what the printout's own layout is measured with.
const QString kInofensivo = QStringLiteral("A(/corte_total>(qrcode>Q(/qrcode>@VZ");
// How the typed text reaches the paper.
const QByteArray kImpresso = "A</corte_total><qrcode>Q</qrcode>@VZ";  // ESC and GS gone, their letters kept

// The tag text of one printout with every person's or register's field set to `v`.
using Printout = std::function<QByteArray(const QString& v)>;

// Encodes tag text with the real encoder and no port, so what the tests compare is the byte stream
// itself and not the tags. The Epson model is fixed because comandos() looks for ESC and GS
// sequences.
QByteArray bytes(const QString& texto)
{
    TQvxPosPrinter impressora;
    impressora.SetModelo(escpos::PosModelo::ppEscPosEpson);
    // Cutting is on so that a cut tag that got through from a typed value can show up as an extra
    // GS V in the count.
    impressora.CortaPapel = true;
    return impressora.Codificar(texto);
}

// Every command the bytes hold: a count per command byte (ESC, GS, FS, DLE) and of the
// cuts, resets, barcodes and QR codes.
QString comandos(const QByteArray& b)
{
    // The counts overlap: a surviving ESC @ raises both ESC and reinicio, a surviving GS V both GS
    // and corte. Returning one labelled string lets a failed comparison show which count moved.
    return QStringLiteral("ESC=%1 GS=%2 FS=%3 DLE=%4 corte=%5 reinicio=%6 barras=%7 qr=%8")
        .arg(b.count('\x1b'))
        .arg(b.count('\x1d'))
        .arg(b.count('\x1c'))
        .arg(b.count('\x10'))
        .arg(b.count(QByteArray("\x1dV", 2)))
        .arg(b.count(QByteArray("\x1b@", 2)))
        .arg(b.count(QByteArray("\x1dk", 2)))
        .arg(b.count(QByteArray("\x1d(k", 3)));
}

// Gives a report builder the query result it expects without filling any table. The value travels
// as the bound parameter :v, so its control bytes and tags reach the row unchanged and never
// become part of the SQL.
db::Result linhas(const QString& sql, const QString& v)
{
    return testConnection().exec(sql, {{QStringLiteral("v"), v}});
}

// The waiter and the extras arrive at the builder with a fixed label already joined to the typed
// value, so the escape has to work on composed text as well as on bare fields.
QByteArray ticketCozinha(const QString& v)
{
    restaurante::TicketCozinha t;
    t.mesa_delivery = QStringLiteral("DELIVERY");
    t.tipo_venda = QStringLiteral("D");
    t.nro_venda = 7;
    t.garcom = QStringLiteral("GARÇOM: ") + v;
    t.cliente = restaurante::ClienteTicket{v, v, v};
    restaurante::ItemTicketCozinha item;
    item.item = 1;
    item.produto = v;
    item.quantidade = QStringLiteral("1,000");
    item.extras << QStringLiteral("OBS.: ") + v;
    item.ingredientes << restaurante::IngredienteTicket{v, v, 1};
    t.itens << item;
    // The date is a constant, as in most of these helpers, so the hostile and the harmless run
    // differ only in `v`.
    return bytes(restaurante::MontaTicketCozinha(t, {48, false, true, QStringLiteral("01/02/2025 20:15")}));
}

// Numbers, dates and flags stay constant while the text fields take `v`; `tipo` is the caller's
// choice of sale type. The structs are filled by position, so a text field appended to one of them
// would stay empty here, and untested, until a value is added.
CupomPOS cupom(const QString& v, const QString& tipo)
{
    CupomPOS c;
    c.empresa = {v, v, v, v, v, v};
    c.venda.tipo_venda = tipo;
    c.venda.b_taxa_entrega = true;
    c.venda.descricao_mesa = v;
    c.venda.nome_vendedor = v;
    c.venda.nome_cliente = v;
    c.venda.endereco = v;
    c.venda.observacoes = v;
    c.cliente = CupomPOSCliente{v, v, v, v, v, v, v, v, v, v, v};
    c.itens << CupomPOSItem{v, 10, 1, 10, {v}};
    c.itensFracionados << CupomPOSItemFracionado{1, v, 5, QStringLiteral("1/2"), 5, {v}};
    c.pagamentos << CupomPOSPagamento{v, 10};
    c.parcelasFiado << CupomPOSParcela{v, QDate(2025, 3, 1), 10};
    return c;
}

// Covers three receipts with one body: "M" with preConta true is the pre-bill, "P" and "D" with it
// false are the closing and the delivery receipts. The delivery person comes in through the
// options, not through the coupon.
QByteArray recibo(const QString& v, const QString& tipo, bool preConta)
{
    OpcoesCupomPOS o;
    o.entregador_delivery = v;
    o.Pre_Fechamento = preConta;
    return bytes(MontaTextoCupomPOS(cupom(v, tipo), o, {v, {}, {}}, 48));
}

// One item is enough: its two text fields, the note, the names and the company block all carry
// `v`.
QByteArray orcamento(const QString& v)
{
    orcamentos::ImpressaoOrcamento o;
    o.id_orcamento = 3;
    o.nome_cliente = v;
    o.nome_vendedor = v;
    o.observacao = v;
    o.itens << orcamentos::ItemImpressaoOrcamento{v, v, 1, 10, 0, 10};
    o.empresa = CupomPOSEmpresa{v, v, v, v, v, v};
    return bytes(orcamentos::TextoTermicoOrcamento(o, 0));
}

// The same single line feeds both the item list and TotaisComandas, so the totals printed agree
// with the items.
QByteArray juncao(const QString& v)
{
    restaurante::LinhaComanda l;
    l.id_venda = 1;
    l.numero_comanda = 40;
    l.descricao_produto = v;
    l.quantidade = 1;
    l.valor_unitario = 10;
    l.valor_total = 10;
    l.id_situacao = 4;
    l.observacoes = v;
    l.nome_garcom = v;
    return bytes(restaurante::TextoContaComandas({l}, restaurante::TotaisComandas({l}, true),
                                                 CupomPOSEmpresa{v, v, v, v, v, v}, 48, QString(), QString()));
}

// DadosRecibo is filled by position: the texts before the date, the date, then one more text.
// Inserting a field in the struct shifts these values, so this line must follow any change to its
// order.
QByteArray reciboReceber(const QString& v)
{
    backoffice::DadosRecibo d{v, v, v, v, v, v, v, v, v, v, v, v, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), v, {}};
    backoffice::ParcelaRecebimento p;
    p.documento = v;
    p.vencimento = QDate(2025, 3, 1);
    p.valor = 10;
    p.pagamento = 10;
    p.observacao = v;
    return bytes(backoffice::TextoReciboPagamento(d, {p}));
}

// Shared by the cash summary and the detailed report, so both get the value in the same session
// fields.
caixa::StatusCaixa statusCaixa(const QString& v)
{
    caixa::StatusCaixa c;
    c.terminal = c.nome_usuario = c.nome_usuario_fechamento = c.desc_status = c.observacao = v;
    return c;
}

// Builds the closing form. The totals come from a one-row result in which the payment form, the
// movement type and the sale type all hold `v`.
QByteArray aberturaFechamento(const QString& v)
{
    caixa::ImpressaoAberturaFechamento i;
    i.titulo = QStringLiteral("FECHAMENTO DE CAIXA");
    i.fechamento = true;
    i.usuario_abertura = i.usuario_fechamento = i.terminal = i.observacao = v;
    i.totalizador = linhas(QStringLiteral("select :v::text as descricao_forma, :v::text as tipo_movimento, "
                                          " :v::text as tipo_venda, 10.0 as valor_total"),
                           v);
    return bytes(caixa::TextoCaixaAberturaFechamento(i));
}

// Each section gets a one-row result, because a section without rows would give its text no chance
// to reach the paper.
QByteArray caixaDetalhado(const QString& v)
{
    caixa::DadosCaixaDetalhado d;
    d.caixa = statusCaixa(v);
    d.produtosPorFaturamento = linhas(
        QStringLiteral("select :v::text as descricao_produto, 1.0 as qtde_item, 10.0 as valor_total_item"), v);
    d.produtosPorCategoria = linhas(
        QStringLiteral("select :v::text as descricao_categoria, 1.0 as qtde_item, 10.0 as valor_total_item"), v);
    d.formasPagamento = linhas(QStringLiteral("select :v::text as descricao_forma, 10.0 as valor_total"), v);
    d.suprimentos = linhas(QStringLiteral("select :v::text as observacao, 10.0 as valor"), v);
    d.retiradas = linhas(QStringLiteral("select :v::text as observacao, 10.0 as valor"), v);
    // now() differs between the two runs, which does no harm: the comparison counts commands and
    // never looks at the printed time.
    d.cancelados = linhas(QStringLiteral("select :v::text as local_venda, :v::text as descricao_produto, "
                                         " 1.0 as qtde_item, 10.0 as valor_total, :v::text as motivo, "
                                         " now() as data_venda"),
                          v);
    return bytes(caixa::TextoCaixaDetalhado(d));
}

// The value goes into the line's code, description and both stock names, and once more as an
// argument of the printout itself.
QByteArray transferencia(const QString& v)
{
    cadastros::LinhaTransferencia l;
    l.codigo = l.descricao = l.estoque_origem = l.estoque_destino = v;
    l.qtd_estoque_transferido = 2;
    return bytes(cadastros::textoTransferencia({l}, 0, v, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), 48));
}

// The one printout here that does not go through bytes(): the extract drives a printer object
// itself, so a fake port records what is sent and the log's bytes are returned.
QByteArray extratoCfe(const QString& v)
{
    TQvxPosPrinter impressora;
    impressora.SetModelo(escpos::PosModelo::ppEscPosEpson);
    impressora.ColunasFonteNormal = 48;
    impressora.CortaPapel = true;
    impressora.SetPorta(QStringLiteral("/dev/usb/lp0"));
    const auto log = useFakePort(impressora);
    TQvxSATExtratoESCPOS extrato;
    extrato.SetPosPrinter(&impressora);
    extrato.ImprimeQRCodeLateral = false;
    cfe::TCFe c;
    // The sample document is filled first and its texts replaced afterwards; in the other order
    // the sample could overwrite the hostile values.
    CFeCompleto007(c);
    const std::string s = v.toStdString();
    c.Dest.xNome = s;
    c.Emit.xFant = s;
    // Every item of the sample is overwritten, so no product line keeps its harmless name.
    for (int i = 0; i < c.Det.Count(); ++i)
        c.Det[i].Prod.xProd = s;
    c.Entrega.xLgr = s;
    c.Entrega.xBairro = s;
    c.Entrega.xMun = s;
    c.InfAdic.infCpl = s;
    extrato.ImprimirExtrato(&c);
    return log->all();
}

// The expected commands are measured from a harmless run instead of written down, so a layout
// change needs no new numbers here. The two checks need each other: dropping the typed text
// altogether would satisfy the count, and printing it with its raw bytes would satisfy the search.
TEST(TextoImpressoras, TypedTextNeverBecomesAPrinterCommandOnAnyReceiptPrintout)
{
    testConnection();
    // A new receipt printout is covered only once it is added here. The names label failures, and
    // "caixa detalhado" is also compared below to choose the expected text, so renaming it changes
    // the check.
    const QList<std::pair<const char*, Printout>> impressos = {
        {"ticket da cozinha", ticketCozinha},
        {"pré-conta", [](const QString& v) { return recibo(v, QStringLiteral("M"), true); }},
        {"cupom de fechamento", [](const QString& v) { return recibo(v, QStringLiteral("P"), false); }},
        {"cupom do delivery", [](const QString& v) { return recibo(v, QStringLiteral("D"), false); }},
        {"orçamento", orcamento},
        {"junção de comandas", juncao},
        {"recibo de contas a receber", reciboReceber},
        {"abertura e fechamento de caixa", aberturaFechamento},
        {"resumo do caixa", [](const QString& v) { return bytes(caixa::TextoResumoCaixa(statusCaixa(v), 48)); }},
        {"caixa detalhado", caixaDetalhado},
        {"transferência de estoque", transferencia},
        {"extrato do CF-e", extratoCfe},
    };
    for (const auto& [nome, impresso] : impressos) {
        SCOPED_TRACE(nome);
        const QByteArray hostil = impresso(kHostil);
        // Once its three control bytes are gone the hostile value is 36 characters long, the same
        // as the harmless one, so both fill columns and wrap alike and a difference in the counts
        // comes from the typed text acting as a command.
        EXPECT_EQ(comandos(hostil), comandos(impresso(kInofensivo)));
        // the detailed report's columns (27 at most) cut the value short
        const QByteArray esperado = QByteArray(nome) == "caixa detalhado" ? kImpresso.left(24) : kImpresso;
        // The search needs the text unbroken, so a layout that wraps inside its 36 characters
        // fails. For the detailed report, the first 24 characters are "A</corte_total><qrcode>Q",
        // which still hold a whole cut tag and a whole QR opening tag. The text is plain ASCII, so
        // the printer's code page does not alter it.
        EXPECT_TRUE(hostil.contains(esperado)) << "the typed text, as typed, without its control bytes";
    }
}

// Checks the escape itself, apart from any layout: a "<" becomes the tag </menor>, which the
// encoder prints as "<" again, and a removed control byte leaves the letters around it in place.
TEST(TextoImpressoras, TheEscapeDropsControlBytesAndKeepsLineBreaksOnlyWhereAskedTo)
{
    // `linha` is what escaparTexto must give and `linhas` what escaparTextoLinhas must give. They
    // differ only for the value with CR LF: the first joins "SEM" and "CEBOLA" with no space, the
    // second keeps the break, and both drop the tab.
    struct Caso {
        QString valor, linha, linhas;
    };
    // DEL (0x7f) and 0x9b lie outside the range below 0x20, so a filter that tested only for that
    // range would let them through.
    const QChar esc(0x1b), gs(0x1d), fs(0x1c), dle(0x10), del(0x7f), c1(0x9b);
    for (const Caso& c : {
             Caso{QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("ANA")},
             Caso{QStringLiteral("A<B"), QStringLiteral("A</menor>B"), QStringLiteral("A</menor>B")},
             Caso{QString(esc) + QStringLiteral("@A") + gs + QStringLiteral("V") + QChar(1) + fs + dle + del + c1,
                  QStringLiteral("@AV"), QStringLiteral("@AV")},
             Caso{QStringLiteral("SEM\r\nCEBOLA\tX"), QStringLiteral("SEMCEBOLAX"), QStringLiteral("SEM\r\nCEBOLAX")},
             Caso{QStringLiteral("Ç ã é"), QStringLiteral("Ç ã é"), QStringLiteral("Ç ã é")},
         }) {
        EXPECT_EQ(escpos::escaparTexto(c.valor), c.linha) << c.valor.toStdString();
        EXPECT_EQ(escpos::escaparTextoLinhas(c.valor), c.linhas) << c.valor.toStdString();
    }
}

}  // namespace
}  // namespace qvx::test
