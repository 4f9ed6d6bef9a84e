// The outgoing NF-e's component as the terminal's settings configure it (time-outs, what
// differs from the NFC-e, a setting that fails, the certificate's expiry on the test PKI,
// secrets kept out of every file and message), and its numbers taken under concurrency.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <thread>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

using backoffice::ComponenteNFeSaida;

// The path is asked for again on each call, so a test creates its TempTerminal first and writes
// its settings afterwards.
void configura(const char* chave, const QString& valor)
{
    GravaStringConfig(QLatin1String(chave), valor, settings::caminhoConfiguracaoTerminal());
}
// Takes the settings that are stored as integers. The argument's type picks the overload: a plain
// 2 comes here, while QStringLiteral("2") goes to the text one.
void configura(const char* chave, int valor)
{
    GravaIntegerConfig(QLatin1String(chave), valor, settings::caminhoConfiguracaoTerminal());
}

TEST(PerfilNFe, TheTimeOutAndWhatDiffersFromTheNFCeProfile)
{
    struct Caso {
        const char* texto;  // nullptr: not set
        int ms;
    };
    // "30" becomes 30000 ms and "45000" stays 45000 ms, so a small number counts as seconds and a
    // large one as milliseconds. An absent or blank setting gives 20000.
    for (const Caso& c : {Caso{"30", 30000}, Caso{"45000", 45000}, Caso{nullptr, 20000}, Caso{"  ", 20000}}) {
        SCOPED_TRACE(c.texto ? c.texto : "(ausente)");
        // A new terminal for each case keeps one case's time-out from reaching the nullptr case,
        // which needs the key to be absent.
        TempTerminal terminal;
        PromptScope prompt;
        if (c.texto)
            configura("EDNFCETIMEOUT", QLatin1String(c.texto));
        // Written as 2 and expected as 2000 ms below, whichever form the time-out takes.
        configura("EDNFCEINTERVALO", QStringLiteral("2"));
        ComponenteNFeSaida componente;
        ASSERT_TRUE(componente.ConfiguraQVXNFE());
        const auto& ws = componente.QvxNFe1().Configuracoes().WebServices();
        EXPECT_EQ(ws.TimeOut(), c.ms);
        EXPECT_EQ(ws.IntervaloTentativas(), 2000u) << "the interval as configured";
        EXPECT_TRUE(prompt->calls().isEmpty());
    }

    TempTerminal terminal;
    PromptScope prompt;
    // The two DANFE kinds differ on purpose: 2 must come out as tiPaisagem, so reading the NFC-e's
    // 4 by mistake would show.
    configura("CBNFETIPODANFE", 2);
    configura("CBNFCETIPODANFE", 4);
    // The 5 is checked twice below: as teSVCAN in the component's settings and unchanged in
    // iFormaEmissao.
    configura("CBNFCEFORMAEMISSAO", 5);
    configura("RGNFCETIPOAMB", 1);
    // Index 0 is stored here, yet the connection is expected to end up with LT_TLSv1_2.
    configura("CBSSLTYPE", 0);
    configura("CBNFCEVERSAODF", 3);
    RecProj.sInfoDevSistema1 = QStringLiteral("Quorvix - sistema de gestão");
    // Three bytes are enough because only the logo's path is compared. The file is in place before
    // the configuration runs.
    writeFile(terminal.path(QStringLiteral("Imagens/logodanfe.png")), QByteArray("png"));
    ComponenteNFeSaida componente;
    ASSERT_TRUE(componente.ConfiguraQVXNFE());
    EXPECT_TRUE(componente.b_config_nfe_ok);
    auto& c = componente.QvxNFe1().Configuracoes();
    EXPECT_EQ(c.Geral().ModeloDF(), moNFe);
    EXPECT_EQ(c.Geral().VersaoDF, ve400);
    EXPECT_TRUE(c.Geral().ExibirErroSchema);
    EXPECT_EQ(c.Geral().FormaEmissao(), teSVCAN);
    EXPECT_EQ(componente.iFormaEmissao, 5);
    EXPECT_EQ(componente.iAmbiente, 1);
    EXPECT_EQ(c.WebServices().Ambiente(), taHomologacao);
    EXPECT_EQ(c.WebServices().SSLType(), LT_TLSv1_2);
    EXPECT_EQ(c.Arquivos().PathNFe, terminal.path(QStringLiteral("NFe/NFeVenda/")).toStdString());
    EXPECT_EQ(c.Arquivos().PathEvento, terminal.path(QStringLiteral("NFe/NFeEvento/")).toStdString());
    EXPECT_EQ(c.Arquivos().PathInu, terminal.path(QStringLiteral("NFe/NFeInutilizacao/")).toStdString());
    EXPECT_EQ(componente.path_cancelamento, terminal.path(QStringLiteral("NFe/NFeCancelamento/")));
    EXPECT_EQ(componente.path_correcao, terminal.path(QStringLiteral("NFe/NFeCorrecao/")));
    // The test creates none of these folders itself; they have to be there once the configuration
    // has answered true.
    for (const char* pasta : {"NFe/NFeVenda", "NFe/NFeCancelamento", "NFe/NFeCorrecao", "NFe/NFeInutilizacao",
                              "NFe/NFeEvento", "NFe/NFeLogs"})
        EXPECT_TRUE(QFileInfo(terminal.path(QLatin1String(pasta))).isDir()) << pasta;
    EXPECT_FALSE(QFileInfo::exists(terminal.path(QStringLiteral("NFe/Schemas"))));

    const TQvxNFeDANFeRL& danfe = componente.QvxNFeDANFeRL1();
    // Compares addresses: the component must print through this very object, otherwise the values
    // checked on danfe would say nothing about the printed document.
    EXPECT_EQ(componente.QvxNFe1().DANFE(), &componente.QvxNFeDANFeRL1());
    EXPECT_EQ(danfe.TipoDANFE(), tiPaisagem) << "the NF-e's own kind, not the NFC-e's";
    EXPECT_TRUE(danfe.MostraPreview);
    EXPECT_TRUE(danfe.ExibeTotalTributosItem);
    EXPECT_EQ(danfe.Sistema, "Quorvix - sistema de gestão");
    EXPECT_EQ(danfe.Site, "");
    EXPECT_EQ(danfe.Logo, terminal.path(QStringLiteral("Imagens/logodanfe.png")).toStdString());
}

TEST(PerfilNFe, ASettingThatFailsIsShownAndAnswersFalse)
{
    TempTerminal terminal;
    PromptScope prompt;
    // A plain file takes the name of the parent folder, so nothing can be created beneath it and
    // the configuration fails without depending on access rights.
    writeFile(terminal.path(QStringLiteral("NFe")), QByteArray("no folder here"));
    ComponenteNFeSaida componente;
    EXPECT_FALSE(componente.ConfiguraQVXNFE());
    EXPECT_FALSE(componente.b_config_nfe_ok);
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(prompt->calls().size(), 1);
    const PromptCall& aviso = prompt->calls().first();
    EXPECT_EQ(aviso.text, QStringLiteral("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do "
                                         "erro:\nDiretório \"%1\" não encontrado.")
                              .arg(terminal.path(QStringLiteral("NFe/NFeVenda/"))));
    EXPECT_EQ(aviso.title, QStringLiteral("Atenção"));
    EXPECT_EQ(aviso.icon, PromptIcon::Aviso);
}

// Every file under the folder, whole, as bytes.
QByteArray tudoGravado(const QString& pasta)
{
    QByteArray tudo;
    // Without QDir::Hidden the iterator would pass over hidden files, and a secret in one of them
    // would go unnoticed.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            tudo += f.readAll();
    }
    return tudo;
}

// The expiry is read from the certificate first, then the clock is moved around it. Each prompt
// text from the clock cases and from the final failure is gathered in mostrados, so that one
// search at the end covers them all.
TEST(PerfilNFe, TheCertificatesExpiryIsWarnedFromTenDaysOnAndNoSecretIsWrittenOrShown)
{
    const TestPki& pki = TestPki::instance();
    TempTerminal terminal;
    configura("EDNFCECAMINHOCERTIFICADO", QString::fromStdString(pki.clienteP12));
    configura("EDNFCESENHACERTIFICADO", QString::fromStdString(pki.senha));
    configura("EDNFCEPROXYSENHA", QStringLiteral("senha-do-proxy-9876"));
    configura("CKNCFESALVARSOAP", 1);

    // Filled inside the block below and used by the clock cases, which therefore hold whatever
    // date the test certificate carries.
    TDateTime vencimento;
    {
        PromptScope prompt;
        ComponenteNFeSaida componente;
        ASSERT_TRUE(componente.ConfiguraQVXNFE());
        // Shows that the password was really read; without this, finding no trace of it at the end
        // would prove nothing.
        EXPECT_EQ(componente.perfil.senhaCertificado, QString::fromStdString(pki.senha));
        vencimento = componente.QvxNFe1().SSL().CertDataVenc();
        EXPECT_TRUE(prompt->calls().isEmpty()) << "a month of validity left";
    }

    struct Caso {
        int diasAntes;  // the clock this many days before the expiry (negative: after)
        QStringList avisos;
    };
    QStringList mostrados;
    // Both edges of the warning: 11 days are silent and 10 warn. On the expiry itself the text
    // still counts 0 days, and only a day later does it say expired.
    for (const Caso& c : {Caso{10, {QStringLiteral("O certificado expira em 10 dia(s)!")}}, Caso{11, {}},
                          Caso{0, {QStringLiteral("O certificado expira em 0 dia(s)!")}},
                          Caso{-1, {QStringLiteral("O certificado da empresa expirou!")}}}) {
        SCOPED_TRACE(c.diasAntes);
        // With 10 the clock stands ten days before the expiry, with -1 one day after it. The
        // lambda holds references to c and vencimento, so it must not be called once its iteration
        // is over: the next definir or the restaurar after the loop replaces it.
        RelogioDFe::definir([&] { return IncDay(vencimento, -c.diasAntes); });
        PromptScope prompt;
        ComponenteNFeSaida componente;
        // True for the expired certificate as well: the warning does not make the configuration
        // fail.
        EXPECT_TRUE(componente.ConfiguraQVXNFE());
        EXPECT_EQ(prompt->texts(), c.avisos);
        for (const PromptCall& chamada : prompt->calls()) {
            EXPECT_EQ(chamada.title, QStringLiteral("Atenção"));
            EXPECT_EQ(chamada.icon, PromptIcon::Aviso);
        }
        // Copied now because the prompt ends with this iteration.
        mostrados += prompt->texts();
    }
    RelogioDFe::restaurar();

    // a failure after the secrets were read: the message names the folder, not the secrets
    {
        PromptScope prompt;
        // The configurations above left a folder here, which has to go before a file can take its
        // name and block it.
        QDir(terminal.path(QStringLiteral("NFe/NFeLogs"))).removeRecursively();
        writeFile(terminal.path(QStringLiteral("NFe/NFeLogs")), QByteArray("x"));
        ComponenteNFeSaida componente;
        EXPECT_FALSE(componente.ConfiguraQVXNFE());
        mostrados += prompt->texts();
    }
    // The key folder is searched along with the terminal's own, so a secret left in clear beside
    // the key would be found too.
    const QByteArray gravado = tudoGravado(terminal.base()) + tudoGravado(terminal.keyFolder());
    for (const QByteArray& segredo : {QByteArray::fromStdString(pki.senha), QByteArray("senha-do-proxy-9876")}) {
        EXPECT_FALSE(gravado.contains(segredo)) << "a secret in clear in a file";
        EXPECT_FALSE(mostrados.join(QLatin1Char('\n')).toUtf8().contains(segredo)) << "a secret shown";
    }
}

// ---- numbers --------------------------------------------------------------------------

class NumeroNFe : public ::testing::Test {
protected:
    // Client 1 exists in both companies and user 7 is present, which insereCabecalho relies on
    // because it fixes both ids.
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE'), (1, 2, 'CLIENTE DOIS');"));
    }

    // Runs on the caller's connection, so the header belongs to whatever transaction is open
    // there. It gives back the new id, as the callback of InsereNotaSaidaNumerada must.
    static int insereCabecalho(db::Connection& conexao, int empresa, int serie, int numero)
    {
        return conexao
            .exec(QStringLiteral("insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop, serie)"
                                 " values (:empresa, 1, 7, :numero, '5102', :serie) returning id_nota_saida"),
                  {{QStringLiteral("empresa"), empresa}, {QStringLiteral("numero"), numero},
                   {QStringLiteral("serie"), serie}})
            .value(0, 0)
            .toInt();
    }
};

TEST_F(NumeroNFe, TwoConnectionsInsertingHeadersAtOnceGetDistinctNumbers)
{
    execSql(QStringLiteral("update empresas set numero_nfe = 40 where emp_001 = 1"));
    // Each thread writes only to its own index, so the vectors need no lock and are read after
    // both joins.
    std::vector<int> numeros(2);
    std::vector<std::string> falhas(2);
    // Each thread opens its own connection. Exceptions are caught inside because one that left the
    // thread would end the whole test program.
    auto terminal = [&](int i) {
        try {
            db::Connection conexao;
            conexao.open(testDatabaseSettings());
            numeros[i] = backoffice::InsereNotaSaidaNumerada(conexao, 1, 1, [&](int numero) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both inside at once
                             return insereCabecalho(conexao, 1, 1, numero);
                         }).numero;
        } catch (const std::exception& e) {
            falhas[i] = e.what();
        }
    };
    std::thread a(terminal, 0);
    std::thread b(terminal, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas, (std::vector<std::string>{"", ""}));
    // Either thread may come first, so the numbers are sorted before they are compared with 41 and
    // 42.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<int>{41, 42}));
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 42);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida where id_empresa = 1")), 2);
}

TEST_F(NumeroNFe, ACounterBehindAHeldNumberGivesThatNumberPlusOneInItsOwnSeriesAndCompany)
{
    db::Connection& conexao = testConnection();
    insereCabecalho(conexao, 1, 1, 57);
    insereCabecalho(conexao, 1, 2, 90);  // another series
    insereCabecalho(conexao, 2, 1, 99);  // another company
    // Both counters go to 12. In company 1, series 1, number 57 is already held, so 58 is expected
    // instead of 13; the 90 and the 99 must not count.
    execSql(QStringLiteral("update empresas set numero_nfe = 12"));

    const auto reservada = backoffice::InsereNotaSaidaNumerada(
        conexao, 1, 1, [&](int numero) { return insereCabecalho(conexao, 1, 1, numero); });
    EXPECT_EQ(reservada.numero, 58);
    EXPECT_EQ(inteiro(QStringLiteral("select numero from nota_saida where id_nota_saida = :id"),
                      {{QStringLiteral("id"), reservada.id_nota_saida}}),
              58);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 58);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 2")), 12);

    // a header that cannot be written gives the counter back
    EXPECT_ANY_THROW(backoffice::InsereNotaSaidaNumerada(conexao, 1, 1, [&](int numero) {
        // The reservation offers 59 and the callback writes 58, which the header above already
        // has.
        return insereCabecalho(conexao, 1, 1, numero - 1);  // a number already held
    }));
    // Still 58 and not 59: the reservation is undone together with the failed insert.
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 58);
    // Taking a number alone requires an open transaction, so that the counter and the header that
    // uses it are kept or undone together.
    EXPECT_THROW(backoffice::ReservaNumeroNFe(conexao, 1, 1), std::logic_error) << "outside a transaction";
}

}  // namespace
}  // namespace qvx::test
