/*
 * Prepares and prints the receipt of a delivery order. MontaCupomEntrega gathers the sale, client,
 * items, payments and credit instalments into a CupomPOS, and ImprimeCupomEntrega sends that
 * either to the receipt printer's own routine or, as a page built by RelatorioCupomEntrega, to a
 * report job. The terminal's settings, read by LeConfigCupomEntrega, choose between the two. Data
 * is loaded before printing starts, so both outputs work from the same filled receipt.
 */
#include "restaurant/entrega/entrega_cupom.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_job.h"
#include "platform/text/colunas.h"
#include "restaurant/fechamento/dados_conta.h"
#include "sales/fechamento/cupom_fechamento.h"
#include "shell/db/connection.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {

namespace {

// The characters of a line of the receipt's page, 80 mm at 7 points: a 48-column printer's.
constexpr int kColunasCupomEntrega = 48;

QString entregaDinheiro(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }

}  // namespace

// Reads the settings file again on each call, so a changed setting counts from the next call. The
// last argument of each read is the default for a missing key: page printing, no additional fee,
// header and footer printed.
ConfigCupomEntrega LeConfigCupomEntrega()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    ConfigCupomEntrega c;
    c.mensagem = LerStringConfig(QStringLiteral("EDMENSAGEMCUPOMDELIVERY"), arquivo, {});
    c.impressora = LerStringConfig(QStringLiteral("CAMIMPDELIVERY"), arquivo, {});
    // Just the value 1 selects the receipt printer; any other number prints by page.
    c.modo_pos = LerIntegerConfig(QStringLiteral("CXMODOIMPDELIVERY"), arquivo, 0) == 1;
    c.taxa_adicional = LerBooleanConfig(QStringLiteral("TAXAADICIONAL"), arquivo, false);
    c.suprimir_cabecalho_rodape = LerBooleanConfig(QStringLiteral("CKSUPRIMIRCABECALHORODAPEDELIVERY"), arquivo, false);
    return c;
}

// Identification, item total and item count come from the order's summary; discount, delivery fee,
// total and change come from the closing values. The total is therefore the one worked out by
// valor_total_venda(), not a sum made here. The company, client, items and instalments are loaded
// by their own routines, so the main database connection must be open.
CupomPOS MontaCupomEntrega(const ResumoEntrega& s, const ValoresFechamentoMesa& valores,
                           const QList<fechamento::ParcelaPagamento>& parcelas, bool taxa_adicional)
{
    CupomPOS cupom;
    cupom.empresa = CarregaEmpresaCupomPOS(db::mainConnection(), RecProj.iEmp);
    CupomPOSVenda& v = cupom.venda;
    v.tipo_venda = QStringLiteral("D");
    v.data_abertura = s.data_abertura;
    v.data_atual = s.data_atual;
    v.nro_venda = QString::number(s.nro_venda);
    // An order without a coupon number prints a blank after the label rather than 0.
    v.numero_cupom = s.numero_cupom > 0 ? QString::number(s.numero_cupom) : QString();
    v.id_venda = s.id_venda;
    v.b_taxa_entrega = s.b_taxa_entrega;
    v.nome_cliente = s.nome_cliente;
    v.endereco = s.endereco;
    v.observacoes = s.observacoes;
    v.total_itens = s.valor_venda;
    v.valor_desconto_itens = s.valor_desconto_itens;
    v.desconto = valores.desconto;
    v.valor_tx = valores.valor_tx;
    v.valor_total_venda = valores.valor_total_venda();
    v.nro_itens = s.nro_itens;
    v.valor_troco = valores.valor_troco;
    // Without a registered client the optional stays empty, while the name and address already
    // copied into the sale still print.
    if (s.id_cliente > 0)
        cupom.cliente = fechamento::ClienteCupom(s.id_cliente);
    ItensContaCupom(cupom, s.id_venda, false, taxa_adicional ? 1 : 0);
    for (const fechamento::ParcelaPagamento& p : parcelas)
        cupom.pagamentos.append({p.desc_formapag, p.valor});
    cupom.parcelasFiado = fechamento::ParcelasFiadoCupom(s.id_venda);
    return cupom;
}

// Builds the page from top to bottom: optional company header, order and client, items, totals,
// instalments, footer. Positions are in millimetres from the top of each band and text rows are 4
// high, so adding a row means raising the height given to its band as well.
report::Document RelatorioCupomEntrega(const CupomPOS& cupom, const QString& mensagem, const QString& entregador,
                                       bool cabecalho_rodape)
{
    using report::font;
    report::Document doc(report::PageFormat::custom(80, 448).setMargins({5, 10, 3, 10}));
    const double w = doc.contentWidth();
    const auto texto = [&](report::Band& b, double y, const QString& t, bool negrito = false,
                           Qt::Alignment a = Qt::AlignLeft) -> report::TextElement& {
        return b.text(QRectF(0, y, w, 4), t).font(font(7, negrito)).align(a | Qt::AlignVCenter);
    };
    // The label takes the width up to the last 25 mm and the number takes those 25, both aligned
    // right. The label is in bold either way; negrito affects the number alone.
    const auto valor = [&](report::Band& b, double y, const QString& rotulo, const QString& numero,
                           bool negrito = false) {
        b.text(QRectF(0, y, w - 25, 4), rotulo).font(font(7, true)).align(Qt::AlignRight | Qt::AlignVCenter);
        b.text(QRectF(w - 25, y, 25, 4), numero).font(font(7, negrito)).align(Qt::AlignRight | Qt::AlignVCenter);
    };
    const CupomPOSVenda& v = cupom.venda;
    // An empty client stands in when none was loaded, so the fields below print their labels with
    // blank values.
    const CupomPOSCliente c = cupom.cliente.value_or(CupomPOSCliente{});

    if (cabecalho_rodape) {
        // Seven rows of 4 start at 0 and end at 28, and the rule at 28.5 still fits in the 30.
        report::Band& titulo = doc.addTitle(30);
        double y = 0;
        texto(titulo, y, QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), true, Qt::AlignHCenter);
        texto(titulo, y += 4, QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"), true, Qt::AlignHCenter);
        texto(titulo, y += 4, cupom.empresa.emp_003, true, Qt::AlignHCenter);
        texto(titulo, y += 4, QStringList{cupom.empresa.cep_004, cupom.empresa.emp_007}.join(QStringLiteral(", ")));
        texto(titulo, y += 4, cupom.empresa.cep_003);
        texto(titulo, y += 4, QStringLiteral("Fone.: ") + cupom.empresa.emp_013);
        texto(titulo, y += 4, QStringLiteral("CNPJ: ") + cupom.empresa.emp_004);
        titulo.rule(y + 4.5);
    }
    // The fields keep their place even when blank. Phones are joined without dropping empty ones,
    // so a missing second phone leaves two separators side by side.
    const QStringList campos{QStringLiteral("CLIENTE: ") + v.nome_cliente,
                             QStringLiteral("END.: ") + v.endereco,
                             QStringLiteral("NRO.: ") + c.endereco_numero + QStringLiteral("  COMPL.: ") +
                                 c.endereco_complemento,
                             QStringLiteral("BAIRRO: ") + c.bairro,
                             QStringLiteral("CIDADE: ") + c.cidade_desc,
                             QStringLiteral("PONTO DE REFERÊNCIA: ") + c.endereco_referencia,
                             QStringLiteral("TELEFONES: ") + QStringList{c.telefone1, c.telefone2, c.celular1}.join(
                                                                  QStringLiteral(" | ")),
                             QStringLiteral("OBS.: ") + v.observacoes};
    // each field broken between words to the receipt's 48 columns, as the items are, the
    // band as tall as its lines
    QStringList linhas;
    for (const QString& campo : campos)
        for (const std::string& l : QuebraLinhas(campo.toStdString(), kColunasCupomEntrega))
            linhas << QString::fromStdString(l);
    // The height follows the number of wrapped lines. With eight lines it is 12.5 + 32 + 13.5 =
    // 58: the first rule is at 12.5, the lines start at 16.5 through 44.5, and the closing rule is
    // at 49.
    report::Band& pedido = doc.addTitle(12.5 + 4.0 * linhas.size() + 13.5);
    double y = 0;
    texto(pedido, y, v.nro_venda + QStringLiteral(" (DELIVERY)"), true, Qt::AlignHCenter);
    texto(pedido, y += 4, QStringLiteral("Data: ") + br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), v.data_atual));
    texto(pedido, y += 4, QStringLiteral("Venda: ") + v.nro_venda + QStringLiteral("   Cupom: ") + v.numero_cupom);
    pedido.rule(y += 4.5);
    for (const QString& l : linhas)
        texto(pedido, y += 4, l);
    pedido.rule(y + 4.5);

    // The last three columns take 14 + 12 + 16 = 42 mm and the description gets the rest. The
    // detail band below repeats these rectangles, so a width changed here must be changed there
    // too.
    report::Band& colunas = doc.addColumnHeader(5);
    colunas.text(QRectF(0, 0, w - 42, 4), QStringLiteral("Descrição do Item")).font(font(7, true));
    colunas.text(QRectF(w - 42, 0, 14, 4), QStringLiteral("Valor")).font(font(7, true)).align(Qt::AlignRight);
    colunas.text(QRectF(w - 28, 0, 12, 4), QStringLiteral("Qtde.")).font(font(7, true)).align(Qt::AlignRight);
    colunas.text(QRectF(w - 16, 0, 16, 4), QStringLiteral("Total")).font(font(7, true)).align(Qt::AlignRight);
    colunas.rule(4.5);
    // Shared ownership lets the detail callbacks read the item lines after this function has
    // returned.
    const auto itens =
        std::make_shared<const QList<fechamento::LinhaItemCupom>>(fechamento::LinhasItensCupom(cupom, true));
    report::DetailBand& detalhe = doc.addDetail(4, int(itens->size()));
    // The inner callback copies the list pointer and the field getter, since it can run after this
    // function's locals are gone. The outer lambda may capture by reference because it is used
    // just here.
    const auto coluna = [&](const QRectF& r, auto campo, Qt::Alignment a) {
        detalhe.text(r, [itens, campo](const report::Context& k) { return campo(itens->at(k.row)); })
            .font(font(7))
            .align(a | Qt::AlignVCenter);
    };
    coluna(QRectF(0, 0, w - 42, 4), [](const fechamento::LinhaItemCupom& l) { return l.descricao; }, Qt::AlignLeft);
    coluna(QRectF(w - 42, 0, 14, 4), [](const fechamento::LinhaItemCupom& l) { return l.valor; }, Qt::AlignRight);
    coluna(QRectF(w - 28, 0, 12, 4), [](const fechamento::LinhaItemCupom& l) { return l.quantidade; },
           Qt::AlignRight);
    coluna(QRectF(w - 16, 0, 16, 4), [](const fechamento::LinhaItemCupom& l) { return l.total; }, Qt::AlignRight);

    // Seven fixed rows plus one for each payment. With two payments the height is 4 * 9 + 2 = 38,
    // and the last row, the change, runs from 33 to 37.
    report::Band& totais = doc.addSummary(4.0 * (7 + cupom.pagamentos.size()) + 2);
    totais.rule(0.5);
    double yt = 1;
    valor(totais, yt, QStringLiteral("Sub Total:"), entregaDinheiro(v.total_itens));
    valor(totais, yt += 4, QStringLiteral("Taxa de Entrega (+):"), entregaDinheiro(v.valor_tx));
    valor(totais, yt += 4, QStringLiteral("Desconto (-):"), entregaDinheiro(v.desconto));
    valor(totais, yt += 4, QStringLiteral("Desconto nos itens:"), entregaDinheiro(v.valor_desconto_itens));
    valor(totais, yt += 4, QStringLiteral("Qtde. de itens:"), br::formatFloat(QStringLiteral("0"), v.nro_itens));
    valor(totais, yt += 4, QStringLiteral("TOTAL DO PEDIDO:"), entregaDinheiro(v.valor_total_venda), true);
    for (const CupomPOSPagamento& p : cupom.pagamentos)
        valor(totais, yt += 4, QStringLiteral("TOTAL EM ") + p.desc_formapag, entregaDinheiro(p.valor));
    valor(totais, yt += 4, QStringLiteral("TROCO SOLICITADO"), entregaDinheiro(v.valor_troco), true);

    fechamento::AcrescentaParcelasFiado(doc, cupom.parcelasFiado);

    // The footer is taller with the header switched on because it then carries the version row
    // too.
    report::Band& rodape = doc.addSummary(cabecalho_rodape ? 14 : 6);
    rodape.rule(0.5);
    double yr = 1;
    // The first row stays reserved when there is no message: yr isn't moved up, so the next row
    // starts at 5 either way.
    if (!mensagem.isEmpty())
        texto(rodape, yr, mensagem, true, Qt::AlignHCenter);
    if (cabecalho_rodape)
        texto(rodape, yr += 4, AmbienteCupomPOS().versao, false, Qt::AlignHCenter);
    // A deliverer's name takes precedence over the pickup notice. An order with a delivery fee and
    // no name to print gets neither line.
    if (!entregador.isEmpty())
        texto(rodape, yr += 4, QStringLiteral("Entregador: ") + entregador, true);
    else if (!v.b_taxa_entrega)
        texto(rodape, yr += 4, QStringLiteral("RETIRADA NO BALCÃO"), true);
    return doc;
}

// Returns false after showing the error when the page can't be built or printed; in receipt
// printer mode the result is that of ImprimeCupomPOS. The imprime callback takes the place of the
// real print in page mode and isn't used in the other.
bool ImprimeCupomEntrega(const CupomPOS& cupom, const ConfigCupomEntrega& config, const QString& nome_entregador,
                         bool com_entregador, int copias, const ImprimeRelatorioPagina& imprime)
{
    // Emptying the name here leaves it out of both outputs, even if the caller passed one.
    const QString entregador = com_entregador ? nome_entregador : QString();
    if (config.modo_pos) {
        OpcoesCupomPOS o;
        o.variacao_relatorio = 1;
        o.mensagem_final = config.mensagem;
        // This option is passed on as it stands, whereas RelatorioCupomEntrega takes the opposite
        // sense, whether to print the header and footer, and so gets it negated.
        o.suprimir_cabecalho_rodape_cupom = config.suprimir_cabecalho_rodape;
        o.entregador_delivery = entregador;
        return ImprimeCupomPOS(cupom, o, kLugarDelivery, copias, false,
                               NomeDoCupomPOS(cupom.venda, QStringLiteral("Cupom do delivery %1").arg(cupom.venda.nro_venda)));
    }
    try {
        report::ReportJob job(QStringLiteral("Delivery %1").arg(cupom.venda.nro_venda));
        const report::Document doc =
            RelatorioCupomEntrega(cupom, config.mensagem, entregador, !config.suprimir_cabecalho_rodape);
        // The document is built once and added once per copy; zero or fewer copies leave the job
        // empty.
        for (int i = 0; i < copias; ++i)
            job.add(doc);
        report::PrintSettings destino;
        destino.printerName = config.impressora;
        if (imprime)
            imprime(job, destino);
        else
            job.print(destino);
        return true;
    } catch (const report::ReportError& e) {
        mostrarErro(QStringLiteral("Não foi possível imprimir o cupom. Detalhes do erro:\r\n") + e.message());
        return false;
    }
}

}  // namespace qvx::restaurante
