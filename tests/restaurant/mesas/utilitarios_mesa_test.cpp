// The table utilities panel: its buttons by setting, the screens it opens by name with their
// mode, the scale test on a fake scale and the SAT query on the fake device library.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

#include "fakesat/fakesat.h"
#include "fiscal/issuing/acoes_fiscais.h"
#include "fiscal/issuing/const_sat.h"
#include "platform/dispositivos/qvx_bal.h"
#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
#include "sales/pdv/balanca_pdv.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"
#include "shell/settings/settings_store.h"
#include "support/fake_balanca.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

// The helpers write the terminal's own configuration file, so a test must set its keys before it
// creates the panel, dialog or scale object that is meant to see them.
class UtilitariosMesa : public ControleMesa {
protected:
    // Line settings such as data bits and baud are stored as text too, which is what lets a test
    // write a baud that is not a number.
    static void texto(const char* chave, const QString& valor)
    {
        GravaStringConfig(QString::fromLatin1(chave), valor, settings::caminhoConfiguracaoTerminal());
    }
    static void numero(const char* chave, int valor)
    {
        GravaIntegerConfig(QString::fromLatin1(chave), valor, settings::caminhoConfiguracaoTerminal());
    }
};

TEST_F(UtilitariosMesa, DrawerAndScaleButtonsFollowTheirSettings)
{
    // With neither setting written, the scale and drawer buttons are off, while the SAT query does
    // not depend on them.
    std::unique_ptr<TfrmControleMesaUtilitarios> u(TfrmControleMesaUtilitarios::Create(nullptr));
    EXPECT_FALSE(u->btBalanca->isEnabled());
    EXPECT_FALSE(u->btGaveta->isEnabled());
    EXPECT_TRUE(u->btConsultarSat->isEnabled());
    configura(QStringLiteral("CKUTILIZABALANCA"), true);
    configura(QStringLiteral("CKUTILIZAGAVETA"), true);
    // The settings are checked on a second panel created after they were written; the first one is
    // not looked at again.
    std::unique_ptr<TfrmControleMesaUtilitarios> ligado(TfrmControleMesaUtilitarios::Create(nullptr));
    EXPECT_TRUE(ligado->btBalanca->isEnabled());
    EXPECT_TRUE(ligado->btGaveta->isEnabled());
}

TEST_F(UtilitariosMesa, EachEntryOpensItsScreenWithItsMode)
{
    for (const char* nome : {"TfrmCaixaLancaMovimento", "TfrmReimpressaoCupom", "TfrmConsVendaSAT",
                             "TfrmPDVMenuFiscalECF"})
        registraTela(QString::fromLatin1(nome));
    std::unique_ptr<TfrmControleMesaUtilitarios> u(TfrmControleMesaUtilitarios::Create(nullptr));
    // The order of the buttons here must match the order of the expected list below, since the
    // screens are compared as one sequence.
    for (QPushButton* b : {u->btSangria, u->btSuprimento, u->btCancelarNaoFiscal, u->btReimpressaoNaoFiscal,
                           u->btCancelarSat, u->btReimpressaoSat, u->btEcf}) {
        respondeTela();
        b->click();
    }
    // Each entry is the screen's name, a bar and its mode. Two pairs share a screen and differ
    // only by mode, S or E and C or I; both SAT buttons open theirs with an empty mode.
    EXPECT_EQ(abertas_, (QStringList{QStringLiteral("TfrmCaixaLancaMovimento|S"),
                                     QStringLiteral("TfrmCaixaLancaMovimento|E"),
                                     QStringLiteral("TfrmReimpressaoCupom|C"), QStringLiteral("TfrmReimpressaoCupom|I"),
                                     QStringLiteral("TfrmConsVendaSAT|"), QStringLiteral("TfrmConsVendaSAT|"),
                                     QStringLiteral("TfrmPDVMenuFiscalECF|")}));
}

TEST_F(UtilitariosMesa, TheScaleTestWaitsAtLeastTwoSeconds)
{
    struct Caso {
        int configurado, esperado;
    };
    // Settings up to and including 1000 become 2000 and larger ones are kept as they are: 1000
    // gives 2000, but 1001 stays 1001. The two neighbouring values pin that boundary.
    for (const Caso c : {Caso{0, 2000}, Caso{500, 2000}, Caso{1000, 2000}, Caso{1001, 1001}, Caso{3000, 3000}}) {
        numero("EDBALANCATIMEOUT", c.configurado);
        // Created inside the loop, after the setting is written, so each case gets its own
        // timeout.
        pdv::BalancaPdv b;
        EXPECT_EQ(pdv::TimeOutTesteBalanca(b.timeOutMs()), c.esperado) << c.configurado;
    }
}

TEST_F(UtilitariosMesa, TheScaleTestShowsTheFakeScalesWeight)
{
    test::FakeBalanca balanca;
    numero("CBBALANCAMODELO", int(dispositivos::ModeloBalanca::balFilizola));
    numero("EDBALANCATIMEOUT", 300);
    texto("CBBALANCAPORTASERIAL", QString::fromStdString(balanca.porta()));
    texto("CBBALANCADATABITS", QStringLiteral("8"));
    texto("CBBALANCABAUD", QStringLiteral("9600"));
    // The answer is prepared before the reading starts. A weight of 1250 must appear as 1,250,
    // with a decimal comma and three places.
    balanca.responder(test::FakeBalanca::peso(1250));
    std::unique_ptr<TfrmControleMesaUtilitariosBalanca> d(TfrmControleMesaUtilitariosBalanca::Create(nullptr));
    ASSERT_TRUE(d);
    d->TestarLeitura();
    EXPECT_EQ(d->edPeso->text(), QStringLiteral("1,250"));
    // The button must be usable again once the reading ends, so that the test can be repeated.
    EXPECT_TRUE(d->btTestar->isEnabled());
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(UtilitariosMesa, ABadLineSettingKeepsTheScaleTestClosed)
{
    // The data bits are valid, so the single message expected must be about the baud, naming both
    // the key and the rejected value.
    texto("CBBALANCADATABITS", QStringLiteral("8"));
    texto("CBBALANCABAUD", QStringLiteral("x"));
    // A refused setting yields a null dialog, so callers must check the result before using it.
    EXPECT_FALSE(TfrmControleMesaUtilitariosBalanca::Create(nullptr));
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("CBBALANCABAUD")));
    EXPECT_TRUE(m[0].contains(QStringLiteral("\"x\"")));
}

TEST_F(UtilitariosMesa, TheSatQueryShowsTheDevicesMessageAndNoLogHoldsTheActivationCode)
{
    const QString codigo = QStringLiteral("87654321");
    settings::SettingsStore store(terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML")));
    store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(test::CaminhoFakeSat()));
    store.setText(QStringLiteral("EDSATCODATIVACAO"), codigo);
    store.setText(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA DA SOFTWARE HOUSE"));
    store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
    store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
    // The settings have to be on disk before the click, because the query runs through the
    // installed actions and not through this store.
    store.save();
    test::FakeSat fake;
    fake.Limpar();
    // The third field of the device's answer is the text the user must see.
    fake.Responder("ConsultarSAT", "{sessao}|08000|SAT em operação||");
    issuing::instalaAcoesFiscaisConfiguracao();
    std::unique_ptr<TfrmControleMesaUtilitarios> u(TfrmControleMesaUtilitarios::Create(nullptr));
    u->btConsultarSat->click();
    // Replaces the installed actions with empty ones before any assertion can end the test early,
    // so they do not carry over into later tests.
    configuracao::instalaAcoesFiscais({});
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("SAT em operação"))) << m[0].toStdString();
    // Searches both the terminal's folder and the SAT log folder, with their subfolders, for the
    // code's bytes. XML files are skipped because the settings file rightly holds it.
    for (const QString& pasta : {terminal_.base(), const_sat::PATH_LOG_QVX})
        for (QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString arquivo = it.next();
            if (arquivo.endsWith(QStringLiteral(".XML"), Qt::CaseInsensitive))
                continue;  // the settings themselves
            EXPECT_FALSE(test::readFile(arquivo).contains(codigo.toLatin1())) << arquivo.toStdString();
        }
}

}  // namespace
}  // namespace qvx::teste
