// Saving and loading the settings form's controls by kind, page by page, on the controls
// the factory builds (offscreen) and a real settings file.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "controles.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/configuracao/valores_configuracao.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::configuracao {
namespace {

using settings::SettingsStore;
using namespace teste;

// The steps of a test share one settings file, cfg, which salva writes and carrega reads back, so
// a value passes from one built page to the next only through that file. Each store is opened anew
// on cfg, and a change made in a store reaches the next one only after save().
class ValoresConfiguracao : public ::testing::Test {
protected:
    // Saves the page's marked controls into the file, as one confirm does.
    void salva(const QWidget& raiz)
    {
        // Opening the store on the existing file keeps what other pages and the explicit keys
        // already have there. The tests count on those values surviving the save of a single page.
        SettingsStore store(cfg);
        SalvaValoresXML(raiz, store);
        store.save();
    }

    // Builds a new page and fills it from the file alone, so nothing a control held before a save
    // can slip into the checks. The caller must keep the returned pointer while it uses references
    // to the page's controls.
    std::unique_ptr<QWidget> carrega(const QString& pagina)
    {
        auto raiz = montaPagina(pagina);
        RecuperaValoresXML(*raiz, SettingsStore(cfg));
        return raiz;
    }

    // Members are built in the order declared, so terminal has to stay above cfg, whose
    // initialiser asks for the path of the terminal's settings file.
    test::TempTerminal terminal;
    test::PromptScope prompt;
    QString cfg = settings::caminhoConfiguracaoTerminal();
};

// A value in every key of the page, so that a deleted key shows.
void preencheTudo(SettingsStore& store, const QString& pagina)
{
    // All three columns are filled because the kinds of control do not store in the same one. The
    // number 3 is also what the explicit keys are compared with after the save.
    for (const ChaveConfiguracao* c : chavesDaPagina(pagina)) {
        store.setText(c->chave, QStringLiteral("valor anterior"));
        store.setNumber(c->chave, 3);
        store.setLogical(c->chave, true);
    }
}

// Each page goes through fill, load, empty, save and load again. Starting from a full file
// matters: on an empty one, a save that forgot to delete a key would look the same as one that
// deleted it.
TEST_F(ValoresConfiguracao, EveryPageAtItsEmptiestDeletesItsKeysAndComesBackTheSame)
{
    for (const QString& pagina : paginasComChaves()) {
        SCOPED_TRACE(pagina.toStdString());
        {
            SettingsStore store(cfg);
            preencheTudo(store, pagina);
            store.save();
        }
        auto raiz = carrega(pagina);
        QHash<QString, QVariant> antes;
        for (const ChaveConfiguracao* c : chavesDaPagina(pagina)) {
            // What is remembered is what the control shows after being emptied, not before. For a
            // spin box whose range starts above zero that is the lower bound, since the control
            // cannot go below it.
            QWidget& w = controle(*raiz, c->chave);
            esvazia(w);
            antes.insert(c->chave, mostrado(w));
        }
        salva(*raiz);

        const SettingsStore lido(cfg);
        for (const ChaveConfiguracao* c : chavesDaPagina(pagina)) {
            SCOPED_TRACE(c->chave.toStdString());
            // Explicit keys are skipped by SalvaValoresXML, so the 3 written by preencheTudo must
            // still be there. This case comes first because an explicit key can be of any of the
            // kinds tested below.
            if (c->explicita) {
                EXPECT_EQ(lido.number(c->chave), 3.0);  // the confirm's own
            } else if (c->tipo == TipoControle::CaixaMarcacao) {
                EXPECT_EQ(lido.logical(c->chave), false);  // always written
            } else if (c->tipo == TipoControle::SpinEdit && c->faixa && c->faixa->minimo > 0) {
                EXPECT_EQ(lido.number(c->chave), double(c->faixa->minimo));
            } else {
                // Looking at the number alone is enough: a key stored as text still reads back the
                // number 0, as EachKindStoresItsOwnColumn shows, so having no number at all means
                // the key is gone.
                EXPECT_FALSE(lido.number(c->chave).has_value()) << "key left in the file";
            }
        }

        auto deNovo = carrega(pagina);
        for (const ChaveConfiguracao* c : chavesDaPagina(pagina)) {
            if (c->marcada()) {
                EXPECT_EQ(mostrado(controle(*deNovo, c->chave)), antes[c->chave]) << c->chave.toStdString();
            }
        }
    }
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(ValoresConfiguracao, MissingKeysShowEmptyFirstEntryUncheckedOrTheRangesLowerBound)
{
    for (const QString& pagina : paginasComChaves()) {
        auto raiz = montaPagina(pagina);
        // Whatever the controls held before (a checked design, say) the file decides.
        for (QCheckBox* caixa : raiz->findChildren<QCheckBox*>())
            caixa->setChecked(true);
        RecuperaValoresXML(*raiz, SettingsStore(cfg));
        for (const ChaveConfiguracao* c : chavesDaPagina(pagina)) {
            // Explicit keys are not touched by RecuperaValoresXML, and a key with a reserve value
            // does not follow the plain rule for its kind, so neither belongs in this comparison.
            if (c->explicita || !c->valorReserva.isEmpty())
                continue;
            // A list stored by its text shows an empty text when the key is missing; for the other
            // kinds the key's own table entry says what to expect.
            const QVariant esperado = c->tipo == TipoControle::ListaPorTexto ? QVariant(QString()) : c->exibidoSemChave();
            EXPECT_EQ(mostrado(controle(*raiz, c->chave)), esperado) << c->chave.toStdString();
        }
    }
    // Those checked in the form's design.
    auto certificado = carrega(QStringLiteral("pgConfigNFCEQVXCertificado"));
    auto ecf = carrega(QStringLiteral("TabSheet4"));
    EXPECT_EQ(como<QCheckBox>(*certificado, "CKNFCEASSINAR").text(), "Assinar");
    EXPECT_FALSE(como<QCheckBox>(*certificado, "CKNFCEASSINAR").isChecked());
    EXPECT_EQ(como<QCheckBox>(*ecf, "CKECFBLOQUEIAMOUSETECLADO").text(), "Bloqueia Mouse Teclado");
    EXPECT_FALSE(como<QCheckBox>(*ecf, "CKECFBLOQUEIAMOUSETECLADO").isChecked());
    EXPECT_EQ(como<QCheckBox>(*ecf, "CKECFEXIBEMSG").text(), "Exibe Msg Aguarde...");
    EXPECT_FALSE(como<QCheckBox>(*ecf, "CKECFEXIBEMSG").isChecked());
}

TEST_F(ValoresConfiguracao, LabelWidthShowsTwelveWhenMissingAndStoresTwelve)
{
    auto balanca = carrega(QStringLiteral("pgBalanca"));
    auto& largura = como<QSpinBox>(*balanca, "EDBALANCALARGURACODIGOBARRAS");
    EXPECT_EQ(largura.value(), 12);
    salva(*balanca);
    EXPECT_EQ(SettingsStore(cfg).number("EDBALANCALARGURACODIGOBARRAS"), 12.0);

    // A stored value outside the range is shown within it.
    {
        SettingsStore store(cfg);
        // The two values leave the range at opposite ends: 500 must come back as 6 and 3 as 12.
        store.setNumber("EDBALANCALARGURACODIGOPRODUTO", 500);
        store.setNumber("EDBALANCALARGURACODIGOBARRAS", 3);
        store.save();
    }
    // The assignment destroys the first page and the control largura refers to, so the checks
    // below look their controls up again.
    balanca = carrega(QStringLiteral("pgBalanca"));
    EXPECT_EQ(mostrado(controle(*balanca, "EDBALANCALARGURACODIGOPRODUTO")), 6);
    EXPECT_EQ(mostrado(controle(*balanca, "EDBALANCALARGURACODIGOBARRAS")), 12);
}

TEST_F(ValoresConfiguracao, EachKindStoresItsOwnColumn)
{
    auto certificado = montaPagina(QStringLiteral("pgConfigNFCEQVXCertificado"));
    auto webservice = montaPagina(QStringLiteral("pgConfigNFCEQVXWebservice"));
    auto mesa = montaPagina(QStringLiteral("pgMesa"));
    como<QComboBox>(*certificado, "CBNFCEHTTPLIB").setCurrentIndex(3);
    como<QComboBox>(*webservice, "CBNFCEUF").setCurrentText("SP");
    como<GrupoOpcoes>(*webservice, "RGNFCETIPOAMB").setItemIndex(1);
    // Two blanks are not the same as an empty field: the empty one deletes its key, while this one
    // must keep it with the blanks untrimmed.
    como<QLineEdit>(*webservice, "EDNFCETIMEOUT").setText("  ");
    auto& couvert = como<QDoubleSpinBox>(*mesa, "EDVALORCOUVERTFEM");
    couvert.setValue(12.5);
    EXPECT_EQ(couvert.text(), "12,50");
    como<QCheckBox>(*mesa, "CKCOUVERTMESA").setChecked(true);
    // Three pages go into one store before the single save(), so saving a later page must not drop
    // what an earlier one wrote.
    SettingsStore store(cfg);
    SalvaValoresXML(*certificado, store);
    SalvaValoresXML(*webservice, store);
    SalvaValoresXML(*mesa, store);
    store.save();

    const SettingsStore lido(cfg);
    // Each row gives the expected value of all three columns. The ones a kind does not use hold 0,
    // an empty text or false, and are not missing: the optionals would differ if they were.
    // CBNFCEUF is a combo box like CBNFCEHTTPLIB, yet it stores its text and no position.
    const struct {
        const char* chave;
        std::optional<double> numero;
        std::optional<QString> texto;
        std::optional<bool> logico;
    } casos[] = {
        {"CBNFCEHTTPLIB", 3.0, "", false},
        {"CBNFCEUF", 0.0, "SP", false},
        {"RGNFCETIPOAMB", 1.0, "", false},
        {"EDNFCETIMEOUT", 0.0, "  ", false},  // blanks are a text of their own
        {"EDVALORCOUVERTFEM", 12.5, "", false},
        {"CKCOUVERTMESA", 0.0, "", true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(lido.number(c.chave), c.numero) << c.chave;
        EXPECT_EQ(lido.text(c.chave), c.texto) << c.chave;
        EXPECT_EQ(lido.logical(c.chave), c.logico) << c.chave;
    }

    auto webDeNovo = carrega(QStringLiteral("pgConfigNFCEQVXWebservice"));
    auto certDeNovo = carrega(QStringLiteral("pgConfigNFCEQVXCertificado"));
    EXPECT_EQ(como<QComboBox>(*certDeNovo, "CBNFCEHTTPLIB").currentText(), "httpOpenSSL");
    EXPECT_EQ(mostrado(controle(*webDeNovo, "CBNFCEUF")), "SP");
    EXPECT_EQ(mostrado(controle(*webDeNovo, "RGNFCETIPOAMB")), 1);
    auto mesaDeNovo = carrega(QStringLiteral("pgMesa"));
    EXPECT_EQ(mostrado(controle(*mesaDeNovo, "EDVALORCOUVERTFEM")), 12.5);
    EXPECT_EQ(mostrado(controle(*mesaDeNovo, "CKCOUVERTMESA")), true);
}

TEST_F(ValoresConfiguracao, TypedDevicePathsAndValuesOutsideTheEntriesAreShownAndKept)
{
    const struct {
        const char* pagina;
        const char* chave;
        const char* valor;
    } casos[] = {
        {"pgBalanca", "CBBALANCAPORTASERIAL", "/dev/ttyUSB0"},
        {"TabSheet4", "CBECFPORTA", "/dev/ttyUSB0"},
        {"pgGaveta", "CBPORTAIMPGAVETA", "/dev/usb/lp0"},
        {"pgBalanca", "CBBALANCABAUD", "230400"},        // a fixed list
        {"pgConfigNFCEQVXWebservice", "CBNFCEUF", "EX"},  // not a state the list knows
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        auto raiz = montaPagina(c.pagina);
        auto& lista = como<QComboBox>(*raiz, c.chave);
        // An editable list takes the text directly. A fixed one cannot be given a foreign text
        // through the control, so the value goes into the file first and is loaded from there; the
        // save that follows must then leave it alone.
        if (lista.isEditable()) {
            lista.setEditText(c.valor);  // typed by the user
        } else {
            SettingsStore store(cfg);
            store.setText(c.chave, c.valor);  // written by another version or by hand
            store.save();
            RecuperaValoresXML(*raiz, SettingsStore(cfg));
        }
        salva(*raiz);
        EXPECT_EQ(SettingsStore(cfg).text(c.chave), QString::fromLatin1(c.valor));
        EXPECT_EQ(mostrado(controle(*carrega(c.pagina), c.chave)), QString::fromLatin1(c.valor));
    }
    // The typed text is the value, not a new entry of the list.
    auto balanca = carrega(QStringLiteral("pgBalanca"));
    // The port typed in the first case is still in the file here, so the list has been loaded with
    // a foreign text and must still have its own 8 entries.
    EXPECT_EQ(como<QComboBox>(*balanca, "CBBALANCAPORTASERIAL").count(), 8);

    // A stored position past the list's end selects nothing and stays as it was.
    {
        SettingsStore store(cfg);
        store.setNumber("CBECFMODELO", 99);
        store.save();
    }
    auto ecf = carrega(QStringLiteral("TabSheet4"));
    // Position 99 has no entry, so the list shows -1. The save must not take that for a choice and
    // overwrite or delete the stored 99.
    EXPECT_EQ(mostrado(controle(*ecf, "CBECFMODELO")), -1);
    salva(*ecf);
    EXPECT_EQ(SettingsStore(cfg).number("CBECFMODELO"), 99.0);
}

TEST_F(ValoresConfiguracao, MessagesOfFortyCharactersAtMost)
{
    auto delivery = carrega(QStringLiteral("pgDelivery"));
    auto& mensagem = como<QLineEdit>(*delivery, "EDMENSAGEMCUPOMDELIVERY");
    // Fifty characters go in and forty must reach the file. Only the stored text is checked, so it
    // does not matter here at which step the cut is made.
    mensagem.setText(QString(50, QLatin1Char('x')));
    salva(*delivery);
    EXPECT_EQ(SettingsStore(cfg).text("EDMENSAGEMCUPOMDELIVERY"), QString(40, QLatin1Char('x')));
}

TEST_F(ValoresConfiguracao, ExplicitKeysAreTheConfirmsOwn)
{
    {
        SettingsStore store(cfg);
        store.setNumber("CBBALANCAMODELO", 27);
        store.save();
    }
    auto mesa = carrega(QStringLiteral("pgMesa"));
    auto balanca = carrega(QStringLiteral("pgBalanca"));
    auto& taxa = como<GrupoOpcoes>(*mesa, "TAXAADICIONAL");
    auto& modelo = controle(*balanca, "CBBALANCAMODELO");
    EXPECT_EQ(taxa.itemIndex(), -1);  // neither loaded nor saved with the marked controls
    // The file already holds 27, yet the list stays at its first entry, which shows that loading
    // the page passes over this key.
    EXPECT_EQ(mostrado(modelo), 0);
    taxa.setItemIndex(0);
    salva(*mesa);
    EXPECT_FALSE(SettingsStore(cfg).logical("TAXAADICIONAL").has_value());

    // The form loads and writes them one by one, with the same rules.
    recuperaValor(modelo, SettingsStore(cfg));
    EXPECT_EQ(qobject_cast<QComboBox*>(&modelo)->currentText(), "Digitron UL");
    recuperaValor(taxa, SettingsStore(cfg));
    EXPECT_EQ(taxa.itemIndex(), 1);  // "Não" while the key is missing
    taxa.setItemIndex(0);
    {
        SettingsStore store(cfg);
        // The group is stored as a logical value: item 0 becomes true, and the load below turns
        // true back into item 0.
        salvaValor(taxa, store);
        store.save();
    }
    EXPECT_EQ(SettingsStore(cfg).logical("TAXAADICIONAL"), true);
    recuperaValor(taxa, SettingsStore(cfg));
    EXPECT_EQ(taxa.itemIndex(), 0);

    // Nothing chosen leaves the key untouched.
    taxa.setItemIndex(-1);
    SettingsStore store(cfg);
    salvaValor(taxa, store);
    store.save();
    EXPECT_EQ(SettingsStore(cfg).logical("TAXAADICIONAL"), true);
}

}  // namespace
}  // namespace qvx::configuracao
