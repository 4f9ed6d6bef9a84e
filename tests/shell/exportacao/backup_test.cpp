// The backup with the real pg_dump (a role that logs in by password over 127.0.0.1) and the
// real 7za: the archive's content, the arguments of the dump, failures that keep what was
// there, the automatic backup's 7-day rule and retention, and the copy to the second folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <filesystem>
#include <optional>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/environment.h"
#include "shell/db/connection.h"
#include "shell/exportacao/acoes_exportacao.h"
#include "shell/exportacao/backup.h"
#include "shell/exportacao/copia_pasta.h"
#include "shell/exportacao/retencao_backup.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/eventos_ate.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using exportacao::ArquivoBackup;
using exportacao::ConteudoPastaBackup;

// Drives the backup end to end: settings point it at a dump program and a folder, a run is
// started, and the test serves events until the run ends, then looks at the files, the messages
// and the log. The fixture supplies a temporary terminal, a connection by password and a fixed
// clock, which makes the file names predictable. Where a test must see or hold the dump, a small
// shell script records or waits and then becomes the real pg_dump. The event loop has to be served
// while a run is under way, since its end comes back as an event. The last tests check the 7-day
// rule and the folder copy without any dump.
QString env(const char* nome) { return QString::fromLocal8Bit(qgetenv(nome)); }

// One run beside the window, as the ribbon starts it, and its outcome once its end came back
// as an event: true when the dump succeeded and, where 7za is found, the archive was made.
bool ExecutaBackup(bool exibe_alertas)
{
    // Stays empty until the callback runs, which keeps "not finished" apart from "finished and
    // failed". The callback writes to this local, so the function must wait for it before
    // returning.
    std::optional<bool> fim;
    IniciaBackup(exibe_alertas, [&fim](bool feito) { fim = feito; });
    EXPECT_TRUE(test::processaEventosAte([&fim] { return fim.has_value(); }, QDeadlineTimer(std::chrono::minutes(2))))
        << "the backup's end never came back";
    // A run that never reported counts as failed; the expectation above has already recorded the
    // timeout.
    return fim.value_or(false);
}

// The fixed path is tried first, then the PATH. The result is empty when neither has an executable
// pg_dump.
QString pgDumpReal()
{
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump");
    return QFileInfo(debian).isExecutable() ? debian : QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

// Runs a program by its argument list; its exit code, with its output in `saida`.
int executa(const QString& programa, const QStringList& argumentos, QString* saida = nullptr)
{
    // No shell takes part, so paths with blanks or quotes need no escaping. The wait has no time
    // limit.
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(-1);
    // Standard error follows all of standard output, so the text is not in the order the program
    // wrote it.
    if (saida)
        *saida = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // A program that crashed has no meaningful exit code; -1 keeps it from passing for success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Adds the execute bits to whatever permissions the written file already has, so that the script
// can be started as a program.
void gravaExecutavel(const QString& caminho, const QByteArray& texto)
{
    test::writeFile(caminho, texto);
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The run beside the window ended (give-up a minute).
bool esperaBackup()
{
    // Returns true at once when no run is under way, so call it only after a run was started, or
    // it proves nothing.
    return test::processaEventosAte([] { return !BackupEmAndamento(); }, QDeadlineTimer(60000));
}

// A window that exists but is hidden counts as absent, so the tests can also use this to check
// that the run's window has closed.
QWidget* janelaBackup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmBackup") && w->isVisible())
            return w;
    return nullptr;
}

// File names in name order, without subfolders; a folder that does not exist gives an empty list.
// Expected lists must be sorted the same way.
QStringList nomes(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

// Prepares a terminal whose settings name the real pg_dump and a backup folder that is not created
// here. Tests that need old files in it create it themselves, and one test relies on its absence
// to show that nothing ran.
class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the role and its password the tests are skipped, whereas a missing 7za fails
        // them.
        if (env("QVX_TEST_BACKUP_USER").isEmpty())
            GTEST_SKIP() << "o teste de backup precisa do papel com senha criado por scripts/test.sh "
                            "(QVX_TEST_BACKUP_USER, QVX_TEST_BACKUP_PASSWORD)";
        ASSERT_FALSE(programa7za().isEmpty()) << "7za (p7zip-full) não instalado";
        // The trailing slash lets tests append a file name directly, and it is also how the
        // success message shows the folder.
        pasta = terminal.path(QStringLiteral("backups")) + QLatin1Char('/');
        configura(QStringLiteral("EDCAMINHOPGDUMP"), pgDumpReal());
        configura(QStringLiteral("EDREPOSITORIOBKP"), terminal.path(QStringLiteral("backups")));
        conecta(env("QVX_TEST_BACKUP_PASSWORD"));
        // Names carry day, month, year, hour and minute, so this moment gives BKP_05_03_2026_18_30
        // and the 12 seconds are dropped. Two runs under one clock value would use the same names,
        // so a test with several runs moves the clock.
        environment::setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(18, 30, 12)); });
    }
    // conexao dies with the fixture, so the main connection must point back to the shared one
    // before that.
    void TearDown() override { db::setMainConnection(&test::testConnection()); }

    void configura(const QString& chave, const QString& valor)
    {
        GravaStringConfig(chave, valor, settings::caminhoConfiguracaoTerminal());
    }

    // The main connection as a terminal has it: by address, port and password.
    void conecta(const QString& senha, int lockTimeoutMs = 4000)
    {
        // Starts from the test database's settings and replaces the address, user and password, so
        // that the server is reached over TCP as the role that logs in by password. The lock
        // timeout can be raised by a test that keeps the dump waiting on a lock.
        db::ConnectionSettings s = test::testDatabaseSettings();
        s.lockTimeoutMs = lockTimeoutMs;
        s.host = QStringLiteral("127.0.0.1");
        s.user = env("QVX_TEST_BACKUP_USER");
        s.password = senha;
        try {
            conexao.open(s);
        } catch (const std::exception&) {
            // a refused password still leaves the connection's data for the dump
        }
        db::setMainConnection(&conexao);
    }

    // Declared first, so the temporary terminal outlives the connection that follows it.
    test::TempTerminal terminal;
    db::Connection conexao;
    QString pasta;
};

TEST_F(Backup, dumpsByPasswordArchivesWithTheSettingsFolderAndCopiesToTheSecondFolder)
{
    // The real pg_dump behind a script that records the arguments it was given.
    const QString registro = terminal.path(QStringLiteral("argumentos.txt"));
    const QString pgDump = terminal.path(QStringLiteral("pg_dump"));
    // printf writes each argument on a line of its own, so an argument with blanks stays whole.
    // exec replaces the shell with pg_dump, which keeps the same process and hands its exit code
    // straight to the backup.
    gravaExecutavel(pgDump, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + registro.toUtf8() + "'\nexec '" +
                                pgDumpReal().toUtf8() + "' \"$@\"\n");
    configura(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    const QString segunda = terminal.path(QStringLiteral("copia"));
    QDir().mkpath(segunda);
    configura(QStringLiteral("EDREPOSITORIOBKP2"), segunda);
    test::PromptScope prompt;

    ASSERT_TRUE(ExecutaBackup(true)) << prompt->texts().join(QLatin1Char('|')).toStdString();

    // The archive and the log share one time stamp and differ in prefix and extension; the
    // uncompressed dump must no longer be there.
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Backup criado com sucesso no caminho:\r\n") + pasta});
    const QStringList esperados{QStringLiteral("BKP_05_03_2026_18_30.zip"), QStringLiteral("Log_05_03_2026_18_30.txt")};
    EXPECT_EQ(nomes(pasta), esperados);
    EXPECT_EQ(nomes(segunda), esperados);

    const db::ConnectionSettings banco = conexao.settings();
    // Six fixed arguments come first and the connection string is the seventh. The exact count
    // makes an added or lost option fail here instead of shifting the positions checked below.
    const QStringList argumentos = QString::fromUtf8(test::readFile(registro)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The server is named by a connection string carrying the keepalives every connection has.
    ASSERT_EQ(argumentos.size(), 7);
    EXPECT_EQ(argumentos.mid(0, 6), (QStringList{QStringLiteral("--format"), QStringLiteral("tar"),
                                                 QStringLiteral("--blobs"), QStringLiteral("--verbose"),
                                                 QStringLiteral("--file"),
                                                 pasta + QStringLiteral("BKP_05_03_2026_18_30.backup")}));
    const QString conexaoDump = argumentos.at(6);
    for (const QString& parte : {QStringLiteral("--dbname=host='127.0.0.1'"),
                                 QStringLiteral("port='") + QString::number(banco.port) + QLatin1Char('\''),
                                 QStringLiteral("dbname='") + banco.database + QLatin1Char('\''),
                                 QStringLiteral("user='") + banco.user + QLatin1Char('\''),
                                 QStringLiteral("keepalives='1'"), QStringLiteral("tcp_user_timeout='9000'")})
        EXPECT_TRUE(conexaoDump.contains(parte)) << conexaoDump.toStdString() << " lacks " << parte.toStdString();
    // Command lines can be read by other users of the machine, so the password must not appear in
    // any argument.
    EXPECT_FALSE(argumentos.join(QLatin1Char(' ')).contains(banco.password));

    QString lista;
    // Lists the archive without unpacking it: the dump has to sit beside the settings folder,
    // CONF.
    ASSERT_EQ(executa(programa7za(), {QStringLiteral("l"), pasta + esperados[0]}, &lista), 0) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("BKP_05_03_2026_18_30.backup"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("CONF/CONFIGURACAO.XML"))) << lista.toStdString();

    const QString extraido = terminal.path(QStringLiteral("extraido"));
    ASSERT_EQ(executa(programa7za(), {QStringLiteral("x"), QStringLiteral("-o") + extraido, pasta + esperados[0]}), 0);
    QString conteudo;
    // pg_restore is taken from pg_dump's own folder so that the versions match. With --list it
    // reads the dump's table of contents and needs no server, which proves that the unpacked file
    // is a readable dump.
    ASSERT_EQ(executa(QFileInfo(pgDumpReal()).absolutePath() + QStringLiteral("/pg_restore"),
                      {QStringLiteral("--list"), extraido + QStringLiteral("/BKP_05_03_2026_18_30.backup")}, &conteudo),
              0)
        << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("TABLE public materiais"))) << conteudo.toStdString();
}

TEST_F(Backup, thePasswordGoesThroughAnOwnerOnlyFileAndTheArchiveAndLogAreTheOwnersOnly)
{
    // The real pg_dump behind a script that records its environment and its password file.
    const QString ambiente = terminal.path(QStringLiteral("ambiente.txt"));
    const QString arquivoSenha = terminal.path(QStringLiteral("pgpass.txt"));
    const QString pgDump = terminal.path(QStringLiteral("pg_dump"));
    // The script saves its environment, then the password file's octal mode, then that file's
    // content, all before pg_dump starts. The record therefore has the mode on its first line and
    // the password entry on its second.
    gravaExecutavel(pgDump, "#!/bin/sh\nenv > '" + ambiente.toUtf8() + "'\nstat -c '%a' \"$PGPASSFILE\" > '" +
                                arquivoSenha.toUtf8() + "'\ncat \"$PGPASSFILE\" >> '" + arquivoSenha.toUtf8() +
                                "'\nexec '" + pgDumpReal().toUtf8() + "' \"$@\"\n");
    configura(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    // A password inherited from the terminal must not reach the child, so one is planted here for
    // the backup to remove.
    qputenv("PGPASSWORD", "herdada-do-terminal");
    // the test runner's own copy of the password stays out of what the child inherits
    const QByteArray doTeste = qgetenv("QVX_TEST_BACKUP_PASSWORD");
    qunsetenv("QVX_TEST_BACKUP_PASSWORD");
    test::PromptScope prompt;

    const bool feito = ExecutaBackup(true);
    // Both variables are put back before the assertion, which returns from the test on failure and
    // would otherwise leave them changed for the tests that follow.
    qunsetenv("PGPASSWORD");
    qputenv("QVX_TEST_BACKUP_PASSWORD", doTeste);
    ASSERT_TRUE(feito) << prompt->texts().join(QLatin1Char('|')).toStdString();

    const QString senha = conexao.settings().password;
    const QString visto = QString::fromUtf8(test::readFile(ambiente));
    EXPECT_FALSE(visto.contains(senha)) << "the child's environment carries no password";
    EXPECT_FALSE(visto.contains(QStringLiteral("PGPASSWORD=")));
    EXPECT_TRUE(visto.contains(QStringLiteral("PGPASSFILE=")));
    const QStringList arquivo = QString::fromUtf8(test::readFile(arquivoSenha)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The mode and one entry: more lines would mean that the password file held more than this
    // connection.
    ASSERT_EQ(arquivo.size(), 2);
    EXPECT_EQ(arquivo[0], QStringLiteral("600"));
    // The password is the last of the colon-separated fields of a pgpass entry.
    EXPECT_TRUE(arquivo[1].endsWith(QLatin1Char(':') + senha));
    // the password file served the run and is gone
    const QString nomeArquivo = visto.section(QStringLiteral("PGPASSFILE="), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_FALSE(QFileInfo::exists(nomeArquivo)) << nomeArquivo.toStdString();

    // Masks the read and write bits of user, group and others, then requires exactly the user's
    // two, which is mode 600.
    for (const QString& nome : nomes(pasta))
        EXPECT_EQ(QFile::permissions(pasta + nome) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                      QFile::WriteOther | QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadUser | QFile::WriteUser)
            << nome.toStdString();
    // Guards the loop above, which would pass without checking anything if the folder were empty.
    EXPECT_EQ(nomes(pasta).size(), 2);
}

TEST_F(Backup, aRefusedPasswordMakesNoArchiveAndTheAutomaticRunDeletesNothing)
{
    // Connects again with a wrong password; the failed attempt still leaves the settings that the
    // dump will use.
    conecta(QStringLiteral("senha-errada"));
    GravaBooelanConfig(QStringLiteral("CKBACKUPAUTOMATICO"), true, settings::caminhoConfiguracaoTerminal());
    GravaBooelanConfig(QStringLiteral("CKBACKUPAUTOMATICOEXCLUIRANTIGOS"), true, settings::caminhoConfiguracaoTerminal());
    QDir().mkpath(pasta);
    QStringList antigos;
    // Five archives, each with its log, all from January: old enough for a backup to be due on 5
    // March and more than the three that retention keeps. A successful run would delete some of
    // them, so finding them all afterwards shows that a failed one does not.
    for (int dia = 1; dia <= 5; ++dia) {
        antigos << QStringLiteral("BKP_0%1_01_2026_08_00.zip").arg(dia) << QStringLiteral("Log_0%1_01_2026_08_00.txt").arg(dia);
        // The zip and the log were just appended as a pair, so the zip is the last but one.
        test::writeFile(pasta + antigos[antigos.size() - 2], "zip");
        test::writeFile(pasta + antigos.last(), "log");
    }
    test::PromptScope prompt;

    BackupAutomatico();
    ASSERT_TRUE(esperaBackup());

    const QString log = pasta + QStringLiteral("Log_05_03_2026_18_30.txt");
    ASSERT_EQ(prompt->calls().size(), 1);
    // The automatic run is silent when it works, but a failure is told, with the path of the log
    // that explains it.
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Erro ao executar o backup!\r\nDetalhes no arquivo:\r\n") + log);
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Backup"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
    QStringList esperados = antigos + QStringList{QStringLiteral("Log_05_03_2026_18_30.txt")};
    esperados.sort();
    EXPECT_EQ(nomes(pasta), esperados);
    // The log carries what pg_dump itself reported, so the reason for the refusal can be found
    // there.
    EXPECT_TRUE(test::readFile(log).contains("password authentication failed"));
}

TEST_F(Backup, aMissingDumpProgramOrAFailedArchiverAreToldAndKeepTheDump)
{
    configura(QStringLiteral("EDCAMINHOPGDUMP"), terminal.path(QStringLiteral("nao/pg_dump")));
    {
        test::PromptScope prompt;
        // The same failure is run twice. Without alerts it returns false and says nothing; with
        // alerts it gives exactly one message, so the count of 1 below covers both runs.
        EXPECT_FALSE(ExecutaBackup(false));
        EXPECT_TRUE(prompt->calls().isEmpty());
        EXPECT_FALSE(ExecutaBackup(true));
        ASSERT_EQ(prompt->calls().size(), 1);
        EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n") +
                                               terminal.path(QStringLiteral("nao/pg_dump")) + QStringLiteral("!"));
        EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Aviso);
    }

    configura(QStringLiteral("EDCAMINHOPGDUMP"), pgDumpReal());
    // The program's own archiver comes first; this one fails.
    gravaExecutavel(terminal.path(QStringLiteral("7za/7za")), "#!/bin/sh\nexit 2\n");
    test::PromptScope prompt;
    EXPECT_FALSE(ExecutaBackup(true));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Erro ao compactar o arquivo!")});
    // When the archiver fails, the finished dump stays in its uncompressed form beside its log,
    // and no zip is left.
    EXPECT_EQ(nomes(pasta), (QStringList{QStringLiteral("BKP_05_03_2026_18_30.backup"),
                                         QStringLiteral("Log_05_03_2026_18_30.txt")}));
}

TEST_F(Backup, theAutomaticRunKeepsTheThreeNewestArchivesAndLogsBesideTheNewOne)
{
    // Both settings are needed: the first lets the automatic run start, the second lets it delete
    // old backups.
    GravaBooelanConfig(QStringLiteral("CKBACKUPAUTOMATICO"), true, settings::caminhoConfiguracaoTerminal());
    GravaBooelanConfig(QStringLiteral("CKBACKUPAUTOMATICOEXCLUIRANTIGOS"), true, settings::caminhoConfiguracaoTerminal());
    QDir().mkpath(pasta);
    // Four dated archives and one whose name holds no date: that one counts as the oldest.
    const QStringList arquivos{QStringLiteral("BKP_10_02_2026_08_00.zip"), QStringLiteral("BKP_11_02_2026_08_00.zip"),
                               QStringLiteral("BKP_12_02_2026_08_00.zip"), QStringLiteral("BKP_09_02_2026_08_00.zip"),
                               QStringLiteral("BKP_copia_manual.zip")};
    for (const QString& nome : arquivos) {
        test::writeFile(pasta + nome, "zip");
        test::writeFile(pasta + QString(nome).replace(QLatin1String("BKP"), QLatin1String("Log"))
                                    .replace(QLatin1String(".zip"), QLatin1String(".txt")),
                        "log");
    }
    test::PromptScope prompt;

    BackupAutomatico();
    ASSERT_TRUE(esperaBackup());

    // Five archives were there before the run. The three newest, of 10, 11 and 12 February, stay
    // beside the new one; that of the 9th and the undated one go, and the logs follow the same
    // rule.
    EXPECT_EQ(nomes(pasta),
              (QStringList{QStringLiteral("BKP_05_03_2026_18_30.zip"), QStringLiteral("BKP_10_02_2026_08_00.zip"),
                           QStringLiteral("BKP_11_02_2026_08_00.zip"), QStringLiteral("BKP_12_02_2026_08_00.zip"),
                           QStringLiteral("Log_05_03_2026_18_30.txt"), QStringLiteral("Log_10_02_2026_08_00.txt"),
                           QStringLiteral("Log_11_02_2026_08_00.txt"), QStringLiteral("Log_12_02_2026_08_00.txt")}));

    // Three archives before the run: nothing is deleted.
    for (const QString& nome : nomes(pasta))
        if (nome.startsWith(QLatin1String("BKP_1")) || nome.startsWith(QLatin1String("Log_1")))
            QFile::remove(pasta + nome);
    // The loop above removed the February files and left the archive of 5 March. Two more make
    // three, and on the 20th the newest is over 14 days old, so a run is due again.
    environment::setClock([] { return QDateTime(QDate(2026, 3, 20), QTime(9, 15)); });
    test::writeFile(pasta + QStringLiteral("BKP_01_03_2026_08_00.zip"), "zip");
    test::writeFile(pasta + QStringLiteral("BKP_02_03_2026_08_00.zip"), "zip");
    BackupAutomatico();
    ASSERT_TRUE(esperaBackup());
    // Three old archives are within the limit, so all of them remain and the folder ends with
    // four.
    EXPECT_EQ(nomes(pasta).filter(QStringLiteral(".zip")),
              (QStringList{QStringLiteral("BKP_01_03_2026_08_00.zip"), QStringLiteral("BKP_02_03_2026_08_00.zip"),
                           QStringLiteral("BKP_05_03_2026_18_30.zip"), QStringLiteral("BKP_20_03_2026_09_15.zip")}));
}

TEST_F(Backup, theRibbonCommandAsksFirstAndTheMainWindowRunsTheAutomaticBackup)
{
    ScreenRegistry registro;
    registrarAcoesExportacao(registro);
    EXPECT_TRUE(registro.isRegistered(QStringLiteral("ExportaArquivoBalanca")));
    // Registering the export actions must also fill the menu service through which the main window
    // starts the automatic backup.
    ASSERT_TRUE(servicosMenu().backupAutomatico);
    test::PromptScope prompt;
    prompt->answer(PromptAnswer::Nao);
    registro.open(QStringLiteral("RealizarBackup"), nullptr);
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].text, QStringLiteral("Confirma a execução da rotina de backup?"));
    EXPECT_EQ(prompt->calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Pergunta);
    // After "Não" not even the backup folder exists, so nothing of the run was started.
    EXPECT_FALSE(QFileInfo::exists(pasta));

    prompt->answer(PromptAnswer::Sim);
    registro.open(QStringLiteral("RealizarBackup"), nullptr);
    ASSERT_TRUE(esperaBackup());
    // Two files, the archive and its log, show that the confirmed command did a complete run.
    EXPECT_EQ(nomes(pasta).size(), 2);
    EXPECT_EQ(prompt->texts().last(), QStringLiteral("Backup criado com sucesso no caminho:\r\n") + pasta);
}

// The real pg_dump behind a script that says it started and then waits for the test's word:
// while it waits, the window's thread is here, serving events, with the run's window showing
// its progress. The automatic run at start-up returns at once and tells nothing when it worked;
// "Cancelar" (or Esc) stops a run and leaves no backup.
TEST_F(Backup, theBackupRunsBesideTheWindowWithItsProgressAndTheAutomaticOneNeverHoldsTheTill)
{
    const QString inicio = terminal.path(QStringLiteral("pg_dump.inicio"));
    const QString segue = terminal.path(QStringLiteral("pg_dump.segue"));
    const QString pgDump = terminal.path(QStringLiteral("pg_dump"));
    // Two marker files synchronize the test with the script: it creates the first when it starts
    // and then waits until the second exists. Until the test writes that one, the dump stays under
    // way for as long as the checks need.
    gravaExecutavel(pgDump, "#!/bin/sh\ntouch '" + inicio.toUtf8() + "'\nwhile [ ! -e '" + segue.toUtf8() +
                                "' ]; do sleep 0.05; done\nexec '" + pgDumpReal().toUtf8() + "' \"$@\"\n");
    configura(QStringLiteral("EDCAMINHOPGDUMP"), pgDump);
    GravaBooelanConfig(QStringLiteral("CKBACKUPAUTOMATICO"), true, settings::caminhoConfiguracaoTerminal());
    QDir().mkpath(pasta);
    test::PromptScope prompt;

    BackupAutomatico();
    // returned while the dump has not even begun: the window's thread waits for nothing
    EXPECT_TRUE(BackupEmAndamento());
    // Waiting for the marker serves events, so the run makes progress here while the window's
    // thread stays free.
    ASSERT_TRUE(test::processaEventosAte([&] { return QFileInfo::exists(inicio); }, QDeadlineTimer(60000)));
    EXPECT_TRUE(BackupEmAndamento()) << "the dump runs while the window's thread serves its events";
    QWidget* janela = janelaBackup();
    ASSERT_TRUE(janela);
    // Just the beginning is compared, because the rest of the label changes as the run goes on.
    EXPECT_TRUE(janela->findChild<QLabel*>(QStringLiteral("lbAndamento"))->text().startsWith(
        QStringLiteral("Gerando a cópia do banco de dados... ")));
    // Lets the script go on to the real dump, so the run can end normally.
    test::writeFile(segue, "1");
    ASSERT_TRUE(esperaBackup());
    EXPECT_EQ(prompt->texts(), QStringList{}) << "the automatic run tells only a failure";
    EXPECT_EQ(nomes(pasta), (QStringList{QStringLiteral("BKP_05_03_2026_18_30.zip"), QStringLiteral("Log_05_03_2026_18_30.txt")}));
    EXPECT_FALSE(janelaBackup());

    // cancelled from its window while the dump waits: no backup, and said so
    QFile::remove(inicio);
    QFile::remove(segue);
    // Without the second marker the script will wait again. The new clock value gives this run
    // names of its own, so the files of 5 March cannot be taken for its result.
    environment::setClock([] { return QDateTime(QDate(2026, 3, 6), QTime(9, 0)); });
    IniciaBackup(true);
    ASSERT_TRUE(test::processaEventosAte([&] { return QFileInfo::exists(inicio); }, QDeadlineTimer(60000)));
    janela = janelaBackup();
    ASSERT_TRUE(janela);
    janela->findChild<QPushButton*>(QStringLiteral("btCancelar"))->click();
    ASSERT_TRUE(esperaBackup());
    // One message in all: the automatic run before it added none, so the list did not need
    // clearing.
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("O backup foi cancelado; nenhum arquivo de backup foi gravado.")});
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("BKP_06_03_2026_09_00.backup")));
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("BKP_06_03_2026_09_00.zip")));

    // the program's end cancels a run under way the same way
    QFile::remove(inicio);
    prompt->clear();
    environment::setClock([] { return QDateTime(QDate(2026, 3, 7), QTime(9, 0)); });
    // Started without alerts, so the cancellation must leave the list of messages empty, unlike
    // the one made from the window.
    IniciaBackup(false);
    ASSERT_TRUE(test::processaEventosAte([&] { return QFileInfo::exists(inicio); }, QDeadlineTimer(60000)));
    CancelaBackupEmAndamento();
    ASSERT_TRUE(esperaBackup());
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("BKP_07_03_2026_09_00.backup")));
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("BKP_07_03_2026_09_00.zip")));
}

// The real pg_dump whose server session stops answering: it waits on a table this test holds,
// its server process is stopped (SIGSTOP) and the table let go, so the session never answers
// again while the kernel still acknowledges. The dump and its log stop growing, and the run
// ends at its bound with the Portuguese outcome and no backup.
TEST_F(Backup, aSilentServerSessionEndsTheDumpAtItsBoundWithNoBackup)
{
    conecta(env("QVX_TEST_BACKUP_PASSWORD"), 600000);  // the dump's own lock wait never ends it here
    // A bound of two seconds keeps the test short; it is a global setting and is put back at the
    // end.
    definePrazoSemProgressoBackup(std::chrono::milliseconds(2000));
    db::Connection dono;
    dono.open(test::testDatabaseSettings());
    dono.exec(QStringLiteral("begin"));
    // pg_dump takes a shared lock on each table it dumps, and this mode conflicts with every
    // other, so the dump's session stops and waits at materiais.
    dono.exec(QStringLiteral("lock table materiais in access exclusive mode"));
    test::PromptScope prompt;

    IniciaBackup(true);
    int sessao = 0;
    // Polls until the dump's session is seen waiting for a lock and keeps its process id. It also
    // leaves when the run has ended, so an early failure shows up at once instead of after a
    // minute.
    ASSERT_TRUE(test::processaEventosAte(
        [&] {
            const db::Result r = test::testConnection().exec(
                QStringLiteral("select pid from pg_stat_activity where usename = :u and wait_event_type = 'Lock'"),
                {{QStringLiteral("u"), env("QVX_TEST_BACKUP_USER")}});
            sessao = r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
            return sessao > 0 || !BackupEmAndamento();
        },
        QDeadlineTimer(60000)));
    // The guard matters: kill with process id 0 would signal the test's own process group. The
    // server has to run on this machine, under an account the test may signal.
    if (sessao > 0)
        ::kill(sessao, SIGSTOP);
    // Must come after the stop. Released earlier, the lock would go to the session and the dump
    // would simply carry on.
    dono.exec(QStringLiteral("rollback"));
    ASSERT_TRUE(esperaBackup());
    // The stopped process is resumed once the run is over, so that it can notice the lost client
    // and end.
    if (sessao > 0)
        ::kill(sessao, SIGCONT);
    // Restores the normal bound for the runs of later tests.
    definePrazoSemProgressoBackup(kSemProgressoBackup);

    const QString log = pasta + QStringLiteral("Log_05_03_2026_18_30.txt");
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("O backup foi interrompido: o servidor do banco de dados não enviou nada por 2 "
                                         "segundos. Nenhum backup foi gravado; tente novamente.\r\nDetalhes no arquivo:\r\n") +
                          log});
    // The partial dump is removed and just the log remains, the file the message names.
    EXPECT_EQ(nomes(pasta), QStringList{QStringLiteral("Log_05_03_2026_18_30.txt")});
}

// The age is counted back from midnight of the current day, not from the present time. Seven days
// before midnight of 12 March is 5 March 00:00: an archive of 4 March 23:00 makes a backup due,
// one of 5 March 01:00 does not, although at 10:00 the latter is already 7 days and 9 hours old.
TEST(RegraBackupAutomatico, isDueFromSevenWholeDaysBeforeTodaysMidnight)
{
    const QDateTime agora(QDate(2026, 3, 12), QTime(10, 0));
    const QDateTime meiaNoite(QDate(2026, 3, 12), QTime(0, 0));
    auto pasta = [](QList<ArquivoBackup> arquivos, QList<ArquivoBackup> logs = {}) {
        return ConteudoPastaBackup{std::move(arquivos), std::move(logs)};
    };
    // Dated one day before, so a rule that counted logs as backups would say no backup is due in
    // the case that has only this log.
    const ArquivoBackup log{QStringLiteral("Log_01_03_2026_08_00.txt"), QDateTime(QDate(2026, 3, 11), QTime(8, 0))};
    struct Caso {
        const char* nome;
        ConteudoPastaBackup conteudo;
        bool devido;
    } casos[] = {
        {"7 dias e 1 hora", pasta({{QStringLiteral("a.zip"), meiaNoite.addDays(-7).addSecs(-3600)}}), true},
        {"6 dias e 23 horas", pasta({{QStringLiteral("a.zip"), meiaNoite.addDays(-7).addSecs(3600)}}), false},
        {"o mais recente conta", pasta({{QStringLiteral("a.zip"), meiaNoite.addDays(-30)},
                                        {QStringLiteral("b.zip"), meiaNoite.addDays(-2)}}),
         false},
        {"pasta vazia", pasta({}), true},
        {"só logs", pasta({}, {log}), true},
        {"nome sem data", pasta({{QStringLiteral("BKP_manual.zip"), exportacao::momentoDoNome(QStringLiteral("BKP_manual.zip"))}}),
         true},
    };
    // The case's name is printed on failure, since the line number is the same for all of them.
    for (const Caso& caso : casos)
        EXPECT_EQ(exportacao::backupDevido(caso.conteudo, agora), caso.devido) << caso.nome;
    // The day comes before the month: 05_03 is 5 March, and the seconds are zero.
    EXPECT_EQ(exportacao::momentoDoNome(QStringLiteral("Log_05_03_2024_18_30.txt")),
              QDateTime(QDate(2024, 3, 5), QTime(18, 30)));
}

TEST(CopiaPasta, copiesMissingAndChangedFilesButLeavesNewerSourcesAndSubfoldersOut)
{
    namespace fs = std::filesystem;
    QTemporaryDir origem, destino;
    // Writes the file and then sets its modification time back by the given hours, because the
    // copy decides by comparing times. A larger number means an older file.
    const auto arquivo = [](const QTemporaryDir& pasta, const char* nome, const QByteArray& conteudo, int horasAtras) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        test::writeFile(caminho, conteudo);
        fs::last_write_time(caminho.toStdString(), fs::file_time_type::clock::now() - std::chrono::hours(horasAtras));
    };
    arquivo(origem, "falta.zip", "novo", 5);
    // The source is 1 hour old and the copy 10, so the source is newer; the existing copy must
    // stay.
    arquivo(origem, "mais_nova.zip", "fonte", 1);
    arquivo(destino, "mais_nova.zip", "copia antiga", 10);
    // The opposite case: the source is 20 hours old and the copy 10, and here the source replaces
    // the copy.
    arquivo(origem, "mais_velha.zip", "fonte velha", 20);
    arquivo(destino, "mais_velha.zip", "copia", 10);
    arquivo(origem, "igual.zip", "mesmo", 3);
    QDir(origem.path()).mkdir(QStringLiteral("sub"));
    arquivo(origem, "sub/dentro.zip", "x", 1);
    fs::copy_file(origem.filePath(QStringLiteral("igual.zip")).toStdString(),
                  destino.filePath(QStringLiteral("igual.zip")).toStdString());
    // copy_file gives the new file the present time, so the source's time is set by hand to make
    // the two truly equal.
    fs::last_write_time(destino.filePath(QStringLiteral("igual.zip")).toStdString(),
                        fs::last_write_time(origem.filePath(QStringLiteral("igual.zip")).toStdString()));

    exportacao::copiaArquivosDaPasta(origem.path(), destino.path());

    EXPECT_EQ(test::readFile(destino.filePath(QStringLiteral("falta.zip"))), "novo");
    EXPECT_EQ(test::readFile(destino.filePath(QStringLiteral("mais_nova.zip"))), "copia antiga");
    EXPECT_EQ(test::readFile(destino.filePath(QStringLiteral("mais_velha.zip"))), "fonte velha");
    // The replaced file also takes over the source's time, so the pair counts as equal at the next
    // copy.
    EXPECT_EQ(fs::last_write_time(destino.filePath(QStringLiteral("mais_velha.zip")).toStdString()),
              fs::last_write_time(origem.filePath(QStringLiteral("mais_velha.zip")).toStdString()));
    EXPECT_FALSE(QFileInfo::exists(destino.filePath(QStringLiteral("sub"))));
    // The exact list also shows that nothing from the subfolder was flattened into the
    // destination.
    EXPECT_EQ(nomes(destino.path()), (QStringList{QStringLiteral("falta.zip"), QStringLiteral("igual.zip"),
                                                  QStringLiteral("mais_nova.zip"), QStringLiteral("mais_velha.zip")}));
}

}  // namespace
}  // namespace qvx
