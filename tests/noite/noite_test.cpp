// The simulated night: a few fixed seeds in the suite, and any night asked on the command
// line by scripts/noite.sh (QVX_NOITE_SEMENTE, QVX_NOITE_TERMINAIS, QVX_NOITE_ATOS).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "noite/descricao_noite.h"
#include "noite/noite.h"
#include "noite/terminal_filho.h"
#include "support/cluster_privado.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::noite {
namespace {

// The night's own server: its restart faults stop and start it, never the suite's.
test::ClusterPrivado& servidor()
{
    static auto* c = new test::ClusterPrivado;  // gtest owns it once registered
    return *c;
}
[[maybe_unused]] const bool kServidorPronto = EhTerminalFilho() || (servidor(), true);

Parametros comServidor(Parametros p)
{
    p.paraServidor = [] { servidor().para(); };
    p.iniciaServidor = [] { servidor().inicia(); };
    return p;
}

struct SementeFixa {
    std::uint64_t semente;
    int terminais;
    int atos;
};

// Each one a night of the suite: small enough for two cores, long enough that every act
// and fault is drawn many times. A seed that once broke a rule joins this list once mended:
// seed 2 (act 61) cancelled a sale whose store-credit closing the recovery had undone and
// closed again in cash, and the customer got his store credit back a second time.
constexpr SementeFixa kSementesFixas[] = {{20261217, 3, 300}, {7, 3, 300}, {4242, 2, 200}, {2, 3, 300}};

TEST(NoiteSimulada, FixedSeedsKeepTheBooks)
{
    test::TempTerminal terminal;
    test::testConnection();
    std::map<QString, int> atos, falhas;
    int sobrepostos = 0, todos = 0;
    for (const SementeFixa& s : kSementesFixas) {
        Parametros p;
        p.semente = s.semente;
        p.terminais = s.terminais;
        p.atos = s.atos;
        const Relatorio r = RodaNoite(comServidor(p));
        std::cout << "semente " << s.semente << ", " << s.terminais << " terminais:\n" << r.texto().toStdString() << "\n";
        EXPECT_FALSE(r.quebrou) << r.detalhe.toStdString();
        EXPECT_EQ(r.atosFeitos, s.atos);
        for (const auto& [k, n] : r.atos) {
            atos[k] += n;
            todos += n;
        }
        for (const auto& [k, n] : r.falhas)
            falhas[k] += n;
        sobrepostos += r.atosSobrepostos;
    }
    // the coverage of the suite's seeds: every family and fault of the night's description
    // drawn, with the acts that overlapped another terminal's
#define QVX_NOITE_NOME(rotina, nome, peso) QString::fromUtf8(nome),
    const QStringList familias = {QVX_NOITE_ATOS(QVX_NOITE_NOME) QVX_NOITE_ATOS_JUNTOS(QVX_NOITE_NOME)};
    const QStringList tiposDeFalha = {QVX_NOITE_FALHAS(QVX_NOITE_NOME)};
#undef QVX_NOITE_NOME
    std::cout << "cobertura das sementes fixas:\n";
    for (const auto& [k, n] : atos)
        std::cout << "  ato " << k.toStdString() << ": " << n << "\n";
    for (const auto& [k, n] : falhas)
        std::cout << "  falha " << k.toStdString() << ": " << n << "\n";
    std::cout << "  atos sobrepostos a outro terminal: " << sobrepostos << " de " << todos << " ("
              << QString::number(todos ? 100.0 * sobrepostos / todos : 0.0, 'f', 1).toStdString() << " %)\n";
    for (const QString& f : familias)
        EXPECT_GT(atos[f], 0) << "o ato " << f.toStdString() << " não foi sorteado em nenhuma semente fixa";
    for (const QString& f : tiposDeFalha)
        EXPECT_GT(falhas[f], 0) << "a falha " << f.toStdString() << " não foi sorteada em nenhuma semente fixa";
    EXPECT_GT(sobrepostos, 0);
}

// The same seed and commit give the same night: run twice on the same server, a swarm night
// (its own families and faults drawn from the seed) keeps the same act log, so a failure is a
// seed and a commit, replayed exactly. The first line where two runs part is shown.
TEST(NoiteSimulada, TheSameSeedGivesTheSameNightTwice)
{
    test::TempTerminal terminal;
    test::testConnection();
    Parametros p;
    p.semente = 2;
    p.terminais = 3;
    p.atos = 150;
    p.enxame = true;
    p.guardaRegistro = true;
    const Relatorio a = RodaNoite(comServidor(p));
    const Relatorio b = RodaNoite(comServidor(p));
    std::cout << "semente " << p.semente << " (enxame) duas vezes:\n" << a.texto().toStdString() << "\n"
              << "segunda: resumo " << QString::number(b.resumo, 16).toStdString() << "\n";
    ASSERT_FALSE(a.quebrou) << a.detalhe.toStdString();
    ASSERT_FALSE(b.quebrou) << b.detalhe.toStdString();
    if (a.resumo != b.resumo) {
        int i = 0;
        while (i < a.registro.size() && i < b.registro.size() && a.registro[i] == b.registro[i])
            ++i;
        ADD_FAILURE() << "as duas noites da semente " << p.semente << " se separam no ato " << i + 1 << ":\n  "
                      << a.registro.value(i).toStdString() << "\n  " << b.registro.value(i).toStdString();
    }
    EXPECT_EQ(a.descricao, b.descricao);
}

// An authority that never answers again leaves the next NFC-e sale waiting for ever: the night
// says so at the first closing tried with no fault of its own in the way, instead of refusing
// that terminal's sales for the rest of the night with every rule held.
TEST(NoiteSimulada, ASaleLeftWaitingForAnAnswerThatNeverComesIsCaught)
{
    test::TempTerminal terminal;
    test::testConnection();
    Parametros p;
    p.semente = kSementesFixas[0].semente;
    p.terminais = kSementesFixas[0].terminais;
    p.atos = kSementesFixas[0].atos;
    p.sefazForaDoArDesde = 40;
    const Relatorio r = RodaNoite(comServidor(p));
    ASSERT_TRUE(r.quebrou) << r.texto().toStdString();
    EXPECT_EQ(r.invariante, QStringLiteral("venda aguardando a SEFAZ resolvida quando ela responde")) << r.detalhe.toStdString();
    EXPECT_GE(r.atoNumero, p.sefazForaDoArDesde);
}

std::optional<long long> variavel(const char* nome)
{
    const char* v = std::getenv(nome);
    if (!v || !*v)
        return std::nullopt;
    return std::atoll(v);
}

TEST(NoiteSimulada, NightOfTheCommandLine)
{
    const auto semente = variavel("QVX_NOITE_SEMENTE");
    if (!semente)
        GTEST_SKIP() << "scripts/noite.sh --seed S --terminais N --atos K";
    test::TempTerminal terminal;
    test::testConnection();
    Parametros p;
    p.semente = static_cast<std::uint64_t>(*semente);
    p.terminais = static_cast<int>(variavel("QVX_NOITE_TERMINAIS").value_or(3));
    p.atos = static_cast<int>(variavel("QVX_NOITE_ATOS").value_or(300));
    p.enxame = variavel("QVX_NOITE_ENXAME").value_or(0) != 0;
    p.progresso = static_cast<int>(variavel("QVX_NOITE_PROGRESSO").value_or(0));
    const Relatorio r = RodaNoite(comServidor(p));
    std::cout << "semente " << p.semente << ", " << p.terminais << " terminais, " << p.atos << " atos\n"
              << r.texto().toStdString() << "\n";
    // what the clerks read, each text once (numbers make some repeat with another figure)
    std::cout << "mensagens mostradas (" << r.mensagens.size() << "):\n";
    for (const QString& m : r.mensagens.mid(0, 40))
        std::cout << "  " << m.simplified().toStdString() << "\n";
    EXPECT_FALSE(r.quebrou) << r.detalhe.toStdString();
}

}  // namespace
}  // namespace qvx::noite
