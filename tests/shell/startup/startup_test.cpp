// The start-up offscreen against the test database: the first start that asks for the
// server and writes CONF/SERVER.XML at exit, the failure path with its exact texts and the
// reset, the end of the start-up before its later steps, and the installation's
// command-line set-up of the database settings.

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "shell/login/frm_login.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/mainwindow/programa.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/abre_database.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/configura_banco.h"
#include "shell/startup/frm_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/users/senha_hash.h"
#include "support/qt_print.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::PromptCall;

// A loopback port where nothing listens.
int portaSemServidor()
{
    // The port in the zeroed address is 0, so the system picks a free one and getsockname tells
    // which. Once the socket is closed a connection there is refused at once, which spares the
    // tests a network timeout.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), n);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// Reads the first row of the server file from disk. A packet without rows gives an empty string.
QString servidorGravado()
{
    const auto packet = settings::DataPacket::load(ArquivoServidor::caminho());
    return packet.rowCount() == 0 ? QString() : packet.value(0, QStringLiteral("SERVER")).toString();
}

// Stores a server before the program starts, through the program's own class and in its order of
// open, set and save. With a server known, the start-up does not open the dialog.
void gravaServidor(const QString& nome)
{
    ArquivoServidor arquivo;
    arquivo.abrir();
    arquivo.setServidor(nome);
    arquivo.gravar();
}

QString falha(const QString& servidorComBranco)
{
    return QStringLiteral(
               "Houve um problema ao conectar-se ao banco de dados. Verifique:\r\n\r\n"
               " - Há conexão de rede e as configurações estão corretas\r\n"
               " - O servidor ")
           + servidorComBranco
           + QStringLiteral("está ligado e conectado à rede\r\n"
                            " - O serviço de banco de dados (Postgres) está funcionando no servidor");
}

const QString kPerguntaReset =
    QStringLiteral("Deseja ressetar o servidor e adicionar o nome oi IP do Servidor novamente?");
const QString kResetFeito =
    QStringLiteral("Servidor Ressetado com Sucesso, reinicie o sistema e adicione o IP ou Host do servidor.");

// Runs the real start-up with scripted prompts and dialogs in a temporary terminal folder. Three
// things outlive a single test, namely RecProj, the menu services and the main connection, so the
// fixture resets or restores each of them.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // The database keeps its rows between tests, so existing companies are left alone. There
        // are two of them so that a test can tell the company picked at login from the other one.
        test::execSql(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_003) values (7, 'SETE LTDA', 'Sete'), (3, 'TRES LTDA', 'Tres')"
            " on conflict do nothing"));
        // The project record is global. Starting from a blank one lets a test take a zero in it as
        // proof that a step never ran.
        RecProj = Projeto{};
        // Saved before contaLogins() replaces the login service; the other way round, TearDown
        // would restore the replacement.
        servicosAntes_ = servicosMenu();
        contaLogins();
    }

    void TearDown() override
    {
        servicosMenu() = servicosAntes_;
        // Makes the shared test connection the main one again, whatever connection the start-up
        // left there.
        db::setMainConnection(&test::testConnection());
    }

    // The installation's database settings for the test server (everything but the server).
    void configuraBancoDeTeste(int porta = 0)
    {
        // Port 0 means "keep the test server's port". A test that needs a failed connection passes
        // a port where nobody listens.
        db::ConnectionSettings s = test::testDatabaseSettings();
        if (porta)
            s.port = porta;
        gravarParametrosBanco(s);
    }

    // Counts the logins the start-up asks for; each one is the login window, filled in by
    // a user of the test database who picks the company "TRES LTDA".
    int* contaLogins()
    {
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004) values (1, 'Maria', 'maria', :hash)"
                           " on conflict do nothing"),
            {{QStringLiteral("hash"), geraHashSenha(QStringLiteral("m"), 1000)}});
        // The service keeps a pointer to the fixture's counter, not to a local, so it stays valid
        // after this method returns. TearDown removes the service before the fixture goes. Calling
        // this method again in a test returns the same counter without resetting it.
        auto* n = &logins_;
        servicosMenu().chamaLogin = [n](TfrmMenu& menu) {
            ++*n;
            // The real login window is filled in and its handler called directly, without a modal
            // loop. The result is the window's own, so a refused login would end the start-up here
            // as it does for a user.
            TfrmLogin login(&menu);
            login.cbEmpresa->setCurrentIndex(login.cbEmpresa->findText(QStringLiteral("TRES LTDA")));
            login.edUsuario->setText(QStringLiteral("maria"));
            login.edSenha->setText(QStringLiteral("m"));
            login.btnAcessarClick();
            return login.result() == QDialog::Accepted;
        };
        return n;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope dialogos_;
    ServicosMenu servicosAntes_;
    int logins_ = 0;
};

TEST_F(Startup, FirstStartAsksForTheServerAndWritesTheServerFileAtExit)
{
    configuraBancoDeTeste();
    const QString servidor = test::testDatabaseSettings().host;
    // Without a server file the start-up has to ask, which is the condition for the dialog script
    // below to run.
    ASSERT_FALSE(QFile::exists(ArquivoServidor::caminho()));
    dialogos_.answerAs<TfrmServidor>([&](TfrmServidor& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Informe o Servidor"));
        // The window has to be shown explicitly for isVisible() to say anything: it must still be
        // true after confirming blanks, and the second try then closes the dialog.
        d.show();
        d.edServidor->setText(QStringLiteral("   "));
        d.btConfirmar->click();
        EXPECT_TRUE(d.isVisible()) << "blanks only keep the dialog open";
        d.edServidor->setText(servidor);
        d.btConfirmar->click();
    });

    auto menu = iniciarPrograma();

    ASSERT_TRUE(menu);
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("É necessário informar um Servidor.")});
    EXPECT_EQ(prompt_->calls().front().title, QStringLiteral("Atenção"));
    EXPECT_TRUE(menu->conexao.isOpen());
    // Company 3 is the one picked in the login window, so these three values show that the choice
    // reached the project record.
    EXPECT_EQ(RecProj.iEmp, 3);
    EXPECT_EQ(RecProj.sEmp, QStringLiteral("TRES LTDA"));
    EXPECT_EQ(RecProj.sEmpFantasia, QStringLiteral("Tres"));
    EXPECT_EQ(RecProj.iVendedorIfood, 100);
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("ERP - Quorvix"));
    EXPECT_TRUE(menu->isMaximized() || menu->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(menu->TmImpMobile->isActive());
    EXPECT_FALSE(QFile::exists(ArquivoServidor::caminho())) << "the server file is written when the program ends";
    EXPECT_TRUE(QFile::exists(settings::caminhoConfiguracaoTerminal()));

    // Destroying the window stands for the end of the program, and only then does the server typed
    // in the dialog reach the disk.
    menu.reset();
    EXPECT_EQ(servidorGravado(), servidor);
}

TEST_F(Startup, KnownServerConnectsWithoutAsking)
{
    configuraBancoDeTeste();
    gravaServidor(QStringLiteral("127.0.0.1"));  // the test server listens on the loopback too
    const QByteArray antes = test::readFile(ArquivoServidor::caminho());

    auto menu = iniciarPrograma();

    ASSERT_TRUE(menu);
    EXPECT_TRUE(dialogos_.opened().isEmpty());
    EXPECT_TRUE(prompt_->calls().isEmpty());
    menu.reset();
    EXPECT_EQ(test::readFile(ArquivoServidor::caminho()), antes) << "an unchanged file is not rewritten";
}

TEST_F(Startup, UnreachableServerShowsTheMessageResetsAndEndsBeforeTheLogin)
{
    // The server address is good and only the port is dead, so the attempt fails as a refused
    // connection and not as an unknown name.
    configuraBancoDeTeste(portaSemServidor());
    gravaServidor(QStringLiteral("127.0.0.1"));
    const QByteArray modelo = "<modelo do servidor/>";
    // The template lies in the base folder, outside CONF. Its text is not a valid packet, so
    // finding the same bytes in the server file afterwards means that it was copied as it stands.
    test::writeFile(terminal_.path(QStringLiteral("SERVER.XML")), modelo);
    const int* logins = contaLogins();
    prompt_->answer(PromptAnswer::Sim);

    auto menu = iniciarPrograma();

    EXPECT_FALSE(menu);
    // The order is fixed: the warning, the question about the reset, and the confirmation once the
    // reset is done. The count is asserted because the lines below index into the list.
    ASSERT_EQ(prompt_->calls().size(), 3);
    const PromptCall& aviso = prompt_->calls()[0];
    EXPECT_EQ(aviso.text, falha(QStringLiteral("127.0.0.1 ")));
    EXPECT_EQ(aviso.title, QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(aviso.icon, PromptIcon::Aviso);
    const PromptCall& pergunta = prompt_->calls()[1];
    EXPECT_EQ(pergunta.kind, PromptCall::Kind::Question);
    EXPECT_EQ(pergunta.text, kPerguntaReset);
    EXPECT_EQ(pergunta.title, QStringLiteral("Aviso Importante"));
    EXPECT_EQ(pergunta.icon, PromptIcon::Pergunta);
    EXPECT_EQ(prompt_->calls()[2].text, kResetFeito);
    EXPECT_EQ(prompt_->calls()[2].title, QStringLiteral("Aviso Importante"));

    EXPECT_EQ(*logins, 0);
    EXPECT_EQ(RecProj.iVendedorIfood, 0) << "no later step of the window's creation ran";
    // "-" comes back only if the VERSAO row is missing; a row holding an empty text would give
    // that empty text instead.
    EXPECT_EQ(LerStringConfig(QStringLiteral("VERSAO"), settings::caminhoConfiguracaoTerminal(), QStringLiteral("-")),
              QStringLiteral("-"))
        << "the settings file was not prepared";
    EXPECT_EQ(test::readFile(ArquivoServidor::caminho()), modelo) << "the template replaced the server file";
}

TEST_F(Startup, FailureWithoutResetKeepsTheServer)
{
    configuraBancoDeTeste(portaSemServidor());
    gravaServidor(QStringLiteral("127.0.0.1"));
    prompt_->answer(PromptAnswer::Nao);

    EXPECT_FALSE(iniciarPrograma());

    // Two prompts and no third: after a No the reset confirmation must not appear.
    EXPECT_EQ(prompt_->texts(), (QStringList{falha(QStringLiteral("127.0.0.1 ")), kPerguntaReset}));
    EXPECT_EQ(servidorGravado(), QStringLiteral("127.0.0.1")) << "only the user's yes forgets the server";
}

// A server that answered and refused for now (its role's limit reached, as at the server's own
// limit) is said so, tried again while the user wants, and never forgotten: no reset offered.
TEST_F(Startup, AServerAtItsConnectionLimitIsToldAsSuchRetriedAndKept)
{
    // Roles belong to the whole PostgreSQL server, not to one database, so the process number
    // keeps parallel runs apart. A plain role is created because PostgreSQL does not apply
    // connection limits to superusers.
    const QString papel = QStringLiteral("qvx_cheio_%1").arg(::getpid());
    test::execSql(QStringLiteral("drop role if exists %1").arg(papel));
    test::execSql(QStringLiteral("create role %1 login connection limit 1").arg(papel));
    db::ConnectionSettings s = test::testDatabaseSettings();
    s.user = papel;
    db::Connection ocupa;
    // Has to be open before the program starts and stay open through both attempts, as it takes up
    // the role's only place.
    ocupa.open(s);  // the one session the role may have
    gravarParametrosBanco(s);
    gravaServidor(s.host);
    const QString pergunta = QStringLiteral("O servidor %1 está cheio (limite de conexões atingido); tente em "
                                            "instantes.\r\n\r\nDeseja tentar novamente?")
                                 .arg(s.host);
    prompt_->answer(PromptAnswer::Sim);  // tried again: still full
    prompt_->answer(PromptAnswer::Nao);

    EXPECT_FALSE(iniciarPrograma());

    // The same question twice: the Yes led to a second attempt and the No ended the start-up.
    // Neither the general failure text nor the reset question appears.
    EXPECT_EQ(prompt_->texts(), (QStringList{pergunta, pergunta}));
    EXPECT_EQ(servidorGravado(), s.host) << "the server setting is kept";
    ocupa.close();
    test::execSql(QStringLiteral("drop role %1").arg(papel));
}

// The server named in the message: as typed and followed by a blank, or only the blank.
TEST_F(Startup, FailureMessageNamesTheServerFollowedByABlank)
{
    struct Caso {
        const char* nome;
        QString servidor;  // empty: the dialog is cancelled
        // What follows "O servidor " in the general message. Left empty, it marks the case that
        // expects the name-not-found text instead.
        QString noTexto;
    };
    // The PostgreSQL client takes a host that begins with a slash as a socket folder and looks up
    // no name, so the second case ends in the general message while the first fails at the lookup.
    const Caso casos[] = {
        {"name that does not resolve", QStringLiteral("servidor-inexistente.invalid"), QString()},
        {"socket folder without a server", QStringLiteral("/pasta/sem/servidor"), QStringLiteral("/pasta/sem/servidor ")},
        {"dialog cancelled", QString(), QStringLiteral(" ")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each pass must start without a server file, or the dialog would not open. Clearing the
        // prompts makes front() the first message of this pass.
        QFile::remove(ArquivoServidor::caminho());
        prompt_->clear();
        prompt_->answer(PromptAnswer::Nao);
        const int* logins = contaLogins();
        dialogos_.answerAs<TfrmServidor>([&](TfrmServidor& d) {
            if (caso.servidor.isEmpty()) {
                d.btCancelar->click();
                return;
            }
            d.edServidor->setText(caso.servidor);
            d.btConfirmar->click();
        });

        EXPECT_FALSE(iniciarPrograma());

        ASSERT_FALSE(prompt_->calls().isEmpty());
        // a name that does not resolve is told as the name
        EXPECT_EQ(prompt_->calls().front().text,
                  caso.noTexto.isEmpty() ? textoNomeNaoEncontrado(caso.servidor) : falha(caso.noTexto));
        EXPECT_EQ(*logins, 0);
    }
}

TEST_F(Startup, UnreadableServerFileIsKeptAsideAndTheServerAsked)
{
    configuraBancoDeTeste();
    // Not a packet at all, so it goes the way of any damaged settings file: set aside with a
    // warning. The start-up then goes on as if no server were known.
    test::writeFile(ArquivoServidor::caminho(), "isto não é um pacote");
    const QString servidor = test::testDatabaseSettings().host;
    dialogos_.answerAs<TfrmServidor>([&](TfrmServidor& d) {
        d.edServidor->setText(servidor);
        d.btConfirmar->click();
    });

    auto menu = iniciarPrograma();

    ASSERT_TRUE(menu);
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(prompt_->calls().front().text.startsWith(QStringLiteral("O arquivo \"CONF/SERVER.XML\" não pôde ser lido")));
    // The clock is not fixed in this test, so the kept file is matched by pattern instead of by
    // its full name.
    EXPECT_EQ(QDir(terminal_.path(QStringLiteral("CONF"))).entryList({QStringLiteral("SERVER.XML.invalido-*")}).size(), 1);
    menu.reset();
    EXPECT_EQ(servidorGravado(), servidor);
}

TEST_F(Startup, CancelledLoginEndsTheProgram)
{
    configuraBancoDeTeste();
    gravaServidor(test::testDatabaseSettings().host);
    // Replaces the login that SetUp installed with one that is refused. The counter below belongs
    // to a step that comes after the login, so 0 shows that the start-up stopped there.
    servicosMenu().chamaLogin = [](TfrmMenu&) { return false; };
    int caixas = 0;
    servicosMenu().carregaCaixaUsuario = [&caixas](TfrmMenu&) { ++caixas; };

    EXPECT_FALSE(iniciarPrograma());
    EXPECT_EQ(caixas, 0);
}

TEST_F(Startup, CommandLineSetUpStoresTheDatabaseSettingsWithTheProtectedPassword)
{
    // The password arrives on the input stream and not as an argument, because arguments can be
    // seen in the process list. The line break at the end must not become part of it.
    QString entradaTexto = QStringLiteral("s3nha-do-banco\n");
    QTextStream entrada(&entradaTexto);
    QString errosTexto;
    QTextStream erros(&errosTexto);

    const int codigo = configurarBanco({QStringLiteral("quorvix"), kOpcaoConfigurarBanco,
                                        QStringLiteral("--servidor=10.0.0.5"), QStringLiteral("--porta=6543"),
                                        QStringLiteral("--banco=LOJA"), QStringLiteral("--usuario=caixa"),
                                        QStringLiteral("--senha-stdin")},
                                       entrada, erros);

    ASSERT_EQ(codigo, 0) << errosTexto.toStdString();
    EXPECT_EQ(servidorGravado(), QStringLiteral("10.0.0.5"));
    // Reading the settings back gives the plain password, while the file itself must not contain
    // it. The server is checked separately because it is kept in its own file.
    const db::ConnectionSettings p = lerParametrosBanco();
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.database, QStringLiteral("LOJA"));
    EXPECT_EQ(p.user, QStringLiteral("caixa"));
    EXPECT_EQ(p.password, QStringLiteral("s3nha-do-banco"));
    EXPECT_FALSE(test::readFile(settings::caminhoConfiguracaoTerminal()).contains("s3nha")) << "stored protected";
    // The set-up also leaves the settings file with its VERSAO row, so the "-" default must not
    // come back.
    EXPECT_EQ(LerStringConfig(QStringLiteral("VERSAO"), settings::caminhoConfiguracaoTerminal(), QStringLiteral("-")),
              QCoreApplication::applicationVersion());
}

TEST_F(Startup, CommandLineSetUpRefusesABadPortAndWritesNothing)
{
    QString vazio;
    QTextStream entrada(&vazio);
    QString errosTexto;
    QTextStream erros(&errosTexto);

    // The server argument is valid, yet it must not be stored either: one bad argument refuses the
    // whole set-up, with exit code 2.
    EXPECT_EQ(configurarBanco({QStringLiteral("quorvix"), kOpcaoConfigurarBanco, QStringLiteral("--servidor=x"),
                               QStringLiteral("--porta=abc")},
                              entrada, erros),
              2);
    erros.flush();
    EXPECT_EQ(errosTexto.trimmed(), QStringLiteral("Porta inválida: abc."));
    EXPECT_FALSE(QFile::exists(ArquivoServidor::caminho()));
}

// Uses no Startup fixture because it needs only an empty terminal folder, not the test database.
// With nothing stored, each setting falls back to its default; 5432 is PostgreSQL's standard port.
TEST(DatabaseSettings, DefaultsWithoutSettings)
{
    test::TempTerminal terminal;
    const db::ConnectionSettings p = lerParametrosBanco();
    EXPECT_EQ(p.port, 5432);
    EXPECT_EQ(p.database, QStringLiteral("BRAVENTIX"));
    EXPECT_EQ(p.user, QStringLiteral("postgres"));
    EXPECT_TRUE(p.password.isEmpty());
}

}  // namespace
}  // namespace qvx
