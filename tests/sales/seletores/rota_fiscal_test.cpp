// The fiscal route: the decision without a window, and the menu when the cashier chooses.

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "sales/seletores/frm_chama_fiscal.h"
#include "sales/seletores/rota_fiscal.h"
#include "seletores.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {
namespace {

// Checks how a sale's fiscal route is chosen, first as plain functions and then through the menu
// dialog. DecideRotaFiscal turns the company's mode and the terminal's device switches into either
// a fixed route or a set of panels to offer, and RotaDaTecla maps a key to a route among those
// panels. TfrmChamaFiscal takes the mode from RecProj and the switches from the terminal's
// configuration, and decides in its constructor, so both must be set before it is created. A fixed
// route gives Tag 1 at once; otherwise the Tag stays 0 until a panel or key is chosen.
TEST(RotaFiscal, TheCompanysModeDecidesAloneUnlessItAsks)
{
    struct Caso {
        int modo;
        bool sat, ecf;
        QString rota;
        bool naoFiscal, painelSat, nfce, painelEcf;
        int colunas, linhas;
    };
    // Mode 0 fixes IMP, mode 1 fixes NFCE, and mode 2 leaves the route empty, which means ask. The
    // SAT and ECF panels follow their switches in all three modes, but the other two are set only
    // in mode 2. With a fixed route the grid still has room for one more cell than the panels set:
    // mode 0 with both devices sets two panels and expects 2 by 2, and without devices none and 1
    // by 1.
    const Caso casos[] = {
        {0, false, false, "IMP", false, false, false, false, 1, 1},
        {0, true, true, "IMP", false, true, false, true, 2, 2},
        {1, false, false, "NFCE", false, false, false, false, 1, 1},
        {1, true, false, "NFCE", false, true, false, false, 2, 1},
        {1, true, true, "NFCE", false, true, false, true, 2, 2},
        {2, false, false, "", true, false, true, false, 2, 1},
        {2, true, false, "", true, true, true, false, 2, 2},
        {2, false, true, "", true, false, true, true, 2, 2},
        {2, true, true, "", true, true, true, true, 2, 2},
    };
    for (const Caso& c : casos) {
        // The last value is the terminal's SAT type. It stays 0 here, and the key test below
        // covers type 1.
        const DecisaoRotaFiscal d = DecideRotaFiscal({c.modo, c.sat, c.ecf, 0});
        // Names the failing row in the test output, for example "2 SAT ECF".
        const std::string caso = std::to_string(c.modo) + (c.sat ? " SAT" : "") + (c.ecf ? " ECF" : "");
        EXPECT_EQ(d.rota, c.rota) << caso;
        EXPECT_EQ(d.perguntaRota(), c.rota.isEmpty()) << caso;
        EXPECT_EQ(d.painelNaoFiscal, c.naoFiscal) << caso;
        EXPECT_EQ(d.painelSat, c.painelSat) << caso;
        EXPECT_EQ(d.painelNfce, c.nfce) << caso;
        EXPECT_EQ(d.painelEcf, c.painelEcf) << caso;
        EXPECT_EQ(d.colunas, c.colunas) << caso;
        EXPECT_EQ(d.linhas, c.linhas) << caso;
    }
}

TEST(RotaFiscal, KeysChooseOnlyTheVisiblePanels)
{
    // Both devices are off here, so keys 3 and 5 have no panel and must give nothing, while 2 and
    // 4 still work.
    const DecisaoRotaFiscal soNfce = DecideRotaFiscal({2, false, false, 0});
    const DecisaoRotaFiscal todos = DecideRotaFiscal({2, true, true, 0});
    EXPECT_EQ(RotaDaTecla(soNfce, Qt::Key_2, false), std::optional<QString>("IMP"));
    EXPECT_EQ(RotaDaTecla(soNfce, Qt::Key_2, true), std::optional<QString>("IMP")) << "the keypad's 2 too";
    EXPECT_EQ(RotaDaTecla(soNfce, Qt::Key_3, false), std::nullopt);
    EXPECT_EQ(RotaDaTecla(soNfce, Qt::Key_4, false), std::optional<QString>("NFCE"));
    EXPECT_EQ(RotaDaTecla(soNfce, Qt::Key_5, false), std::nullopt);
    EXPECT_EQ(RotaDaTecla(todos, Qt::Key_3, false), std::optional<QString>("SAT"));
    EXPECT_EQ(RotaDaTecla(todos, Qt::Key_5, false), std::optional<QString>("ECF"));
    // 1 and 6 lie just outside the range 2 to 5 and choose nothing even with all four panels
    // shown.
    EXPECT_EQ(RotaDaTecla(todos, Qt::Key_1, false), std::nullopt);
    EXPECT_EQ(RotaDaTecla(todos, Qt::Key_6, false), std::nullopt);
    const DecisaoRotaFiscal mfe = DecideRotaFiscal({2, true, false, 1});
    EXPECT_TRUE(mfe.mfe);
    EXPECT_EQ(RotaDaTecla(mfe, Qt::Key_3, false), std::optional<QString>("SAT")) << "an MF-e is a SAT route";
}

class ChamaFiscal : public teste::Seletores {
protected:
    // Writes all three settings on each call, so a second call in the same test leaves nothing
    // over from the first. A dialog that already exists has made its decision, so call this before
    // creating one.
    void terminal(bool sat, bool ecf, int tipoSisSat = 0)
    {
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        GravaBooelanConfig(QStringLiteral("CKUTILIZASAT"), sat, arquivo);
        GravaBooelanConfig(QStringLiteral("CKUTILIZAECF"), ecf, arquivo);
        GravaIntegerConfig(QStringLiteral("RGTIPOSISSAT"), tipoSisSat, arquivo);
    }
};

TEST_F(ChamaFiscal, ModesThatLeaveNoChoiceAnswerAtCreation)
{
    // Both devices are switched on to show that the mode wins: they could add panels, but the
    // route is already fixed.
    terminal(true, true);
    RecProj.iCupomNotaFiscal = 0;
    TfrmChamaFiscal semFiscal(nullptr);
    EXPECT_EQ(semFiscal.windowTitle(), QStringLiteral("Menu Fiscal"));
    EXPECT_EQ(semFiscal.Tag(), 1);
    EXPECT_EQ(semFiscal.forma_selecionada, QStringLiteral("IMP"));

    RecProj.iCupomNotaFiscal = 1;
    TfrmChamaFiscal fiscal(nullptr);
    EXPECT_EQ(fiscal.Tag(), 1);
    EXPECT_EQ(fiscal.forma_selecionada, QStringLiteral("NFCE")) << "whatever the SAT and ECF switches say";
    // The answer is there without the menu ever being run, so a caller can read the Tag straight
    // after creation.
    EXPECT_TRUE(modal_.opened().isEmpty());
}

TEST_F(ChamaFiscal, WithoutDevicesTheMenuIsTwoPanelsSideBySideAndThreeIsIgnored)
{
    // No terminal settings are written in this test, and the menu is expected to treat SAT and ECF
    // as off.
    RecProj.iCupomNotaFiscal = 2;
    TfrmChamaFiscal menu(nullptr);
    EXPECT_EQ(menu.Tag(), 0);
    EXPECT_EQ(menu.forma_selecionada, QString());
    // In Qt a child widget reports itself visible only while its window is shown, so the panel
    // checks need this call first.
    menu.show();
    EXPECT_TRUE(menu.pnNaoFiscal->isVisible());
    EXPECT_TRUE(menu.pnNFCe->isVisible());
    EXPECT_FALSE(menu.pnSAT->isVisible());
    EXPECT_FALSE(menu.pnECF->isVisible());
    // Two columns and one row of panels, plus 10 pixels each way.
    EXPECT_EQ(menu.size(), QSize(2 * TfrmChamaFiscal::kLarguraPainel + 10, TfrmChamaFiscal::kAlturaPainel + 10));
    EXPECT_EQ(menu.pnNaoFiscal->y(), menu.pnNFCe->y()) << "side by side";

    // The keys of the hidden panels must neither close the menu nor leave a route behind.
    QTest::keyClick(&menu, Qt::Key_3);
    QTest::keyClick(&menu, Qt::Key_5);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.Tag(), 0);
    EXPECT_EQ(menu.forma_selecionada, QString());

    QTest::keyClick(&menu, Qt::Key_4);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.result(), QDialog::Accepted);
    EXPECT_EQ(menu.Tag(), 1);
    EXPECT_EQ(menu.forma_selecionada, QStringLiteral("NFCE"));
}

TEST_F(ChamaFiscal, EscapeClosesWithoutARoute)
{
    terminal(true, false);
    RecProj.iCupomNotaFiscal = 2;
    TfrmChamaFiscal menu(nullptr);
    menu.show();
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.Tag(), 0);
    EXPECT_EQ(menu.forma_selecionada, QString());
}

TEST_F(ChamaFiscal, AllDevicesMakeTheMenuTwoPanelsHighAndEachKeyItsRoute)
{
    terminal(true, true);
    RecProj.iCupomNotaFiscal = 2;
    // The first case sends 2 from the keypad, the others from the main keys. A new menu is built
    // for each because a choice closes it.
    for (const auto& [tecla, teclado, rota] :
         {std::tuple{Qt::Key_2, Qt::KeypadModifier, "IMP"}, std::tuple{Qt::Key_3, Qt::NoModifier, "SAT"},
          std::tuple{Qt::Key_5, Qt::NoModifier, "ECF"}}) {
        TfrmChamaFiscal menu(nullptr);
        menu.show();
        // Four panels fill two rows, so the height now counts two panels as well.
        EXPECT_EQ(menu.size(),
                  QSize(2 * TfrmChamaFiscal::kLarguraPainel + 10, 2 * TfrmChamaFiscal::kAlturaPainel + 10));
        for (QFrame* p : {menu.pnNaoFiscal, menu.pnSAT, menu.pnNFCe, menu.pnECF})
            EXPECT_TRUE(p->isVisible()) << p->objectName().toStdString();
        QTest::keyClick(&menu, tecla, teclado);
        EXPECT_EQ(menu.Tag(), 1) << rota;
        EXPECT_EQ(menu.forma_selecionada, QString::fromLatin1(rota));
    }
}

TEST_F(ChamaFiscal, TheMfePanelRoutesToSat)
{
    // Type 1 makes the SAT panel show the MF-e text and image. Only the look changes: key 3 and
    // the route SAT stay the same.
    terminal(true, false, 1);
    RecProj.iCupomNotaFiscal = 2;
    TfrmChamaFiscal menu(nullptr);
    menu.show();
    EXPECT_EQ(menu.lbSAT->text(), QStringLiteral("MFE FISCAL (3)"));
    EXPECT_TRUE(menu.imgMFE->isVisible());
    EXPECT_FALSE(menu.imgSAT->isVisible());
    menu.imgMFE->click();
    EXPECT_EQ(menu.Tag(), 1);
    EXPECT_EQ(menu.forma_selecionada, QStringLiteral("SAT"));

    // The type is written again before the second dialog is created, which then shows the plain
    // SAT text. The mode is still 2 from above.
    terminal(true, false, 0);
    TfrmChamaFiscal sat(nullptr);
    EXPECT_EQ(sat.lbSAT->text(), QStringLiteral("SAT Fiscal"));
    sat.imgSAT->click();
    EXPECT_EQ(sat.forma_selecionada, QStringLiteral("SAT"));
}

}  // namespace
}  // namespace qvx
