// The program's start-up as a whole process beside a bare Qt window: wall time from the
// start to the main window's first paint (the program's `--sair-ao-mostrar`, which ends it
// there) and peak memory, over several runs taken in turn, A B A B ...
//
//   QVX_TEST_PGHOST=/socket QVX_TEST_PGPORT=5432 QVX_BENCH_DB=BRAVENTIX
//   build/bench/bench_inicio [runs] [program]
//
// The program (build/src/app/quorvix unless named) is copied into a temporary folder and
// pointed at the database there with its own `--configurar-banco`, so its settings never
// touch the build folder's. The bare window is this binary started again with
// `--janela-vazia`: a QMainWindow shown maximised that ends at its first paint. Both run on
// QT_QPA_PLATFORM=offscreen unless another platform is set.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SaiNaPrimeiraPintura final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (!saindo_ && evento->type() == QEvent::Paint) {
            saindo_ = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    bool saindo_ = false;
};

int janelaVazia(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new SaiNaPrimeiraPintura(&app));
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Janela vazia"));
    janela.showMaximized();
    return app.exec();
}

struct Rodada {
    double ms = 0;
    double mib = 0;
    int status = 0;
};

double agoraMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One whole run: the wall time by the monotonic clock, the peak resident memory as the
// kernel accounts it for that child alone.
Rodada roda(const std::vector<std::string>& comando)
{
    const double inicio = agoraMs();
    const pid_t pid = fork();
    if (pid == 0) {
        // what the runs print (Qt's notices) would only bury the figures
        const int nada = open("/dev/null", O_WRONLY);
        dup2(nada, STDOUT_FILENO);
        dup2(nada, STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : comando)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        perror(args[0]);
        _exit(127);
    }
    int status = 0;
    rusage uso{};
    while (wait4(pid, &status, 0, &uso) < 0 && errno == EINTR) {
    }
    Rodada r;
    r.ms = agoraMs() - inicio;
    r.mib = double(uso.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void linha(const char* nome, const std::vector<double>& v, const char* unidade)
{
    std::printf("%-28s %9.1f %9.1f %9.1f %s\n", nome, *std::min_element(v.begin(), v.end()), mediana(v),
                *std::max_element(v.begin(), v.end()), unidade);
}

std::string ambiente(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? v : "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--janela-vazia")
        return janelaVazia(argc, argv);

    const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string origem = argc > 2 ? argv[2] : QVX_PROGRAMA;
    const std::string host = ambiente("QVX_TEST_PGHOST");
    const std::string porta = ambiente("QVX_TEST_PGPORT");
    const std::string banco = ambiente("QVX_BENCH_DB");
    if (host.empty() || porta.empty() || banco.empty()) {
        std::fprintf(stderr, "Defina QVX_TEST_PGHOST, QVX_TEST_PGPORT e QVX_BENCH_DB.\n");
        return 2;
    }
    if (ambiente("QT_QPA_PLATFORM").empty())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The program's settings live beside its executable: a copy of it in a folder of its own.
    QTemporaryDir pasta;
    const QString programa = QDir(pasta.path()).filePath(QStringLiteral("quorvix"));
    if (!QFile::copy(QString::fromStdString(origem), programa)) {
        std::fprintf(stderr, "Não foi possível copiar %s.\n", origem.c_str());
        return 2;
    }
    const std::string prog = programa.toStdString();
    const std::string usuario = ambiente("QVX_TEST_PGUSER").empty() ? "postgres" : ambiente("QVX_TEST_PGUSER");
    const Rodada configura = roda({prog, "--configurar-banco", "--servidor=" + host, "--porta=" + porta,
                                   "--banco=" + banco, "--usuario=" + usuario});
    if (configura.status != 0) {
        std::fprintf(stderr, "--configurar-banco terminou com %d.\n", configura.status);
        return 2;
    }

    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string vazia = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    const std::vector<std::string> cmdPrograma{prog, "--sair-ao-mostrar"};
    const std::vector<std::string> cmdVazia{vazia, "--janela-vazia"};

    roda(cmdVazia);  // warm-up: the libraries and fonts in the page cache
    roda(cmdPrograma);
    std::vector<double> msP, mibP, msV, mibV, razao;
    for (int i = 0; i < rodadas; ++i) {
        const Rodada v = roda(cmdVazia);
        const Rodada p = roda(cmdPrograma);
        if (p.status != 0 || v.status != 0) {
            std::fprintf(stderr, "Uma rodada terminou com %d (programa) / %d (janela vazia).\n", p.status, v.status);
            return 1;
        }
        msP.push_back(p.ms);
        mibP.push_back(p.mib);
        msV.push_back(v.ms);
        mibV.push_back(v.mib);
        razao.push_back(p.ms / v.ms);
    }
    std::printf("%d rodadas de cada, em alternância                min   mediana    máximo\n", rodadas);
    linha("programa até a janela", msP, "ms");
    linha("janela Qt vazia", msV, "ms");
    linha("programa / janela vazia", razao, "x");
    linha("memória máxima do programa", mibP, "MiB");
    linha("memória máxima da janela", mibV, "MiB");
    return 0;
}
