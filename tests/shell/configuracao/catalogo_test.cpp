// The catalogue of the settings form's keys against the keys as the form is documented:
// every key once, on its page, with its kind, column, entries and rules.

#include <QFile>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

#include "shell/configuracao/chaves_configuracao.h"
#include "shell/settings/secret_settings.h"
#include "support/qt_print.h"

namespace qvx::configuracao {
namespace {

// One fixture row without its key, which is the hash key. Kind and column stay as the words in the
// file and are compared through nomeTipo and nomeColuna, so the fixture does not depend on the
// enums' numeric values.
struct Esperada {
    QString pagina, subpagina, tipo, coluna;
    bool explicita = false;
};

// fixtures/chaves.tsv, typed from the documented tables.
QHash<QString, Esperada> chavesEsperadas()
{
    // QVX_FIXTURES_DIR is a string literal set by the build, joined to the file name at compile
    // time. If the file can't be opened, the hash comes back empty and the caller's size check
    // stops the test.
    QFile f(QStringLiteral(QVX_FIXTURES_DIR "/chaves.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QHash<QString, Esperada> esperadas;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        if (linha.isEmpty() || linha.startsWith('#'))
            continue;
        const QStringList c = QString::fromUtf8(linha).split(QLatin1Char('\t'));
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_EQ(c.size(), 6) << linha.constData();
        // Has to come before the insert, which would silently replace the earlier row of a
        // repeated key.
        EXPECT_FALSE(esperadas.contains(c[0])) << "repeated in the fixture: " << linha.constData();
        // The fields are key, page, sub-page, kind, column and a last word; only "explicit" there
        // sets the flag, and any other text leaves it false.
        esperadas.insert(c[0], {c[1], c[2], c[3], c[4], c[5] == QLatin1String("explicit")});
    }
    return esperadas;
}

// Maps each control kind to the fixture's word for it. There is no default case, so a compiler
// that warns about unhandled enumerators can point here when a kind is added; until then such a
// kind yields a null string and fails the comparison.
QString nomeTipo(TipoControle t)
{
    switch (t) {
    case TipoControle::CaixaMarcacao: return "check";
    case TipoControle::Edit: return "edit";
    case TipoControle::EditMascarado: return "masked";
    case TipoControle::EditArquivo: return "file";
    case TipoControle::EditPasta: return "folder";
    case TipoControle::EditNumero: return "number";
    case TipoControle::SpinEdit: return "spin";
    case TipoControle::GrupoOpcoes: return "radio";
    case TipoControle::ListaPorPosicao: return "list-position";
    case TipoControle::ListaPorTexto: return "list-text";
    }
    return {};
}

// Same scheme as nomeTipo, here with the enumerators' own spelling, which is what the fixture's
// column field uses.
QString nomeColuna(Coluna c)
{
    switch (c) {
    case Coluna::Logico: return "Logico";
    case Coluna::Texto: return "Texto";
    case Coluna::NumeroInteiro: return "NumeroInteiro";
    case Coluna::NumeroReal: return "NumeroReal";
    }
    return {};
}

// Finds a row that a test names by key. It throws on an unknown key so that a typing slip in one
// of the tables below fails that test with the key in the message, instead of dereferencing a null
// pointer.
const ChaveConfiguracao& linha(const char* chave)
{
    const ChaveConfiguracao* c = chaveConfiguracao(QString::fromLatin1(chave));
    if (!c)
        throw std::runtime_error(std::string("no row for ") + chave);
    return *c;
}

// Compares catalogue and fixture in both directions: each catalogue key must be in the fixture and
// appear once, and the final size check then rules out a fixture key that the catalogue lacks.
TEST(CatalogoChaves, EveryKeyOnceOnItsPageWithItsKindAndColumn)
{
    const QHash<QString, Esperada> esperadas = chavesEsperadas();
    // Checked first, so that a fixture that failed to load or lost a line is reported as such and
    // not as hundreds of unknown keys. A new key needs a fixture row and a new total here.
    ASSERT_EQ(esperadas.size(), 271);

    QSet<QString> vistas;
    int marcadas = 0;
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        SCOPED_TRACE(c.chave.toStdString());
        EXPECT_FALSE(vistas.contains(c.chave)) << "key twice";
        vistas.insert(c.chave);
        EXPECT_LE(c.chave.size(), 50);
        // The key is the control's name in upper case, so renaming a control also changes its key:
        // edtSmtpHost gives EDTSMTPHOST.
        EXPECT_EQ(c.nomeControle.toUpper(), c.chave);
        // Compares addresses: the lookup must return this very entry, not an equal copy or another
        // row with the same key.
        EXPECT_EQ(chaveConfiguracao(c.chave), &c);
        // The bool adds 0 or 1. The totals below split the 271 keys into 257 marked and 14 not
        // marked.
        marcadas += c.marcada();

        // A missing key ends the whole test here; going on would compare the row with an empty
        // Esperada and bury the real cause under further failures.
        ASSERT_TRUE(esperadas.contains(c.chave)) << "key the form does not have";
        const Esperada& e = esperadas[c.chave];
        EXPECT_EQ(c.pagina, e.pagina);
        EXPECT_EQ(c.subpagina, e.subpagina);
        EXPECT_EQ(nomeTipo(c.tipo), e.tipo);
        EXPECT_EQ(nomeColuna(c.coluna), e.coluna);
        EXPECT_EQ(c.explicita, e.explicita);
    }
    // With no key seen twice and each one found in the fixture, equal sizes mean the two sets are
    // the same.
    EXPECT_EQ(vistas.size(), esperadas.size());
    EXPECT_EQ(marcadas, 257);
    EXPECT_EQ(chavesConfiguracao().size() - marcadas, 14);
    EXPECT_EQ(chaveConfiguracao("EDTSMTPHOST")->nomeControle, "edtSmtpHost");
    EXPECT_EQ(chaveConfiguracao("edtSmtpHost"), nullptr);  // keys are stored upper-case
}

// A list stored by position keeps only an index, so inserting or moving an entry would change the
// meaning of values already saved. Each case pins the list's length and the text at one position.
TEST(CatalogoChaves, ListsKeepTheOrderOfTheirStoredPositions)
{
    // A key may appear twice to pin two places: CBECFMODELO has 18 entries, checked at 0 and at
    // 17, its last.
    const struct {
        const char* chave;
        int tamanho;
        int posicao;
        const char* entrada;
    } casos[] = {
        {"CBNFCETIPOEMISSAOSSLLIB", 6, 5, "libCustom"},
        {"CBNFCECRYPTLIB", 4, 1, "cryOpenSSL"},
        {"CBNFCEHTTPLIB", 5, 3, "httpOpenSSL"},
        {"CBNFCEXMLSIGNLIB", 5, 4, "xsLibXml2"},
        {"CBSSLTYPE", 7, 5, "LT_TLSv1_2"},
        {"CBNFCEFORMAEMISSAO", 9, 8, "teOffLine"},
        {"CBNFCEVERSAODF", 4, 3, "ve400"},
        {"CBNFCETIPODANFE", 6, 4, "tiNFCe"},
        {"CBNFETIPODANFE", 6, 1, "tiRetrato"},
        {"CBECFMODELO", 18, 0, "Procurar"},
        {"CBECFMODELO", 18, 17, "ECF Virtual"},
        {"CBTEFGP", 17, 0, "Todos"},
        {"CBTEFGP", 17, 16, "Cappta"},
        {"CBMODELOIMPGAVETA", 11, 10, "ESC/POS GPrinter"},
        {"CBBALANCAMODELO", 28, 27, "Digitron UL"},
        {"CBBALANCAMODELO", 28, 20, "Toledo 9091/8530/8540"},
        {"CBBALANCASTOPBITS", 4, 3, ""},
        {"CBECFSTOPBITS", 3, 1, "1,5"},
        {"CBSTOPIDCHAMADA", 3, 1, "1.5"},
        {"CBECFBAUD", 13, 12, "115200"},
        {"CBBALANCABAUD", 12, 11, "57600"},
        {"CBNFCEUF", 27, 25, "SP"},
        {"CBSATREDEPROXY", 3, 2, "2= Proxy transparente"},
        {"RGSATREDETIPOLAN", 3, 2, "IPFIX"},
        {"RGNFCETIPOAMB", 2, 1, "Homologação"},
        {"CXMODOIMPCAIXA", 3, 1, "ESC/POS (Serial)"},
        {"TAXAADICIONAL", 2, 0, "Sim"},
    };
    for (const auto& c : casos) {
        const QStringList& entradas = linha(c.chave).entradas;
        // ASSERT, because the next line indexes the list and a shorter one would be read past its
        // end.
        ASSERT_EQ(entradas.size(), c.tamanho) << c.chave;
        // Some entries have accents, such as "Homologação", so the literals are read as UTF-8.
        EXPECT_EQ(entradas[c.posicao], QString::fromUtf8(c.entrada)) << c.chave;
    }
    // Every list and radio group has its entries, but those the form fills when it opens:
    // the printers and the two free ports.
    const QSet<QString> preenchidasPeloFormulario = {"CAMIMPBALCAO", "CAMIMPCOZINHA", "CAMIMPCOZINHA2", "CAMIMPBAR1",
                                                     "CAMIMPBAR2",   "CAMIMPCAIXA",   "CAMIMPDELIVERY", "CBECFPORTA",
                                                     "CBPORTAIMPGAVETA"};
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        const bool lista = c.tipo == TipoControle::ListaPorPosicao || c.tipo == TipoControle::ListaPorTexto ||
                           c.tipo == TipoControle::GrupoOpcoes;
        // Comparing the two conditions for equality catches three mistakes at once: a list without
        // entries, entries on a control that is not a list, and fixed entries on a list that the
        // form fills itself.
        EXPECT_EQ(!c.entradas.isEmpty(), lista && !preenchidasPeloFormulario.contains(c.chave)) << c.chave.toStdString();
    }
}

TEST(CatalogoChaves, WhatTheFormShowsForAMissingKey)
{
    // The expected values carry their type too: numbers for spin boxes and positions, bool for
    // check boxes, text for the rest. An invalid QVariant is not the same as 0: CBNFCEUF starts
    // with no choice, while CBNFCEHTTPLIB starts on its first entry. The spin boxes with a range
    // listed here show its minimum, so EDBALANCALARGURACODIGOPRODUTO, with 4 to 6, shows 4.
    const struct {
        const char* chave;
        QVariant exibido;
    } casos[] = {
        {"EDBALANCALARGURACODIGOBARRAS", 12},  // range 12 to 150
        {"EDBALANCALARGURACODIGOPRODUTO", 4},
        {"EDNFCENUMEROVIAS", 1},
        {"EDECFTIMEOUT", 1},
        {"EDBALANCATIMEOUT", 0},
        {"EDMFETIMEOUT", 0},  // no range
        {"CKNFCEASSINAR", false},
        {"CKECFBLOQUEIAMOUSETECLADO", false},
        {"CKECFEXIBEMSG", false},
        {"CBNFCEHTTPLIB", 0},
        {"RGTIPOSISSAT", 0},
        {"EDVALORCOUVERTFEM", 0.0},
        {"EDNFCESHA256", QString()},
        {"CBNFCEUF", QVariant()},  // nothing selected
        {"CBBALANCAPORTASERIAL", "COM1"},
        {"CBBALANCABAUD", "9600"},
        {"CBBALANCADATABITS", "8"},
        {"EDNFCEFORMATOALERTA", "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
        {"EDNFCETIMEOUT", "20"},
        {"EDNFCETENTATIVAS", "5"},
        {"EDNFCEINTERVALO", "1"},
        {"EDNFCEAGUARDAR", "1"},
        {"EDSATVERSAOLAYOUT", "00.07"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(linha(c.chave).exibidoSemChave(), c.exibido) << c.chave;

    // The table above ends with nine text cases, from CBBALANCAPORTASERIAL down, and nine is also
    // the number of keys with a valorReserva. Giving one to another key fails here until the count
    // is updated, which is the moment to add its case.
    int comReserva = 0;
    for (const ChaveConfiguracao& c : chavesConfiguracao())
        comReserva += !c.valorReserva.isEmpty();
    EXPECT_EQ(comReserva, 9);
}

TEST(CatalogoChaves, RangesLimitsAndReaderDefaults)
{
    // std::nullopt stands for a spin box with no range of its own, which is checked as a case in
    // itself and not as a range from 0 to 0.
    const struct {
        const char* chave;
        std::optional<Faixa> faixa;
    } spins[] = {
        {"EDQTDEVIASPRODUCAO", Faixa{0, 5}},        {"EDSATREDEPROXYPORTA", Faixa{0, 999999}},
        {"EDMFETIMEOUT", std::nullopt},             {"EDNFCENUMEROVIAS", Faixa{1, 10}},
        {"EDECFTIMEOUT", Faixa{1, 100}},            {"EDECFINTERVALOAPOSCOMANDO", Faixa{0, 1000}},
        {"EDECFLINBUF", Faixa{0, 1000}},            {"EDECFPAGINACODIGO", Faixa{0, 9999999}},
        {"EDBALANCATIMEOUT", Faixa{0, 5000}},       {"EDBALANCALARGURACODIGOBARRAS", Faixa{12, 150}},
        {"EDBALANCACODIGOBARRASDIGITOINICIAL", Faixa{0, 9}}, {"EDBALANCALARGURACODIGOPRODUTO", Faixa{4, 6}},
        {"EDORCAMENTODIASVALIDADE", std::nullopt},  {"EDTEFESPERASLEEP", Faixa{0, 60000}},
        {"EDTEFESPERASTS", Faixa{0, 600}},
    };
    int nSpins = 0;
    for (const ChaveConfiguracao& c : chavesConfiguracao())
        nSpins += c.tipo == TipoControle::SpinEdit;
    // The table has to list every spin box: with equal counts, and each listed key checked to be
    // one, none can be added to the catalogue without its range being stated here.
    EXPECT_EQ(nSpins, int(std::size(spins)));
    for (const auto& s : spins) {
        const ChaveConfiguracao& c = linha(s.chave);
        EXPECT_EQ(c.tipo, TipoControle::SpinEdit) << s.chave;
        // Both must agree on having a range before the limits are read, since the block below
        // dereferences c.faixa.
        ASSERT_EQ(c.faixa.has_value(), s.faixa.has_value()) << s.chave;
        if (s.faixa) {
            EXPECT_EQ(c.faixa->minimo, s.faixa->minimo) << s.chave;
            EXPECT_EQ(c.faixa->maximo, s.faixa->maximo) << s.chave;
        }
    }

    // The three lists are gathered in catalogue order and compared whole, so a key gaining or
    // losing one of these properties fails, and so does a change in the order of the rows
    // concerned.
    QStringList limitadas;
    QStringList comPadrao;
    QStringList digitaveis;
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        // Zero counts as no limit, so such keys are left out.
        if (c.limiteTexto)
            limitadas << c.chave + QLatin1Char('=') + QString::number(c.limiteTexto);
        // isValid() tells a missing default from one that is 0 or false; testing the value itself
        // would drop those.
        if (c.padraoLeitor.isValid())
            comPadrao << c.chave + QLatin1Char('=') + c.padraoLeitor.toString();
        if (c.aceitaDigitado)
            digitaveis << c.chave;
    }
    EXPECT_EQ(limitadas, QStringList({"EDMENSAGEMTXSERVICO=40", "EDMENSAGEMCOUVERTMESA=40",
                                      "EDMENSAGEMCUPOMDELIVERY=40", "EDMENSAGEMTXSERVICOCOMANDA=40",
                                      "EDMENSAGEMCOUVERTCOMANDA=40"}));
    EXPECT_EQ(comPadrao, QStringList({"EDTSMTPPORT=587", "EDORCAMENTODIASVALIDADE=30", "CBTEFGP=1",
                                      "EDTEFESPERASLEEP=250", "EDTEFESPERASTS=7", "CKTEFSUPORTASAQUE=true",
                                      "CKTEFSUPORTADESCONTO=true"}));
    // The first two are among the lists the form fills when it opens; the third has fixed entries
    // and still accepts typed text.
    EXPECT_EQ(digitaveis, QStringList({"CBECFPORTA", "CBPORTAIMPGAVETA", "CBBALANCAPORTASERIAL"}));
    EXPECT_TRUE(linha("CBNFCEFORMAEMISSAO").desabilitado);
}

// Ties three things together: the keys the catalogue calls secret, the controls that mask what is
// typed, and the keys the secret store protects. A secret added in just one of these places fails
// here.
TEST(CatalogoChaves, SecretsAreTheStoresAndTypedMasked)
{
    QStringList secretas;
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        if (c.secreta())
            secretas << c.chave;
        // Works both ways: a secret in a plain edit fails, and so does a masked edit whose key is
        // not secret.
        EXPECT_EQ(c.tipo == TipoControle::EditMascarado, c.secreta()) << c.chave.toStdString();
    }
    // Compared before the sort below, so this still checks the catalogue's order.
    EXPECT_EQ(secretas, QStringList({"EDSATCODATIVACAO", "EDSATREDESENHA", "EDSATREDECODIGO", "EDSATREDEPROXYSENHA",
                                     "EDNFCESENHACERTIFICADO", "EDNFCETOKEN", "EDNFCEPROXYSENHA", "EDTSMTPPASS"}));
    // The store protects one more, the database password, which this form does not edit.
    QStringList daLoja = settings::secretSettingKeys();
    daLoja.removeAll(QStringLiteral("BANCO_SENHA"));
    // The store's order is of no interest here, so both lists are sorted and only their contents
    // are compared.
    std::sort(daLoja.begin(), daLoja.end());
    std::sort(secretas.begin(), secretas.end());
    EXPECT_EQ(secretas, daLoja);
}

// Checks that chavesDaPagina picks a page's rows and keeps them in catalogue order. It is asked by
// page name, and the e-mail page shows that a sub-page can be asked for directly.
TEST(CatalogoChaves, PagesHoldTheirRows)
{
    const QVector<const ChaveConfiguracao*> email = chavesDaPagina(QStringLiteral("pgConfigNFCEQVXEmail"));
    QStringList chaves;
    for (const ChaveConfiguracao* c : email)
        chaves << c->chave;
    EXPECT_EQ(chaves, QStringList({"EDTSMTPHOST", "EDTSMTPPORT", "EDTSMTPUSER", "EDTSMTPPASS"}));
    // The NF-e page itself holds only its switch; its sub-pages hold the rest.
    ASSERT_EQ(chavesDaPagina(QStringLiteral("pgNFCe")).size(), 1);
    // The single-row check above makes the [0] here valid.
    EXPECT_EQ(chavesDaPagina(QStringLiteral("pgNFCe"))[0]->chave, "CKUTILIZANFE");
    EXPECT_EQ(chavesDaPagina(QStringLiteral("pgBalanca")).size(), 12);  // 4 explicit, 8 marked
}

}  // namespace
}  // namespace qvx::configuracao
