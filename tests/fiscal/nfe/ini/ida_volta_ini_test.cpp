// The INI form against the XML and against itself on rich documents, bad input in the middle
// of a file, values with line breaks, legacy encodings and the machine's locale.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include <gtest/gtest.h>

#include "documentos_ini.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// Holds a builder function, not a finished document, so a loop pass starts from a newly built tree
// and inherits no change from an earlier pass.
struct Fixture {
    const char* nome;
    TNFe (*documento)();
};

const Fixture kFixtures[] = {
    {"NFC-e completa", nfceParaIni},
    {"NF-e completa", nfeParaIni},
    {"NF-e com todos os grupos dos itens", nfeComItensCompletos},
};

using IdaVoltaIni = ComponenteIni;

TEST_F(IdaVoltaIni, RichDocumentsKeepEveryFieldThroughTheForm)
{
    for (const auto& fixture : kFixtures) {
        SCOPED_TRACE(fixture.nome);
        NotaFiscal& original = notas().Add();
        original.NFe() = fixture.documento();
        const std::string xml = original.GerarXML();
        const std::string ini = original.GerarNFeIni();

        // tree -> INI -> tree: the XML written again is the original one.
        NotaFiscal& relida = lida(ini);
        // Comparing the XML catches a field the form never writes; the INI comparison below would
        // miss it, since the field would be absent from both texts.
        EXPECT_EQ(relida.XMLOriginal(), xml);
        // INI -> tree -> INI: the same text.
        EXPECT_EQ(relida.GerarNFeIni(), ini);
    }
}

TEST_F(IdaVoltaIni, FormReadBackFromItsXMLGivesTheSameTree)
{
    for (const auto& fixture : kFixtures) {
        SCOPED_TRACE(fixture.nome);
        // The tree as the XML carries it (formatted numbers, the groups of each tax situation).
        NotaFiscal& original = notas().Add();
        original.NFe() = fixture.documento();
        NotaFiscal& comoXml = notas().Add();
        comoXml.LerXML(original.GerarXML());
        const std::string ini = comoXml.GerarNFeIni();

        // INI -> tree (and its XML) -> XML reader -> tree: the INI form of both is the same.
        NotaFiscal& doIni = lida(ini);
        NotaFiscal& doXml = notas().Add();
        doXml.LerXML(doIni.XMLOriginal());
        // If this check fails, the INI reader or writer is at fault; if only the next one fails,
        // look at the step through the XML.
        EXPECT_EQ(doIni.GerarNFeIni(), ini);
        EXPECT_EQ(doXml.GerarNFeIni(), ini);
    }
}

TEST_F(IdaVoltaIni, BadValueInTheMiddleOfAFileChangesNeitherTheDocumentNorTheCollection)
{
    const std::string valido = iniDe(nfeComItensCompletos());
    // trocar is replaced at its first occurrence, so where a key name may repeat it carries a
    // section header or the next line as an anchor: cMunFG followed by cListServ is the one of
    // ISSQN006.
    struct Caso {
        std::string trocar;
        std::string por;
        std::string erro;
    };
    // The last two cases differ only in whether the key exists: cMunFG present but empty is an
    // invalid value, while cMunFG removed is reported as a key not informed. 31/02/2024 is well
    // formed but is no calendar date.
    const Caso casos[] = {
        {"[Volume002]\r\nqVol=2", "[Volume002]\r\nqVol=abc", "Valor inválido na seção [Volume002], chave qVol: abc."},
        {"[forDia001]\r\ndia=14", "[forDia001]\r\ndia=catorze",
         "Valor inválido na seção [forDia001], chave dia: catorze."},
        {"[LADI001001002]\r\nnAdicao=1", "[LADI001001002]\r\nnAdicao=1a",
         "Valor inválido na seção [LADI001001002], chave nAdicao: 1a."},
        {"dVenc=14/08/2024", "dVenc=31/02/2024", "Valor inválido na seção [Duplicata002], chave dVenc: 31/02/2024."},
        {"cMunFG=3550308\r\ncListServ", "cMunFG=\r\ncListServ", "Valor inválido na seção [ISSQN006], chave cMunFG: ."},
        {"cMunFG=3550308\r\ncListServ", "cListServ", "Chave cMunFG não informada na seção [ISSQN006]."},
    };
    NotaFiscal& existente = notas().Add();
    existente.NFe() = nfceParaIni();
    existente.GerarXML();
    // Taken once before the loop, so damage that builds up over several failed loads also shows.
    const RetratoNota antes = retrato(existente);

    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.erro);
        std::string texto = valido;
        const auto pos = texto.find(caso.trocar);
        // Stops the test if the fixture no longer contains the text; replace called with npos
        // would throw out_of_range.
        ASSERT_NE(pos, std::string::npos);
        texto.replace(pos, caso.trocar.size(), caso.por);
        gravar("nota.ini", texto);

        EXPECT_EQ(mensagemDe([&] { notas().LoadFromIni(caminho("nota.ini")); }), caso.erro);
        // LoadFromIni must leave no half-read note behind, so the count stays at the one note
        // added above. LerArqIni reads into that existing note, where the snapshot is the check.
        EXPECT_EQ(notas().Count(), 1);
        EXPECT_EQ(mensagemDe([&] { existente.LerArqIni(texto); }), caso.erro);
        EXPECT_EQ(retrato(existente), antes);
    }
}

TEST_F(IdaVoltaIni, TextThatIsNeitherFormNorFileIsRefusedAndNothingIsAdded)
{
    // The shape of the input decides the message: markup, empty text and 255 letters are refused
    // as INI text, while the path is reported as a file not found.
    const struct {
        std::string entrada;
        std::string erro;
    } casos[] = {
        {"<NFe></NFe>", "String INI informada não é válida."},
        {"", "String INI informada não é válida."},
        {std::string(255, 'a'), "String INI informada não é válida."},
        {"/nao/existe/nota.ini", "Arquivo: /nao/existe/nota.ini não encontrado."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.entrada);
        EXPECT_EQ(mensagemDe([&] { notas().LoadFromIni(caso.entrada); }), caso.erro);
        EXPECT_EQ(notas().Count(), 0);
    }
}

TEST_F(IdaVoltaIni, ValueWithLineBreaksKeepsOneLineAndReadsBackFromAFile)
{
    TNFe documento = nfceParaIni();
    documento.InfAdic.infCpl = "Linha 1\r\nLinha 2\nC:\\x41";
    const std::string ini = iniDe(documento);
    // CR, LF and the backslash itself become \x0D, \x0A and \x5C. Without the last one, the
    // literal C:\x41 in the value could be taken for an escape when read back.
    EXPECT_NE(ini.find("infCpl=Linha 1\\x0D\\x0ALinha 2\\x0AC:\\x5Cx41\r\n"), std::string::npos) << ini;

    gravar("quebra.ini", ini);
    ASSERT_TRUE(notas().LoadFromIni(caminho("quebra.ini")));
    EXPECT_EQ(notas()[0].NFe().InfAdic.infCpl, documento.InfAdic.infCpl);
    EXPECT_EQ(notas()[0].GerarNFeIni(), ini);
}

TEST_F(IdaVoltaIni, ListBeyondThreeDigitPositionsIsRefusedOnExport)
{
    TNFe documento = nfeParaIni();
    // Starts at the current count, so the list ends with exactly 1000 entries however many the
    // fixture brings.
    for (int i = documento.Cobr.Dup.Count(); i < 1000; ++i)
        documento.Cobr.Dup.New().nDup = std::to_string(i);
    NotaFiscal& nota = notas().Add();
    nota.NFe() = documento;
    nota.GerarXML();
    EXPECT_EQ(mensagemDe([&] { nota.GerarNFeIni(); }),
              "A lista Duplicata tem 1000 itens; o INI comporta no máximo 999.");

    // The index is zero-based, so this removes the thousandth entry. The 999 left are accepted,
    // and the last is written as section 999 because sections count from 1.
    nota.NFe().Cobr.Dup.Delete(999);
    EXPECT_NE(nota.GerarNFeIni().find("[Duplicata999]"), std::string::npos);
}

TEST_F(IdaVoltaIni, FileInWindows1252ReadsItsAccents)
{
    // The accents are single bytes, which do not form valid UTF-8 here. A C++ hex escape takes in
    // every hex digit that follows, so a letter from a to f right after one would need a split
    // literal.
    gravar("legado.ini", "[Emitente]\r\nxNome=Padaria S\xE3o Jo\xE3o\r\nxMun=S\xE3o Paulo\r\nUF=SP\r\n"
                         "[Produto001]\r\ncProd=1\r\nxProd=P\xE3o franc\xEAs\r\n");
    ASSERT_TRUE(notas().LoadFromIni(caminho("legado.ini")));
    const TNFe& n = notas()[0].NFe();
    EXPECT_EQ(n.Emit.xNome, "Padaria São João");
    EXPECT_EQ(n.Emit.EnderEmit.xMun, "São Paulo");
    EXPECT_EQ(n.Det[0].Prod.xProd, "Pão francês");
}

// A Brazilian locale built in a private folder, so the test needs no system set-up.
class LocaleBrasileiro {
public:
    explicit LocaleBrasileiro(const std::filesystem::path& pasta)
    {
        const std::string destino = (pasta / "pt_BR.UTF-8").string();
        if (runProgram({"localedef", "-i", "pt_BR", "-f", "UTF-8", destino}) != 0)
            return;
        // glibc searches LOCPATH for compiled locales, so it must be set before setlocale asks for
        // the name.
        setenv("LOCPATH", pasta.c_str(), 1);
        ativo_ = std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr;
        // Reached only after setlocale accepted the name, because std::locale throws for a name it
        // cannot load.
        if (ativo_)
            std::locale::global(std::locale("pt_BR.UTF-8"));
    }
    // Also runs when the test skips early, so later tests in the process do not inherit the
    // decimal comma or the private folder.
    ~LocaleBrasileiro()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool ativo() const { return ativo_; }

private:
    bool ativo_ = false;
};

TEST_F(IdaVoltaIni, OutputIsTheSameUnderTheBrazilianLocale)
{
    const TNFe documento = nfeComItensCompletos();
    // Must be produced before the locale object below exists, since it is the reference text.
    const std::string emC = iniDe(documento);
    LocaleBrasileiro brasileiro(pasta_);
    if (!brasileiro.ativo())
        GTEST_SKIP() << "Locale pt_BR.UTF-8 não pôde ser criado (localedef); comparação não executada.";
    // Proves that the comma is in force; otherwise the equalities below would hold without testing
    // anything.
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    EXPECT_EQ(iniDe(documento), emC);
    EXPECT_EQ(lida(emC).GerarNFeIni(), emC);
}

}  // namespace
}  // namespace qvx::test
