// The device panels of the settings form with the values typed in the window: each printing
// place's page test (to PDF) and ESC/POS test (on a file port), the profile editor's warning,
// the drawer pulse, the scale on a fake scale and the caller-ID modem on a pseudo-terminal;
// and the two maintenance actions: the IBPT import into the test database and the server
// reset on real files.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include "platform/report/report_job.h"
#include "platform/resposta_balanca.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/startup/arquivo_servidor.h"
#include "support/impressoes_ao_lado.h"
#include "support/dados_negocio.h"
#include "support/fake_balanca.h"
#include "support/fake_identificador_chamada.h"
#include "support/find_control.h"
#include "support/impressoes_ao_lado.h"
#include "support/qt_print.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::configuracao {
namespace {

using test::controle;

// Drives the device panels of the settings form through their own controls and checks what reaches
// the device, the file or the table. Each test types values into the shown form, clicks a test
// button and compares the output with a port file, a PDF, a fake device or a database row, along
// with the prompts raised. Output is caught by hooks on the form, such as imprimeRelatorio and
// escolheArquivoIBPT, which must be set before the click. Printing to a port runs beside the
// window, so those tests wait for the queue before they read the file.
QByteArray fixture(const char* nome)
{
    QFile f(QStringLiteral(QVX_FIXTURES_DIR "/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

void escolheTexto(QComboBox* lista, const QString& texto)
{
    // A text the list does not offer is added first, so a file path can be chosen as a port even
    // where the combo takes no typing; findText then finds it in either case.
    if (lista->findText(texto) < 0)
        lista->addItem(texto);
    lista->setCurrentIndex(lista->findText(texto));
    if (lista->isEditable())
        lista->setEditText(texto);
}

// Until `pronto` holds, the events delivered meanwhile; false when it never does.
bool aguarda(const std::function<bool()>& pronto)
{
    // At most 300 rounds with a 10 ms sleep each, so a condition that never holds gives up after 3
    // seconds or somewhat more. `pronto` is called before each round and once more at the end, so
    // it must be repeatable without side effects.
    for (int i = 0; i < 300 && !pronto(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return pronto();
}

// Fixture with one company, a logged user and a shown form for each test. The ESC/POS printer is
// one object shared by the whole process, so it is switched off before the form is created and
// again after it is gone.
class PaineisDispositivos : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        // Gives company 1 a tax number and a command range of 1 to 100, the row the form loads
        // when it is created below.
        test::execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', numero_comanda_inicio = 1, "
                                     "numero_comanda_fim = 100 where emp_001 = 1"));
        // Only the first flag is forced to true; the administrator flag is passed back as it
        // already was.
        qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
        RecProj.iEmp = 1;
        QvxPosPrinter1().Desativar();
        frm_.reset(TfrmConfiguracao::Create(nullptr, -1));
        frm_->show();
    }
    void TearDown() override
    {
        // The form goes first, so nothing of it is still using the shared printer when that is
        // switched off.
        frm_.reset();
        QvxPosPrinter1().Desativar();
    }
    QComboBox* lista(const char* nome) { return controle<QComboBox>(*frm_, nome); }
    // The mode groups are named in mixed case ("cxModoImpBar2") after their key.
    GrupoOpcoes* grupo(const QString& chave)
    {
        // findChild compares names exactly, so the groups are walked and their names upper-cased
        // instead; `chave` has to be given in capitals. A miss is reported as a failure and
        // returns null, which the callers dereference at once.
        for (GrupoOpcoes* g : frm_->findChildren<GrupoOpcoes*>())
            if (g->objectName().toUpper() == chave)
                return g;
        ADD_FAILURE() << chave.toStdString();
        return nullptr;
    }
    // Finds the buttons whose names are built at run time from a prefix and the place's name, such
    // as "btTestarImpressao" + "AMBIENTE".
    QPushButton* botao(const QString& nome) { return frm_->findChild<QPushButton*>(nome); }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    std::unique_ptr<TfrmConfiguracao> frm_;
};

// ---- printing places

TEST_F(PaineisDispositivos, EachPlacesPageTestGoesToItsOwnPrinterWithTheQuotedNames)
{
    // Every place gets a printer name of its own before the first click, so a test button that
    // read another place's combo would show the wrong name.
    for (const LocalImpressao& local : LocaisImpressao()) {
        escolheTexto(frm_->findChild<QComboBox*>(local.chaveImpressora), QStringLiteral("PDF_") + local.nome);
        grupo(local.chaveModo)->setItemIndex(int(ModoImpressao::ModoGrafico));
    }
    QStringList impressoras;
    QString pdf;
    // Takes the place of the real printing: it notes the printer asked for and writes the job to
    // the path in `pdf`, so no printer needs to exist.
    frm_->imprimeRelatorio = [&](const report::ReportJob& job, const report::PrintSettings& impressora) {
        impressoras << impressora.printerName;
        EXPECT_EQ(job.pageCount(), 1);
        job.writePdf(pdf);
    };
    for (const LocalImpressao& local : LocaisImpressao()) {
        SCOPED_TRACE(local.nome.toStdString());
        // The hook holds `pdf` by reference, so the path has to be set before the click that makes
        // it write.
        pdf = terminal_.path(QStringLiteral("teste_") + local.nome + QStringLiteral(".pdf"));
        botao(QStringLiteral("btTestarImpressao") + local.nome)->click();
        QProcess pdftotext;
        // With "-" as its target pdftotext writes to standard output. The tool has to be installed
        // where the tests run: if it cannot start, waitForFinished gives false and the test stops
        // here.
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished());
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(texto.contains(QStringLiteral("TESTE DE IMPRESSÃO"))) << texto.toStdString();
        // The quotes are part of the printed text, which makes the whole name visible on paper, as
        // in Impressora: 'PDF_AMBIENTE'.
        EXPECT_TRUE(texto.contains(QStringLiteral("Impressora: 'PDF_") + local.nome + QStringLiteral("'")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Local: '") + local.nome + QStringLiteral("'"))) << texto.toStdString();
    }
    QStringList esperadas;
    for (const LocalImpressao& local : LocaisImpressao())
        esperadas << QStringLiteral("PDF_") + local.nome;
    // Comparing the whole list checks the order and the number too: one print for each click, none
    // repeated or skipped.
    EXPECT_EQ(impressoras, esperadas);
    // A page test that works is silent; a prompt here would mean an error or a warning.
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(PaineisDispositivos, EscPosTestPrintsTheTaggedTextOnThePlacesProfilePort)
{
    // Salão stays in page mode with another printer: only Ambiente's own profile is used
    escolheTexto(lista("CAMIMPBAR2"), QStringLiteral("TERMICA BAR"));
    // The keys do not carry the place's name: the BAR2 keys belong to AMBIENTE and the COZINHA2
    // keys to SALAO.
    grupo(QStringLiteral("CXMODOIMPBAR2"))->setItemIndex(int(ModoImpressao::EscPos));
    escolheTexto(lista("CAMIMPCOZINHA2"), QStringLiteral("OUTRA"));
    grupo(QStringLiteral("CXMODOIMPCOZINHA2"))->setItemIndex(int(ModoImpressao::ModoGrafico));
    const QString porta = terminal_.path(QStringLiteral("porta_ambiente.bin"));
    PerfilImpressora perfil;
    perfil.MODELO = 1;
    perfil.PORTA = porta;
    perfil.COLUNAS = 48;
    perfil.PAGINADECODIGO = 2;
    perfil.TRADUZIRTAGS = true;
    // The profile is saved under the name AMBIENTE before the click, since the test print takes
    // its port and its code page from that file and not from a control of the form.
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("AMBIENTE")), perfil);
    int paginas = 0;
    // Only counts, so a test that wrongly took the page route shows up in `paginas` below.
    frm_->imprimeRelatorio = [&](const report::ReportJob&, const report::PrintSettings&) { ++paginas; };

    botao(QStringLiteral("btTestarImpressaoAMBIENTE"))->click();

    // through the printer's queue, as every print is
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // Compared byte for byte, so a change to the test text, the tag translation, the columns or
    // the code page needs a new fixture.
    EXPECT_EQ(test::readFile(porta), fixture("teste_escpos_ambiente.bin"));
    EXPECT_EQ(paginas, 0);
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(PaineisDispositivos, ConfigureWarnsOutsideEscPosModeThenOpensTheProfileEditor)
{
    const QString aviso = QStringLiteral("As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!");
    // Page mode must warn first, ESC/POS mode must not; the editor opens in both.
    for (const int modo : {int(ModoImpressao::ModoGrafico), int(ModoImpressao::EscPos)}) {
        SCOPED_TRACE(modo);
        prompt_->clear();
        grupo(QStringLiteral("CXMODOIMPCOZINHA2"))->setItemIndex(modo);
        QString aberto;
        // Queued before the click because the editor runs modally inside it. The answer notes
        // which dialog was opened and closes it as rejected, so the click can return.
        modal_.answer([&](QDialog& d) {
            aberto = d.objectName();
            return int(QDialog::Rejected);
        });
        botao(QStringLiteral("btConfigurarSALAO"))->click();
        EXPECT_EQ(prompt_->texts(), modo == int(ModoImpressao::EscPos) ? QStringList{} : QStringList{aviso});
        // A name was noted, so the dialog really opened, after the warning as well as without it.
        EXPECT_FALSE(aberto.isEmpty());
        // The profile file exists although the editor was rejected, so opening it is enough to
        // create one.
        EXPECT_TRUE(QFile::exists(CaminhoPerfilImpressora(QStringLiteral("SALAO"))));
    }
}

TEST_F(PaineisDispositivos, DrawerTestPulsesWithTheTypedModelOnTheTypedPort)
{
    const QString porta = terminal_.path(QStringLiteral("gaveta.bin"));
    controle<QCheckBox>(*frm_, "CKUTILIZAGAVETA")->setChecked(true);
    lista("CBMODELOIMPGAVETA")->setCurrentIndex(1);  // ppEscPosEpson
    // The port is a plain file in the temporary terminal, so the bytes sent to the drawer can be
    // read back.
    escolheTexto(lista("CBPORTAIMPGAVETA"), porta);
    frm_->btTestarGaveta->click();
    ASSERT_TRUE(AguardaImpressoesAoLado());  // the kick goes beside the window
    // The length is given because the third byte is zero: built from the C string alone the array
    // would end after two bytes. The bytes are the ESC p drawer pulse of ESC/POS.
    EXPECT_EQ(test::readFile(porta), QByteArray("\x1b\x70\x00\x32\xfa", 5));
    // The shared printer must be left off after the pulse, or it would keep the typed port for the
    // next user of it.
    EXPECT_FALSE(QvxPosPrinter1().Ativo());
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

// ---- scale and caller ID

TEST_F(PaineisDispositivos, ScaleReadingShowsTheWeightTheRawAnswerAndItsMessage)
{
    test::FakeBalanca balanca;
    controle<QCheckBox>(*frm_, "CKUTILIZABALANCA")->setChecked(true);
    lista("CBBALANCAMODELO")->setCurrentIndex(1);  // balFilizola
    // The fake scale gives the name of its own port, so the form opens it as it would a real
    // serial device.
    escolheTexto(lista("CBBALANCAPORTASERIAL"), QString::fromStdString(balanca.porta()));
    escolheTexto(lista("CBBALANCABAUD"), QStringLiteral("9600"));
    escolheTexto(lista("CBBALANCADATABITS"), QStringLiteral("8"));
    // The spin box sets how long a silent scale is waited for, and the last case below runs into
    // that limit; a small value keeps the test short.
    controle<QSpinBox>(*frm_, "EDBALANCATIMEOUT")->setValue(300);
    struct Caso {
        std::string resposta;
        const char* peso;
        QString mensagem;
    };
    // The weight is shown in kilos with three decimals and a comma, so 1250 gives "1,250". Frames
    // filled with I, N or S give the codes -1, -2 and -10 in the place of a weight, each with its
    // message. A weight of zero and no answer at all end in the same text, since both mean there
    // is nothing to weigh.
    const Caso casos[] = {
        {test::FakeBalanca::peso(1250), "1,250", QStringLiteral("Leitura OK !")},
        {test::FakeBalanca::peso(0), "0,000", QStringLiteral("TimeOut !\r\nColoque o produto sobre a Balança!")},
        {test::FakeBalanca::quadro("IIIII"), "-1,000", QStringLiteral("Peso Instavel ! \r\nTente Nova Leitura")},
        {test::FakeBalanca::quadro("NNNNN"), "-2,000", QStringLiteral("Peso Negativo !")},
        {test::FakeBalanca::quadro("SSSSS"), "-10,000", QStringLiteral("Sobrepeso !")},
        {"", "0,000", QStringLiteral("TimeOut !\r\nColoque o produto sobre a Balança!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.peso);
        // Set before the click, which reads the scale and fills the fields before it returns; the
        // checks below therefore need no waiting.
        balanca.responder(c.resposta);
        frm_->btTestarBalanca->click();
        EXPECT_EQ(frm_->edPesoLido->text(), QString::fromLatin1(c.peso));
        // The raw answer is shown in converted form, so the expected text goes through the same
        // conversion; for the silent case the converted empty answer is expected.
        EXPECT_EQ(frm_->edRespostaBalanca->text(),
                  dispositivos::ConverteRespostaBalanca(QString::fromLatin1(c.resposta.c_str())));
        EXPECT_EQ(frm_->lbMensagemBalanca->text(), c.mensagem);
        // The button has to be usable again after every outcome, errors included, as the next
        // round clicks it.
        EXPECT_TRUE(frm_->btTestarBalanca->isEnabled());
    }
    // Problems of the reading itself are told in the label; a prompt is kept for a port that does
    // not open.
    EXPECT_TRUE(prompt_->calls().isEmpty());
    // The readings also leave a log, one file a day with the date as day, month and year: 5 March
    // 2026 would give Balanca_05032026.log.
    EXPECT_TRUE(QFile::exists(terminal_.path(QStringLiteral("Log/Balanca/Balanca_") +
                                             QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) +
                                             QStringLiteral(".log"))));
}

TEST_F(PaineisDispositivos, ScaleOnAPortThatDoesNotOpenShowsTheError)
{
    controle<QCheckBox>(*frm_, "CKUTILIZABALANCA")->setChecked(true);
    lista("CBBALANCAMODELO")->setCurrentIndex(1);
    // A path that nothing in the test creates, so the opening fails at once and no fake scale is
    // needed.
    escolheTexto(lista("CBBALANCAPORTASERIAL"), terminal_.path(QStringLiteral("sem-porta")));
    frm_->btTestarBalanca->click();
    ASSERT_EQ(prompt_->calls().size(), 1);
    // Only the start is compared, because the detail after it comes from the system's own error.
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith(
        QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n")));
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    // The failure must not leave the button disabled, or the user could not try again after
    // correcting the port.
    EXPECT_TRUE(frm_->btTestarBalanca->isEnabled());
}

TEST_F(PaineisDispositivos, CallerIdShowsTheNumberOfEachCall)
{
    test::FakeIdentificadorChamada modem;
    // The modem's port is typed in a line edit, unlike the scale's, which is chosen in a combo.
    controle<QLineEdit>(*frm_, "EDPORTAIDCHAMADA")->setText(QString::fromStdString(modem.porta()));
    escolheTexto(lista("CBBAUDIDCHAMADA"), QStringLiteral("9600"));
    escolheTexto(lista("CBDATABIDCHAMADA"), QStringLiteral("8"));
    escolheTexto(lista("CBSTOPIDCHAMADA"), QStringLiteral("1"));
    escolheTexto(lista("CBPARIDADEIDCHAMADA"), QStringLiteral("None"));
    escolheTexto(lista("CBFLOWCONTROLIDCHAMADA"), QStringLiteral("None"));
    // One click starts the listening for the whole test; both calls below arrive on the same open
    // port.
    frm_->btTestarIdentificador->click();
    EXPECT_EQ(frm_->lbIdentificador->text(), QStringLiteral("Configuração OK!\r\nAguardando chamada"));

    // With the box ticked the two digits of the area code are dropped: 2133334444 is shown as
    // 33334444. The box changes while the form is already listening, so its state has to be read
    // at each call and not just at the start.
    for (const auto& [ignorarDDD, numero] : {std::pair{false, "2133334444"}, std::pair{true, "33334444"}}) {
        controle<QCheckBox>(*frm_, "CKIGNORADDDIDCHAMADA")->setChecked(ignorarDDD);
        // Emptied so that the text found below can only come from the call announced next.
        frm_->lbIdentificador->clear();
        modem.anunciar("2133334444");
        const QString esperado = QStringLiteral("Chamada identificada\r\n") + QString::fromLatin1(numero);
        // The number comes in through the event loop, so the label is polled with events delivered
        // in between; a direct comparison would run too early.
        EXPECT_TRUE(aguarda([&] { return frm_->lbIdentificador->text() == esperado; }))
            << frm_->lbIdentificador->text().toStdString();
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(PaineisDispositivos, CallerIdOnAPortThatDoesNotOpenShowsTheConfigurationError)
{
    controle<QLineEdit>(*frm_, "EDPORTAIDCHAMADA")->setText(terminal_.path(QStringLiteral("sem-modem")));
    escolheTexto(lista("CBBAUDIDCHAMADA"), QStringLiteral("9600"));
    frm_->btTestarIdentificador->click();
    ASSERT_EQ(prompt_->calls().size(), 1);
    // As with the scale, only the fixed part of the message is compared, and the label must leave
    // its waiting text for the error.
    EXPECT_TRUE(prompt_->calls()[0].text.startsWith(
        QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n")));
    EXPECT_EQ(frm_->lbIdentificador->text(), QStringLiteral("Erro de configuração"));
}

// ---- the IBPT table

class ImportacaoIBPT : public PaineisDispositivos {
protected:
    void SetUp() override
    {
        // The base has to run first, since it creates the form whose hook is set below.
        PaineisDispositivos::SetUp();
        test::execSql(QStringLiteral("truncate ibpt"));
        // Stands in for the file dialog. It reads arquivo_ at the click, so a test may change the
        // path between imports, and an empty path acts as a cancelled choice.
        frm_->escolheArquivoIBPT = [this](QWidget*) { return arquivo_; };
    }
    // A published file: the header, then one line each, in Windows-1252.
    void grava(const QStringList& linhas)
    {
        // The same name is used each time, so a second call replaces the table of the first.
        arquivo_ = terminal_.path(QStringLiteral("tabela.csv"));
        const QString cabecalho = QStringLiteral(
            "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
            "vigenciafim;chave;versao;fonte");
        // toLatin1 gives the right bytes because Latin-1 and Windows-1252 agree on the accented
        // letters used here. Lines are joined with CR LF and the last one has no line end, so the
        // import must also take a file that stops right after its last row.
        test::writeFile(arquivo_, (QStringList{cabecalho} + linhas).join(QStringLiteral("\r\n")).toLatin1());
    }
    static int linhas() { return test::texto(QStringLiteral("select count(*) from ibpt")).toInt(); }

    QString arquivo_;
};

TEST_F(ImportacaoIBPT, ImportedTwiceInsertsThenOnlyUpdates)
{
    // Three spaces and 300 letters, to test trimming and cutting together. Trimmed first and cut
    // to 255 it leaves 255 letters; cut first it would leave just 252.
    const QString longa = QStringLiteral("   ") + QString(300, QLatin1Char('x'));
    // The rows differ on purpose: the first has decimal points and no exception code, the second
    // decimal commas and exception 01, the third whole numbers and empty closing columns.
    grava({QStringLiteral("01012100;;0;Reprodutores de raça pura;13.45;15.45;18.00;0.00;01/01/2026;30/06/2026;A1;26.1.A;IBPT"),
           QStringLiteral("22030000;01;0;Cerveja de malte;24,85;26,85;25,00;0,00;01/01/2026;30/06/2026;A1;26.1.A;IBPT"),
           QStringLiteral("99999999;;0;") + longa + QStringLiteral(";1;2;3;4;;;;;")});
    frm_->btImportarIBPT->click();
    // The same content again, so every row finds its match in the table and none may be inserted.
    grava({QStringLiteral("01012100;;0;Reprodutores de raça pura;13.45;15.45;18.00;0.00;01/01/2026;30/06/2026;A1;26.1.A;IBPT"),
           QStringLiteral("22030000;01;0;Cerveja de malte;24,85;26,85;25,00;0,00;01/01/2026;30/06/2026;A1;26.1.A;IBPT"),
           QStringLiteral("99999999;;0;") + longa + QStringLiteral(";1;2;3;4;;;;;")});
    frm_->btImportarIBPT->click();

    EXPECT_EQ(prompt_->texts(),
              (QStringList{QStringLiteral("Tabela IBPT atualizada!\r\nItens inseridos: 3\r\nItens atualizados: 0"),
                           QStringLiteral("Tabela IBPT atualizada!\r\nItens inseridos: 0\r\nItens atualizados: 3")}));
    // Still three rows after two imports, which the counts in the messages alone would not prove.
    EXPECT_EQ(linhas(), 3);
    // Shows how one row is stored: the description in capitals, the exception kept as 01 with its
    // zero, and 24,85 read as 24.85.
    EXPECT_EQ(test::texto(QStringLiteral("select descricao || '|' || coalesce(ex, '') || '|' || tabela || '|' || "
                                         "aliqfednacional || '|' || aliqfedimportado || '|' || aliqestadual || '|' || "
                                         "aliqmunicipal from ibpt where ncm = '22030000'")),
              QStringLiteral("CERVEJA DE MALTE|01|0|24.85|26.85|25.00|0.00"));
    EXPECT_EQ(test::texto(QStringLiteral("select descricao from ibpt where ncm = '01012100'")),
              QStringLiteral("REPRODUTORES DE RAÇA PURA"));
    // 255 letters prove that the spaces went before the cut, and the capitals that the description
    // was converted.
    EXPECT_EQ(test::texto(QStringLiteral("select descricao from ibpt where ncm = '99999999'")), QString(255, QLatin1Char('X')));
    // The form itself is visible, so the bar is hidden because the import put it away when it
    // ended.
    EXPECT_FALSE(frm_->pbIBPT->isVisible());
}

TEST_F(ImportacaoIBPT, ABadLineStopsWithItsLineNumberAndTheRowsBeforeItStay)
{
    struct Caso {
        QString linha;
        QString detalhe;
    };
    const Caso casos[] = {
        {QStringLiteral("22030000;;0;Cerveja;24.85;26.85;abc;0.00"),
         QStringLiteral("Linha 3: o valor \"abc\" da coluna \"estadual\" não é um número.")},
        {QStringLiteral("22030000;;0;Cerveja;24.85"), QStringLiteral("Linha 3: falta a coluna \"importadosfederal\".")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.detalhe.toStdString());
        test::execSql(QStringLiteral("truncate ibpt"));
        prompt_->clear();
        // A good row stands on each side of the bad one, to show where the import stops.
        grava({QStringLiteral("01012100;;0;Reprodutores;13.45;15.45;18.00;0.00"), c.linha,
               QStringLiteral("33030000;;0;Perfumes;1;2;3;4")});
        frm_->btImportarIBPT->click();
        ASSERT_EQ(prompt_->calls().size(), 1);
        EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Erro ao importar a tabela!\r\n") + c.detalhe);
        EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
        // The row before the error is kept and the one after it is never reached, so a failed
        // import leaves part of the table written rather than rolling it back.
        EXPECT_EQ(test::texto(QStringLiteral("select string_agg(ncm, ',') from ibpt")), QStringLiteral("01012100"));
    }
}

TEST_F(ImportacaoIBPT, NoFileChosenOrAFileWithoutTheColumnsWritesNothing)
{
    // No path is what a cancelled dialog gives, and the import then ends without a word.
    arquivo_.clear();
    frm_->btImportarIBPT->click();
    EXPECT_TRUE(prompt_->calls().isEmpty());

    arquivo_ = terminal_.path(QStringLiteral("outra.csv"));
    // The header has no "codigo", so the file is refused before its data row is looked at.
    test::writeFile(arquivo_, "ncm;descricao\r\n01012100;Reprodutores\r\n");
    frm_->btImportarIBPT->click();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral(
                                    "Erro ao importar a tabela!\r\nA coluna \"codigo\" não está no cabeçalho do arquivo.")});
    EXPECT_EQ(linhas(), 0);
}

// ---- the SAT network panel

TEST_F(PaineisDispositivos, SatNetworkGroupsFollowTheInterfaceTheNetworkKindAndTheProxy)
{
    // isHidden() reads the widget's own state. isVisible() would also be false whenever the page
    // that holds it is not the one shown, so it could not tell a hidden group from a covered one.
    const auto oculto = [this](const char* chave) { return frm_->findChild<QWidget*>(QString::fromLatin1(chave))->isHidden(); };
    struct Caso {
        int interface, rede, proxy;
        bool wifi, pppoe, ipfix, comProxy;
    };
    // The three indexes act independently: interface 1 shows the wireless fields, network kind 1
    // the PPPoE ones and 2 the fixed address, and any proxy but 0 enables the proxy fields. The
    // rounds share one form, so the third also checks that the groups shown by the second are
    // hidden again.
    for (const Caso c : {Caso{0, 0, 0, false, false, false, false}, Caso{1, 1, 1, true, true, false, true},
                         Caso{0, 2, 2, false, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.interface << c.rede << c.proxy);
        grupo(QStringLiteral("RGSATREDETIPOINTER"))->setItemIndex(c.interface);
        grupo(QStringLiteral("RGSATREDETIPOLAN"))->setItemIndex(c.rede);
        lista("CBSATREDEPROXY")->setCurrentIndex(c.proxy);
        for (const char* chave : {"EDSATREDESSID", "CBSATREDESEG", "EDSATREDECODIGO"})
            EXPECT_EQ(oculto(chave), !c.wifi) << chave;
        for (const char* chave : {"EDSATREDEUSUARIO", "EDSATREDESENHA"})
            EXPECT_EQ(oculto(chave), !c.pppoe) << chave;
        for (const char* chave : {"EDSATREDEIP", "EDSATREDEMASK", "EDSATREDEGW", "EDSATREDEDNS1", "EDSATREDEDNS2"})
            EXPECT_EQ(oculto(chave), !c.ipfix) << chave;
        // The proxy fields stay in view and are only disabled, so isEnabled() is checked here and
        // not isHidden().
        for (const char* chave : {"EDSATREDEPROXYIP", "EDSATREDEPROXYPORTA", "EDSATREDEPROXYUSER", "EDSATREDEPROXYSENHA"})
            EXPECT_EQ(frm_->findChild<QWidget*>(QString::fromLatin1(chave))->isEnabled(), c.comProxy) << chave;
    }
}

// ---- the server reset

TEST_F(PaineisDispositivos, ServerResetCopiesTheTemplateOverTheServerFile)
{
    const QString alvo = ArquivoServidor::caminho();
    // The earlier content is recognisable, so each step can tell whether the file was touched.
    test::writeFile(alvo, "<servidor>antigo</servidor>");
    const QString pergunta =
        QStringLiteral("Deseja ressetar o servidor e adicionar o nome oi IP do Servidor novamente?");

    // The user agrees but there is nothing to copy: the question is followed by the error, and the
    // server file must survive.
    prompt_->answer(PromptAnswer::Sim);
    frm_->btRessetarServer->click();  // no template yet
    EXPECT_EQ(prompt_->texts(),
              (QStringList{pergunta, QStringLiteral("Não foi possível copiar \"SERVER.XML\" sobre \"CONF/SERVER.XML\".")}));
    EXPECT_EQ(test::readFile(alvo), QByteArray("<servidor>antigo</servidor>"));

    // The template lies in the terminal's root folder, the file in use under CONF; both have the
    // same name.
    test::writeFile(terminal_.path(QStringLiteral("SERVER.XML")), "<servidor/>");
    prompt_->clear();
    // With the template now in place, only the refusal can be what keeps the old file.
    prompt_->answer(PromptAnswer::Nao);
    frm_->btRessetarServer->click();
    EXPECT_EQ(test::readFile(alvo), QByteArray("<servidor>antigo</servidor>"));

    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    frm_->btRessetarServer->click();
    // The old file was still there, so the copy has to replace an existing target.
    EXPECT_EQ(test::readFile(alvo), QByteArray("<servidor/>"));
    // Call 0 is the question and call 1 the result; clear() above removed the calls of the earlier
    // steps.
    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Aviso Importante"));
    EXPECT_EQ(prompt_->calls()[1].text,
              QStringLiteral("Servidor Ressetado com Sucesso, reinicie o sistema e adicione o IP ou Host do servidor."));
    EXPECT_EQ(prompt_->calls()[1].title, QStringLiteral("Aviso Importante"));
}

}  // namespace
}  // namespace qvx::configuracao
