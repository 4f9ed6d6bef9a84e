/*
 * Builds the lists of fiscal coupons and hands other report numbers to the outgoing invoices'
 * report. GeraRelatorioCFe is the entry: it reads two result sets beside the window, stops when
 * there are no coupons, then passes title and document to ExibeOuGravaRelatorio. Both queries
 * share one condition and one set of parameters, so the CSOSN totals cover the same documents as
 * the list. DocumentoCFeEmitidos only describes bands; their cells read the rows through a shared
 * copy when they are evaluated.
 */
#include "backoffice/relatorios/relatorio_cfe_emitidos.h"

#include <QDateTime>
#include <memory>
#include <stdexcept>

#include "backoffice/relatorios/consulta_relatorio.h"
#include "backoffice/relatorios/geracao_relatorio.h"
#include "backoffice/relatorios/relatorios_vendas.h"
#include "backoffice/relatorios/saida_relatorio.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "platform/brformat.h"
#include "platform/prompt.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_job.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::backoffice {
namespace {

using report::font;

// The numbers go to the database: they are bound as `:situacao` and compared with `sit_001`, so
// they can't be renumbered freely.
enum class Situacao { Emitidos = 1, Cancelados = 2 };

struct RelatorioCFe {
    int indice;
    Situacao situacao;
};

// The one table of coupon lists: routing, document state and registration all read it. A number
// added here is registered and queried at once; its title takes the CFe wording unless
// TituloRelatorioCFe treats it apart, as it does 10 and 11.
constexpr RelatorioCFe kRelatorios[] = {
    {6, Situacao::Emitidos}, {7, Situacao::Cancelados},   // SAT
    {8, Situacao::Emitidos}, {9, Situacao::Cancelados},   // NFC-e
    {10, Situacao::Emitidos}, {11, Situacao::Cancelados}, // ECF
    {23, Situacao::Emitidos}, {24, Situacao::Cancelados}, // MF-e
};

// Decides the route in GeraRelatorioCFe: true keeps the number here, false sends it to the
// invoices' report.
bool ehListaCupons(int indice_rel)
{
    for (const RelatorioCFe& r : kRelatorios)
        if (r.indice == indice_rel)
            return true;
    return false;
}

// Throws for a number outside the table. GeraRelatorioCFe tests with ehListaCupons first, but
// direct callers of ConsultaCFeEmitidos or TituloRelatorioCFe can meet the exception.
Situacao situacaoDo(int indice_rel)
{
    for (const RelatorioCFe& r : kRelatorios)
        if (r.indice == indice_rel)
            return r.situacao;
    throw std::invalid_argument(
        QStringLiteral("Relatório %1 de documentos fiscais não disponível.").arg(indice_rel).toStdString());
}

// The documents of a report: the company's, of the fiscal type, with an access key, issued
// in the period, either valid (closed, no cancellation key) or cancelled with a cancellation
// key, in the report's state. The period ends before the day after the last: a document of
// midnight belongs to the next month, as its file does.
const QString kCondicaoVendas = QStringLiteral(
    "v.ven_038 is not null\n"
    "   and v.emp_001 = :id_empresa\n"
    "   and upper(v.tipofiscal) = upper(:tipofiscal)\n"
    "   and v.ven_037 >= :DTINI and v.ven_037 < :DTFIM\n"
    "   and ((v.sit_001 = 1 and v.ven_034 is null) or (v.sit_001 = 2 and v.ven_034 is not null))\n"
    "   and v.sit_001 = :situacao\n");

// The left join keeps coupons with no registered customer; their name then comes from the sale
// itself. The shared condition names its columns through the alias `v`, so each query that appends
// it must call the sales table that. Ordering by sale number after the date keeps coupons of the
// same instant in a fixed order.
const QString kSqlCFeEmitidos = QStringLiteral(
    "select v.numero_cupom as nro_cupom, v.ven_001 as id_venda, v.ven_037 as data_emissao,\n"
    "       coalesce(c.cli_002, v.nome_cliente) as nome_cliente, v.ven_009 as valor, v.ven_024\n"
    "  from venda v\n"
    "  left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001\n"
    " where ") + kCondicaoVendas + QStringLiteral(" order by v.ven_037, v.ven_001");

// The products' totals per CSOSN over the live items of the same documents.
const QString kSqlCFeEmitidosItens = QStringLiteral(
    "select m.cso_codigo, sum(vi.ite_005) as total\n"
    "  from vendaitem vi\n"
    "  join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001\n"
    "  join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001\n"
    " where vi.sit_001 in (1, 4)\n"
    "   and ") + kCondicaoVendas + QStringLiteral(" group by m.cso_codigo\n order by m.cso_codigo");

constexpr double kLinha = 4.5;
constexpr double kFonte = 8;

QString valor(double v) { return br::formatFloat(QStringLiteral("#,##0.00"), v); }

// Widths and positions of the coupons' columns, in mm.
struct Colunas {
    // The amount is right-aligned, so 4 mm part it from the date after it. With these widths the
    // amount starts at 25, the date at 25 + 30 + 4 = 59 and the customer at 59 + 38 = 97, taking
    // what is left of the page.
    double cupom = 25, valor = 30, emissao = 38;
    double xValor() const { return cupom; }
    double xEmissao() const { return cupom + valor + 4; }
    double xCliente() const { return xEmissao() + emissao; }
};

// Fills a 17 mm band from the top down: company and page number, title from 5 to 11, period from
// 11.5 to 16, rule at 16.5. A taller line here needs a taller band.
void poeCabecalhoPagina(report::Document& doc, const QString& titulo, const QDate& inicio, const QDate& fim)
{
    const double largura = doc.contentWidth();
    report::Band& cabecalho = doc.addPageHeader(17);
    cabecalho.text(QRectF(0, 0, largura - 30, kLinha), RecProj.sEmp).font(font(kFonte, true));
    cabecalho.text(QRectF(largura - 30, 0, 30, kLinha), QStringLiteral("FL. {pagina}/{paginas}"))
        .font(font(kFonte))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    cabecalho.text(QRectF(0, 5, largura, 6), titulo).font(font(11, true)).align(Qt::AlignCenter);
    cabecalho.text(QRectF(0, 11.5, largura, kLinha),
                   QStringLiteral("PERÍODO: %1 a %2").arg(br::date(inicio), br::date(fim)))
        .font(font(kFonte))
        .align(Qt::AlignCenter);
    cabecalho.rule(16.5);
}

}  // namespace

QString TituloRelatorioCFe(int indice_rel, const QString& tipo_fiscal)
{
    // Looked up before anything else, so an unknown number throws instead of getting a title.
    const bool emitidos = situacaoDo(indice_rel) == Situacao::Emitidos;
    // The fiscal printer's documents are coupons, not CF-e.
    if (indice_rel == 10 || indice_rel == 11)
        return (emitidos ? QStringLiteral("RELATÓRIO DE CUPONS FISCAIS EMITIDOS (%1)")
                         : QStringLiteral("RELATÓRIO DE CUPONS FISCAIS CANCELADOS (%1)"))
            .arg(tipo_fiscal);
    return (emitidos ? QStringLiteral("RELATÓRIO DE CFe EMITIDOS (%1)") : QStringLiteral("RELATÓRIO DE CFe CANCELADOS (%1)"))
        .arg(tipo_fiscal);
}

namespace {

// Builds both statements with the same parameters, coupons first and items second; the readers
// take the results by that position. The end date is bound as the next midnight: for 1 to 31
// January, DTINI is 1 January 00:00 and DTFIM is 1 February 00:00, which the condition excludes,
// so a sale at 23:59 on the 31st still counts.
std::vector<ConsultaSql> consultasCFeEmitidos(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                              const QString& tipo_fiscal)
{
    const db::Params parametros{
        {QStringLiteral("id_empresa"), RecProj.iEmp},
        {QStringLiteral("tipofiscal"), tipo_fiscal},
        {QStringLiteral("DTINI"), QDateTime(data_inicial, QTime(0, 0))},
        {QStringLiteral("DTFIM"), QDateTime(data_final.addDays(1), QTime(0, 0))},
        {QStringLiteral("situacao"), int(situacaoDo(indice_rel))},
    };
    return {{kSqlCFeEmitidos, parametros}, {kSqlCFeEmitidosItens, parametros}};
}

}  // namespace

// The direct form of the query: it reads on the main connection and returns the rows to its
// caller, where GeraRelatorioCFe uses ConsultaRelatorioAoLado with the same statements.
DadosCFeEmitidos ConsultaCFeEmitidos(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                     const QString& tipo_fiscal)
{
    std::vector<db::Result> lidos = ConsultaRelatorio(
        db::mainConnection(), consultasCFeEmitidos(indice_rel, data_inicial, data_final, tipo_fiscal));
    // Follows the order set in consultasCFeEmitidos: swapping the statements there would put the
    // items in the coupons' place.
    return {std::move(lidos[0]), std::move(lidos[1])};
}

// Describes the report as one detail of two rows, used as sections: row 0 carries the coupons and
// row 1 the CSOSN totals. Sub-details see the section as `masterRow`, and so do the column
// headers, which lets one document hold two lists with different captions.
report::Document DocumentoCFeEmitidos(const QString& sTituloRep, const QDate& data_inicial, const QDate& data_final,
                                      const DadosCFeEmitidos& dados)
{
    report::Document doc(report::PageFormat::a4());
    const double largura = doc.contentWidth();
    const Colunas col;
    // The cell lambdas keep this copy alive. They may run after the caller's `dados` is gone, as
    // it is a local in GeraRelatorioCFe, so capturing the parameter by reference would leave them
    // dangling.
    const auto d = std::make_shared<const DadosCFeEmitidos>(dados);
    const db::Result& cupons = d->dbCFeEmitidos;
    const auto campo = [](const db::Result& r, const char* nome) { return r.columnIndex(QLatin1String(nome)); };
    // Column positions are looked up once by name and captured as numbers, so the cells don't
    // search for them on each row. The names must match the aliases in the SELECT lists.
    const int iCupom = campo(cupons, "nro_cupom"), iValor = campo(cupons, "valor"),
              iEmissao = campo(cupons, "data_emissao"), iCliente = campo(cupons, "nome_cliente");
    const int iCsosn = campo(d->dbCFeEmitidosItens, "cso_codigo"), iTotal = campo(d->dbCFeEmitidosItens, "total");

    poeCabecalhoPagina(doc, sTituloRep, data_inicial, data_final);

    // The coupons' captions head every page of the list.
    report::Band& legendas = doc.addColumnHeader(kLinha + 1);
    // Here `masterRow` is the section index, so these captions stay off pages that continue the
    // CSOSN list.
    legendas.visibleWhen([](const report::Context& c) { return c.masterRow == 0; });
    legendas.text(QRectF(0, 0, col.cupom, kLinha), QStringLiteral("Nº CUPOM")).font(font(kFonte, true));
    legendas.text(QRectF(col.xValor(), 0, col.valor, kLinha), QStringLiteral("VALOR"))
        .font(font(kFonte, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    legendas.text(QRectF(col.xEmissao(), 0, col.emissao, kLinha), QStringLiteral("DT. EMISSÃO")).font(font(kFonte, true));
    legendas.text(QRectF(col.xCliente(), 0, largura - col.xCliente(), kLinha), QStringLiteral("CLIENTE"))
        .font(font(kFonte, true));
    legendas.rule(kLinha + 0.5);
    // The CSOSN captions again where that list goes on to another page.
    report::Band& legendasCsosn = doc.addColumnHeader(kLinha + 1);
    legendasCsosn.visibleWhen([](const report::Context& c) { return c.masterRow == 1; });
    legendasCsosn.text(QRectF(0, 0, 30, kLinha), QStringLiteral("CSOSN ")).font(font(kFonte, true));
    legendasCsosn.text(QRectF(30, 0, 40, kLinha), QStringLiteral("TOTAL PRODUTOS"))
        .font(font(kFonte, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    legendasCsosn.rule(kLinha + 0.5);

    // Two sections, each its rows under it: the coupons, then the totals per CSOSN, headed by
    // the coupons' total.
    report::DetailBand& secoes = doc.addDetail(4 * kLinha + 5, 2);
    // Section 0 shows no band of its own, since its captions come from the column header. The band
    // of section 1 closes the coupons with their total and opens the CSOSN list.
    secoes.visibleWhen([](const report::Context& c) { return c.row == 1; });
    secoes.rule(0.5);
    secoes.text(QRectF(0, 1, col.cupom, kLinha), QStringLiteral("TOTAL")).font(font(kFonte, true));
    secoes.text(QRectF(col.xValor(), 1, col.valor, kLinha),
                [d, iValor](const report::Context&) {
                    double total = 0;
                    // Adds up the rows already read instead of querying again, so the total always
                    // agrees with the coupons listed. The sum is made when the cell is evaluated.
                    for (int l = 0; l < d->dbCFeEmitidos.rowCount(); ++l)
                        total += d->dbCFeEmitidos.value(l, iValor).toDouble();
                    return valor(total);
                })
        .font(font(kFonte, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    secoes.text(QRectF(0, 2 * kLinha + 1, largura, kLinha), QStringLiteral("VALORES DE PRODUTOS POR CSOSN "))
        .font(font(9, true));
    secoes.text(QRectF(0, 3 * kLinha + 2, 30, kLinha), QStringLiteral("CSOSN ")).font(font(kFonte, true));
    secoes.text(QRectF(30, 3 * kLinha + 2, 40, kLinha), QStringLiteral("TOTAL PRODUTOS"))
        .font(font(kFonte, true))
        .align(Qt::AlignRight | Qt::AlignVCenter);
    // Falls at 4 × 4.5 + 2.5 = 20.5 mm, just under the captions, which start at 15.5 and are 4.5
    // high. The rest of the 23 mm is space before the first row.
    secoes.rule(4 * kLinha + 2.5);

    // Each sub-detail hangs under both sections, so the row count picks the right one: zero in
    // section 1 keeps the coupons from being listed again after the total. Within the band,
    // `c.row` is the index into the coupons' result.
    report::DetailBand& linhasCupom = secoes.addSubDetail(kLinha, [d](const report::Context& c) {
        return c.masterRow == 0 ? d->dbCFeEmitidos.rowCount() : 0;
    });
    linhasCupom.text(QRectF(0, 0, col.cupom, kLinha), [d, iCupom](const report::Context& c) {
        return d->dbCFeEmitidos.text(c.row, iCupom);
    }).font(font(kFonte));
    linhasCupom.text(QRectF(col.xValor(), 0, col.valor, kLinha), [d, iValor](const report::Context& c) {
        return valor(d->dbCFeEmitidos.value(c.row, iValor).toDouble());
    }).font(font(kFonte)).align(Qt::AlignRight | Qt::AlignVCenter);
    linhasCupom.text(QRectF(col.xEmissao(), 0, col.emissao, kLinha), [d, iEmissao](const report::Context& c) {
        return br::dateTime(d->dbCFeEmitidos.value(c.row, iEmissao).toDateTime());
    }).font(font(kFonte));
    // The customer's name has no fixed length and gets only the remaining width, so this is the
    // column allowed to shrink.
    linhasCupom.text(QRectF(col.xCliente(), 0, largura - col.xCliente(), kLinha),
                     [d, iCliente](const report::Context& c) { return d->dbCFeEmitidos.text(c.row, iCliente); })
        .font(font(kFonte))
        .shrinkToFit(6);

    // The mirror of the coupons' band: it has rows only in section 1. With no item totals, the
    // section still prints its total and captions, with nothing under them.
    report::DetailBand& linhasCsosn = secoes.addSubDetail(kLinha, [d](const report::Context& c) {
        return c.masterRow == 1 ? d->dbCFeEmitidosItens.rowCount() : 0;
    });
    linhasCsosn.text(QRectF(0, 0, 30, kLinha), [d, iCsosn](const report::Context& c) {
        return d->dbCFeEmitidosItens.text(c.row, iCsosn);
    }).font(font(kFonte));
    linhasCsosn.text(QRectF(30, 0, 40, kLinha), [d, iTotal](const report::Context& c) {
        return valor(d->dbCFeEmitidosItens.value(c.row, iTotal).toDouble());
    }).font(font(kFonte)).align(Qt::AlignRight | Qt::AlignVCenter);
    return doc;
}

// Ends by telling `aoTerminar` how it went, not by a return value. The call may come before this
// function returns, when the reading can't start, or later from the continuation, so callers must
// be ready for both.
void GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                      bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep, QWidget& owner,
                      issuing::AoGerarRelatorioCFe aoTerminar)
{
    using issuing::FimRelatorioCFe;
    // Every number that is not a coupon list is the outgoing invoices' (16 the cancelled).
    if (!ehListaCupons(indice_rel))
        return GeraRelatorioNotasSaida(indice_rel == 16 ? 16 : 15, data_inicial, data_final, 0, cfop_rep, exporta_pdf,
                                       caminho_pdf, owner, std::move(aoTerminar));
    // a second report asked of a window whose report is still running is not made
    const bool iniciado = ConsultaRelatorioAoLado(
        consultasCFeEmitidos(indice_rel, data_inicial, data_final, tipo_fiscal), owner,
        [=, dono = &owner](std::optional<std::vector<db::Result>> lidos) {
            // No results means the reading was cancelled or failed, which is told apart from a
            // reading that found no rows.
            if (!lidos)
                return aoTerminar(FimRelatorioCFe::Interrompido);
            const DadosCFeEmitidos dados{std::move((*lidos)[0]), std::move((*lidos)[1])};
            // Only the coupons decide whether there is a report; an empty item list doesn't stop
            // it.
            if (dados.dbCFeEmitidos.rowCount() == 0) {
                // An export runs without questions or messages, so its caller learns of the empty
                // period from SemDados alone.
                if (!exporta_pdf)
                    informar(QStringLiteral("Sem dados no período selecionado!"));
                return aoTerminar(FimRelatorioCFe::SemDados);
            }
            const QString titulo = TituloRelatorioCFe(indice_rel, tipo_fiscal);
            // From here the outcome belongs to ExibeOuGravaRelatorio, which is given `aoTerminar`;
            // calling it here as well would report the end twice.
            ExibeOuGravaRelatorio(titulo, DocumentoCFeEmitidos(titulo, data_inicial, data_final, dados), exporta_pdf,
                                  caminho_pdf, *dono, aoTerminar);
        });
    // Nothing started means the continuation won't come, so the callback is answered here. This is
    // why the lambda copied `aoTerminar` and did not move it.
    if (!iniciado)
        aoTerminar(FimRelatorioCFe::Interrompido);
}

void registrarRelatoriosCFe()
{
    // Every number gets the same function, which sorts them out again by `indice_rel`.
    for (const RelatorioCFe& r : kRelatorios)
        issuing::RegistraRelatorioCFe(r.indice, &GeraRelatorioCFe);
    // These two are absent from kRelatorios on purpose of routing: ehListaCupons is false for
    // them, so GeraRelatorioCFe passes them to the outgoing invoices' report.
    for (int indice : {15, 16})
        issuing::RegistraRelatorioCFe(indice, &GeraRelatorioCFe);
}

}  // namespace qvx::backoffice
