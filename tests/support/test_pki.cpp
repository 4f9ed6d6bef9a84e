/*
 * Builds the test certificates by running a shell script in a temporary folder, and offers the
 * process runner it uses. The first call to instance() makes the folder, a random password and the
 * files, then fills in their paths; later calls return the same object. The folder is removed when
 * the program exits.
 */
#include "support/test_pki.h"

#include <openssl/rand.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace qvx::test {

int runProgram(const std::vector<std::string>& argumentos, std::string* saida, const std::vector<std::string>& ambiente)
{
    std::vector<char*> argv;
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), ambiente.begin(), ambiente.end());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since adding entries could move the strings.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int canal[2];
    if (pipe(canal) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 2);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    pid_t pid = 0;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    // The parent must close its copy of the write end, or the read below would never see the end
    // of the output.
    close(canal[1]);
    std::string texto;
    char buffer[4096];
    ssize_t n;
    // Output is drained before waitpid: a child blocked on a full pipe would never exit.
    while ((n = read(canal[0], buffer, sizeof buffer)) > 0)
        texto.append(buffer, static_cast<std::size_t>(n));
    close(canal[0]);
    // Checked only now so that the pipe is already closed. When nothing was started there is no
    // child to wait for.
    if (erro != 0)
        throw std::runtime_error("não foi possível executar " + argumentos.front());
    int status = 0;
    waitpid(pid, &status, 0);
    if (saida)
        *saida = texto;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string senhaAleatoria()
{
    unsigned char bytes[12];
    RAND_bytes(bytes, sizeof bytes);
    static const char letras[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string r;
    // sizeof also counts the closing NUL, so the divisor is 56: byte 200 gives index 32, the
    // letter 'J'.
    for (unsigned char b : bytes)
        r += letras[b % (sizeof letras - 1)];
    return r;
}

struct PastaTemporaria {
    std::string caminho;
    ~PastaTemporaria()
    {
        std::error_code erro;
        // The overload with an error code does not throw on a failed removal, as suits a
        // destructor.
        std::filesystem::remove_all(caminho, erro);
    }
};

}  // namespace

TestPki::TestPki()
{
    // Static, so its destructor removes the folder at exit, even when the script fails and this
    // constructor throws.
    static PastaTemporaria temporaria;
    std::string modelo = (std::filesystem::temp_directory_path() / "qvx-pki-XXXXXX").string();
    // mkdtemp replaces the X's in place, so modelo then holds the real path.
    if (mkdtemp(modelo.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    temporaria.caminho = pasta = modelo;
    senha = senhaAleatoria();
    cnpj = "11222333000181";
    std::string saida;
    const int status = runProgram({"bash", QVX_TEST_SUPPORT_DIR "/make_test_pki.sh", pasta}, &saida,
                                  {"QVX_PKI_SENHA=" + senha, "QVX_PKI_CNPJ=" + cnpj});
    if (status != 0)
        throw std::runtime_error("make_test_pki.sh falhou: " + saida);
    caPem = path("ca.pem");
    clienteP12 = path("cliente.p12");
    clienteLegadoP12 = path("cliente-legado.p12");
    clientePem = path("cliente.pem");
    clienteVencidoP12 = path("cliente-vencido.p12");
    clienteAutoassinadoP12 = path("cliente-autoassinado.p12");
    outraEmpresaP12 = path("cliente-outra.p12");
    servidorPem = path("servidor.pem");
    servidorKey = path("servidor.key");
    estranhoCaPem = path("estranho-ca.pem");
    estranhoPem = path("estranho.pem");
    estranhoKey = path("estranho.key");
}

const TestPki& TestPki::instance()
{
    static const TestPki pki;
    return pki;
}

}  // namespace qvx::test
