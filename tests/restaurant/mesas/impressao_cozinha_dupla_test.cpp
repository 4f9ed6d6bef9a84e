// The table screen's "Impressão à Cozinha" opened, the kitchen's pass printing the order
// meanwhile, and the dialog confirmed: what the kitchen printed is never put in the queue
// again, and the user is told which items were left as the kitchen had them.

#include <gtest/gtest.h>

#include <QTableWidget>

#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;
using test::texto;

// Plays the kitchen dialog and the kitchen's print pass against each other on one sale. The dialog
// loads its rows first, the pass then prints the items and marks them in the database, and only
// afterwards is the dialog confirmed and its list handed to GravaImpressaoCozinha. A second pass
// must then find nothing to print. The printer port is a plain file, so comparing its bytes after
// the two passes shows whether anything was printed twice.
class ImpressaoCozinhaDupla : public ControleMesa {
protected:
    // Sale 10 with three queued unprinted items for the kitchen, printed to a file.
    void SetUp() override
    {
        ControleMesa::SetUp();
        venda(10, QStringLiteral("M"));
        execSql(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_008, "
            "  ite_011, ite_013, quantidade_impressao, b_producao, b_entregue) values "
            "  (1, 10, 1, 1, 1, 30, 30, 4, 'N', 'S', 2, 1, true, false),"
            "  (1, 10, 2, 2, 1, 20, 20, 4, 'N', 'S', 2, 1, true, false),"
            "  (1, 10, 3, 3, 1, 20, 20, 4, 'N', 'S', 2, 1, true, false)"));
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora perfil;
        perfil.MODELO = 0;
        perfil.PORTA = arquivo();
        perfil.COLUNAS = 40;
        perfil.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), perfil);
    }
    QString arquivo() const { return terminal_.path(QStringLiteral("cozinha.prn")); }
};

TEST_F(ImpressaoCozinhaDupla, TheDialogConfirmedAfterThePassPrintsNothingTwice)
{
    for (const bool altera : {false, true}) {
        SCOPED_TRACE(altera ? "observations changed" : "unchanged");
        // The round before leaves the items at ite_008 'S' and ite_011 'N', so each round puts
        // them back in the waiting state.
        execSql(QStringLiteral("update vendaitem set ite_008 = 'N', ite_011 = 'S', ite_006 = null where ven_001 = 10"));
        // Emptied so that the check for output below cannot be met by bytes left from the previous
        // round.
        test::writeFile(arquivo(), {});
        // Has to be built before the pass runs: its rows must hold the items as still unprinted,
        // or there would be no outdated state to confirm.
        TfrmControleMesaImpressaoCozinha d(nullptr, 10, false, nullptr);
        ASSERT_EQ(d.grItens->rowCount(), 3);

        FilaCozinha fila;  // the kitchen's pass, while the dialog is open
        fila.ImprimePedidoProducao(LerConfigFilaCozinha());
        const QString impressos = texto(QStringLiteral(
            "select string_agg(ite_001 || ite_008, ' ' order by ite_001) from vendaitem where ven_001 = 10"));
        ASSERT_EQ(impressos, QStringLiteral("1S 2S 3S"));
        const QByteArray primeiro = test::readFile(arquivo());
        ASSERT_FALSE(primeiro.isEmpty());

        // Column 2 is edited in all three rows, so the dialog now carries a real change for items
        // that are already printed.
        if (altera)
            for (int k = 0; k < 3; ++k)
                d.grItens->item(k, 2)->setText(QStringLiteral("SEM CEBOLA"));
        d.btSalvar->click();
        ASSERT_EQ(d.Tag(), 1);
        // The save succeeds even though no item goes back to the queue; skipping printed items is
        // not a failure.
        EXPECT_TRUE(GravaImpressaoCozinha(10, d.itens()));
        fila.ImprimePedidoProducao(LerConfigFilaCozinha());

        EXPECT_EQ(texto(QStringLiteral("select string_agg(ite_001 || ite_008 || ite_011, ' ' order by ite_001) "
                                       "from vendaitem where ven_001 = 10")),
                  QStringLiteral("1SN 2SN 3SN"))
            << "left as the kitchen had them";
        EXPECT_EQ(test::readFile(arquivo()), primeiro) << "the second pass printed nothing";
        const QStringList m = mensagens();
        // Without an edit nothing of the user's is lost, so no message is due. With edits, a
        // single message has to name all three items.
        if (altera) {
            ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(m[0].startsWith(QStringLiteral("A cozinha imprimiu estes itens enquanto esta tela estava "
                                                       "aberta; eles não foram enviados de novo:")))
                << m[0].toStdString();
            for (const char* item : {"1 - ", "2 - ", "3 - "})
                EXPECT_TRUE(m[0].contains(QString::fromLatin1(item))) << item;
        } else {
            EXPECT_TRUE(m.isEmpty()) << m.join(QLatin1Char('|')).toStdString();
        }
    }
}

}  // namespace
}  // namespace qvx::teste
