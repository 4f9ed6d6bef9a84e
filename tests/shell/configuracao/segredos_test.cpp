// The secret settings typed into the form's masked edits: protected in the file, read back
// in clear, refused with the store's message when altered; and one confirm, one write.

#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

#include "controles.h"
#include "shell/configuracao/valores_configuracao.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/data_packet.h"
#include "shell/settings/secret_box.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/qt_print.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::configuracao {
namespace {

using settings::SettingsStore;
using namespace teste;

// Checks how secret settings travel between the masked edits and the terminal's file. abre()
// builds the pages that hold secrets and fills them from the file, salva() collects every page in
// one store and writes it once, and gravado() reads the stored text without going through the
// store. A test usually types, saves and opens again, then compares the edits, the raw bytes and
// the prompts. Opening a second time is what proves a value came from the file. After each test
// TearDown makes sure that no prompt showed a secret.
class SegredosConfiguracao : public ::testing::Test {
protected:
    // The pages that hold the secrets, each once.
    struct Formulario {
        // The pages own their edits, so a reference from edit() is valid only as long as this
        // Formulario lives.
        std::vector<std::unique_ptr<QWidget>> paginas;
        QLineEdit& edit(const QString& chave)
        {
            for (auto& p : paginas)
                if (auto* e = p->findChild<QLineEdit*>(chaveConfiguracao(chave)->nomeControle))
                    return *e;
            // A reference cannot stand for "not found", so a missing edit throws; GoogleTest turns
            // that into a failure of the test.
            throw std::runtime_error("no edit for " + chave.toStdString());
        }
    };

    Formulario abre() const
    {
        Formulario f;
        const SettingsStore store(cfg);
        for (const QString& pagina : paginasComChaves()) {
            const auto linhas = chavesDaPagina(pagina);
            // Pages without any secret are skipped, so they are neither built nor saved by these
            // tests.
            if (std::none_of(linhas.begin(), linhas.end(), [](auto* c) { return c->secreta(); }))
                continue;
            f.paginas.push_back(montaPagina(pagina));
            RecuperaValoresXML(*f.paginas.back(), store);
        }
        return f;
    }

    void salva(Formulario& f) const
    {
        // One store for all the pages and a single save() at the end; saving inside the loop would
        // write the file once for each page.
        SettingsStore store(cfg);
        for (auto& p : f.paginas)
            SalvaValoresXML(*p, store);
        store.save();
    }

    QString gravado(const QString& chave) const
    {
        // DataPacket gives the row's text as it is stored, whereas SettingsStore would hand the
        // secret back in clear. A missing row is reported and gives an empty text.
        const settings::DataPacket p = settings::DataPacket::load(cfg);
        const int linha = p.findRow(0, chave);
        if (linha < 0) {
            ADD_FAILURE() << "no row for " << chave.toStdString();
            return {};
        }
        return p.value(linha, QStringLiteral("TEXTO")).toString();
    }

    // A different value for each key, with an accent and a symbol: EDTSMTPPASS gives
    // "ç-edtsmtppass-9#". The key inside is in lower case, so a search for it cannot match the
    // row's own name, which is in capitals.
    static QString segredoDe(const QString& chave) { return QString::fromUtf8("ç-") + chave.toLower() + "-9#"; }

    void TearDown() override
    {
        for (const QString& texto : prompt->texts())
            for (const ChaveConfiguracao& c : chavesConfiguracao())
                EXPECT_FALSE(texto.contains(segredoDe(c.chave))) << texto.toStdString();
    }

    test::TempTerminal terminal;
    test::PromptScope prompt;
    // Declared after `terminal`, because members are initialised in that order and the path must
    // be asked for once the temporary terminal is in place.
    QString cfg = settings::caminhoConfiguracaoTerminal();
};

TEST_F(SegredosConfiguracao, EverySecretRoundTripsAndNeverReachesTheFileInClear)
{
    Formulario f = abre();
    QStringList secretas;
    for (const ChaveConfiguracao& c : chavesConfiguracao())
        if (c.secreta()) {
            secretas << c.chave;
            EXPECT_EQ(f.edit(c.chave).echoMode(), QLineEdit::Password) << c.chave.toStdString();
            f.edit(c.chave).setText(segredoDe(c.chave));
        }
    // Guards the loop above: if keys lost their secret mark, the checks below would pass with
    // fewer of them or none. A new secret setting needs this number changed.
    ASSERT_EQ(secretas.size(), 8);
    salva(f);

    const QByteArray bytes = test::readFile(cfg);
    Formulario deNovo = abre();
    for (const QString& chave : secretas) {
        // The whole value is searched for as UTF-8; the next check looks for its plain ASCII
        // middle, which would be found whatever encoding the accent had been written in.
        EXPECT_FALSE(bytes.contains(segredoDe(chave).toUtf8())) << chave.toStdString();
        EXPECT_FALSE(bytes.contains(chave.toLower().toUtf8())) << chave.toStdString();
        EXPECT_TRUE(settings::isProtectedSecret(gravado(chave))) << chave.toStdString();
        EXPECT_EQ(deNovo.edit(chave).text(), segredoDe(chave));
    }
    EXPECT_TRUE(prompt->calls().isEmpty());
}

TEST_F(SegredosConfiguracao, ClearValueOfAnOlderFileIsShownAndProtectedAtTheNextSave)
{
    // The row is written directly as a packet, since saving through the form would already protect
    // the value.
    settings::DataPacket antigo(settings::settingsFields());
    const int linha = antigo.appendRow();
    antigo.setValue(linha, QStringLiteral("NOME"), QStringLiteral("EDNFCETOKEN"));
    antigo.setValue(linha, QStringLiteral("TEXTO"), QStringLiteral("CSC-EM-CLARO-123"));
    antigo.save(cfg);

    Formulario f = abre();
    EXPECT_EQ(f.edit("EDNFCETOKEN").text(), "CSC-EM-CLARO-123");
    // Saved without any typing: loading and saving alone must turn the clear value into a
    // protected one.
    salva(f);
    EXPECT_FALSE(test::readFile(cfg).contains("CSC-EM-CLARO-123"));
    EXPECT_TRUE(settings::isProtectedSecret(gravado("EDNFCETOKEN")));
    // Opened once more, to show that the protected form still gives the same text.
    EXPECT_EQ(abre().edit("EDNFCETOKEN").text(), "CSC-EM-CLARO-123");
}

TEST_F(SegredosConfiguracao, AlteredSecretIsRefusedByNameAndItsEditShowsEmpty)
{
    {
        // The block ends this first form, so what is checked later comes from the altered file
        // alone.
        Formulario f = abre();
        f.edit("EDTSMTPPASS").setText(segredoDe("EDTSMTPPASS"));
        f.edit("EDSATCODATIVACAO").setText(segredoDe("EDSATCODATIVACAO"));
        salva(f);
    }
    settings::DataPacket p = settings::DataPacket::load(cfg);
    const int linha = p.findRow(0, QStringLiteral("EDTSMTPPASS"));
    QString valor = gravado("EDTSMTPPASS");
    // The fourth character from the end always changes: an 'A' becomes 'B' and anything else
    // becomes 'A'.
    valor[valor.size() - 4] = valor[valor.size() - 4] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    p.setValue(linha, QStringLiteral("TEXTO"), valor);
    p.save(cfg);

    Formulario f = abre();
    EXPECT_EQ(f.edit("EDTSMTPPASS").text(), "");
    // Only the altered secret is refused; the other one is still read, and the single prompt names
    // the key at fault.
    EXPECT_EQ(f.edit("EDSATCODATIVACAO").text(), segredoDe("EDSATCODATIVACAO"));
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_EQ(prompt->calls()[0].icon, PromptIcon::Erro);
    EXPECT_TRUE(prompt->calls()[0].text.startsWith(
        QString::fromUtf8("A configuração EDTSMTPPASS está protegida e não pôde ser lida")))
        << prompt->calls()[0].text.toStdString();
}

TEST_F(SegredosConfiguracao, OneConfirmWritesTheFileOnceAndAFailedWriteKeepsTheEarlierFile)
{
    Formulario f = abre();
    f.edit("EDTSMTPPASS").setText(segredoDe("EDTSMTPPASS"));
    int escritas = 0;
    // The hook runs just before the new file is renamed over the old one, so each call counts as
    // one write of the file.
    settings::setBeforeRenameHookForTests([&](const QString&) { ++escritas; });
    salva(f);
    EXPECT_EQ(escritas, 1);
    const QByteArray anterior = test::readFile(cfg);

    // Fails at the last moment, with the new content prepared but the rename not yet done, so the
    // earlier file must still be there.
    settings::setBeforeRenameHookForTests(
        [](const QString&) { throw settings::FileWriteError("Não foi possível gravar: disco cheio."); });
    f.edit("EDTSMTPPASS").setText("outra senha");
    f.edit("EDNFCETOKEN").setText("outro CSC");
    try {
        salva(f);
        // Reached only when salva() returns normally, which would mean the error had been
        // swallowed on the way.
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const settings::SettingsError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível gravar: disco cheio.");
    }
    // The hook is not tied to this test, so it is removed before anything else saves; left in
    // place, it would make later saves fail too.
    settings::setBeforeRenameHookForTests({});
    // Identical bytes show that neither the changed password nor the new token got through.
    EXPECT_EQ(test::readFile(cfg), anterior);
    EXPECT_EQ(abre().edit("EDTSMTPPASS").text(), segredoDe("EDTSMTPPASS"));
}

}  // namespace
}  // namespace qvx::configuracao
