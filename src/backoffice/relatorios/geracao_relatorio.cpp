#include "backoffice/relatorios/geracao_relatorio.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "platform/report/document_layout.h"

namespace qvx::backoffice {

namespace {

// The worker owns the document and its pages until it hands them over.
struct Paginacao {
    report::Document documento;
    report::PageStore paginas;
};

TrabalhoComPaginas TrabalhoDaPaginacao(std::shared_ptr<Paginacao> paginacao)
{
    return [paginacao = std::move(paginacao)](const AvisosDoTrabalho& avisos) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        report::layoutDocument(paginacao->documento, paginacao->paginas, avisos.progresso);
    };
}

}  // namespace

void GeraPaginasRelatorio(const QString& titulo, report::Document documento, QWidget* owner, AoGerarRelatorio aoGerar)
{
    auto paginacao = std::make_shared<Paginacao>(Paginacao{std::move(documento), {}});
    IniciaComProgresso(owner, {}, TrabalhoDaPaginacao(paginacao), {},
                       ContinuacaoProtegida([paginacao, titulo, aoGerar = std::move(aoGerar)](bool concluido) {
                           if (!concluido) {
                               aoGerar(nullptr);
                               return;
                           }
                           report::ReportJob job(titulo);
                           job.add(std::move(paginacao->paginas));
                           aoGerar(&job);
                       }));
}

void GravaPdfRelatorio(const QString& titulo, report::Document documento, const QString& caminho, QWidget* owner,
                       std::function<void(bool gravado)> aoGravar)
{
    auto doc = std::make_shared<report::Document>(std::move(documento));
    IniciaComProgresso(
        owner, {},
        [doc, titulo, caminho](const AvisosDoTrabalho& avisos) {
            avisaEtapaRelatorio(EtapaRelatorio::Paginas);
            report::ReportJob job(titulo);
            job.add(*doc, avisos.progresso);
            avisaEtapaRelatorio(EtapaRelatorio::Pdf);
            avisos.etapa(QStringLiteral("Gravando o PDF… página %1"));
            QDir().mkpath(QFileInfo(caminho).absolutePath());
            job.writePdf(caminho, avisos.progresso);
        },
        {}, ContinuacaoProtegida(std::move(aoGravar)));
}

}  // namespace qvx::backoffice
