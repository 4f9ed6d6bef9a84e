// The pre-closing through the cash printer served beside the window: the table shows "bill
// printed" (21) only once its printer confirmed the pre-bill; a pre-bill that failed or was
// not confirmed leaves the table as it was, for the closing as for the pre-closing.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/locais_impressao.h"
#include "shell/settings/config_routines.h"
#include "support/impressoes_ao_lado.h"
#include "support/impressora_status.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using Impressora = test::ImpressoraStatus;

class PreContaNaoImpressa : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QString::fromStdString(impressora_.nomePorta());
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);
        venda(1, QStringLiteral("M"));
        test::execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, "
                                     "  ite_005, sit_001) values (1, 1, 1, 1, 1, 30, 30, 4)"));
    }

    static int situacao() { return test::inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 1")); }

    // The pre-bill through the screens' own route; waits until its job ended and what it
    // posted back to the window's thread ran.
    bool preFecha(bool pelaTelaDeFechamento)
    {
        TfrmControleMesaRelatorios relatorios;
        const ImprimePreConta imprime = [&](int id, std::function<void()> aoImprimir) {
            return relatorios.ImprimeVenda(id, false, std::move(aoImprimir));
        };
        abriuFechamento_ = false;
        // the closing's route hands the pre-bill and opens the closing only once it printed
        bool ok = true;
        if (pelaTelaDeFechamento)
            EXPECT_FALSE(PreparaFechamentoMesa(1, true, imprime, [this] { abriuFechamento_ = true; }))
                << "not now: once the pre-bill printed";
        else
            ok = PreFechaVendaMesa(1, imprime);
        EXPECT_TRUE(AguardaImpressoesAoLado());
        QCoreApplication::processEvents();
        return ok;
    }
    bool abriuFechamento_ = false;

    Impressora impressora_;
};

TEST_F(PreContaNaoImpressa, TheTableIsBillPrintedOnlyOnceThePrinterConfirmedIt)
{
    struct Caso {
        const char* nome;
        Impressora::Modo modo;
        int situacao;  // after the pre-bill's outcome
    };
    const Caso casos[] = {
        {"confirmed", Impressora::Modo::Responde, 21},
        {"off line after the job (paper out)", Impressora::Modo::SemPapel, 8},
        {"closed instead of answering", Impressora::Modo::Fecha, 8},
        {"a reset instead of the answer", Impressora::Modo::Reinicia, 8},
    };
    for (bool pelaTelaDeFechamento : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (pelaTelaDeFechamento ? " (closing)" : " (pre-closing)"));
            test::execSql(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 1"));
            prompt_->clear();
            impressora_.modo(c.modo);
            EXPECT_TRUE(preFecha(pelaTelaDeFechamento)) << "handed";
            EXPECT_EQ(situacao(), c.situacao);
            if (pelaTelaDeFechamento) {
                EXPECT_EQ(abriuFechamento_, c.situacao == 21) << "the closing opens once the pre-bill printed";
            }
            const QStringList m = mensagens();
            if (c.situacao == 21) {
                EXPECT_EQ(m, QStringList{});
                continue;
            }
            ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(m[0].contains(QStringLiteral("Pré-conta de MESA 05"))) << m[0].toStdString();
        }
    }
}

TEST_F(PreContaNaoImpressa, APrinterThatRefusesLeavesTheTableOpenAndTheSaleClosedMeanwhileStaysClosed)
{
    // no printer on the port at all
    {
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QStringLiteral("TCP:127.0.0.1:1");
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), p);
    }
    EXPECT_TRUE(preFecha(false));
    EXPECT_EQ(situacao(), 8);
    EXPECT_EQ(mensagens().size(), 1);

    // printed after another terminal closed the sale: the closing's state is kept
    prompt_->clear();
    std::function<void()> impresso;
    ASSERT_TRUE(PreFechaVendaMesa(1, [&](int, std::function<void()> aoImprimir) {
        impresso = std::move(aoImprimir);
        return true;
    }));
    EXPECT_EQ(situacao(), 8) << "handed, not yet printed";
    test::execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 1"));
    impresso();
    EXPECT_EQ(situacao(), 1);
    EXPECT_EQ(mensagens(), QStringList{});
}

}  // namespace
}  // namespace qvx::teste
