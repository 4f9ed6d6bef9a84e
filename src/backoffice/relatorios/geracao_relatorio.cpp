#include "backoffice/relatorios/geracao_relatorio.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/report/document_layout.h"

namespace qvx::backoffice {

bool GeraPaginasRelatorio(report::ReportJob& job, report::Document documento, QWidget* owner)
{
    // the worker owns the document and its pages until it hands them over
    struct Dados {
        report::Document documento;
        report::PageStore paginas;
    };
    auto dados = std::make_shared<Dados>(Dados{std::move(documento), {}});
    const bool feito = ExecutaAoLadoDaJanela(owner, {}, [dados](const AvisosDoTrabalho& avisos) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        report::layoutDocument(dados->documento, dados->paginas, avisos.progresso);
    });
    if (!feito)
        return false;
    job.add(std::move(dados->paginas));
    return true;
}

bool GravaPdfRelatorio(const QString& titulo, report::Document documento, const QString& caminho, QWidget* owner)
{
    auto doc = std::make_shared<report::Document>(std::move(documento));
    return ExecutaAoLadoDaJanela(owner, {}, [doc, titulo, caminho](const AvisosDoTrabalho& avisos) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        report::ReportJob job(titulo);
        job.add(*doc, avisos.progresso);
        avisaEtapaRelatorio(EtapaRelatorio::Pdf);
        avisos.etapa(QStringLiteral("Gravando o PDF… página %1"));
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        job.writePdf(caminho, avisos.progresso);
    });
}

}  // namespace qvx::backoffice
