// The print station that no printer holds: a ticket whose bytes went out is printed once,
// whatever the printer answered (late, off line, a reset, a close), each such ticket named with
// its order; a printer known off line gets nothing until it says on line; and the program's end
// during a pass to a silent printer cuts the printer's wait short and shows nothing.
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <thread>

#include "fila_cozinha_fixture.h"
#include "passe_fila.h"
#include "support/impressora_status.h"

namespace qvx::teste {
namespace {

using namespace std::chrono_literals;
using Impressora = test::ImpressoraStatus;

const QString kNaoConfirmada = QStringLiteral("Impressão não confirmada na impressora COZINHA");


class FilaSemEspera : public FilaCozinhaTeste {
protected:
    void SetUp() override
    {
        FilaCozinhaTeste::SetUp();
        configura(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
        perfilEscPos(QStringLiteral("COZINHA"), impressora_.nomePorta());
    }

    static int naFila() { return test::inteiro(QStringLiteral("select count(*) from vendaitem where ite_008 = 'N'")); }

    Impressora impressora_;
};

TEST_F(FilaSemEspera, ATicketWhoseBytesWentOutIsPrintedOnceWhateverThePrinterAnswered)
{
    struct Caso {
        const char* nome;
        Impressora::Modo modo;
        std::chrono::milliseconds atraso;
        const char* motivo;  // in the message; empty: confirmed, no message
    };
    // The late answer comes fifteen times after the station's wait (200 ms for that case), so
    // that a station the machine holds back for a while still finds its wait over first.
    constexpr int kEsperaDoStatusMs = 200;
    const Caso casos[] = {
        {"on line", Impressora::Modo::Responde, 0ms, ""},
        {"on line, 3 s late", Impressora::Modo::Responde, 3000ms, "não respondeu"},  // beside a wait of 200 ms
        {"off line after printing (cover open)", Impressora::Modo::ForaDeLinha, 0ms, "fora de linha"},
        {"paper out after printing", Impressora::Modo::SemPapel, 0ms, "fora de linha"},
        {"a greeting on connecting, then nothing", Impressora::Modo::SaudaECala, 0ms, "não respondeu"},
        {"nothing", Impressora::Modo::Calada, 0ms, "não respondeu"},
        {"a reset instead of the answer", Impressora::Modo::Reinicia, 0ms, "encerrada pela impressora"},
        {"closed after the job", Impressora::Modo::Fecha, 0ms, "encerrou a conexão"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        test::execSql(QStringLiteral("delete from vendaitem; delete from venda;"));
        prompt_->clear();
        Impressora impressora;
        perfilEscPos(QStringLiteral("COZINHA"), impressora.nomePorta());
        for (int v = 1; v <= 3; ++v) {
            venda(v, QStringLiteral("M"));
            item(v, 1, v, 2, 1);
        }
        impressora.modo(c.modo);
        impressora.atrasoResposta(c.atraso);
        FilaCozinha fila(test::testConnection());
        {
            const EsperasDaPorta curta(c.atraso > 0ms ? kEsperaDoStatusMs : escpos::PortaTcp::kEsperaStatusMs,
                                       escpos::PortaTcp::kEsperaFechamentoMs);
            ASSERT_TRUE(passeAteOFim(fila));
        }
        const bool foraDeLinha = std::string(c.motivo) == "fora de linha";
        EXPECT_EQ(naFila(), foraDeLinha ? 2 : 0) << "only a printer that said off line stops taking the pass's tickets";
        // the printer well again: what waited prints, and nothing is sent twice
        impressora.modo(Impressora::Modo::Responde);
        impressora.atrasoResposta(0ms);
        for (int passe = 0; passe < 3; ++passe)
            ASSERT_TRUE(passeAteOFim(fila));
        EXPECT_EQ(naFila(), 0);
        // every ticket read by the printer, then time for a fourth to show if one was sent again
        EXPECT_TRUE(impressora.esperaComBytes(3, 60000));
        impressora.esperaSemNovidade(300ms, 10s);
        const auto trabalhos = impressora.comBytes();
        ASSERT_EQ(trabalhos.size(), 3u) << "each ticket sent once";
        for (const char* produto : {"CALABRESA", "MUSSARELA", "ESFIHA DE CARNE"}) {
            int vezes = 0;
            for (const auto& t : trabalhos)
                vezes += t.bytes.find(produto) != std::string::npos;
            EXPECT_EQ(vezes, 1) << produto;
        }
        const QStringList m = mensagens();
        if (!*c.motivo) {
            EXPECT_EQ(m, QStringList{});
            continue;
        }
        // every unconfirmed ticket named with its printer and its order; off line, the next is
        // asked first and waits
        ASSERT_EQ(m.size(), foraDeLinha ? 2 : 3) << m.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m[0].startsWith(kNaoConfirmada)) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QStringLiteral("MESA 05 (venda 1): 1,000 CALABRESA"))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QString::fromStdString(impressora.nomePorta().substr(4)))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QString::fromUtf8(c.motivo))) << m[0].toStdString();
        EXPECT_TRUE(m[0].contains(QStringLiteral("reimprima"))) << m[0].toStdString();
    }
}

TEST_F(FilaSemEspera, APrinterKnownOffLineGetsNoTicketUntilItSaysOnLine)
{
    for (int v = 1; v <= 2; ++v) {
        venda(v, QStringLiteral("M"));
        item(v, 1, v, 2, 1);
    }
    impressora_.modo(Impressora::Modo::ForaDeLinha);
    FilaCozinha fila(test::testConnection());
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(1), "1:NS:0") << "its bytes went out before the printer said off line";
    EXPECT_EQ(estado(2), "1:SN:1") << "asked first, still off line: nothing sent to it";
    QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m[0].startsWith(kNaoConfirmada)) << m[0].toStdString();
    // and told once as a printer that cannot print
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("Não foi possível imprimir os pedidos na impressora COZINHA")))
        << m[1].toStdString();
    EXPECT_TRUE(m[1].contains(QStringLiteral("fora de linha"))) << m[1].toStdString();

    // still off line: asked first, nothing sent, nothing more said
    prompt_->clear();
    for (int passe = 0; passe < 2; ++passe)
        ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(impressora_.comBytes().size(), 1u);
    EXPECT_EQ(estado(2), "1:SN:1");
    EXPECT_EQ(mensagens(), QStringList{});

    // the cover closed: what waited prints, once
    prompt_->clear();
    impressora_.modo(Impressora::Modo::Responde);
    ASSERT_TRUE(passeAteOFim(fila));
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_EQ(estado(2), "1:NS:0");
    EXPECT_EQ(impressora_.comBytes().size(), 2u);
    EXPECT_EQ(mensagens(), QStringList{});
}

// Waits until the printer has a job whose status request is unanswered: the pass is inside its
// wait for the printer.
bool esperaPedidoDeStatus(const Impressora& impressora, std::chrono::milliseconds limite)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim) {
        for (const auto& t : impressora.comBytes())
            if (t.pedidoStatus && !t.fechado)
                return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST_F(FilaSemEspera, TheQueueEndsWithinASecondDuringAPassToASilentPrinterAndShowsNothing)
{
    // sale 1 at the bar, whose printer refuses connections: its failure is posted first; then
    // the kitchen's silent printer holds the pass
    perfilEscPos(QStringLiteral("BAR"), "TCP:127.0.0.1:1");
    venda(1, QStringLiteral("M"));
    item(1, 1, 4, 3, 1);
    for (int v = 2; v <= 4; ++v) {
        venda(v, QStringLiteral("M"));
        item(v, 1, v, 2, 1);
    }
    impressora_.modo(Impressora::Modo::Calada);
    const EsperasDaPortaLongas longas;
    auto fila = std::make_unique<FilaCozinha>(test::testConnection());
    QTimer estacao;
    fila->TmImpMobileTimer(&estacao);
    ASSERT_TRUE(esperaPedidoDeStatus(impressora_, 10s));
    QElapsedTimer relogio;
    relogio.start();
    fila->encerra();
    EXPECT_LT(relogio.elapsed(), kSemEsperaDaPortaMs) << "the printer's wait cut short, the pass's thread joined";
    EXPECT_FALSE(fila->passeEmCurso());
    fila->TmImpMobileTimer(&estacao);
    EXPECT_FALSE(fila->passeEmCurso()) << "no pass starts once it ended";
    fila.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens(), QStringList{}) << "nothing the pass had to say is shown at the end";
    EXPECT_EQ(impressora_.comBytes().size(), 1u);
    EXPECT_GE(naFila(), 3) << "what it did not send stays queued";
}

// Last in this program: the application's aboutToQuit ends the program's queue for good.
TEST_F(FilaSemEspera, TheProgramsQueueIsEndedOnAboutToQuitWhileTheApplicationLives)
{
    for (int v = 1; v <= 2; ++v) {
        venda(v, QStringLiteral("M"));
        item(v, 1, v, 2, 1);
    }
    impressora_.modo(Impressora::Modo::Calada);
    const EsperasDaPortaLongas longas;
    FilaCozinha* fila = FilaCozinha::DoPrograma();
    ASSERT_NE(fila, nullptr);
    EXPECT_EQ(FilaCozinha::DoPrograma(), fila) << "one queue per program";
    QTimer estacao;
    fila->TmImpMobileTimer(&estacao);
    ASSERT_TRUE(esperaPedidoDeStatus(impressora_, 10s));
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_LT(relogio.elapsed(), kSemEsperaDaPortaMs) << "the printer's wait cut short";
    EXPECT_EQ(FilaCozinha::DoPrograma(), nullptr) << "ended and freed; not made again";
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens(), QStringList{});
}

}  // namespace
}  // namespace qvx::teste
