// The monthly fiscal archive: the period it proposes, the month folders packed into zip
// archives (checked with unzip), the summaries asked of a test producer, the stops, and the
// one e-mail with its attachments in order on the loopback SMTP server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <map>
#include <vector>
#include <memory>

#include "fiscal/issuing/frm_envio_cfe.h"
#include "fiscal/issuing/relatorio_cfe.h"
#include "platform/environment.h"
#include "shell/email/envia_email.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/settings/trava_arquivo.h"
#include "platform/scope_guard.h"
#include "support/eventos_ate.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/smtp_test_server.h"
#include "support/temp_terminal.h"
#include "support/test_pki.h"

namespace qvx::issuing {
namespace {

using test::SmtpTestServer;
using test::TestPki;

// The server is built with this pair and the fixture's RecProj carries the same pair, so the login
// succeeds by default. The refused-login test changes only the RecProj side.
const std::string kUsuario = "loja@exemplo.com.br";
const std::string kSenha = "s3nha-do-smtp";

QString q(const std::string& s) { return QString::fromStdString(s); }

// Stands in for the back office's reports: answers "has data" per report number, writes a
// small file as the PDF, and records every call.
struct ProdutorDeTeste {
    // The fields stand in the order in which the producer's callback lists its arguments, because
    // the append fills them by position. Reordering them here means reordering the braces there.
    struct Chamada {
        int indice;
        QDate inicio, fim;
        QString tipo;
        bool pdf;
        QString caminho;
        QString cfop;
    };
    // Read at the time of the call, so a test may replace the map between two sendings. A report
    // number missing from the map is inserted as false by operator[] and so answers "no data".
    std::map<int, bool> comDados;
    QList<Chamada> chamadas;
    bool adiado = false;  // ends a moment later, as a report made beside the window does

    // The registered callbacks keep the address of this object, so the registrations must be
    // emptied before it is destroyed; the fixture's TearDown does that.
    void registra(std::initializer_list<int> indices)
    {
        for (int indice : indices)
            RegistraRelatorioCFe(indice, [this](int i, const QDate& ini, const QDate& fim, const QString& tipo,
                                                bool pdf, const QString& caminho, const QString& cfop, QWidget&,
                                                AoGerarRelatorioCFe aoTerminar) {
                // Recorded before the answer is chosen, so a report that ends without data still
                // counts as a call.
                chamadas.append({i, ini, fim, tipo, pdf, caminho, cfop});
                // Nothing is written on this path. A PDF already at that path from an earlier
                // sending stays as it was as far as the producer is concerned, which
                // eachSendingAttachesOnlyTheSummariesItMade relies on.
                if (!comDados[i])
                    return aoTerminar(FimRelatorioCFe::SemDados);
                test::writeFile(caminho, "%PDF-1.4 resumo " + QByteArray::number(i));
                // The PDF is already on disk here; only the notice of the end is late by 100 ms.
                // The timer holds its own copy of the callback and fires only while events are
                // being served, so a test that uses it must run the event loop.
                if (adiado)
                    return QTimer::singleShot(100, [aoTerminar] { aoTerminar(FimRelatorioCFe::Gerado); });
                aoTerminar(FimRelatorioCFe::Gerado);
            });
    }
};

// SetUp registers the same numbers in its own list, so the two must be kept in step. The tests
// below use 6 and 7 for SAT, 8 for NFCE, 15 and 16 for NFE, and 23 and 24 for MFE.
constexpr int kTodosRelatorios[] = {6, 7, 8, 9, 15, 16, 23, 24};

// A terminal on 2026-01-20 whose mail account is the loopback server, with a test producer
// for every report number.
class EnvioCFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This date decides the period of the fixture's tests: the form proposes the month before
        // it, December 2025, and formulario() leaves that choice alone. The 2025/12 and 202512
        // folders and the 12_2025 file names all follow from it.
        environment::setClock([] { return QDateTime(QDate(2026, 1, 20), QTime(10, 0)); });
        const TestPki& pki = TestPki::instance();
        // Built before RecProj is filled, because the port is known only from the running server.
        smtp = std::make_unique<SmtpTestServer>(SmtpTestServer::Modo::Implicito, pki.servidorPem, pki.servidorKey,
                                                kUsuario, kSenha);
        // The server presents a certificate from the test PKI, so the path of that PKI's CA goes
        // into the terminal's settings before anything is mailed.
        GravaStringConfig(kChaveSmtpArquivoCA, q(pki.caPem), settings::caminhoConfiguracaoTerminal());
        // RecProj is global to the process. The copy taken here lets TearDown hand the next test
        // the values this one found, including after a test has changed the password.
        anterior = RecProj;
        RecProj.sEmp = QStringLiteral("Empresa Um");
        RecProj.MailHost = QStringLiteral("127.0.0.1");
        RecProj.MailPort = smtp->port();
        RecProj.MailUsername = q(kUsuario);
        RecProj.MailPassword = q(kSenha);
        for (int indice : kTodosRelatorios)
            RegistraRelatorioCFe(indice, {});
        produtor.registra({6, 7, 8, 9, 15, 16, 23, 24});
    }
    // The registry, RecProj and the clock outlive the fixture. The registrations go first because
    // they point at the produtor member, which is destroyed right after this method returns.
    void TearDown() override
    {
        for (int indice : kTodosRelatorios)
            RegistraRelatorioCFe(indice, {});
        RecProj = anterior;
        environment::resetClock();
    }

    // The form on the chosen type, December 2025, with a recipient.
    std::unique_ptr<TfrmEnvioCFe> formulario(const QString& tipo)
    {
        // Month and year are not set here; they come from the form's own proposal, and so from the
        // clock. The spaces around the recipient are deliberate: the tests expect the address
        // without them both in the message and in the settings.
        auto form = std::make_unique<TfrmEnvioCFe>();
        form->cbTipoFiscal->setCurrentText(tipo);
        form->edDestinatario->setText(QStringLiteral(" contador@escritorio.com.br "));
        form->meMensagem->setPlainText(QStringLiteral("Segue o movimento."));
        return form;
    }

    // Writes one document under the terminal's folder and returns its full path. The folder is
    // given relative to the terminal and is created on the way, so a month folder exists only when
    // a test puts something in it or creates it itself.
    QString xml(const QString& pasta, const QString& nome, const QByteArray& conteudo = "<CFe/>")
    {
        const QString caminho = terminal.path(pasta + QLatin1Char('/') + nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        test::writeFile(caminho, conteudo);
        return caminho;
    }

    // The file names of the one message's attachments, in order.
    QStringList anexosEnviados() const
    {
        // A function that returns a value cannot use ASSERT, so the count is an EXPECT and the
        // empty case returns by itself before element 0 is read.
        const auto mensagens = smtp->mensagens();
        EXPECT_EQ(mensagens.size(), 1u);
        QStringList nomes;
        if (mensagens.empty())
            return nomes;
        const std::string& dados = mensagens[0].dados;
        const std::string marca = "filename=\"";
        // Reads the names out of the raw message. The marker is 10 characters long, so for
        // filename="Enviados_12_2025.zip" found at p the name starts at p + 10 and runs 20
        // characters to the closing quote. The search then goes on from p + 1, which keeps the
        // order of the message.
        for (size_t p = dados.find(marca); p != std::string::npos; p = dados.find(marca, p + 1)) {
            const size_t inicio = p + marca.size();
            nomes << q(dados.substr(inicio, dados.find('"', inicio) - inicio));
        }
        return nomes;
    }

    // The window's events served until the sending ended and its outcome was told (the bound
    // only ends a test whose sending never ends).
    static bool aguardaFimDoEnvio(const TfrmEnvioCFe& form)
    {
        // The test is on the form's own state, not on a fixed delay, so the wait ends as soon as
        // the sending does; 120000 ms is only the upper limit.
        return test::processaEventosAte([&form] { return !form.enviando(); }, QDeadlineTimer(120000));
    }
    // "Enviar" pressed, and its end waited for.
    static void envia(TfrmEnvioCFe& form)
    {
        // The click returns while the sending may still be running, so the form has to live
        // through the wait. Calls such as envia(*formulario(...)) meet this because the temporary
        // pointer is destroyed only at the end of the whole statement.
        form.btEnviarClick();
        EXPECT_TRUE(aguardaFimDoEnvio(form));
    }

    // Declared first, so it is built before the server and the producer and destroyed after them;
    // SetUp already needs its settings path.
    test::TempTerminal terminal;
    std::unique_ptr<SmtpTestServer> smtp;
    Projeto anterior;
    ProdutorDeTeste produtor;
};

// The names `unzip -l` lists in the archive, sorted: the lines between its two rules, the
// name after the length, date and time.
QStringList listaDoArquivo(const QString& arquivo)
{
    // Needs the unzip program on the machine. Reading the archive with an outside tool checks that
    // it is a valid zip for others, not just for the code that wrote it.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), arquivo});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    QStringList nomes;
    bool dentro = false;
    for (const QString& linha : QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The first rule opens the list and the second closes it, which leaves out the heading
        // above and the totals line below.
        if (linha.trimmed().startsWith(QLatin1String("---"))) {
            if (dentro)
                break;
            dentro = true;
        } else if (dentro) {
            // simplified() turns the column padding into single spaces, so "6 2026-01-20 10:00
            // AD1.xml" has the length, date and time in sections 0 to 2 and the name from section
            // 3 on. Taking everything from 3 keeps a name that contains a space in one piece.
            nomes << linha.simplified().section(QLatin1Char(' '), 3);
        }
    }
    // Sorting makes the comparison independent of the order in which entries were added, so
    // callers must write their expected names in sorted order.
    nomes.sort();
    return nomes;
}

QByteArray conteudoNoArquivo(const QString& arquivo, const QString& nome)
{
    // With -p unzip writes just the bytes of the entry, without headings, so the output can be
    // compared directly. A name that is not in the archive gives empty output and fails the
    // caller's comparison.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, nome});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    return unzip.readAllStandardOutput();
}

TEST(EnvioCFeAbertura, proposesThePreviousMonthAndBuildsTheSubjectFromPeriodTypeAndCompany)
{
    test::TempTerminal terminal;
    const Projeto anterior = RecProj;
    RecProj.sEmp = QStringLiteral("Empresa Um");
    // Stored before a form exists, because the test expects the constructor to fill in the
    // recipient from the settings.
    GravaStringConfig(kChaveEmailEnvioCFe, QStringLiteral("contador@escritorio.com.br"),
                      settings::caminhoConfiguracaoTerminal());
    // The two dates are the awkward ones for "previous month": January has to step back into the
    // year before, giving 12/2025, and 31 March falls on a day that February does not have, yet
    // must give 02/2026.
    struct Caso {
        QDate hoje;
        QString ano;
        QString mes;
        QString assunto;
    } casos[] = {
        {QDate(2026, 1, 5), QStringLiteral("2025"), QStringLiteral("12 - Dezembro"),
         QStringLiteral("Arquivos de Cupom Fiscal SAT 12/2025 - Empresa Um")},
        {QDate(2026, 3, 31), QStringLiteral("2026"), QStringLiteral("02 - Fevereiro"),
         QStringLiteral("Arquivos de Cupom Fiscal SAT 02/2026 - Empresa Um")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.hoje.toString(Qt::ISODate).toStdString());
        // The lambda refers to the entry in the array, which outlives the loop. The clock
        // therefore stays on the last case, 31 March 2026, for the form made after it.
        environment::setClock([&] { return QDateTime(caso.hoje, QTime(8, 0)); });
        TfrmEnvioCFe form;
        // An ASSERT, because the lines below read items 0 and 1: the year before the clock's and
        // the clock's own year, also when the proposed month lies in the current one.
        ASSERT_EQ(form.cbAno->count(), 2);
        EXPECT_EQ(form.cbAno->itemText(0), QString::number(caso.hoje.year() - 1));
        EXPECT_EQ(form.cbAno->itemText(1), QString::number(caso.hoje.year()));
        EXPECT_EQ(form.cbAno->currentText(), caso.ano);
        EXPECT_EQ(form.cbMes->currentText(), caso.mes);
        EXPECT_EQ(form.cbTipoFiscal->currentText(), QStringLiteral("SAT"));
        EXPECT_EQ(form.edAssunto->text(), caso.assunto);
        EXPECT_EQ(form.edDestinatario->text(), QStringLiteral("contador@escritorio.com.br"));
    }

    // The clock still says March 2026, so year index 0 is 2025, and month index 6, counted from
    // zero, is July. The subject must follow changes made after the form opened, hence 07/2025
    // with the new type.
    TfrmEnvioCFe form;
    form.cbTipoFiscal->setCurrentText(QStringLiteral("MFE"));
    form.cbMes->setCurrentIndex(6);
    form.cbAno->setCurrentIndex(0);
    EXPECT_EQ(form.edAssunto->text(), QStringLiteral("Arquivos de Cupom Fiscal MFE 07/2025 - Empresa Um"));
    environment::resetClock();
    RecProj = anterior;
}

// "Enviar" pressed again while the summaries are made: one sending, one e-mail.
TEST_F(EnvioCFe, enviarPressedTwiceWhileTheSummariesAreMadeSendsOneEmail)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD35251200000000000000590000000010000011.xml"));
    xml(QStringLiteral("CFeCanc/2025/12"), QStringLiteral("ADC35251200000000000000590000000010000033.xml"));
    produtor.comDados = {{6, true}, {7, true}};
    // Without the delay the summaries could be over within the first click, and the second one
    // would not be certain to arrive in the middle of a sending.
    produtor.adiado = true;
    test::PromptScope prompt;
    auto form = formulario(QStringLiteral("SAT"));
    form->btEnviarClick();
    EXPECT_TRUE(form->enviando());
    EXPECT_FALSE(form->btEnviar->isEnabled());
    // The handler is called directly, so the disabled button does not stand in its way; the
    // running sending itself has to make this call do nothing.
    form->btEnviarClick();
    ASSERT_TRUE(aguardaFimDoEnvio(*form));
    EXPECT_TRUE(form->btEnviar->isEnabled());
    // One call for report 6 and one for report 7. A second sending would have asked for both again
    // and made four.
    EXPECT_EQ(produtor.chamadas.size(), 2);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Mensagem enviada com sucesso!")});
    EXPECT_EQ(anexosEnviados(), QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Cancelados_12_2025.zip"),
                                             QStringLiteral("Enviados_12_2025.pdf"), QStringLiteral("Cancelados_12_2025.pdf")}));
}

TEST_F(EnvioCFe, aSatMonthPacksEachFolderAndMailsArchivesAndSummariesInOrder)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD35251200000000000000590000000010000011.xml"));
    // The upper-case extension must be packed too, while the text file and the copy in the Enviado
    // subfolder must stay out. The listing checked further down therefore has two names out of
    // four files.
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD35251200000000000000590000000010000022.XML"));
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("leiame.txt"));
    xml(QStringLiteral("CFeVenda/2025/12/Enviado"), QStringLiteral("copia.xml"));
    xml(QStringLiteral("CFeCanc/2025/12"), QStringLiteral("ADC35251200000000000000590000000010000033.xml"));
    produtor.comDados = {{6, true}, {7, true}};
    test::PromptScope prompt;
    auto form = formulario(QStringLiteral("SAT"));
    envia(*form);

    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Mensagem enviada com sucesso!")});
    ASSERT_EQ(produtor.chamadas.size(), 2);
    // The sales report is asked first and the cancellations second, so call k must carry number 6
    // + k. Both get the full month, with its last day included.
    for (int k = 0; k < 2; ++k) {
        const auto& c = produtor.chamadas[k];
        EXPECT_EQ(c.indice, 6 + k);
        EXPECT_EQ(c.inicio, QDate(2025, 12, 1));
        EXPECT_EQ(c.fim, QDate(2025, 12, 31));
        EXPECT_EQ(c.tipo, QStringLiteral("SAT"));
        EXPECT_TRUE(c.pdf);
        EXPECT_EQ(c.cfop, QStringLiteral("0"));
    }
    // For SAT each summary lies in the folder of its own documents, next to that folder's archive.
    EXPECT_EQ(produtor.chamadas[0].caminho, terminal.path(QStringLiteral("CFeVenda/2025/12/Enviados_12_2025.pdf")));
    EXPECT_EQ(produtor.chamadas[1].caminho, terminal.path(QStringLiteral("CFeCanc/2025/12/Cancelados_12_2025.pdf")));

    EXPECT_EQ(listaDoArquivo(terminal.path(QStringLiteral("CFeVenda/2025/12/Enviados_12_2025.zip"))),
              QStringList({QStringLiteral("AD35251200000000000000590000000010000011.xml"),
                           QStringLiteral("AD35251200000000000000590000000010000022.XML")}));
    EXPECT_EQ(listaDoArquivo(terminal.path(QStringLiteral("CFeCanc/2025/12/Cancelados_12_2025.zip"))),
              QStringList{QStringLiteral("ADC35251200000000000000590000000010000033.xml")});

    EXPECT_EQ(anexosEnviados(), QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Cancelados_12_2025.zip"),
                                             QStringLiteral("Enviados_12_2025.pdf"), QStringLiteral("Cancelados_12_2025.pdf")}));
    const auto mensagem = smtp->mensagens().at(0);
    // The form was given the address with a space on either side; the envelope must carry it
    // trimmed.
    EXPECT_EQ(mensagem.para, std::vector<std::string>{"contador@escritorio.com.br"});
    EXPECT_NE(mensagem.dados.find("From: \"Quorvix - Notas Fiscais\""), std::string::npos);
    // The line end is part of the searched text, so a subject with anything after the company name
    // would not match.
    EXPECT_NE(mensagem.dados.find("Subject: Arquivos de Cupom Fiscal SAT 12/2025 - Empresa Um\r\n"), std::string::npos);
    EXPECT_NE(mensagem.dados.find("Segue o movimento."), std::string::npos);
    // The stored value is the trimmed address, under the same key from which a new form takes its
    // proposal.
    EXPECT_EQ(LerStringConfig(kChaveEmailEnvioCFe, settings::caminhoConfiguracaoTerminal(), {}),
              QStringLiteral("contador@escritorio.com.br"));
}

TEST_F(EnvioCFe, aSecondSendingUpdatesTheArchiveAsTheArchiverDoes)
{
    const QString pasta = QStringLiteral("NFCe/NFCeVenda/202512");
    const QString mantido = xml(pasta, QStringLiteral("1-nfe.xml"), "<nfe>1</nfe>");
    const QString alterado = xml(pasta, QStringLiteral("2-nfe.xml"), "<nfe>2</nfe>");
    const QString removido = xml(pasta, QStringLiteral("3-nfe.xml"), "<nfe>3</nfe>");
    produtor.comDados = {{8, true}};
    // The files are dated an hour back so that the one rewritten later in this test is clearly
    // newer than its entry. Zip times are coarse, two seconds in the classic format, and files
    // written moments apart could look equally old.
    const QDateTime primeiro = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& f : {mantido, alterado, removido}) {
        QFile arquivo(f);
        // Qt sets a file's time only through an open file, hence the open with nothing written.
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        arquivo.setFileTime(primeiro, QFileDevice::FileModificationTime);
    }
    test::PromptScope prompt;
    envia(*formulario(QStringLiteral("NFCE")));
    const QString zip = terminal.path(pasta + QStringLiteral("/Enviados_12_2025.zip"));
    ASSERT_EQ(listaDoArquivo(zip).size(), 3);

    // The same month again: one new document, one rewritten since, one gone from the folder.
    xml(pasta, QStringLiteral("4-nfe.xml"), "<nfe>4</nfe>");
    // Gets the current time from being written, an hour past its entry, so the second sending must
    // replace the entry with the new content.
    test::writeFile(alterado, "<nfe>2 autorizada</nfe>");
    // Gone from the folder but not from the archive: the update adds and replaces entries and
    // drops none, so 3-nfe.xml is still expected with its first content.
    QFile::remove(removido);
    // The content changes but the time is put back below, which shows that the date and not the
    // content decides: the archive must still hold the first text.
    test::writeFile(mantido, "<nfe>1 copia antiga</nfe>");
    {
        QFile arquivo(mantido);  // same time as its entry: the entry stays
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        arquivo.setFileTime(primeiro, QFileDevice::FileModificationTime);
    }
    envia(*formulario(QStringLiteral("NFCE")));

    EXPECT_EQ(listaDoArquivo(zip), QStringList({QStringLiteral("1-nfe.xml"), QStringLiteral("2-nfe.xml"),
                                                QStringLiteral("3-nfe.xml"), QStringLiteral("4-nfe.xml")}));
    EXPECT_EQ(conteudoNoArquivo(zip, QStringLiteral("1-nfe.xml")), QByteArray("<nfe>1</nfe>"));
    EXPECT_EQ(conteudoNoArquivo(zip, QStringLiteral("2-nfe.xml")), QByteArray("<nfe>2 autorizada</nfe>"));
    EXPECT_EQ(conteudoNoArquivo(zip, QStringLiteral("3-nfe.xml")), QByteArray("<nfe>3</nfe>"));
    EXPECT_EQ(smtp->mensagens().size(), 2u);
}

TEST_F(EnvioCFe, anNfeMonthPutsBothSummariesInTheSaleFolderAndPacksTheCorrections)
{
    xml(QStringLiteral("NFe/NFeVenda/202512"), QStringLiteral("10-nfe.xml"));
    xml(QStringLiteral("NFe/NFeCancelamento/202512"), QStringLiteral("11-procEventoNFe.xml"));
    xml(QStringLiteral("NFe/NFeCorrecao/202512"), QStringLiteral("12-procEventoNFe.xml"));
    produtor.comDados = {{15, true}, {16, true}};
    test::PromptScope prompt;
    envia(*formulario(QStringLiteral("NFE")));

    ASSERT_EQ(produtor.chamadas.size(), 2);
    // Unlike SAT, the two NFE summaries share the sales folder, so their names have to tell them
    // apart: NFeVenda and NFeCancelamento in place of Enviados and Cancelados.
    EXPECT_EQ(produtor.chamadas[0].caminho, terminal.path(QStringLiteral("NFe/NFeVenda/202512/NFeVenda_12_2025.pdf")));
    EXPECT_EQ(produtor.chamadas[1].caminho,
              terminal.path(QStringLiteral("NFe/NFeVenda/202512/NFeCancelamento_12_2025.pdf")));
    EXPECT_EQ(listaDoArquivo(terminal.path(QStringLiteral("NFe/NFeCorrecao/202512/Correcao_12_2025.zip"))),
              QStringList{QStringLiteral("12-procEventoNFe.xml")});
    // The corrections have an archive but no summary, and it comes last, after both PDFs and not
    // beside the other archives.
    EXPECT_EQ(anexosEnviados(),
              QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Cancelados_12_2025.zip"),
                           QStringLiteral("NFeVenda_12_2025.pdf"), QStringLiteral("NFeCancelamento_12_2025.pdf"),
                           QStringLiteral("Correcao_12_2025.zip")}));
}

TEST_F(EnvioCFe, aMonthWithoutCancellationsAttachesNeitherTheirArchiveNorTheirSummary)
{
    xml(QStringLiteral("MFE/MFEVenda/2025/12"), QStringLiteral("AD1.xml"));
    // The folder exists but is empty, so this covers a folder with nothing to pack, not a folder
    // that is absent. No archive may be created in it.
    QDir().mkpath(terminal.path(QStringLiteral("MFE/MFECancelamento/2025/12")));
    produtor.comDados = {{23, true}, {24, false}};
    test::PromptScope prompt;
    envia(*formulario(QStringLiteral("MFE")));

    EXPECT_FALSE(QFile::exists(terminal.path(QStringLiteral("MFE/MFECancelamento/2025/12/Cancelados_12_2025.zip"))));
    EXPECT_EQ(anexosEnviados(), QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Enviados_12_2025.pdf")}));
}

// The month sent twice: the second time the report finds no cancellations, and the summary
// the first sending left in the folder does not go with the second message.
TEST_F(EnvioCFe, eachSendingAttachesOnlyTheSummariesItMade)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD1.xml"));
    xml(QStringLiteral("CFeCanc/2025/12"), QStringLiteral("ADC2.xml"));
    test::PromptScope prompt;
    produtor.comDados = {{6, true}, {7, true}};
    envia(*formulario(QStringLiteral("SAT")));
    // Only the report's answer changes; the cancellation's XML is still in its folder. The second
    // message must therefore still carry Cancelados_12_2025.zip and lose just the PDF.
    produtor.comDados = {{6, true}, {7, false}};
    envia(*formulario(QStringLiteral("SAT")));

    const auto mensagens = smtp->mensagens();
    ASSERT_EQ(mensagens.size(), 2u);
    // The same scan as anexosEnviados(), which cannot serve here because it expects exactly one
    // message on the server.
    const auto anexos = [](const std::string& dados) {
        QStringList nomes;
        const std::string marca = "filename=\"";
        for (size_t p = dados.find(marca); p != std::string::npos; p = dados.find(marca, p + 1)) {
            const size_t inicio = p + marca.size();
            nomes << q(dados.substr(inicio, dados.find('"', inicio) - inicio));
        }
        return nomes;
    };
    EXPECT_EQ(anexos(mensagens[0].dados),
              QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Cancelados_12_2025.zip"),
                           QStringLiteral("Enviados_12_2025.pdf"), QStringLiteral("Cancelados_12_2025.pdf")}));
    EXPECT_EQ(anexos(mensagens[1].dados),
              QStringList({QStringLiteral("Enviados_12_2025.zip"), QStringLiteral("Cancelados_12_2025.zip"),
                           QStringLiteral("Enviados_12_2025.pdf")}));
    // The producer writes nothing when it has no data, so the first sending's PDF can be missing
    // here only if the second sending removed it.
    EXPECT_FALSE(QFile::exists(terminal.path(QStringLiteral("CFeCanc/2025/12/Cancelados_12_2025.pdf"))));
}

TEST_F(EnvioCFe, everyStopBeforeTheMailSendsNothing)
{
    // The third case stops although its month folder has a document: no report number has data in
    // this test, and it is the reports' answer that counts. With no archive left behind either,
    // the reports must have been asked before anything was packed.
    struct Caso {
        const char* nome;
        QString destinatario;
        QString assunto;
        QString tipo;
        bool semRelatoriosNfe;
        QString texto;
        QString titulo;
        PromptIcon icone;
    } casos[] = {
        {"sem destinatário", QStringLiteral("  "), QStringLiteral("Assunto"), QStringLiteral("SAT"), false,
         QStringLiteral("O destinatário não foi informado!"), QStringLiteral("Atenção"), PromptIcon::Informacao},
        {"sem assunto", QStringLiteral("a@x.com"), QStringLiteral(" "), QStringLiteral("SAT"), false,
         QStringLiteral("O assunto da mensagem não foi informado!"), QStringLiteral("Atenção"), PromptIcon::Informacao},
        {"mês vazio", QStringLiteral("a@x.com"), QStringLiteral("Assunto"), QStringLiteral("SAT"), false,
         QStringLiteral("Sem dados no período!"), QStringLiteral("Backup"), PromptIcon::Aviso},
        {"NF-e sem os relatórios", QStringLiteral("a@x.com"), QStringLiteral("Assunto"), QStringLiteral("NFE"), true,
         QStringLiteral("Os relatórios de documentos fiscais do tipo NFE não estão disponíveis nesta versão do sistema: "
                        "nada foi compactado nem enviado."),
         QStringLiteral("Backup"), PromptIcon::Aviso},
    };
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD1.xml"));
    xml(QStringLiteral("NFe/NFeVenda/202512"), QStringLiteral("10-nfe.xml"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // This case has to remain the last one, since the two registrations are not put back
        // within the test.
        if (caso.semRelatoriosNfe) {
            RegistraRelatorioCFe(15, {});
            RegistraRelatorioCFe(16, {});
        }
        test::PromptScope prompt;
        auto form = formulario(caso.tipo);
        form->edDestinatario->setText(caso.destinatario);
        // Set after formulario() has chosen the type, because a change of type writes the subject
        // anew and would undo the case's value.
        form->edAssunto->setText(caso.assunto);
        envia(*form);
        // Exactly one message per case: the first stop ends the attempt, with no further warning
        // and no success after it.
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, caso.texto);
        EXPECT_EQ(prompt->calls()[0].title, caso.titulo);
        EXPECT_EQ(prompt->calls()[0].icon, caso.icone);
    }
    EXPECT_TRUE(smtp->mensagens().empty());
    EXPECT_FALSE(QFile::exists(terminal.path(QStringLiteral("CFeVenda/2025/12/Enviados_12_2025.zip"))));
    EXPECT_FALSE(QFile::exists(terminal.path(QStringLiteral("NFe/NFeVenda/202512/Enviados_12_2025.zip"))));
    // A stopped attempt must not remember the recipient either, even in the cases where a valid
    // one was typed.
    EXPECT_EQ(LerStringConfig(kChaveEmailEnvioCFe, settings::caminhoConfiguracaoTerminal(), {}), QString());
}

TEST_F(EnvioCFe, anArchiveThatCannotBeWrittenStopsWithItsMessageAndNothingIsMailed)
{
    struct Caso {
        QString arquivoDanificado;
        QString texto;
    } casos[] = {
        {QStringLiteral("NFe/NFeVenda/202512/Enviados_12_2025.zip"), QStringLiteral("Erro ao compactar os arquivos de venda!")},
        {QStringLiteral("NFe/NFeCancelamento/202512/Cancelados_12_2025.zip"),
         QStringLiteral("Erro ao compactar os arquivos de cancelamento!")},
        {QStringLiteral("NFe/NFeCorrecao/202512/Correcao_12_2025.zip"),
         QStringLiteral("Erro ao compactar os arquivos de correção!")},
    };
    // Both reports have data, so each case gets past the "no data" stop and reaches the packing.
    produtor.comDados = {{15, true}, {16, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        // The three folders are made afresh for each case. Otherwise the damaged file of the case
        // before would still be there and its message would come up first.
        for (const char* pasta : {"NFe/NFeVenda/202512", "NFe/NFeCancelamento/202512", "NFe/NFeCorrecao/202512"}) {
            QDir(terminal.path(QLatin1String(pasta))).removeRecursively();
            xml(QLatin1String(pasta), QStringLiteral("1-nfe.xml"));
        }
        // An existing archive is updated, not replaced, so a file of that name that is not a zip
        // makes the packing fail without any need for file permissions.
        test::writeFile(terminal.path(caso.arquivoDanificado), "isto não é um zip");
        test::PromptScope prompt;
        envia(*formulario(QStringLiteral("NFE")));
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, caso.texto);
        EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Backup"));
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
        // The failed update must leave the file that was there byte for byte as it was.
        EXPECT_EQ(test::readFile(terminal.path(caso.arquivoDanificado)), QByteArray("isto não é um zip"));
    }
    EXPECT_TRUE(smtp->mensagens().empty());
}

TEST_F(EnvioCFe, theRecipientsAreStoredAlsoWhenTheMailFails)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD1.xml"));
    produtor.comDados = {{6, true}};
    // Only the client's side changes, so the server refuses the login. The form reads RecProj when
    // sending, and TearDown puts the right password back.
    RecProj.MailPassword = QStringLiteral("errada");
    test::PromptScope prompt;
    envia(*formulario(QStringLiteral("SAT")));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral(
                                   "Erro na conexão ou autenticação: usuário ou senha recusados pelo servidor SMTP")});
    // Here the attempt got as far as the mail, and so the recipients are remembered; the stops
    // before the mail leave the setting empty.
    EXPECT_EQ(LerStringConfig(kChaveEmailEnvioCFe, settings::caminhoConfiguracaoTerminal(), {}),
              QStringLiteral("contador@escritorio.com.br"));
}

// A mail server that takes the connection and says nothing: "Enviar" returns while the server
// holds the mail, the sending stays under way (the button disabled), and once the server lets
// go the failure is told in Portuguese and the button comes back.
TEST_F(EnvioCFe, aStalledMailServerHoldsTheMailBesideTheWindow)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD1.xml"));
    produtor.comDados = {{6, true}};
    test::PromptScope prompt;
    auto form = formulario(QStringLiteral("SAT"));
    // Silenced before the click, so that the connection this sending opens is already one the
    // server does not answer.
    smtp->cala();
    form->btEnviarClick();
    // Waiting for the connection first places the checks below in the mailing stage; without it, a
    // sending still busy with summaries or archives would pass them as well.
    ASSERT_TRUE(smtp->aguardaConexaoCalada()) << "the mail reached the server";
    // sent on the window's thread, the click would have returned only at the transport's bound,
    // with the sending over
    EXPECT_TRUE(form->enviando()) << "the click returned while the server holds the mail";
    EXPECT_FALSE(form->btEnviar->isEnabled());
    EXPECT_TRUE(prompt->calls().isEmpty());

    smtp->solta();
    ASSERT_TRUE(aguardaFimDoEnvio(*form));
    EXPECT_TRUE(form->btEnviar->isEnabled());
    ASSERT_EQ(prompt->calls().size(), 1) << prompt->texts().join(QLatin1Char('|')).toStdString();
    // Only the prefix is compared, since the rest of the text depends on how the connection came
    // to fail.
    EXPECT_TRUE(prompt->calls()[0].text.startsWith(QStringLiteral("Erro na conexão ou autenticação: ")))
        << prompt->calls()[0].text.toStdString();
    EXPECT_TRUE(smtp->mensagens().empty());
}

// The recipients remembered while another program holds the terminal's settings file: the wait
// is a remembered choice's, the user is told which file is in use, and the mail still goes.
TEST_F(EnvioCFe, theSettingsFileHeldAtTheEndIsToldAndTheMailStillGoes)
{
    xml(QStringLiteral("CFeVenda/2025/12"), QStringLiteral("AD1.xml"));
    produtor.comDados = {{6, true}};
    // Declared before the guard that removes the observer, and so destroyed after it: the observer
    // writes into this vector through a reference and must be gone first.
    std::vector<std::chrono::milliseconds> esperas;
    settings::ObservaEsperasDaTrava([&esperas](std::chrono::milliseconds espera) { esperas.push_back(espera); });
    const ScopeExit semObservador([] { settings::ObservaEsperasDaTrava({}); });
    test::PromptScope prompt;
    {
        // The lock covers the whole sending, including the moment the recipients are stored, and
        // is released at the end of this block, before the setting is read back.
        const settings::TravaArquivo outroPrograma(settings::caminhoConfiguracaoTerminal());
        envia(*formulario(QStringLiteral("SAT")));
    }
    // One entry means a single wait for the lock, with the length kept for a remembered choice and
    // no second try.
    EXPECT_EQ(esperas, std::vector<std::chrono::milliseconds>{kEsperaEscolha});
    const QStringList m = prompt->texts();
    // The order matters: the notice about the settings file comes first and the success message
    // second, so the failed storing is told without ending the sending.
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("CONFIGURACAO.XML"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("ele está em uso por outro programa"))) << m[0].toStdString();
    EXPECT_EQ(m[1], QStringLiteral("Mensagem enviada com sucesso!"));
    EXPECT_EQ(smtp->mensagens().size(), 1u);
    // The recipient was not stored while the lock was held, nor later once it was released.
    EXPECT_TRUE(LerStringConfig(kChaveEmailEnvioCFe, settings::caminhoConfiguracaoTerminal(), {}).isEmpty());
}

}  // namespace
}  // namespace qvx::issuing
