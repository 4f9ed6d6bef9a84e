// Proof that the night can fail: the postings library is linked here a second time, compiled
// with its mutation points, and each mutation breaks one rule at a time. Every one must be
// caught by some fixed seed within the suite's budget; the table says by which invariant and
// after how many acts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <vector>
#include <string>

#include "noite/noite.h"
#include "noite/terminal_filho.h"
#include "support/cluster_privado.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {
std::string g_mutacao;
}  // namespace

// A terminal the night runs in a process of its own breaks the parent's rule (QVX_NOITE_MUTACAO_DO_PAI).
bool mutacao_ativa(const char* nome)
{
    static const std::string doPai = noite::EhTerminalFilho() ? std::string(qgetenv("QVX_NOITE_MUTACAO_DO_PAI").constData()) : "";
    return g_mutacao == nome || (!doPai.empty() && doPai == nome);
}

namespace noite {
namespace {

// The whole process runs on one terminal folder of its own.
class TerminalDasMutacoes : public ::testing::Environment {
public:
    void SetUp() override { terminal_ = std::make_unique<test::TempTerminal>(); }
    void TearDown() override { terminal_.reset(); }

private:
    std::unique_ptr<test::TempTerminal> terminal_;
};
const auto* const kTerminal = ::testing::AddGlobalTestEnvironment(new TerminalDasMutacoes);

// The night's own server: its restart faults stop and start it, never the suite's.
test::ClusterPrivado& servidor()
{
    static auto* c = new test::ClusterPrivado;  // gtest owns it once registered
    return *c;
}
[[maybe_unused]] const bool kServidorPronto = EhTerminalFilho() || (servidor(), true);

Relatorio NoiteNoServidor(Parametros p)
{
    p.paraServidor = [] { servidor().para(); };
    p.iniciaServidor = [] { servidor().inicia(); };
    qputenv("QVX_NOITE_MUTACAO_DO_PAI", g_mutacao.c_str());
    return RodaNoite(p);
}

struct Mutacao {
    const char* nome;
    const char* regra;  // the rule it breaks
    // the fixed seed that catches it: only that night runs, so the table costs the acts up to
    // each catch (a new act moves every seed's draws; SeedSearchOfTheCommandLine finds another)
    std::uint64_t semente;
    // an act left out of that night, so that another invariant than the first one's shows it
    // catches the rule too
    const char* semAto = nullptr;
};
constexpr std::uint64_t kSemente = 20261217;
const Mutacao kMutacoes[] = {
    {"retirada_sem_conferir_gaveta", "a retirada não confere o dinheiro da gaveta", kSemente},
    {"retirada_sem_trava", "a retirada lê a gaveta sem travar o caixa: duas ao mesmo tempo passam", 2},
    {"recusa_em_ingles", "a recusa da retirada sai em inglês", kSemente},
    {"cancelamento_sem_conferir_gaveta", "o cancelamento paga em dinheiro mais do que a gaveta tem", 1},
    {"estorno_em_dobro", "o estorno de um movimento do caixa é lançado duas vezes", kSemente},
    {"cancelamento_sem_estoque", "o cancelamento não devolve o estoque", kSemente},
    {"venda_cancelada_sem_marca", "o cancelamento deixa a venda fechada", kSemente},
    {"saldo_cliente_desviado", "o saldo do cliente anda um real além do movimento", kSemente},
    {"cancelamento_ignora_fechamento_desfeito",
     "o cancelamento devolve de novo o fiado que o desfazimento do fechamento já devolveu", 84},
    {"numero_liberado_na_resposta_perdida",
     "o número de uma NFC-e enviada sem resposta volta a ser dado enquanto a SEFAZ pode tê-la", 2},
    {"cozinha_marcada_antes_da_resposta",
     "o item da cozinha fica marcado impresso antes de a impressora responder, e a impressora falha", 2},
    {"cupom_nao_impresso_calado", "o cupom que a impressora do caixa não imprimiu não é nomeado ao caixa", kSemente},
    {"cupom_nao_impresso_calado", "o cupom, a pré-conta ou o comprovante do caixa não impresso não é nomeado (sem a reimpressão)", kSemente,
     "reimpressão"},
    {"cozinha_tirada_da_fila", "o pedido que a impressora da cozinha não imprimiu sai da fila: nem impresso nem nomeado", 1},
    {"estoque_fora_da_transacao", "a baixa de estoque da venda sai da transação do fechamento", 1},
    {"limite_fiado_sem_trava", "o limite do fiado é lido antes da trava da linha do cliente: duas vendas ao mesmo tempo passam", 1},
    {"troco_recusado", "toda venda do PDV e do balcão paga com troco é recusada", 1},
    {"balcao_quantidade_perdida", "o balcão grava \"3*1001\" como uma unidade", 1},
    {"denegada_numero_devolvido", "o número de uma NFC-e denegada volta a ser dado", 1},
    {"cancelada_numero_devolvido", "o número de uma chave autorizada e cancelada na SEFAZ volta a ser dado", 1},
    {"relogio_numero_devolvido", "a NFC-e recusada pelo relógio perde a tentativa e o seu número", 1},
    {"venda_pendente_cancelada", "a venda cuja NFC-e aguarda a SEFAZ é cancelada", 1},
    {"contagem_do_caixa_sem_conferir", "o fechamento do caixa aceita a contagem feita antes de uma retirada de outro terminal", 1},
    {"venda_tomada_sem_cerca", "o terminal parado que perdeu a venda volta e conclui o fechamento", kSemente},
    {"venda_em_finalizacao_sem_nome", "a venda presa no fechamento de outro terminal é recusada sem nomeá-lo", kSemente},
};

TEST(NoiteSimuladaMutacoes, EveryBrokenRuleIsCaught)
{
    test::testConnection();
    // without a mutation the night holds: what breaks below is the mutation's doing
    g_mutacao.clear();
    {
        Parametros p;
        p.semente = kSemente;
        p.atos = 100;
        const Relatorio r = NoiteNoServidor(p);
        ASSERT_FALSE(r.quebrou) << r.detalhe.toStdString();
    }
    std::cout << "mutação | regra quebrada | semente | atos até a quebra | invariante que a pegou\n";
    for (const Mutacao& m : kMutacoes) {
        g_mutacao = m.nome;
        Parametros p;
        p.semente = m.semente;
        p.atos = 300;
        if (m.semAto)
            p.semAtos << QString::fromUtf8(m.semAto);
        const Relatorio r = NoiteNoServidor(p);
        std::cout << m.nome << (m.semAto ? std::string(" (sem ") + m.semAto + ")" : std::string()) << " | " << m.regra << " | " << m.semente << " | "
                  << (r.quebrou ? std::to_string(r.atoNumero) : std::string("-")) << " | "
                  << (r.quebrou ? r.invariante.toStdString() : std::string("NÃO PEGA")) << "\n";
        EXPECT_TRUE(r.quebrou) << "a mutação " << m.nome << " passou pela noite da semente " << m.semente;
    }
    g_mutacao.clear();
}

// The score against each mutation over seeds drawn at random (QVX_NOITE_PONTUACAO=<seeds>, 2,000
// acts on 4 terminals each, QVX_NOITE_ATOS to change it): on how many of them the night
// catches it. Not in the suite: it costs what the nights cost.
TEST(NoiteSimuladaMutacoes, ScoreOverRandomSeedsOfTheCommandLine)
{
    const char* quantas = std::getenv("QVX_NOITE_PONTUACAO");
    if (!quantas)
        GTEST_SKIP() << "QVX_NOITE_PONTUACAO=<sementes> [QVX_NOITE_ATOS=2000] [QVX_NOITE_MUTACAO=<só esta>]";
    const int n = std::atoi(quantas);
    const int atos = std::getenv("QVX_NOITE_ATOS") ? std::atoi(std::getenv("QVX_NOITE_ATOS")) : 2000;
    const char* so = std::getenv("QVX_NOITE_MUTACAO");
    test::testConnection();
    std::random_device aleatorio;
    std::vector<std::uint64_t> sementes;
    for (int i = 0; i < n; ++i)
        sementes.push_back((static_cast<std::uint64_t>(aleatorio()) << 32U) | aleatorio());
    std::cout << "mutação | sementes que a pegam | de | primeira (semente, ato, invariante)\n";
    std::set<std::string> vistas;
    for (const Mutacao& m : kMutacoes) {
        if ((so && std::string(so) != m.nome) || !vistas.insert(m.nome).second)
            continue;
        g_mutacao = m.nome;
        int pegas = 0;
        std::string primeira = "-";
        for (const std::uint64_t semente : sementes) {
            Parametros p;
            p.semente = semente;
            p.terminais = 4;
            p.atos = atos;
            const Relatorio r = NoiteNoServidor(p);
            if (r.quebrou) {
                ++pegas;
                if (primeira == "-")
                    primeira = std::to_string(semente) + ", " + std::to_string(r.atoNumero) + ", " + r.invariante.toStdString();
            }
        }
        std::cout << m.nome << " | " << pegas << " | " << n << " | " << primeira << "\n" << std::flush;
    }
    g_mutacao.clear();
}

// The search for a seed that catches one mutation, for a rule the fixed seeds miss:
// QVX_NOITE_MUTACAO=<name> QVX_NOITE_ATE=<last seed> (from 1, 300 acts each).
TEST(NoiteSimuladaMutacoes, SeedSearchOfTheCommandLine)
{
    const char* nome = std::getenv("QVX_NOITE_MUTACAO");
    const char* ate = std::getenv("QVX_NOITE_ATE");
    if (!nome || !ate)
        GTEST_SKIP() << "QVX_NOITE_MUTACAO=<mutação> QVX_NOITE_ATE=<última semente>";
    test::testConnection();
    g_mutacao = nome;
    // QVX_NOITE_DE=<first seed>: several searches over ranges of their own at once
    const char* de = std::getenv("QVX_NOITE_DE");
    for (std::uint64_t semente = de ? std::strtoull(de, nullptr, 10) : 1; semente <= std::strtoull(ate, nullptr, 10); ++semente) {
        Parametros p;
        p.semente = semente;
        const Relatorio r = NoiteNoServidor(p);
        if (r.quebrou) {
            std::cout << nome << ": semente " << semente << ", ato " << r.atoNumero << ", " << r.invariante.toStdString()
                      << "\n";
            break;
        }
    }
    g_mutacao.clear();
}

}  // namespace
}  // namespace noite
}  // namespace qvx
