#include "backoffice/relatorios/saida_relatorio.h"

#include "backoffice/relatorios/geracao_relatorio.h"

namespace qvx::backoffice {
namespace {

ExibicaoRelatorio& exibicaoAtual()
{
    static ExibicaoRelatorio exibicao;
    return exibicao;
}

}  // namespace

void ExibeRelatorio(const report::ReportJob& job, const report::PrintSettings& impressora, QWidget* owner)
{
    if (exibicaoAtual()) {
        exibicaoAtual()(job, impressora, owner);
        return;
    }
    // what is printed or exported from the preview is painted beside the window
    job.preview(owner, impressora, &ImprimeAoLadoDaJanela);
}

void setExibicaoRelatorio(ExibicaoRelatorio exibicao) { exibicaoAtual() = std::move(exibicao); }
void resetExibicaoRelatorio() { exibicaoAtual() = nullptr; }

}  // namespace qvx::backoffice
