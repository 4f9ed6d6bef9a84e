/*
 * Checks the 44-digit access key of fiscal documents: building it, matching it against a
 * document's fields, validating it, reading its fields back and printing it in groups. Expected
 * keys are put together here from their fields, and a check digit worked out separately closes
 * them, so the code under test is not compared with itself. Tests of the numeric code replace the
 * process-wide random source with a scripted one for the life of an object. That object must be
 * gone before a test relies on the default source again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {
namespace {

// The check digit worked out here on its own: weight 2 for the rightmost of the 43 digits,
// rising to 9 and starting again at 2.
int digitoIndependente(const std::string& digitos43)
{
    // For 4118067839359200014655890000000604102819069 the weighted sum is 829; 829 % 11 is 4, so
    // the digit is 11 - 4 = 7. Remainders 0 and 1 would give 11 and 10, which do not fit one
    // digit, so both become 0.
    int soma = 0;
    for (std::size_t i = 0; i < digitos43.size(); ++i) {
        // Distance from the right end: the last digit has 0 and weight 2, the eighth from the
        // right has 7 and weight 9, and the ninth is back at 2.
        const std::size_t daDireita = digitos43.size() - 1 - i;
        soma += (digitos43[i] - '0') * static_cast<int>(2 + daDireita % 8);
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Closes a 43-digit body with a correct digit, so that a key refused in a test is refused for the
// field under test and not for its check digit.
std::string comDigito(const std::string& digitos43) { return digitos43 + std::to_string(digitoIndependente(digitos43)); }

// Scripted draws for the numeric code; restores the cryptographic source at the end.
class SorteioRoteirizado {
public:
    explicit SorteioRoteirizado(std::deque<std::uint32_t> valores) : valores_(std::move(valores))
    {
        // The source keeps a pointer to this object, so the object must stay where it was built
        // and outlive each draw made through it.
        DefinirFonteAleatoriaDFe([this](std::uint32_t limite) {
            EXPECT_EQ(limite, 99'999'999u);
            EXPECT_FALSE(valores_.empty()) << "more draws than scripted";
            // Calling front() on an empty deque is undefined, so an overrun records the failure
            // above and goes on with 42.
            const std::uint32_t v = valores_.empty() ? 42 : valores_.front();
            if (!valores_.empty())
                valores_.pop_front();
            ++sorteios;
            return v;
        });
    }
    // Without this the global source would go on calling a lambda whose object is gone.
    ~SorteioRoteirizado() { DefinirFonteAleatoriaDFe(nullptr); }
    int sorteios = 0;

private:
    std::deque<std::uint32_t> valores_;
};

// Each field of the tree against its place in the Id; the check digit is not the fields'.
TEST(ChaveAcesso, KeyAgreesWithTheFieldsPositionByPosition)
{
    // Only year and month enter the key, as 1806; the day and the time leave no trace in it.
    const TDateTime junho2018 = EncodeDateTime(2018, 6, 14, 10, 30);
    const std::string id = "NFe41180678393592000146558900000006041028190697";
    const auto confere = [&](std::string_view chave, int uf, TDateTime data, const char* cnpj, int modelo, int serie,
                             int numero, int tpEmis, int codigo) {
        return ChaveConfereComCampos(chave, uf, data, cnpj, modelo, serie, numero, tpEmis, codigo);
    };
    // The Id splits as NFe, 41, 1806, 78393592000146, 55, 890, 000000604, 1, 02819069 and the
    // digit 7. Punctuation in the CNPJ does not count against it.
    EXPECT_TRUE(confere(id, 41, junho2018, "78.393.592/0001-46", 55, 890, 604, 1, 2819069));
    EXPECT_TRUE(confere(id.substr(0, id.size() - 1) + "0", 41, junho2018, "78393592000146", 55, 890, 604, 1, 2819069));
    // From here each call changes a single argument, so a comparison that skipped that field would
    // show up as one failing line.
    EXPECT_FALSE(confere(id, 35, junho2018, "78393592000146", 55, 890, 604, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, EncodeDate(2018, 7, 1), "78393592000146", 55, 890, 604, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000147", 55, 890, 604, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000146", 65, 890, 604, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000146", 55, 891, 604, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000146", 55, 890, 605, 1, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000146", 55, 890, 604, 9, 2819069));
    EXPECT_FALSE(confere(id, 41, junho2018, "78393592000146", 55, 890, 604, 1, 2819068));
    // The last two calls pass a key cut to 30 characters and an empty one: they must give false,
    // not an exception.
    EXPECT_FALSE(confere(id.substr(0, 30), 41, junho2018, "78393592000146", 55, 890, 604, 1, 2819069));
    EXPECT_FALSE(confere("", 41, junho2018, "78393592000146", 55, 890, 604, 1, 2819069));
}

TEST(ChaveAcesso, BuildsTheFieldsAndTheCheckDigit)
{
    const TDateTime junho2018 = EncodeDateTime(2018, 6, 14, 10, 30);
    EXPECT_EQ(GerarChaveAcesso(41, junho2018, "78.393.592/0001-46", 890, 604, 1, 2819069, 55),
              "41180678393592000146558900000006041028190697");

    struct Caso {
        int uf, serie, numero, tpEmis, codigo, modelo;
        const char* documento;
        const char* campoDocumento;
    } casos[] = {
        {35, 1, 123, 1, 12345670, 65, "11222333000181", "11222333000181"},
        {35, 1, 123, 1, 12345670, 65, "11.222.333/0001-81", "11222333000181"},  // punctuation ignored
        {53, 920, 1, 9, 87654321, 55, "111.444.777-35", "00011144477735"},     // CPF issuer
        {12, 0, 999999999, 6, 1, 65, "1", "00000000000001"},
    };
    for (const auto& c : casos) {
        const std::string chave =
            GerarChaveAcesso(c.uf, EncodeDate(2024, 1, 31), c.documento, c.serie, c.numero, c.tpEmis, c.codigo, c.modelo);
        // The body takes 2+4+14+2+3+9+1+8 = 43 characters, well within the buffer. For the last
        // case it is 12, 2401, 00000000000001, 65, 000, 999999999, 6 and 00000001: a short
        // document is filled with zeros on the left to 14 digits, and building does not check its
        // digits.
        char esperado[64];
        std::snprintf(esperado, sizeof esperado, "%02d2401%s%02d%03d%09d%01d%08d", c.uf, c.campoDocumento, c.modelo,
                      c.serie, c.numero, c.tpEmis, c.codigo);
        // Stops here on a wrong length, since the comparison below would then say little.
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_EQ(chave, comDigito(esperado)) << c.documento;
    }
}

TEST(ChaveAcesso, CheckDigitOverManyKeys)
{
    // Keys of every state, series, number and code pattern; each digit recomputed here.
    int conferidas = 0;
    for (int uf : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51,
                   52, 53}) {
        for (int numero : {1, 9, 10, 12345, 99999999, 999999999}) {
            // The values derived from the number stay inside their fields: series 0 to 999,
            // emission type 1 to 9, code 10000000 to 99999998. None of the six numbers gives a
            // series from 910 to 969, where ValidarChave would look for a CPF and refuse this
            // CNPJ.
            const std::string chave = GerarChaveAcesso(uf, EncodeDate(2023, 12, 1), "11222333000181", numero % 1000,
                                                       numero, 1 + numero % 9, 10000000 + numero % 89999999, 65);
            EXPECT_EQ(chave.back() - '0', digitoIndependente(chave.substr(0, 43))) << chave;
            EXPECT_TRUE(ValidarChave(chave)) << chave;
            ++conferidas;
        }
    }
    // Guards the loops themselves: 27 states by 6 numbers make 162 keys, so a shortened list
    // cannot pass unnoticed.
    EXPECT_EQ(conferidas, 27 * 6);
}

TEST(ChaveAcesso, NumericCodeSpecialValues)
{
    const TDateTime data = EncodeDate(2024, 5, 2);
    // Offset 35 is what precedes the code: 2+4+14+2+3+9+1 digits. Requests of -2 and below, as
    // tried here, ask for a code of zeros and draw nothing.
    EXPECT_EQ(GerarChaveAcesso(35, data, "11222333000181", 1, 77, 1, -2, 65).substr(35, 8), "00000000");
    EXPECT_EQ(GerarChaveAcesso(35, data, "11222333000181", 1, 77, 1, -9, 65).substr(35, 8), "00000000");

    // 0 and -1 draw a code: the document number and the excluded codes are drawn again.
    for (int pedido : {0, -1}) {
        // 77 is the document number and the next four values are excluded codes, so the sixth
        // draw, 5550, is the first one accepted and is written as 00005550.
        SorteioRoteirizado sorteio({77, 11111111, 1234567, 0, 12345678, 5550});
        const std::string chave = GerarChaveAcesso(35, data, "11222333000181", 1, 77, 1, pedido, 65);
        EXPECT_EQ(chave.substr(35, 8), "00005550");
        EXPECT_EQ(sorteio.sorteios, 6);
        EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), 5550);
    }
}

TEST(ChaveAcesso, NumericCodeFromTheRandomSource)
{
    for (int excluido : CCodigosDFeInvalidos)
        EXPECT_FALSE(ValidarCodigoDFe(excluido, 1)) << excluido;
    // A code is also refused when it equals the document number, though 4321 is fine for any other
    // number such as 4320.
    EXPECT_FALSE(ValidarCodigoDFe(4321, 4321));
    EXPECT_TRUE(ValidarCodigoDFe(4321, 4320));

    // Every draw of the scripted source that is excluded or equal to the number is refused.
    std::deque<std::uint32_t> roteiro(CCodigosDFeInvalidos.begin(), CCodigosDFeInvalidos.end());
    // 500 is the number asked for below and is refused for that alone; 501 ends the search.
    roteiro.push_back(500);
    roteiro.push_back(501);
    {
        // The block ends the script before the loop below, which needs the default source.
        SorteioRoteirizado sorteio(roteiro);
        EXPECT_EQ(GerarCodigoDFe(500), 501);
        // 20 excluded codes, then 500, then 501: a change in the size of the table changes this
        // count.
        EXPECT_EQ(sorteio.sorteios, 22);
    }

    // The cryptographic source: codes in range, never the number nor an excluded value.
    for (int i = 0; i < 5000; ++i) {
        // Every seventh round passes 0 as the number. A random code meets the number very rarely,
        // so it is the scripted draws above that prove the redraw.
        const int numero = i % 7 == 0 ? 0 : i;
        const int codigo = GerarCodigoDFe(numero);
        // ASSERT rather than EXPECT, so a broken generator stops at the first bad code instead of
        // reporting thousands.
        ASSERT_GE(codigo, 0);
        ASSERT_LE(codigo, 99'999'998);
        ASSERT_NE(codigo, numero);
        ASSERT_TRUE(std::find(CCodigosDFeInvalidos.begin(), CCodigosDFeInvalidos.end(), codigo)
                    == CCodigosDFeInvalidos.end());
    }
}

TEST(ChaveAcesso, GerarDigito)
{
    int digito = -1;
    // A sum of 0 leaves remainder 0, the other case that gives digit 0.
    EXPECT_TRUE(GerarDigito(digito, std::string(43, '0')));
    EXPECT_EQ(digito, 0);
    EXPECT_TRUE(GerarDigito(digito, std::string(42, '0') + "6"));  // sum 12, remainder 1
    EXPECT_EQ(digito, 0);
    // Spaces are dropped before the digits are counted, so the printed grouping can be passed as
    // it is.
    EXPECT_TRUE(GerarDigito(digito, "4118 0678 3935 9200 0146 5589 0000 0006 0410 2819 069"));
    EXPECT_EQ(digito, 7);
    // A value other than 0 shows that the failed call really resets the output: 42 digits are one
    // too few.
    digito = 5;
    EXPECT_FALSE(GerarDigito(digito, std::string(42, '1')));
    EXPECT_EQ(digito, 0);
    // The result and the output part ways here: false for the length, yet the digit is still
    // filled in. Callers must look at the return value.
    EXPECT_FALSE(GerarDigito(digito, "4118067839359200014655890000000604102819069" "9"));
    EXPECT_EQ(digito, 7) << "more than 43 digits: computed from the first 43";
}

TEST(ChaveAcesso, Validation)
{
    const std::string valida = "41180678393592000146558900000006041028190697";
    EXPECT_TRUE(ValidarChave(valida));
    EXPECT_TRUE(ValidarChave("NFe" + valida));
    EXPECT_TRUE(ValidarChave(FormatarChaveAcesso(valida)));
    EXPECT_FALSE(ValidarChave("41180678393592000146558900000006041028190698")) << "check digit";
    EXPECT_FALSE(ValidarChave(valida.substr(0, 43)));
    EXPECT_FALSE(ValidarChave(valida + "1"));
    // From here the check digit is right for the altered body, so only the field named can cause
    // the refusal.
    EXPECT_FALSE(ValidarChave(comDigito("4118137839359200014655890000000604102819069"))) << "month 13";
    EXPECT_FALSE(ValidarChave(comDigito("4118007839359200014655890000000604102819069"))) << "month 00";
    EXPECT_FALSE(ValidarChave(comDigito("9918067839359200014655890000000604102819069"))) << "state 99";
    EXPECT_TRUE(ValidarChave(comDigito("9118067839359200014655890000000604102819069"))) << "state 91";
    EXPECT_FALSE(ValidarChave(comDigito("4118067839359200014755890000000604102819069"))) << "CNPJ check digits";
    // Series 910 to 969 carry a CPF in positions 10-20 instead of a CNPJ in 7-20.
    EXPECT_FALSE(ValidarChave(comDigito("4118067839359200014655920000000604102819069")));
    EXPECT_TRUE(ValidarChave(comDigito("4118060001114447773555920000000604102819069")));
    EXPECT_TRUE(ValidarChave(comDigito("4118060001114447773555919000000604102819069"))) << "series 919: a CPF";
    EXPECT_TRUE(ValidarChave(comDigito("4118060001114447773555910000000604102819069"))) << "series 910: a CPF";
    EXPECT_FALSE(ValidarChave(comDigito("4118060001114447773555909000000604102819069"))) << "series 909: a CNPJ";

    EXPECT_TRUE(ValidarAAMM("1812"));
    // Year 00 is accepted; the month must lie between 01 and 12 and the text must be four digits.
    EXPECT_TRUE(ValidarAAMM("0001"));
    EXPECT_FALSE(ValidarAAMM("1813"));
    EXPECT_FALSE(ValidarAAMM("181"));
    EXPECT_FALSE(ValidarAAMM("18a2"));
}

TEST(ChaveAcesso, FieldsOfNFeAndCFeKeys)
{
    const std::string nfe = "41180678393592000146558900000006041028190697";
    EXPECT_EQ(ExtrairModeloChaveAcesso(nfe), "55");
    EXPECT_EQ(ExtrairUFChaveAcesso(nfe), 41);
    EXPECT_EQ(ExtrairCNPJChaveAcesso(nfe), "78393592000146");
    EXPECT_EQ(ExtrairSerieChaveAcesso(nfe), 890);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(nfe), 1);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(nfe), 2819069);
    EXPECT_EQ(ExtrairDigitoChaveAcesso(nfe), 7);
    bool ok = false;
    EXPECT_EQ(StrToTpEmis(ok, std::to_string(ExtrairTipoEmissaoChaveAcesso(nfe))), teNormal);

    // CF-e: SAT series in 23-31, the CF-e number in 32-37, a six-digit code in 38-43.
    const std::string corpo = std::string("35") + "1907" + "11222333000181" + "59" + "900123456" + "000123" + "654321";
    const std::string cfe = comDigito(corpo);
    ASSERT_TRUE(ValidarChave(cfe));
    EXPECT_EQ(ExtrairModeloChaveAcesso(cfe), "59");
    EXPECT_EQ(ExtrairSerieChaveAcesso(cfe), 900123456);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(cfe), 654321);
    // The CF-e layout has no emission type, so 0 is returned.
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(cfe), 0);
    // A CF-e key that fails validation is read with the NF-e positions.
    const std::string cfeInvalida = corpo + std::to_string((digitoIndependente(corpo) + 1) % 10);
    EXPECT_EQ(ExtrairModeloChaveAcesso(cfeInvalida), "");
    EXPECT_EQ(ExtrairSerieChaveAcesso(cfeInvalida), 900);
    // Read with the NF-e layout, the code is 23654321, the last two digits of the number followed
    // by the real code, and the emission type is the 1 of 000123.
    EXPECT_EQ(ExtrairCodigoChaveAcesso(cfeInvalida), std::stoi(corpo.substr(35, 8)));
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(cfeInvalida), corpo[34] - '0');

    // Keys that are too short give 0 or whatever part of the field is there: positions 7 and 8 of
    // 12345678 are 78.
    EXPECT_EQ(ExtrairUFChaveAcesso(""), 0);
    EXPECT_EQ(ExtrairSerieChaveAcesso("1234"), 0);
    EXPECT_EQ(ExtrairCNPJChaveAcesso("12345678"), "78");
    EXPECT_EQ(ExtrairDigitoChaveAcesso("sem dígitos"), 0);
}

TEST(ChaveAcesso, Printing)
{
    const std::string impressa = FormatarChaveAcesso("41180678393592000146558900000006041028190697");
    EXPECT_EQ(impressa, "4118 0678 3935 9200 0146 5589 0000 0006 0410 2819 0697");
    // 44 digits and the 10 spaces between 11 groups.
    EXPECT_EQ(impressa.size(), 54u);
    // The prefix and the old spaces go before grouping, so formatting a printed key again changes
    // nothing.
    EXPECT_EQ(FormatarChaveAcesso("NFe " + impressa), impressa);
    EXPECT_EQ(FormatarChaveAcesso("123456789"), "1234 5678 9");
    EXPECT_EQ(FormatarChaveAcesso(""), "");
}

}  // namespace
}  // namespace qvx
