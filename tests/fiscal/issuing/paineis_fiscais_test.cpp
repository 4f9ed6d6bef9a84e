// The settings form's fiscal panels with the fiscal actions the program installs: the six
// SAT buttons on the fake device library (and one through the fake Integrador for the MF-e),
// which answer the activation code and signature of the saved settings; the security
// library kinds; the certificate window over a folder of PKCS#12 files of the test PKI, the
// certificate's data and the SHA-256 signature checked with the openssl command.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "amostras_cfe.h"
#include "fakeintegrador/fake_integrador_de_pastas.h"
#include "fakesat/fakesat.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/issuing/acoes_fiscais.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/frm_log_aparelho.h"
#include "fiscal/issuing/frm_nfe_selecionar_certificado.h"
#include "platform/text/win1252.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/rec_proj.h"
#include "shell/settings/settings_store.h"
#include "support/dados_negocio.h"
#include "support/find_control.h"
#include "support/qt_print.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::issuing {
namespace {

using configuracao::EditCaminho;
using configuracao::GrupoOpcoes;
using configuracao::TfrmConfiguracao;
using test::controle;

// The activation code gravaSat writes to the settings file. Several tests spell the same digits
// out inside the expected argument strings, so a change here has to be made in those literals too.
const QString kCodigoSalvo = QStringLiteral("12345678");

// A file that does not open is a non-fatal failure: the test goes on with an empty string, and the
// comparison against it then fails as well.
QString fixture(const char* nome)
{
    QFile f(QStringLiteral(QVX_FIXTURES_DIR "/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

// Fixture that joins a temporary program folder, scripted prompts and modal windows, and the fake
// device. Replies and window handlers have to be scripted before the click that uses them, because
// the click runs the whole operation before it returns and the checks follow straight after.
class PaineisFiscais : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::execSql(QStringLiteral("truncate cidades, ceps, ncm cascade"));
        test::empresasLimpas();
        // The CNPJ is stored with its punctuation, while the device calls are expected to carry
        // 11222333000181, so the tests also cover the reduction to digits.
        test::execSql(QStringLiteral("update empresas set emp_004 = '11.222.333/0001-81', emp_005 = '110.042.490.114', "
                                     "emp_006 = '', crt_codigo = 1, numero_comanda_inicio = 1, numero_comanda_fim = 100 "
                                     "where emp_001 = 1"));
        qvx::test::papelUsuarioLogado(true, RecProj.isUsuarioAdmin);
        RecProj.iEmp = 1;
        // The installed actions are state of the process, not of a form. They have to be in place
        // before a button is clicked, and TearDown takes them out again.
        instalaAcoesFiscaisConfiguracao();
        fake_.Limpar();
    }
    // Installing an empty set keeps this fixture's actions from staying in place for other tests
    // of the same process.
    void TearDown() override { configuracao::instalaAcoesFiscais({}); }

    // The SAT settings as the last confirm saved them.
    void gravaSat(const std::function<void(settings::SettingsStore&)>& mais = {}) const
    {
        // Writes the file under the temporary terminal's CONF folder, the same path one test
        // deletes later to see what happens without it.
        settings::SettingsStore store(terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML")));
        store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(test::CaminhoFakeSat()));
        store.setText(QStringLiteral("EDSATCODATIVACAO"), kCodigoSalvo);
        store.setText(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA DA SOFTWARE HOUSE"));
        store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
        // Type 0 leads to the device library (satDinamico_stdcall) and type 1 to the Integrador's
        // XML exchange; the settings module test checks both.
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
        // Runs after the defaults and before the save, so a test can replace a value written
        // above, such as type 0 by type 1, and have it reach the file in the same save.
        if (mais)
            mais(store);
        store.save();
    }
    // The form is created without a parent, so the returned pointer is its sole owner. It is shown
    // with show() and not run as a dialog, which leaves the test free to click its buttons.
    std::unique_ptr<TfrmConfiguracao> abre()
    {
        std::unique_ptr<TfrmConfiguracao> frm(TfrmConfiguracao::Create(nullptr, -1));
        frm->show();
        return frm;
    }
    // The calls of one function of the fake device, as "Funcao|sessao|arg...".
    std::vector<std::string> chamadas(const std::string& funcao) const
    {
        std::vector<std::string> r;
        // The bar is part of the prefix, so a function whose name merely begins with the wanted
        // one is not counted.
        for (const std::string& c : fake_.Chamadas())
            if (c.rfind(funcao + "|", 0) == 0)
                r.push_back(c);
        return r;
    }
    // The arguments of the call after its session number.
    static std::string argumentos(const std::string& chamada)
    {
        // Skips the function name and the session number. In "AtivarSAT|123456|1|12345678" the
        // bars are at 9 and 16, so the result starts at 17: "1|12345678". Further bars stay in the
        // result, and the call must have at least two.
        const auto primeira = chamada.find('|');
        return chamada.substr(chamada.find('|', primeira + 1) + 1);
    }

    // Members are destroyed in reverse order, so the terminal's folder goes last. The forms are
    // locals of the tests and are gone before any of these.
    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    test::FakeSat fake_;
};

TEST_F(PaineisFiscais, ActivationSendsSubCommandOneTheCompanyCnpjAndStateCode35WithTheSavedCode)
{
    gravaSat();
    auto frm = abre();
    // typed, never confirmed: the device still gets the saved code
    controle<QLineEdit>(*frm, "EDSATCODATIVACAO")->setText(QStringLiteral("99999999"));
    // The test does not know the session number, so the script leaves {sessao} in its place and
    // the checks below look at the call after that number and at the end of the text shown.
    fake_.Responder("AtivarSAT", "{sessao}|04000|Ativado corretamente|||");
    frm->btnAtivarSAT->click();

    const auto ativacoes = chamadas("AtivarSAT");
    ASSERT_EQ(ativacoes.size(), 1u);
    // In order: sub-command 1, the saved code and not the 99999999 typed on the form, the
    // company's CNPJ in digits, and the state code.
    EXPECT_EQ(argumentos(ativacoes[0]), "1|12345678|11222333000181|35");
    ASSERT_EQ(prompt_->calls().size(), 1);
    // the device's reply as it came, after its session number
    EXPECT_TRUE(prompt_->calls()[0].text.endsWith(QStringLiteral("|04000|Ativado corretamente|||")))
        << prompt_->calls()[0].text.toStdString();
}

TEST_F(PaineisFiscais, StatusLinesAndQueryAndSoftwareUpdate)
{
    gravaSat();
    auto frm = abre();
    // The status data follows the code, the message and two empty fields. The values differ from
    // one another, so a field shown on the wrong line would break the comparison with the expected
    // text.
    fake_.Responder("ConsultarStatusOperacional",
                    "{sessao}|10000|Resposta com Sucesso|||900004019|IPFIX|10.0.0.5|00:11:22:33:44:55|255.255.255.0|"
                    "10.0.0.1|8.8.8.8|8.8.4.4|NAO_CONECTADO|BAIXO|4 GB|1 MB|20240315101112|01.02.03|0.08|000123|"
                    "35240108723218000186599000040190000011234567|35240108723218000186599000040190000031234568|"
                    "20240314090000|20240313080000|20230101000000|20280101000000|1");
    frm->btnStatusOperacional->click();
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operação||");
    frm->btnConsultarSAT->click();
    fake_.Responder("AtualizarSoftwareSAT", "{sessao}|14000|Software atualizado com sucesso||");
    frm->btnAtualizacaoSW->click();

    ASSERT_EQ(prompt_->calls().size(), 3);
    // one line each, Windows line ends
    EXPECT_EQ(prompt_->calls()[0].text, fixture("status_operacional.txt").replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    // The query shows just the message field of the reply, whereas the software update below shows
    // the reply whole, bars included.
    EXPECT_EQ(prompt_->calls()[1].text, QStringLiteral("SAT em operação"));
    EXPECT_TRUE(prompt_->calls()[2].text.endsWith(QStringLiteral("|14000|Software atualizado com sucesso||")));
    // Nothing but the activation code follows the session number in this call.
    EXPECT_EQ(argumentos(chamadas("AtualizarSoftwareSAT").at(0)), "12345678");
}

TEST_F(PaineisFiscais, ExtractedLogIsWrittenToLogSatAndShownInItsWindow)
{
    gravaSat();
    auto frm = abre();
    // The log travels as Base64 in the last field, with CRLF line ends. Both the file and the
    // window are expected with plain LF, so the conversion is part of what is tested.
    fake_.Responder("ExtrairLogs", "{sessao}|15000|Transferência completa|0||" +
                                       EncodeBase64("20240315 abertura\r\n20240315 venda 1\r\n"));
    QString mostrado;
    // The handler is registered first because the window opens inside the click on btnExtrairLog,
    // which does not return until the window is closed. The text is copied out here since the
    // window cannot be read afterwards.
    modal_.answerAs<TfrmLogAparelho>([&](TfrmLogAparelho& janela) {
        janela.show();
        mostrado = janela.mmoLog->toPlainText();
        janela.btnCopiarTudo->click();
        janela.btnSair->click();
    });
    frm->btnExtrairLog->click();

    EXPECT_EQ(test::readFile(terminal_.path(QStringLiteral("logSAT.txt"))),
              QByteArray("20240315 abertura\n20240315 venda 1\n"));
    EXPECT_EQ(mostrado, QStringLiteral("20240315 abertura\n20240315 venda 1\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), mostrado);
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Conteúdo copiado com sucesso!")});
    // Zero pending answers proves that the log window did open and used up its handler.
    EXPECT_EQ(modal_.pending(), 0);
}

TEST_F(PaineisFiscais, EndToEndTestShowsTheReplyOrTheErrorAndSendsTheTestSale)
{
    gravaSat();
    auto frm = abre();
    const std::string cfe = EncodeBase64(test::fixture("cfe_completo_007.xml"));
    // Two replies queued for one function are handed out in order, one to each click: 09000 shows
    // the message alone, 09001 shows it after "Erro:".
    fake_.Responder("TesteFimAFim", "{sessao}|09000|Emitido com sucesso|0||" + cfe);
    fake_.Responder("TesteFimAFim", "{sessao}|09001|Erro no processamento|0|");
    frm->btnTesteFimAFim->click();
    frm->btnTesteFimAFim->click();

    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("Emitido com sucesso"),
                                             QStringLiteral("Erro:Erro no processamento")}));
    const auto testes = chamadas("TesteFimAFim");
    ASSERT_EQ(testes.size(), 2u);
    // The sale's XML is an argument of the call, after the activation code, so it is searched by
    // fragments and not compared whole.
    const std::string venda = argumentos(testes[0]);
    // The fragments cover different sources: the software house's CNPJ and signature come from the
    // saved settings and the company name from the database, while the rest belongs to the test
    // sale.
    for (const char* trecho :
         {"<cProd>QVX001</cProd>", "<cEAN>6291041500213</cEAN>", "<xProd>DESCRICAO DO PRODUTO GIGANTE 001</xProd>",
          "<NCM>99</NCM>", "<CFOP>5001</CFOP>", "<vUnCom>654.32</vUnCom>", "<CSOSN>102</CSOSN>",
          "<vItem12741>78.52</vItem12741>", "<vMP>2000.00</vMP>", "<infCpl>Teste Fim a Fim com SAT</infCpl>",
          "<xNome>EMPRESA TESTE</xNome>", "<UF>RJ</UF>", "<numeroCaixa>001</numeroCaixa>",
          "<CNPJ>16716114000172</CNPJ>", "<signAC>ASSINATURA DA SOFTWARE HOUSE</signAC>"})
        EXPECT_NE(venda.find(trecho), std::string::npos) << trecho;
}

TEST_F(PaineisFiscais, WithoutTheSettingsFileTheUserIsToldAndTheValuesLoadedBeforeStay)
{
    gravaSat();
    auto frm = abre();
    fake_.Responder("ConsultarSAT", "{sessao}|08000|SAT em operacao||");
    // This first operation loads the settings into memory; without it there would be no earlier
    // values to fall back on once the file is removed.
    frm->btnConsultarSAT->click();
    ASSERT_TRUE(QFile::remove(terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML"))));
    // Drops the query's message, so that the two calls counted below are the missing file notice
    // followed by the activation's reply.
    prompt_->clear();
    fake_.Responder("AtivarSAT", "{sessao}|04000|Ativado corretamente|||");
    frm->btnAtivarSAT->click();

    ASSERT_EQ(prompt_->calls().size(), 2);
    EXPECT_EQ(prompt_->calls()[0].text, QStringLiteral("Arquivo de configuração não encontrado!"));
    EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
    // The operation is not cancelled by the missing file: it still sends the code and the CNPJ it
    // held before.
    EXPECT_EQ(argumentos(chamadas("AtivarSAT").at(0)), "1|12345678|11222333000181|35");
}

TEST_F(PaineisFiscais, MfeQueryReachesTheIntegradorThroughItsFolders)
{
    QTemporaryDir pastas;
    const QString entrada = pastas.filePath(QStringLiteral("entrada/"));
    const QString saida = pastas.filePath(QStringLiteral("saida/"));
    QDir().mkpath(entrada);
    QDir().mkpath(saida);
    // The folders saved here must be the two the fake Integrador watches below, or the request
    // would be written where nobody answers it.
    gravaSat([&](settings::SettingsStore& store) {
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 1);
        store.setText(QStringLiteral("EDMFEINPUT"), entrada);
        store.setText(QStringLiteral("EDMFEOUTPUT"), saida);
        store.setNumber(QStringLiteral("EDMFETIMEOUT"), 30);
    });
    // Has to exist before the click, because the query waits for its answer file to appear in the
    // output folder.
    test::FakeIntegradorDePastas integrador(entrada.toStdString(), saida.toStdString());
    integrador.Responder("ConsultarMFe", "{sessao}|08000|MF-e em operacao||");
    auto frm = abre();
    frm->btnConsultarSAT->click();

    const auto pedidos = integrador.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].componente, "MF-e");
    EXPECT_EQ(pedidos[0].metodo, "ConsultarMFe");
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("MF-e em operacao")});
    // The library's path is still in the settings, so this shows that the type alone decides the
    // route and that the device library is left out of an MF-e query.
    EXPECT_TRUE(fake_.Chamadas().empty());
}

// An accented reply comes back as written, whether the Integrador wrote it in UTF-8 or in
// the Windows code page it declares.
TEST_F(PaineisFiscais, AnAccentedMfeReplyIsReadInTheEncodingItDeclares)
{
    QTemporaryDir pastas;
    const QString entrada = pastas.filePath(QStringLiteral("entrada/"));
    const QString saida = pastas.filePath(QStringLiteral("saida/"));
    QDir().mkpath(entrada);
    QDir().mkpath(saida);
    gravaSat([&](settings::SettingsStore& store) {
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 1);
        store.setText(QStringLiteral("EDMFEINPUT"), entrada);
        store.setText(QStringLiteral("EDMFEOUTPUT"), saida);
        store.setNumber(QStringLiteral("EDMFETIMEOUT"), 30);
    });
    test::FakeIntegradorDePastas integrador(entrada.toStdString(), saida.toStdString());
    // Holds the closing Integrador tag but not the opening one; each reply below puts its own XML
    // declaration and opening tag in front.
    const std::string corpo = "<Identificador><Valor>{sessao}</Valor></Identificador>"
                              "<IntegradorResposta><Codigo>AP</Codigo><Valor>Arquivo processado</Valor>"
                              "</IntegradorResposta><Resposta><retorno>{sessao}|08000|MF-e em operação||"
                              "</retorno></Resposta></Integrador>";
    integrador.ResponderTexto("ConsultarMFe", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Integrador>" + corpo);
    // The same text in other bytes: "ã" is E3 here and C3 A3 in the UTF-8 reply. A reader that
    // ignored the declaration would get one of the two wrong.
    integrador.ResponderTexto("ConsultarMFe", win1252::fromUtf8("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                                                                "<Integrador>" + corpo));
    auto frm = abre();
    frm->btnConsultarSAT->click();
    frm->btnConsultarSAT->click();
    EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("MF-e em operação"), QStringLiteral("MF-e em operação")}));
}

// A SAT setting confirmed on the form reaches the next SAT operation of the same process.
TEST_F(PaineisFiscais, AConfirmedSatSettingIsUsedWithoutARestart)
{
    gravaSat();
    const_sat::iniciarModulo();
    // Loads the module's values before the form is opened, so the check after the confirm starts
    // from a known old value.
    const_sat::lerDadosConfig();
    EXPECT_EQ(const_sat::CNPJ_SOFTHOUSE, QStringLiteral("16716114000172"));
    {
        auto frm = abre();
        controle<QLineEdit>(*frm, "EDSWHCNPJ")->setText(QStringLiteral("08723218000186"));
        // Confirming asks a question first, so the answer must be queued before the click.
        prompt_->answer(PromptAnswer::Sim);
        frm->btConfirmar->click();
        ASSERT_EQ(frm->result(), QDialog::Accepted) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    }
    // lerDadosConfig is not called again by the test, so the new CNPJ can only be here if the
    // confirm itself refreshed the module's values.
    EXPECT_EQ(const_sat::CNPJ_SOFTHOUSE, QStringLiteral("08723218000186"));
}

// ---- the SAT settings module

TEST_F(PaineisFiscais, SettingsModuleDerivesTheModelAndItsFoldersUnderTheProgramsFolder)
{
    const QString base = terminal_.base() + QStringLiteral("/");
    // One row for each system type: the type saved, the model expected from it, and the sale,
    // cancellation and log folders relative to the program's folder.
    struct Caso {
        int sistema, modelo;
        const char *venda, *canc, *log;
    };
    for (const Caso c : {Caso{0, satDinamico_stdcall, "CFeVenda/", "CFeCanc/", "Log/SAT/"},
                         Caso{1, mfe_Integrador_XML, "MFE/MFEVenda/", "MFE/MFECancelamento/", "Log/MFE/"}}) {
        SCOPED_TRACE(c.sistema);
        // Each round rewrites the file with its own type, and the call to lerDadosConfig that
        // follows has to replace the values left by the round before.
        gravaSat([&](settings::SettingsStore& store) { store.setNumber(QStringLiteral("RGTIPOSISSAT"), c.sistema); });
        const_sat::lerDadosConfig();
        EXPECT_EQ(const_sat::MODELO_SAT, c.modelo);
        EXPECT_EQ(const_sat::CODIGO_ATIVACAO_SAT, kCodigoSalvo);
        EXPECT_EQ(const_sat::NOME_DLL, QString::fromStdString(test::CaminhoFakeSat()));
        // The first three folders change with the type; the program's own log folder is the same
        // for both.
        for (const auto& [pasta, esperada] : {std::pair{const_sat::PATH_CFE_VENDA, c.venda},
                                              std::pair{const_sat::PATH_CFE_CANC, c.canc},
                                              std::pair{const_sat::PATH_LOG, c.log},
                                              std::pair{const_sat::PATH_LOG_QVX, "Log/LogQvx/"}}) {
            EXPECT_EQ(pasta, base + QString::fromLatin1(esperada));
            // Reading the settings also creates the folders, as nothing in the test makes them.
            EXPECT_TRUE(QDir(pasta).exists()) << pasta.toStdString();
        }
        // the exchange's folders default under the program's folder
        EXPECT_EQ(const_sat::MFE_INTEGRADOR_INPUT, base + QStringLiteral("Integrador/Input/"));
        EXPECT_EQ(const_sat::MFE_INTEGRADOR_OUTPUT, base + QStringLiteral("Integrador/Output/"));
        // gravaSat writes neither the exchange's folders nor the timeout, so these three are
        // defaults, and they hold for type 0 as well.
        EXPECT_EQ(const_sat::MFE_TIMEOUT, 30);
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(PaineisFiscais, AFolderThatCannotBeMadeIsShownAndTheOthersStillEndWithTheDelimiter)
{
    gravaSat();
    QDir().mkpath(terminal_.path(QStringLiteral("Log")));
    // A plain file with the folder's name makes the creation fail. Its parent has to be made
    // first, or the file itself could not be written.
    test::writeFile(terminal_.path(QStringLiteral("Log/SAT")), "um arquivo no lugar da pasta");
    const_sat::lerDadosConfig();
    ASSERT_EQ(prompt_->calls().size(), 1);
    // The message gives the path without the final delimiter, although PATH_LOG itself keeps it.
    EXPECT_EQ(prompt_->calls()[0].text,
              QStringLiteral("Diretório \"%1\" não encontrado.").arg(terminal_.path(QStringLiteral("Log/SAT"))));
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_TRUE(const_sat::PATH_LOG.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(const_sat::PATH_CFE_VENDA.endsWith(QLatin1Char('/')));
}

// ---- the security libraries and the certificate

TEST_F(PaineisFiscais, EachSslLibraryKindShowsTheLibrariesItDerives)
{
    auto frm = abre();
    auto* tipo = controle<QComboBox>(*frm, "CBNFCETIPOEMISSAOSSLLIB");
    // The position chosen in the library list, then the indexes expected in the crypt, HTTP and
    // XML signature lists, and whether the SSL type can be chosen.
    struct Caso {
        int posicao, crypt, http, xmlSign;
        bool sslType;
    };
    // libCustom keeps the libraries chosen before it
    for (const Caso c : {Caso{0, 0, 0, 0, false}, Caso{1, 1, 3, 4, true}, Caso{2, 2, 1, 3, false},
                         Caso{3, 2, 4, 3, false}, Caso{4, 3, 2, 4, true}, Caso{5, 3, 2, 4, true}}) {
        SCOPED_TRACE(tipo->itemText(c.posicao).toStdString());
        tipo->setCurrentIndex(c.posicao);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the test emits it to stand for one. The rows must run in order: position 5
        // expects 3, 2 and 4 because position 4 left them there.
        Q_EMIT tipo->activated(c.posicao);
        EXPECT_EQ(controle<QComboBox>(*frm, "CBNFCECRYPTLIB")->currentIndex(), c.crypt);
        EXPECT_EQ(controle<QComboBox>(*frm, "CBNFCEHTTPLIB")->currentIndex(), c.http);
        EXPECT_EQ(controle<QComboBox>(*frm, "CBNFCEXMLSIGNLIB")->currentIndex(), c.xmlSign);
        EXPECT_EQ(controle<QComboBox>(*frm, "CBSSLTYPE")->isEnabled(), c.sslType);
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

// Adds a folder of four PKCS#12 files. Two should be listed, one of them expired; the other two
// each fail a single condition, so a test can tell which rule kept a file out.
class CertificadosDoPainel : public PaineisFiscais {
protected:
    void SetUp() override
    {
        PaineisFiscais::SetUp();
        const test::TestPki& pki = test::TestPki::instance();
        pasta_ = terminal_.path(QStringLiteral("certificados"));
        QDir().mkpath(pasta_);
        // The good certificate, copied from the test PKI; the expected serial and the public key
        // are taken from the same client's PEM file.
        QFile::copy(QString::fromStdString(pki.clienteP12), pasta_ + QStringLiteral("/a1.pfx"));
        // expired, without a CNPJ, and protected by another password
        certificado("vencido.p12", "/CN=EMPRESA VENCIDA LTDA:" + pki.cnpj, "2020-01-01 00:00:00", pki.senha);
        // This one opens with the right password but has no CNPJ after the name; the next has the
        // CNPJ but does not open with that password.
        certificado("sem-cnpj.p12", "/CN=PESSOA SEM CNPJ", "", pki.senha);
        certificado("outra-senha.pfx", "/CN=EMPRESA OUTRA LTDA:" + pki.cnpj, "", "outra senha");
    }
    // Makes a self-signed certificate valid for 30 days and packs it with its key into one PKCS#12
    // file. A date in quando moves the start: 2020-01-01 gives an end on 31/01/2020. An ASSERT
    // that fails here returns from this helper alone, and SetUp goes on.
    void certificado(const std::string& nome, const std::string& sujeito, const std::string& quando,
                     const std::string& senha)
    {
        const std::string base = (pasta_ + QStringLiteral("/")).toStdString() + nome;
        std::vector<std::string> req = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                        base + ".key", "-out", base + ".pem", "-days", "30", "-subj", sujeito};
        // Puts faketime and the date in front of the command, so that openssl runs with that date
        // as its clock.
        if (!quando.empty())
            req.insert(req.begin(), {"faketime", quando});
        std::string saida;
        ASSERT_EQ(test::runProgram(req, &saida), 0) << saida;
        ASSERT_EQ(test::runProgram({"openssl", "pkcs12", "-export", "-inkey", base + ".key", "-in", base + ".pem",
                                    "-passout", "pass:" + senha, "-out", base},
                                   &saida),
                  0)
            << saida;
        // The loose key and PEM files are needed just for the packing; removing them leaves
        // nothing but PKCS#12 files in the folder the window lists.
        QFile::remove(QString::fromStdString(base + ".key"));
        QFile::remove(QString::fromStdString(base + ".pem"));
    }
    // Fills the panel as a user would: library position 1, a path and the test PKI's password.
    // Tests that need another password or a serial set it after this call, since this one
    // overwrites the password.
    void escolhe(TfrmConfiguracao& frm, const QString& caminho)
    {
        auto* tipo = controle<QComboBox>(frm, "CBNFCETIPOEMISSAOSSLLIB");
        tipo->setCurrentIndex(1);
        Q_EMIT tipo->activated(1);
        controle<EditCaminho>(frm, "EDNFCECAMINHOCERTIFICADO")->setText(caminho);
        controle<QLineEdit>(frm, "EDNFCESENHACERTIFICADO")->setText(QString::fromStdString(test::TestPki::instance().senha));
    }
    // openssl prints a line such as "serial=0A1B"; the line end and the label are removed, leaving
    // the bare upper-case digits the form shows.
    static QString serieDoA1()
    {
        std::string saida;
        test::runProgram({"openssl", "x509", "-noout", "-serial", "-in", test::TestPki::instance().clientePem}, &saida);
        return QString::fromStdString(saida).trimmed().remove(QStringLiteral("serial=")).toUpper();
    }

    QString pasta_;
};

TEST_F(CertificadosDoPainel, TheWindowListsTheFilesThatOpenWithTheTypedPasswordAndHaveACnpj)
{
    auto frm = abre();
    // No file has this name. The window lists the folder of the path, so the path need not point
    // to a certificate.
    escolhe(*frm, pasta_ + QStringLiteral("/qualquer.pfx"));
    QStringList listados;
    modal_.answerAs<TfrmNFeSelecionarCertificado>([&](TfrmNFeSelecionarCertificado& janela) {
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Selecionar Certificado"));
        // Columns 1 to 3 hold the name, the CNPJ and the expiry date. They are joined into one
        // string per row for the checks made after the window closes.
        for (int l = 0; l < janela.StringGrid1->rowCount(); ++l)
            listados << janela.StringGrid1->item(l, 1)->text() + QStringLiteral(" ") +
                            janela.StringGrid1->item(l, 2)->text() + QStringLiteral(" ") +
                            janela.StringGrid1->item(l, 3)->text();
        EXPECT_TRUE(janela.btOK->isEnabled());
        janela.StringGrid1->selectRow(0);
        janela.btOK->click();
    });
    frm->btSelecionarCertificado->click();

    ASSERT_EQ(listados.size(), 2) << listados.join(QStringLiteral("; ")).toStdString();
    // This certificate's expiry date depends on when the test PKI was made, so just the start of
    // the row is compared; the expired one has a fixed date and is compared whole.
    EXPECT_TRUE(listados[0].startsWith(QStringLiteral("EMPRESA TESTE LTDA 11222333000181 "))) << listados[0].toStdString();
    EXPECT_EQ(listados[1], QStringLiteral("EMPRESA VENCIDA LTDA 11222333000181 31/01/2020"));
    EXPECT_EQ(controle<QLineEdit>(*frm, "EDNFCENUMSERIECERTIFICADO")->text(), serieDoA1());
    // Choosing a row replaces the typed path by that of the chosen file and fills in its serial
    // number.
    EXPECT_EQ(controle<EditCaminho>(*frm, "EDNFCECAMINHOCERTIFICADO")->text(), pasta_ + QStringLiteral("/a1.pfx"));
    EXPECT_TRUE(frm->btCNPJ->isEnabled());
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

TEST_F(CertificadosDoPainel, AnEmptyListLeavesConfirmDisabled)
{
    auto frm = abre();
    escolhe(*frm, pasta_ + QStringLiteral("/a1.pfx"));
    // Set after escolhe, which had typed the right password. With this one no file opens, so the
    // list is empty and there is no row to confirm.
    controle<QLineEdit>(*frm, "EDNFCESENHACERTIFICADO")->setText(QStringLiteral("errada"));
    modal_.answerAs<TfrmNFeSelecionarCertificado>([](TfrmNFeSelecionarCertificado& janela) {
        EXPECT_EQ(janela.StringGrid1->rowCount(), 0);
        EXPECT_FALSE(janela.btOK->isEnabled());
        janela.btCancel->click();
    });
    frm->btSelecionarCertificado->click();
    EXPECT_TRUE(controle<QLineEdit>(*frm, "EDNFCENUMSERIECERTIFICADO")->text().isEmpty());
    EXPECT_FALSE(frm->btCNPJ->isEnabled());
}

TEST_F(CertificadosDoPainel, TheFourButtonsShowTheDataOfTheFileWithThatSerial)
{
    auto frm = abre();
    escolhe(*frm, pasta_ + QStringLiteral("/a1.pfx"));
    // The spaces around the serial must not stop the file from being found.
    controle<QLineEdit>(*frm, "EDNFCENUMSERIECERTIFICADO")->setText(QStringLiteral(" ") + serieDoA1() + QStringLiteral(" "));
    for (QPushButton* b : {frm->btCNPJ, frm->btNumSerie, frm->btSubjectName, frm->btDataValidade})
        b->click();
    const QStringList textos = prompt_->texts();
    ASSERT_EQ(textos.size(), 4);
    EXPECT_EQ(textos[0], QStringLiteral("11222333000181"));
    EXPECT_EQ(textos[1], serieDoA1());
    EXPECT_TRUE(textos[2].contains(QStringLiteral("CN=EMPRESA TESTE LTDA:11222333000181")));
    EXPECT_TRUE(textos[2].endsWith(QStringLiteral("\r\n\r\nRazão Social: EMPRESA TESTE LTDA"))) << textos[2].toStdString();
    // Ten characters is the length of a date written as dd/mm/yyyy; its value changes with the
    // test PKI.
    EXPECT_EQ(textos[3].size(), 10);

    prompt_->clear();
    // The path and password still point to a good file, so the error comes from the serial alone.
    controle<QLineEdit>(*frm, "EDNFCENUMSERIECERTIFICADO")->setText(QStringLiteral("0123456789ABCDEF0123"));
    frm->btCNPJ->click();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(prompt_->calls()[0].text.contains(QStringLiteral("não tem o número de série 0123456789ABCDEF0123")));
}

TEST_F(CertificadosDoPainel, Sha256DigestMatchesOpensslAndItsSignatureVerifies)
{
    auto frm = abre();
    escolhe(*frm, pasta_ + QStringLiteral("/a1.pfx"));
    const QString texto = QStringLiteral("16716114000172AÇÃO11222333000181");
    controle<QLineEdit>(*frm, "EDNFCESHA256")->setText(texto);
    const QString dados = terminal_.path(QStringLiteral("dados.txt"));
    // One byte per character, 32 in all; as UTF-8 the Ç and the à would take two bytes each,
    // giving 34 and another digest.
    QByteArray bytes = texto.toLatin1();  // the text's characters are all in Windows-1252 at the same codes
    test::writeFile(dados, bytes);

    frm->btSHA256->click();
    // The same button gives the digest while the box is unchecked and the signature once it is
    // checked, so textos holds first one and then the other, both in Base64.
    controle<QCheckBox>(*frm, "CKNFCEASSINAR")->setChecked(true);
    frm->btSHA256->click();
    const QStringList textos = prompt_->texts();
    ASSERT_EQ(textos.size(), 2);

    const QString hash = terminal_.path(QStringLiteral("hash.bin"));
    std::string saida;
    ASSERT_EQ(test::runProgram({"openssl", "dgst", "-sha256", "-binary", "-out", hash.toStdString(), dados.toStdString()}), 0);
    EXPECT_EQ(textos[0], QString::fromLatin1(test::readFile(hash).toBase64()));

    const QString assinatura = terminal_.path(QStringLiteral("assinatura.bin"));
    test::writeFile(assinatura, QByteArray::fromBase64(textos[1].toLatin1()));
    const std::string chave = terminal_.path(QStringLiteral("publica.pem")).toStdString();
    ASSERT_EQ(test::runProgram({"openssl", "x509", "-in", test::TestPki::instance().clientePem, "-noout", "-pubkey",
                                "-out", chave}),
              0);
    // openssl hashes the data file itself, so this passes only if the signature was made over the
    // text's bytes and not over the Base64 digest shown before.
    EXPECT_EQ(test::runProgram({"openssl", "dgst", "-sha256", "-verify", chave, "-signature",
                                assinatura.toStdString(), dados.toStdString()},
                               &saida),
              0)
        << saida;
    EXPECT_NE(saida.find("Verified OK"), std::string::npos) << saida;
}

}  // namespace
}  // namespace qvx::issuing
