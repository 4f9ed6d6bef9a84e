/*
 * Holds a process-wide table from report number to the function that builds it, so callers reach a
 * report without linking to its builder. Registration fills the table, and a request looks the
 * number up and hands everything over.
 */
#include "fiscal/issuing/relatorio_cfe.h"

#include <QHash>

namespace qvx::issuing {
namespace {

QHash<int, GeradorRelatorioCFe>& registro()
{
    // Built on first use, so registration works however early it runs.
    static QHash<int, GeradorRelatorioCFe> geradores;
    return geradores;
}

}  // namespace

void RegistraRelatorioCFe(int indice_rel, GeradorRelatorioCFe gerador)
{
    if (gerador)
        registro().insert(indice_rel, std::move(gerador));
    else
        registro().remove(indice_rel);
}

bool RelatorioCFeRegistrado(int indice_rel) { return registro().contains(indice_rel); }

void GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                      bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep, QWidget& owner,
                      AoGerarRelatorioCFe aoTerminar)
{
    // Taken by value: the running report keeps its own copy even if its number is replaced or
    // removed meanwhile.
    const auto gerador = registro().value(indice_rel);
    if (!gerador)
        return aoTerminar(FimRelatorioCFe::SemDados);
    gerador(indice_rel, data_inicial, data_final, tipo_fiscal, exporta_pdf, caminho_pdf, cfop_rep, owner,
            std::move(aoTerminar));
}

}  // namespace qvx::issuing
