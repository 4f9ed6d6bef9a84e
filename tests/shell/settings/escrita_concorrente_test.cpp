// Two programs writing the terminal's settings file at once: each write is a read-change-
// rename under the file's lock, so neither loses the other's keys.

#include <QDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/settings/config_routines.h"
#include "shell/settings/settings_error.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::settings {
namespace {

constexpr int kChavesPorProcesso = 200;

// A child process that writes its keys one call each, as a second program on the terminal.
pid_t escritor(const QString& arquivo, const QString& prefixo)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int codigo = 0;
        try {
            for (int i = 0; i < kChavesPorProcesso; ++i)
                GravaIntegerConfig(prefixo + QString::number(i), i, arquivo);
        } catch (...) {
            codigo = 1;
        }
        ::_exit(codigo);
    }
    return pid;
}

TEST(EscritaConcorrenteConfiguracao, TwoProcessesKeepEveryKeyTheyWrote)
{
    test::TempTerminal terminal;
    const QString arquivo = caminhoConfiguracaoTerminal();
    GravaStringConfig(QStringLiteral("EDINICIAL"), QStringLiteral("antes"), arquivo);

    const pid_t a = escritor(arquivo, QStringLiteral("CHAVEA"));
    const pid_t b = escritor(arquivo, QStringLiteral("CHAVEB"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    for (pid_t pid : {a, b}) {
        int estado = 0;
        ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "a writer reported a failed write";
    }

    const SettingsStore store(arquivo);
    int presentes = 0;
    for (const QString& prefixo : {QStringLiteral("CHAVEA"), QStringLiteral("CHAVEB")})
        for (int i = 0; i < kChavesPorProcesso; ++i)
            if (store.number(prefixo + QString::number(i)) == double(i))
                ++presentes;
    EXPECT_EQ(presentes, 2 * kChavesPorProcesso);
    EXPECT_EQ(store.text(QStringLiteral("EDINICIAL")), QStringLiteral("antes"));
    // the lock file goes with the lock
    EXPECT_EQ(QDir(terminal.path(QStringLiteral("CONF"))).entryList(QDir::Files | QDir::Hidden), QStringList{"CONFIGURACAO.XML"});
}

TEST(EscritaConcorrenteConfiguracao, AStoreOpenedBeforeAnotherWriteKeepsThatWrite)
{
    test::TempTerminal terminal;
    const QString arquivo = caminhoConfiguracaoTerminal();
    SettingsStore formulario(arquivo);  // a window that read the file and saves later
    formulario.setLogical(QStringLiteral("CKGAVETA"), true);
    GravaStringConfig(QStringLiteral("EDOUTRO"), QStringLiteral("do outro programa"), arquivo);
    GravaStringConfig(QStringLiteral("EDAPAGAR"), QStringLiteral("x"), arquivo);
    formulario.save();
    EXPECT_EQ(LerStringConfig(QStringLiteral("EDOUTRO"), arquivo, {}), "do outro programa");
    EXPECT_TRUE(LerBooleanConfig(QStringLiteral("CKGAVETA"), arquivo, false));

    // a removal is a change like any other: the key goes, the others stay
    SettingsStore remocao(arquivo);
    ASSERT_TRUE(remocao.remove(QStringLiteral("EDAPAGAR")));
    GravaIntegerConfig(QStringLiteral("EDNUMERO"), 7, arquivo);
    remocao.save();
    EXPECT_EQ(LerStringConfig(QStringLiteral("EDAPAGAR"), arquivo, QStringLiteral("ausente")), "ausente");
    EXPECT_EQ(LerIntegerConfig(QStringLiteral("EDNUMERO"), arquivo, 0), 7);
}

TEST(EscritaConcorrenteConfiguracao, AWriteWithoutItsLockSaysSoAndWritesNothing)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    const QString arquivo = caminhoConfiguracaoTerminal();
    GravaStringConfig(QStringLiteral("EDTEXTO"), QStringLiteral("antigo"), arquivo);
    ASSERT_TRUE(QDir().mkpath(arquivo + QStringLiteral(".lock")));  // the lock file cannot be made
    try {
        GravaStringConfig(QStringLiteral("EDTEXTO"), QStringLiteral("novo"), arquivo);
        ADD_FAILURE() << "a write without its lock was reported as done";
    } catch (const SettingsError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Não foi possível gravar o arquivo \"CONF/CONFIGURACAO.XML\": o arquivo de trava "
                                    "\"CONF/CONFIGURACAO.XML.lock\" não pôde ser criado; as configurações não foram "
                                    "gravadas."));
    }
    EXPECT_EQ(LerStringConfig(QStringLiteral("EDTEXTO"), arquivo, {}), "antigo");
}

}  // namespace
}  // namespace qvx::settings
