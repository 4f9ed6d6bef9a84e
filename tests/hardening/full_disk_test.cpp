// A full disk while a file is written whole: each writer of the system fails with its
// message, and the file it was replacing stays byte for byte as it was, with no temporary
// file left beside it. The disk fills up through a file-size limit in a child process.

#include <QDir>
#include <QRectF>
#include <functional>
#include <gtest/gtest.h>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/sat/rede.h"
#include "platform/report/report_job.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/arquivo_servidor.h"
#include "support/disco_cheio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx {
namespace {

using test::kLimiteDiscoCheio;
using test::kMotivoDiscoCheio;

// Hidden entries are listed as well, so a leftover temporary file whose name starts with a dot
// would also show up in the comparison.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

report::ReportJob onePagePdf(const QString& title)
{
    report::Document document(report::PageFormat::a4());
    document.addTitle(20).text(QRectF(0, 0, 180, 10), title);
    report::ReportJob job(title);
    job.add(document);
    return job;
}

// One row of the test's table. The two generations must give different content, because the last
// check recognises a successful write by the change.
struct Writer {
    const char* name;
    QString file;  // under the base folder
    // Writes the file; `generation` 1 writes the old file, 2 the one the full disk stops.
    std::function<void(const QString& path, int generation)> write;
    std::string message;  // what the failure must say besides the reason
};

TEST(DiscoCheio, EveryWholeFileWriterFailsWithItsMessageAndKeepsTheOldFile)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Padding that takes the short text files past the size limit; with the generation digit in
    // front, the content is 301 characters long.
    const std::string text = std::string(300, 'x');
    const std::vector<Writer> writers = {
        {"configurações do terminal", "CONF/CONFIGURACAO.XML",
         [](const QString& path, int g) { GravaStringConfig("EDTEXTO", QString::number(g), path); },
         "Não foi possível gravar o arquivo \"CONF/CONFIGURACAO.XML\""},
        {"arquivo de um formulário", "CONF/FRMCONSPRODUTO.XML",
         [](const QString& path, int g) {
             // There is no separate save step here: writeInteger by itself has to bring the file
             // to disk, and so is where the failure must appear.
             settings::SettingsFile form;
             form.setFileName(path);
             form.writeInteger("COLUNA", g);
         },
         "Não foi possível gravar o arquivo \"CONF/FRMCONSPRODUTO.XML\""},
        {"servidor", "CONF/SERVER.XML",
         [](const QString&, int g) {
             // The path is ignored because ArquivoServidor finds its own file. The test reads the
             // result back from CONF/SERVER.XML under the terminal's folder, so the two locations
             // must agree.
             ArquivoServidor servidor;
             servidor.abrir();
             servidor.setServidor(QStringLiteral("servidor-%1").arg(g));
             servidor.gravar();
         },
         "Não foi possível gravar o arquivo \"CONF/SERVER.XML\""},
        {"perfil de impressora", "CONF/IMP_CAIXA.xml",
         [](const QString& path, int g) {
             PerfilImpressora perfil;
             perfil.PORTA = QStringLiteral("/dev/usb/lp%1").arg(g);
             GravaPerfilImpressora(path, perfil);
         },
         "Não foi possível gravar o arquivo \"CONF/IMP_CAIXA.xml\""},
        {"PDF", "relatorio.pdf",
         [](const QString& path, int g) { onePagePdf(QStringLiteral("Relatório %1").arg(g)).writePdf(path); },
         "Não foi possível gravar o PDF \""},
        {"documento fiscal", "nfe.xml",
         [text](const QString& path, int g) { GravarArquivo(path.toStdString(), std::to_string(g) + text); },
         "Não foi possível gravar o arquivo \""},
        {"rede do SAT", "rede.xml",
         [](const QString& path, int g) {
             TRede rede;
             rede.proxy = g;  // 1 with configuration, 2 transparent
             rede.SaveToFile(path.toStdString());
         },
         "Não foi possível gravar o arquivo \""},
        {"XML do gerador", "gerado.xml",
         [text](const QString& path, int g) {
             // SalvarArquivo reports failure by returning false, while the loop below expects an
             // exception. The message is therefore put together here, and for this writer the
             // checks that matter are the false result and the untouched old file.
             TGerador gerador;
             gerador.wCampo(tcStr, "X", "a", 1, 500, 1, std::to_string(g) + text);
             if (!gerador.SalvarArquivo(path.toStdString()))
                 throw std::runtime_error("Não foi possível gravar o arquivo \"" + path.toStdString() + "\": "
                                          + kMotivoDiscoCheio);
         },
         "Não foi possível gravar o arquivo \""},
    };

    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = terminal.path(writer.file);
        // The old file has to exist first, since the case under test is the replacement of a file
        // and not its creation.
        writer.write(path, 1);
        const QByteArray before = test::readFile(path);
        // Guards the premise of the test: if the file fitted within the limit, the second write,
        // of about the same size, would fit too and nothing would fail.
        ASSERT_GT(before.size(), qsizetype(kLimiteDiscoCheio));
        // Taken after the first write, so the list already holds the file itself and whatever that
        // write normally leaves in the folder.
        const QStringList entries = folderEntries(QFileInfo(path).absolutePath());

        // The limit applies only in the child process that runs this write, which is why the same
        // write can succeed here afterwards. What comes back is the text of the failure.
        const std::string message = test::mensagemComDiscoCheio([&] { writer.write(path, 2); });

        EXPECT_NE(message.find(writer.message), std::string::npos) << message;
        EXPECT_NE(message.find(kMotivoDiscoCheio), std::string::npos) << message;
        EXPECT_EQ(test::readFile(path), before);
        // Equal lists mean the failed write neither left a temporary file behind nor removed the
        // old one.
        EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), entries);
        // Without the limit the same write goes through.
        writer.write(path, 2);
        EXPECT_NE(test::readFile(path), before);
    }
}

}  // namespace
}  // namespace qvx
