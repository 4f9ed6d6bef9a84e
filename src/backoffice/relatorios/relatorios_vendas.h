#pragma once
// The report hub's 29 reports ("Relatórios"): each a query of the login company over a
// period, by the dataset columns its design and templates read, and a built-in design.
// The fiscal-coupon lists (6 to 11, 23, 24) and the outgoing invoices (15, 16) go through
// GeraRelatorioCFe, which the monthly archive calls too.
//
// Every period is half-open: from the first day at 00:00 up to, not including, the day
// after the last, so a sale of 23:59 of the last day is in and one of 00:00 of the next
// day is not, on timestamps and dates alike.

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

#include "backoffice/relatorios/desenho_lista.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "shell/db/result.h"

class QWidget;

namespace qvx::backoffice {

inline constexpr int kQuantidadeRelatoriosVendas = 29;

struct FiltroRelatorioVendas {
    QDate inicio;
    QDate fim;
    QString tipoVenda;                   // venda.ven_024, empty for every type (0 to 4)
    QVariant categoria;                  // cat_001, null for "(TODAS)" (0 to 2, 20)
    QString fornecedor;                  // the supplier edit as typed (3)
    int cliente = 0;                     // 0 for every customer (15, 16)
    QString cfop = QStringLiteral("0");  // "0" for every CFOP (15, 16)
};

// The sales of the login company that moved in its cash sessions, each once, with the last
// session it moved in: `cv` joined to `caixa c` and `venda v`, binding :id_empresa. Report 0,
// the surcharges and the sales chart read their sales from it.
QString SqlVendasCaixa();

// "Produtos vendidos", ... in the order of the report list.
QString NomeRelatorioVendas(int indice);
// The fiscal type of a coupon list ("SAT", "NFCE", "ECF", "MFE"), empty for the others.
QString TipoFiscalRelatorioVendas(int indice);
// The outgoing invoices' lists (15, 16).
bool RelatorioNotasSaida(int indice);
// "Sem dados no período selecionado!" or "Sem dados para exibir!".
QString MensagemSemDadosVendas(int indice);

// The rows of a report other than the coupon lists. Throws std::invalid_argument for an
// index outside 0 to 28 or a coupon list, std::invalid_argument with the supplier message for a supplier that is not
// a number (3).
db::Result ConsultaRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro);

// The design of a report's rows; `termica` leaves the title out and lays it on the roll.
DesenhoLista DesenhoRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro, bool termica);

// The list of the outgoing invoices (15 authorised, 16 cancelled) of the login company issued
// in the period, optionally of one customer and one CFOP ("0": any).
report::Document DocumentoNotasSaida(int indice, const QDate& inicio, const QDate& fim, const QString& cfop,
                                     const db::Result& notas);
// A list of the monthly archive written as `caminho_pdf` with no preview (`exporta_pdf`), or
// previewed; both laid out beside the window, `aoTerminar` once done.
void ExibeOuGravaRelatorio(const QString& titulo, report::Document documento, bool exporta_pdf,
                           const QString& caminho_pdf, QWidget& owner, issuing::AoGerarRelatorioCFe aoTerminar);
// As GeraRelatorioCFe for 15 and 16, with the customer filter of the hub.
void GeraRelatorioNotasSaida(int indice, const QDate& inicio, const QDate& fim, int cliente, const QString& cfop,
                             bool exporta_pdf, const QString& caminho_pdf, QWidget& owner,
                             issuing::AoGerarRelatorioCFe aoTerminar);

// "Imprimir": the report previewed (the thermal variants on `impressoraTermica`), or its
// message when it has no rows. Its rows are read and its pages laid out beside the window: this
// returns at once and `aoTerminar` comes later, true once the preview was shown; false when it
// has no rows, was refused (shown), cancelled or failed.
void ImprimeRelatorioVendas(int indice, const FiltroRelatorioVendas& filtro, bool termica,
                            const QString& impressoraTermica, QWidget& owner,
                            std::function<void(bool exibido)> aoTerminar = {});

// "%s a %s" of the two dates.
QString PeriodoRelatorio(const QDate& inicio, const QDate& fim);

}  // namespace qvx::backoffice
