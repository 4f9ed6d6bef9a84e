/*
 * Lays out the pre-bill or the closing receipt of a table or tab as a report document, from a
 * receipt record whose amounts arrive already computed: the code here formats them and adds none
 * up. Bands are added from top to bottom: title, customer block, column heads, one detail row per
 * item line, totals, payments, instalments and footer. The pre_fechamento flag picks wording and
 * blocks along the way. Band heights are fixed numbers matched to 4-unit text lines, so a line
 * added to a band may need a larger height there too.
 */
#include "restaurant/fechamento/relatorio_conta.h"

#include <memory>

#include "platform/brformat.h"
#include "platform/report/report_fonts.h"
#include "sales/fechamento/cupom_fechamento.h"

namespace qvx::restaurante {
namespace {

QString dinheiro(double valor) { return br::formatFloat(QStringLiteral("#,##0.00"), valor); }
// In this pattern mm is the month and nn the minutes; mm after the hour would not mean minutes.
QString dataHora(const QDateTime& d) { return br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d); }

}  // namespace

QString RotuloCouvert(const QString& mensagem)
{
    // Trimming serves the test alone: a label with text is returned as it came, outer spaces
    // included.
    return mensagem.trimmed().isEmpty() ? QStringLiteral("Couvert (+):") : mensagem;
}

report::Document RelatorioContaMesa(const CupomPOS& cupom, const VariaveisConta& variaveis, bool pre_fechamento)
{
    using report::font;
    report::Document doc(report::PageFormat::custom(80, 448).setMargins({5, 10, 3, 10}));
    // All widths derive from w, and the right-hand columns are measured back from it, so a change
    // of margins is taken up by the label and description columns.
    const double w = doc.contentWidth();
    // Hands back the element so that a caller can go on setting it, as the footer does with
    // grow().
    const auto texto = [&](report::Band& b, double y, const QString& t, bool negrito = false,
                           Qt::Alignment a = Qt::AlignLeft) -> report::TextElement& {
        return b.text(QRectF(0, y, w, 4), t).font(font(7, negrito)).align(a | Qt::AlignVCenter);
    };
    const auto valor = [&](report::Band& b, double y, const QString& rotulo, const QString& numero,
                           bool negrito = false) {
        // The label is bold in any case; negrito reaches the number alone, which sets the grand
        // total apart.
        b.text(QRectF(0, y, w - 25, 4), rotulo).font(font(7, true)).align(Qt::AlignRight | Qt::AlignVCenter);
        b.text(QRectF(w - 25, y, 25, 4), numero).font(font(7, negrito)).align(Qt::AlignRight | Qt::AlignVCenter);
    };
    const CupomPOSVenda& v = cupom.venda;

    // The y cursor ends at 29.5 for the table line (six steps of 4, the rule at +4.5, then +1).
    // The pre-bill's customer line follows at 33.5 and ends at 37.5, within its 46.
    report::Band& titulo = doc.addTitle(pre_fechamento ? 46 : 42);
    double y = 0;
    texto(titulo, y, QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***"), true, Qt::AlignHCenter);
    texto(titulo, y += 4, QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"), true, Qt::AlignHCenter);
    texto(titulo, y += 4, cupom.empresa.emp_003, true, Qt::AlignHCenter);
    texto(titulo, y += 4, QStringLiteral("CNPJ: ") + cupom.empresa.emp_004);
    texto(titulo, y += 4, QStringList{cupom.empresa.cep_004, cupom.empresa.emp_007}.join(QStringLiteral(", ")));
    texto(titulo, y += 4, cupom.empresa.cep_003);
    texto(titulo, y += 4, QStringLiteral("Fone.: ") + cupom.empresa.emp_013);
    titulo.rule(y += 4.5);
    texto(titulo, y += 1, v.descricao_mesa, true);
    if (pre_fechamento) {
        texto(titulo, y += 4, QStringLiteral("Cliente: ") + v.observacoes);
    } else {
        // Shares the line of descricao_mesa, in the right half, so y is not advanced.
        titulo.text(QRectF(w / 2, y, w / 2, 4), QStringLiteral("Cupom: ") + v.numero_cupom)
            .font(font(7))
            .align(Qt::AlignRight | Qt::AlignVCenter);
        titulo.rule(y + 4.5);
    }

    // The pre-bill has its customer line in the title already; the receipt gets this block only if
    // the record carries a customer.
    if (!pre_fechamento && cupom.cliente) {
        const CupomPOSCliente& c = *cupom.cliente;
        // Six lines of 4 end at 24, inside the 25.
        report::Band& cliente = doc.addTitle(25);
        const QStringList linhas{QStringLiteral("Cliente: ") + c.nome, QStringLiteral("Endereço: ") + c.endereco,
                                 QStringLiteral("Bairro: ") + c.bairro, QStringLiteral("Cidade: ") + c.cidade_desc,
                                 QStringLiteral("Telefone: ") + c.telefone1, QStringLiteral("CPF: ") + c.cpf};
        for (int k = 0; k < linhas.size(); ++k)
            texto(cliente, 4.0 * k, linhas[k]);
    }

    report::Band& colunas = doc.addColumnHeader(14);
    texto(colunas, 0, QStringLiteral("Abertura: ") + dataHora(v.data_abertura));
    texto(colunas, 4, QStringLiteral("Fechamento: ") + dataHora(v.data_atual));
    colunas.rule(8.5);
    // The three number columns take 14 + 12 + 16 = 42 from the right edge. The detail cells below
    // repeat these positions and widths, so both sets must change together.
    colunas.text(QRectF(0, 9, w - 42, 4), pre_fechamento ? QStringLiteral("Descrição dos produtos")
                                                         : QStringLiteral("Descrição"))
        .font(font(7, true));
    colunas.text(QRectF(w - 42, 9, 14, 4), QStringLiteral("Valor")).font(font(7, true)).align(Qt::AlignRight);
    colunas.text(QRectF(w - 28, 9, 12, 4), QStringLiteral("Qtde.")).font(font(7, true)).align(Qt::AlignRight);
    colunas.text(QRectF(w - 16, 9, 16, 4), QStringLiteral("Total")).font(font(7, true)).align(Qt::AlignRight);
    colunas.rule(13.5);

    // The cells read their text through callbacks held by the document, which outlives this
    // function. Shared ownership keeps the lines alive for them; a reference to a local list would
    // dangle.
    const auto linhas = std::make_shared<const QList<fechamento::LinhaItemCupom>>(
        fechamento::LinhasItensCupom(cupom, true));
    // The row count equals the list size, which keeps c.row within range for at().
    report::DetailBand& detalhe = doc.addDetail(4, int(linhas->size()));
    const auto coluna = [&](const QRectF& r, auto campo, Qt::Alignment a) {
        detalhe.text(r, [linhas, campo](const report::Context& c) { return campo(linhas->at(c.row)); })
            .font(font(7))
            .align(a | Qt::AlignVCenter);
    };
    coluna(QRectF(0, 0, w - 42, 4), [](const fechamento::LinhaItemCupom& l) { return l.descricao; }, Qt::AlignLeft);
    coluna(QRectF(w - 42, 0, 14, 4), [](const fechamento::LinhaItemCupom& l) { return l.valor; }, Qt::AlignRight);
    coluna(QRectF(w - 28, 0, 12, 4), [](const fechamento::LinhaItemCupom& l) { return l.quantidade; },
           Qt::AlignRight);
    coluna(QRectF(w - 16, 0, 16, 4), [](const fechamento::LinhaItemCupom& l) { return l.total; }, Qt::AlignRight);

    // Eight lines starting at 1 end at 33 in the pre-bill; the receipt has the closing discount as
    // a ninth and ends at 37.
    report::Band& totais = doc.addSummary(pre_fechamento ? 38 : 42);
    totais.rule(0.5);
    double yt = 1;
    valor(totais, yt, QStringLiteral("Sub Total:"), dinheiro(v.total_itens));
    valor(totais, yt += 4, pre_fechamento ? QStringLiteral("Desconto nos itens (-):") : QStringLiteral("Desconto nos itens:"),
          dinheiro(v.valor_desconto_itens));
    if (!pre_fechamento)
        valor(totais, yt += 4, QStringLiteral("Desconto (-):"), dinheiro(v.desconto));
    valor(totais, yt += 4, QStringLiteral("Taxa de Serviço (+):"), dinheiro(v.valor_tx));
    valor(totais, yt += 4, RotuloCouvert(variaveis.sMensagemCouvert), dinheiro(v.total_couvert));
    valor(totais, yt += 4, QStringLiteral("Total:"), dinheiro(v.valor_total_venda), true);
    valor(totais, yt += 4, QStringLiteral("Qtde. de itens:"), br::formatFloat(QStringLiteral("0"), v.nro_itens));
    valor(totais, yt += 4, QStringLiteral("Qtde. de Pessoas:"), br::formatFloat(QStringLiteral("0"), v.nro_pessoas));
    valor(totais, yt += 4, QStringLiteral("Total por pessoa:"), dinheiro(v.valor_pessoa));

    // One line per payment plus one for the change. With two payments the height is 14, and the
    // change sits at 9 to 13; the pre-bill leaves that last line empty.
    report::Band& pagamentos = doc.addSummary(4.0 * (cupom.pagamentos.size() + 1) + 2);
    pagamentos.rule(0.5);
    double yp = 1;
    for (const CupomPOSPagamento& p : cupom.pagamentos) {
        valor(pagamentos, yp, p.desc_formapag, dinheiro(p.valor));
        yp += 4;
    }
    if (!pre_fechamento)
        valor(pagamentos, yp, QStringLiteral("Troco"), dinheiro(v.valor_troco));

    // Called between the payments and the footer, so the instalments join the document at that
    // point.
    if (!pre_fechamento)
        fechamento::AcrescentaParcelasFiado(doc, cupom.parcelasFiado);

    report::Band& rodape = doc.addSummary(8);
    rodape.rule(0.5);
    texto(rodape, 1.5, variaveis.sMensagemTxServico, true, Qt::AlignHCenter).grow();
    rodape.rule(6);
    return doc;
}

}  // namespace qvx::restaurante
