#pragma once
// What the report tests share: the jobs the reports hand to the preview, caught instead of
// a window, and a job's text as pdftotext reads its PDF.

#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "backoffice/relatorios/saida_relatorio.h"
#include "platform/report/report_job.h"
#include "platform/report/report_test_tools.h"

namespace qvx::backoffice::testes {

struct RelatorioExibido {
    report::ReportJob job;
    report::PrintSettings impressora;
};

// While alive, every report previewed lands in `exibidos`.
class CapturaRelatorios {
public:
    CapturaRelatorios()
    {
        setExibicaoRelatorio([this](const report::ReportJob& job, const report::PrintSettings& impressora, QWidget*) {
            exibidos.push_back({job, impressora});
        });
    }
    ~CapturaRelatorios() { resetExibicaoRelatorio(); }
    CapturaRelatorios(const CapturaRelatorios&) = delete;
    CapturaRelatorios& operator=(const CapturaRelatorios&) = delete;

    // Every page of the job, through a real PDF and pdftotext.
    QString textoPdf(const report::ReportJob& job)
    {
        const QString pdf = pasta_.filePath(QStringLiteral("r%1.pdf").arg(++contador_));
        job.writePdf(pdf);
        QString texto;
        for (int p = 1; p <= job.pageCount(); ++p)
            texto += report::testing::pdfPageText(pdf, p);
        return texto;
    }
    // The line of the text that starts with `inicio` (blanks before it ignored).
    static QString linha(const QString& texto, const QString& inicio)
    {
        for (const QString& l : texto.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(inicio))
                return l.simplified();
        return {};
    }

    std::vector<RelatorioExibido> exibidos;

private:
    QTemporaryDir pasta_;
    int contador_ = 0;
};

}  // namespace qvx::backoffice::testes
