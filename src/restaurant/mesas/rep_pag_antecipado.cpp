/*
 * Collects the values of an advance-payment receipt and lays them out in two forms, marked-up text
 * and a drawn document. DadosReciboAntecipado does all the database reading and fills a
 * ReciboPagamentoAntecipado, which either TextoPagAntecipado or RepPagAntecipado then renders
 * without further queries. The two layouts carry the same captions in the same order, so a change
 * to one has to be repeated in the other.
 */
#include "restaurant/mesas/rep_pag_antecipado.h"

#include <QStringList>

#include "platform/brformat.h"
#include "platform/escpos/pos_tags.h"
#include "platform/report/report_fonts.h"
#include "restaurant/fechamento/dados_conta.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {
namespace {

// The moment on the receipt is the payment's, printed while the table is still open: it is
// no closing.
const QString kRotuloMomento = QStringLiteral("Data do pagamento: ");

}  // namespace

ReciboPagamentoAntecipado DadosReciboAntecipado(int id_venda, const QString& forma, double valor)
{
    ReciboPagamentoAntecipado r;
    // nullif turns an empty text into null, so the name falls back from emp_003 to emp_002, and
    // concat_ws drops a missing address part together with its " - ".
    const db::Result e = db::mainConnection().exec(
        QStringLiteral("select coalesce(nullif(emp_003, ''), emp_002), concat_ws(' - ', nullif(cep_004, ''), "
                       "  nullif(cep_003, '')), coalesce(emp_013, '') from empresas where emp_001 = :emp"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    if (e.rowCount()) {
        r.empresa = e.text(0, 0);
        r.endereco = e.text(0, 1);
        r.telefone = e.text(0, 2);
    }
    // When the query gives no sale, the table, customer and both times stay unset and the receipt
    // is still built.
    if (const auto t = qrVendaMesaRep(id_venda, RecProj.iEmp, false, 0, 0, 0)) {
        r.mesa = t->descricao_mesa;
        r.cliente = t->obs_mesa;
        r.abertura = t->data_abertura;
        r.fechamento = t->data_atual;
    }
    const db::Result c = db::mainConnection().exec(
        QStringLiteral("select coalesce(nullif(v.nome_cliente, ''), c.cli_002, '') from venda v "
                       "left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    // The customer is chosen in order: the name on the sale, the registered customer's name, then
    // the obs_mesa text set above. An empty result must not erase that last one.
    if (c.rowCount() && !c.text(0, 0).isEmpty())
        r.cliente = c.text(0, 0);
    r.sFormaPag = forma;
    r.valor = valor;
    return r;
}

QString TextoPagAntecipado(const ReciboPagamentoAntecipado& r)
{
    // Free text is escaped because the lines are markup: a name containing "<n>" would otherwise
    // be taken as a tag.
    const auto x = [](const QString& texto) { return escpos::escaparTexto(texto); };
    const auto hora = [](const QDateTime& d) {
        return d.isValid() ? br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d) : QString();
    };
    QStringList l;
    // Each entry becomes one line of the output; the two empty ones put blank lines between the
    // receipt and the cut.
    l << QStringLiteral("</zera></ce>") << QStringLiteral("<n>*** CUPOM PARA SIMPLES CONFERENCIA ***</n>")
      << QStringLiteral("<n>*** NAO É DOCUMENTO FISCAL ***</n>") << QStringLiteral("<e>") + x(r.empresa) + QStringLiteral("</e>")
      << x(r.endereco) << QStringLiteral("Fone.: ") + x(r.telefone) << QStringLiteral("</linha_simples></ae>")
      << QStringLiteral("<n>") + x(r.mesa) + QStringLiteral("</n>") << QStringLiteral("Cliente: ") + x(r.cliente)
      << QStringLiteral("Abertura: ") + hora(r.abertura) << kRotuloMomento + hora(r.fechamento)
      << QStringLiteral("</linha_simples></ce>") << QStringLiteral("<n>*** RECIBO DE PAGAMENTO ***</n></ae>")
      << x(r.sFormaPag) << QStringLiteral("<n>") + br::money(r.valor) + QStringLiteral("</n>")
      << QStringLiteral("</linha_simples>") << QString() << QString() << QStringLiteral("</corte_total>");
    return l.join(QLatin1Char('\n'));
}

report::Document RepPagAntecipado(const ReciboPagamentoAntecipado& r)
{
    using report::font;
    // The width is read after the margins are set, so boxes starting at 0 with width w span the
    // content area.
    report::Document doc(report::PageFormat::roll(80).setMargins({3, 3, 3, 3}));
    const double w = doc.contentWidth();
    const auto hora = [](const QDateTime& d) {
        return d.isValid() ? br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d) : QString();
    };
    // Positions count from the top of the band. The last box ends at 70 + 6 = 76, within the
    // height of 86; rows added below it have to fit in the rest or the height must grow.
    report::Band& b = doc.addTitle(86);
    b.text(QRectF(0, 0, w, 5), QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** ")).font(font(8, true))
        .align(Qt::AlignCenter);
    b.text(QRectF(0, 5, w, 5), QStringLiteral("*** NAO É DOCUMENTO FISCAL ***")).font(font(8, true)).align(Qt::AlignCenter);
    b.text(QRectF(0, 12, w, 6), r.empresa).font(font(10, true)).align(Qt::AlignCenter);
    b.text(QRectF(0, 18, w, 5), r.endereco).font(font(8)).align(Qt::AlignCenter);
    b.text(QRectF(0, 23, w, 5), QStringLiteral("Fone.: ") + r.telefone).font(font(8)).align(Qt::AlignCenter);
    b.rule(29);
    b.text(QRectF(0, 31, w, 6), r.mesa).font(font(10, true));
    b.text(QRectF(0, 37, w, 5), QStringLiteral("Cliente: ") + r.cliente).font(font(8));
    b.text(QRectF(0, 42, w, 5), QStringLiteral("Abertura: ") + hora(r.abertura)).font(font(8));
    b.text(QRectF(0, 47, w, 5), kRotuloMomento + hora(r.fechamento)).font(font(8));
    b.rule(53);
    b.text(QRectF(0, 56, w, 6), QStringLiteral("*** RECIBO DE PAGAMENTO ***")).font(font(10, true))
        .align(Qt::AlignCenter);
    b.text(QRectF(0, 64, w, 6), r.sFormaPag).font(font(9));
    b.text(QRectF(0, 70, w, 6), br::money(r.valor))
        .font(font(9, true));
    return doc;
}

}  // namespace qvx::restaurante
