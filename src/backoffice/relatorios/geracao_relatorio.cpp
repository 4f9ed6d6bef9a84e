/*
 * Runs three kinds of report work beside the window: laying a document out into pages, writing it
 * as PDF, and writing rows as CSV. Each function moves its input into a shared pointer, gives a
 * worker lambda to IniciaComProgresso and returns that call's bool. Workers report through
 * AvisosDoTrabalho and stop by throwing; the caller's callback goes in wrapped by
 * ContinuacaoProtegida.
 */
#include "backoffice/relatorios/geracao_relatorio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "platform/files/whole_file.h"
#include "platform/report/document_layout.h"
#include "platform/report/report_error.h"
#include "shell/exportacao/exporta_csv.h"

namespace qvx::backoffice {

namespace {

// The worker owns the document and its pages until it hands them over.
struct Paginacao {
    report::Document documento;
    report::PageStore paginas;
};

// The returned worker holds its own reference to the pair, so the document and the half-filled
// page store live as long as the work does, whatever the caller has already released.
TrabalhoComPaginas TrabalhoDaPaginacao(std::shared_ptr<Paginacao> paginacao)
{
    return [paginacao = std::move(paginacao)](const AvisosDoTrabalho& avisos) {
        avisaEtapaRelatorio(EtapaRelatorio::Paginas);
        report::layoutDocument(paginacao->documento, paginacao->paginas, avisos.progresso);
    };
}

}  // namespace

bool GeraPaginasRelatorio(const QString& titulo, report::Document documento, QWidget& owner, AoGerarRelatorio aoGerar)
{
    // Shared because two lambdas need the same object: the worker fills `paginas`, the
    // continuation takes them out. Both copy the pointer, so the order in which the arguments are
    // evaluated doesn't matter.
    auto paginacao = std::make_shared<Paginacao>(Paginacao{std::move(documento), {}});
    return IniciaComProgresso(owner, {}, TrabalhoDaPaginacao(paginacao), {},
                       ContinuacaoProtegida([paginacao, titulo, aoGerar = std::move(aoGerar)](bool concluido) {
                           if (!concluido) {
                               aoGerar(nullptr);
                               return;
                           }
                           report::ReportJob job(titulo);
                           // The pages are moved out, which leaves the shared store spent. `job`
                           // is a local: the pointer given to `aoGerar` is good only during that
                           // call.
                           job.add(std::move(paginacao->paginas));
                           aoGerar(&job);
                       }));
}

bool GravaPdfRelatorio(const QString& titulo, report::Document documento, const QString& caminho, QWidget& owner,
                       std::function<void(bool gravado)> aoGravar)
{
    auto doc = std::make_shared<report::Document>(std::move(documento));
    return IniciaComProgresso(
        owner, {},
        [doc, titulo, caminho](const AvisosDoTrabalho& avisos) {
            avisaEtapaRelatorio(EtapaRelatorio::Paginas);
            report::ReportJob job(titulo);
            job.add(*doc, avisos.progresso);
            // Stage and text change before writePdf, because layout and writing report through the
            // same `progresso`.
            avisaEtapaRelatorio(EtapaRelatorio::Pdf);
            avisos.etapa(QStringLiteral("Gravando o PDF… página %1"));
            QDir().mkpath(QFileInfo(caminho).absolutePath());
            job.writePdf(caminho, avisos.progresso);
        },
        {}, ContinuacaoProtegida(std::move(aoGravar)));
}

bool GravaCsvRelatorio(db::Result linhas, const QString& caminho, QWidget& owner,
                       std::function<void(bool gravado)> aoGravar)
{
    auto dados = std::make_shared<db::Result>(std::move(linhas));
    return IniciaComProgresso(
        owner, QStringLiteral("Gravando o arquivo…"),
        [dados, caminho](const AvisosDoTrabalho& avisos) {
            const QByteArray conteudo = conteudoCSV(*dados);
            // A false from `progresso` means cancel. Asked here, before mkpath, it leaves not even
            // a new folder.
            if (!avisos.progresso(1))
                throw report::ReportCancelled();
            if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
                throw report::ReportError(
                    QStringLiteral("Não foi possível gravar o arquivo \"%1\": a pasta não pôde ser criada.").arg(caminho));
            try {
                // The view points into `conteudo`, which outlives the call. A cancel is thrown out
                // of the callback, while the catch below turns WholeFileError into a message for
                // the user.
                files::writeWholeFile(QFile::encodeName(caminho).toStdString(),
                                      std::string_view(conteudo.constData(), size_t(conteudo.size())), [&avisos] {
                                          if (!avisos.progresso(1))
                                              throw report::ReportCancelled();
                                      });
            } catch (const files::WholeFileError& e) {
                // Both texts go in one arg call, so a "%2" inside the path is not taken for a
                // placeholder.
                throw report::ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                                              .arg(caminho, QString::fromStdString(e.reason())));
            }
        },
        {}, ContinuacaoProtegida(std::move(aoGravar)));
}

}  // namespace qvx::backoffice
