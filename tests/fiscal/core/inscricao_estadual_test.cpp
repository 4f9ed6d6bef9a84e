/*
 * Checks the validation of Brazilian state registrations by feeding it a table of numbers, each
 * with its state and the verdict expected. The first test runs the whole table through ValidarIE,
 * asks validador::IE for the reason of each rejected number and counts the states met on either
 * side. The second covers what does not hang on one state's digits: the exempt word, empty text,
 * unknown states and the exact error texts. The tests share nothing but the constant table, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fiscal/core/validador_ie.h"
#include "fiscal/core/validadores.h"

namespace qvx {
namespace {

// One row of the table. The number is given with or without its punctuation, as both forms must be
// accepted: AC has "01.004.823/001-12" and the bare "0123456789192".
struct Caso {
    const char* uf;
    const char* ie;
    bool valida;
    // Printed only when the verdict is not the expected one. The default lets a plain valid row
    // stop after three values.
    const char* porque = "";
};

// Valid registrations are the examples the states publish with their rules, plus numbers
// whose digits were worked out by hand for the branches the examples do not reach; each
// invalid one breaks one rule.
const Caso kCasos[] = {
    {"AC", "01.004.823/001-12", true},
    {"AC", "0123456789192", true},
    {"AC", "0100482300113", false, "second digit"},
    {"AC", "0100482300102", false, "first digit"},
    {"AC", "0200482300194", false, "right digits, but must begin with 01"},
    {"AC", "010048230011", false, "12 digits"},

    {"AL", "24000004-8", true},
    {"AL", "248123459", true},
    {"AL", "240000049", false, "digit"},
    {"AL", "250000040", false, "right digit, but must begin with 24"},

    {"AP", "030123459", true, "first range: constant 5"},
    {"AP", "030170071", true, "second range: remainder 0 gives 1"},
    {"AP", "030195004", true, "above the ranges"},
    {"AP", "030170070", false, "second range wants 1"},
    {"AP", "040123456", false, "right digit, but must begin with 03"},

    {"AM", "04.145.871-0", true},
    {"AM", "071234560", true},
    {"AM", "041458711", false, "digit"},
    {"AM", "04145871", false, "8 digits"},

    {"BA", "123456-63", true, "8 digits, modulus 10"},
    {"BA", "612345-57", true, "8 digits, modulus 11"},
    {"BA", "1000003-06", true, "9 digits, modulus 10"},
    {"BA", "063456720", true, "9 digits, modulus 11 by the second digit"},
    {"BA", "765432188", true, "9 digits, modulus 11"},
    {"BA", "12345664", false, "second digit"},
    {"BA", "12345673", false, "first digit"},
    {"BA", "61234567", false, "modulus 10 digits where 11 applies"},
    {"BA", "1234566", false, "7 digits"},

    {"CE", "06000001-5", true},
    {"CE", "061234567", true},
    {"CE", "060000016", false, "digit"},

    {"DF", "07300001001-09", true},
    {"DF", "0712345678980", true},
    {"DF", "0812345600171", true, "newer registrations begin with 08"},
    {"DF", "0730000100108", false, "second digit"},
    {"DF", "0630000100129", false, "right digits, but must begin with 07 or 08"},

    {"ES", "99999999-0", true},
    {"ES", "082111103", true},
    {"ES", "082111104", false, "digit"},

    {"GO", "10.987.654-7", true},
    {"GO", "101031051", true, "remainder 1 inside the special range gives 1"},
    {"GO", "101200030", true, "remainder 1 outside it gives 0"},
    {"GO", "110944020", true, "registered with digit 0 ..."},
    {"GO", "110944021", true, "... and with digit 1"},
    {"GO", "101031050", false, "special range wants 1"},
    {"GO", "109876548", false, "digit"},
    {"GO", "129876542", false, "right digit, but must begin with 10, 11, 15 or 20-29"},

    {"MA", "12000038-5", true},
    {"MA", "121043762", true},
    {"MA", "120000386", false, "digit"},
    {"MA", "130000388", false, "right digit, but must begin with 12"},

    {"MT", "0013000001-9", true},
    {"MT", "130000019", true, "leading zeros left out"},
    {"MT", "00132456788", true},
    {"MT", "00130000018", false, "digit"},
    {"MT", "19", false, "too short to pad"},

    {"MS", "283105801", true},
    {"MS", "500000018", true, "newer registrations begin with 50"},
    {"MS", "283105802", false, "digit"},
    {"MS", "273105809", false, "right digit, but must begin with 28 or 50"},

    {"MG", "062.307.904/0081", true},
    {"MG", "4336123450143", true},
    {"MG", "0623079040091", false, "first digit"},
    {"MG", "0623079040082", false, "second digit"},
    {"MG", "062307904008", false, "12 digits"},

    {"PA", "15-999999-5", true},
    {"PA", "151585423", true},
    {"PA", "159999996", false, "digit"},
    {"PA", "169999998", false, "right digit, but must begin with 15"},

    {"PB", "06000001-5", true},
    {"PB", "161487386", true},
    {"PB", "161487387", false, "digit"},

    {"PR", "123.45678-50", true},
    {"PR", "9023322355", true},
    {"PR", "1234567851", false, "second digit"},
    {"PR", "1234567860", false, "first digit"},

    {"PE", "0321418-40", true, "current nine-digit form"},
    {"PE", "123456797", true},
    {"PE", "18.1.001.0000004-9", true, "former fourteen-digit form"},
    {"PE", "032141841", false, "second digit"},
    {"PE", "18100100000048", false, "digit of the former form"},
    {"PE", "0321418400", false, "10 digits"},

    {"PI", "012345679", true},
    {"PI", "193016567", true},
    {"PI", "012345678", false, "digit"},

    {"RJ", "99.999.99-3", true},
    {"RJ", "78543213", true},
    {"RJ", "99999994", false, "digit"},
    {"RJ", "999999930", false, "9 digits"},

    {"RN", "20.040.040-1", true},
    {"RN", "20.0.040.040-0", true, "ten-digit form"},
    {"RN", "200567896", true},
    {"RN", "200400402", false, "digit"},
    {"RN", "210400404", false, "right digit, but must begin with 20"},

    {"RS", "224/3658792", true},
    {"RS", "0960123458", true},
    {"RS", "2243658793", false, "digit"},

    {"RO", "0000000062521-3", true, "current fourteen-digit form"},
    {"RO", "12345678901231", true},
    {"RO", "101.62521-3", true, "former nine-digit form"},
    {"RO", "00000000625214", false, "digit"},
    {"RO", "101625214", false, "digit of the former form"},

    {"RR", "24006628-1", true},
    {"RR", "240082668", true},
    {"RR", "240066282", false, "digit"},
    {"RR", "250066283", false, "right digit, but must begin with 24"},

    {"SC", "251.040.852", true},
    {"SC", "251040853", false, "digit"},

    {"SP", "110.042.490.114", true},
    {"SP", "123456785120", true},
    {"SP", "P-01100424.3/002", true, "rural producer"},
    {"SP", "p011004243002", true, "rural producer, lower-case mark"},
    {"SP", "110042490115", false, "second digit"},
    {"SP", "110042491114", false, "first digit"},
    {"SP", "P011004244002", false, "rural producer's digit"},
    {"SP", "X011004243002", false, "other letters are no mark"},

    {"SE", "27123456-3", true},
    {"SE", "270512349", true},
    {"SE", "271234564", false, "digit"},

    {"TO", "29.01.022783-6", true, "former eleven-digit form"},
    {"TO", "29031234569", true},
    {"TO", "290227836", true, "nine-digit form"},
    {"TO", "29040227836", false, "right digit, but company type 04 does not exist"},
    {"TO", "29010227837", false, "digit"},
    {"TO", "290227837", false, "digit of the nine-digit form"},
};

// A state's rows work as a set: an invalid row should break a single rule, so that a wrong verdict
// points at that rule. AL's "250000040" has the right digit and fails only because it does not
// begin with 24.
TEST(InscricaoEstadual, ValidAndInvalidPerState)
{
    // The sets hold std::string and not the table's pointers, which would be compared by address.
    // Repeated states then collapse by content, so the sizes count distinct states and not rows.
    std::set<std::string> comValida, comInvalida;
    for (const auto& c : kCasos) {
        // EXPECT and not ASSERT, so one wrong row does not hide the rows after it. State and
        // number go into the message because the loop gives the failure no other name.
        EXPECT_EQ(ValidarIE(c.ie, c.uf), c.valida) << c.uf << " " << c.ie << " " << c.porque;
        // The two entry points must agree: whatever ValidarIE refuses has a text in validador::IE.
        // The wording is left open here, since it depends on the rule broken.
        if (!c.valida) {
            EXPECT_FALSE(validador::IE(c.ie, c.uf).empty()) << "a rejected registration names its reason";
        }
        (c.valida ? comValida : comInvalida).insert(c.uf);
    }
    // 27 is the 26 states plus the Federal District. The count guards the table itself: a state
    // whose last valid row is deleted makes this fail, although all the remaining rows still pass.
    EXPECT_EQ(comValida.size(), 27u) << "every state has a valid case";
    EXPECT_EQ(comInvalida.size(), 27u) << "every state has an invalid case";
}

TEST(InscricaoEstadual, CommonRules)
{
    // The exempt word has no digits to check and stands for any of the states; the next line shows
    // that blanks around it and its letter case do not matter.
    EXPECT_TRUE(ValidarIE("ISENTO", "SP"));
    EXPECT_TRUE(ValidarIE(" isento ", "BA"));
    EXPECT_FALSE(ValidarIE("", "SP"));
    // This number is valid for SP, so only the state can cause the refusal. The next line shows
    // that, unlike the exempt word, the state's letters must be upper case.
    EXPECT_FALSE(ValidarIE("110042490114", "XX"));
    EXPECT_FALSE(ValidarIE("110042490114", "sp"));
    // Eleven right digits and a letter in the last place: the length is right for SP, but the text
    // is refused.
    EXPECT_FALSE(ValidarIE("11004249011A", "SP"));
    // A valid registration of one state is not one of another.
    EXPECT_FALSE(ValidarIE("110042490114", "RJ"));
    // Callers see these texts, so they are pinned word for word. The last digit should be 4, as in
    // 110042490114, and the length is right, so the digit message is the one expected.
    EXPECT_EQ(validador::IE("110042490115", "SP"), "Dígito verificador da Inscrição Estadual inválido");
    // With 11 characters instead of 12 the length message comes instead, and it names the state.
    EXPECT_EQ(validador::IE("11004249011", "SP"), "Tamanho da Inscrição Estadual inválido para a UF SP");
}

}  // namespace
}  // namespace qvx
