#pragma once
// The summaries of the fiscal documents (issued and cancelled per period) as the monthly
// archive asks for them. The reports live in the back office, above this library, so they
// arrive here through this registry: src/app registers each report number it builds at
// start-up, and a number nobody registered gives no report.

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace qvx::issuing {

// How a report asked for ended: written or shown; without data (nothing written); or stopped,
// cancelled by the user or failed (its error already shown to the user).
enum class FimRelatorioCFe { Gerado, SemDados, Interrompido };
using AoGerarRelatorioCFe = std::function<void(FimRelatorioCFe fim)>;

// GeraRelatorioCFe: report `indice_rel` of `tipo_fiscal` over [data_inicial, data_final];
// with `exporta_pdf` it writes `caminho_pdf` instead of showing a preview. `cfop_rep` "0"
// means no CFOP filter. The report is made beside `owner`'s window: it returns at once and
// `aoTerminar` comes later, on the window's thread (never once the window is destroyed).
using GeradorRelatorioCFe =
    std::function<void(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                       bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep, QWidget& owner,
                       AoGerarRelatorioCFe aoTerminar)>;

// Registering a number again replaces its report; an empty one removes it.
void RegistraRelatorioCFe(int indice_rel, GeradorRelatorioCFe gerador);
bool RelatorioCFeRegistrado(int indice_rel);
// The registered report of `indice_rel`; SemDados at once when none is registered.
void GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                      bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep, QWidget& owner,
                      AoGerarRelatorioCFe aoTerminar);

}  // namespace qvx::issuing
