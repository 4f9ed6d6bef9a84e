#include <gtest/gtest.h>

#include "fiscal/core/validador_documentos.h"
#include "fiscal/core/validadores.h"

namespace qvx {
namespace {

struct Caso {
    const char* texto;
    bool valido;
};

TEST(Validadores, CnpjCpf)
{
    const Caso cnpj[] = {
        {"11.222.333/0001-81", true}, {"11222333000181", true}, {"78393592000146", true},
        {"11.222.333/0001-80", false}, {"11.222.333/0001-91", false}, {"1122233300018", false},
        {"112223330001811", false}, {"00000000000000", false}, {"", false},
    };
    for (const auto& c : cnpj)
        EXPECT_EQ(ValidarCNPJ(c.texto), c.valido) << c.texto;
    const Caso cpf[] = {
        {"111.444.777-35", true}, {"11144477735", true}, {"529.982.247-25", true},
        {"111.444.777-36", false}, {"111.444.777-45", false}, {"111.111.111-11", false},
        {"1114447773", false}, {"", false},
    };
    for (const auto& c : cpf)
        EXPECT_EQ(ValidarCPF(c.texto), c.valido) << c.texto;
    // More than 11 digits is judged as a CNPJ, up to 11 as a CPF.
    EXPECT_TRUE(ValidarCNPJouCPF("11.222.333/0001-81"));
    EXPECT_TRUE(ValidarCNPJouCPF("111.444.777-35"));
    EXPECT_FALSE(ValidarCNPJouCPF("011144477735"));
    EXPECT_FALSE(ValidarCNPJouCPF(""));
    EXPECT_EQ(validador::CNPJ("11222333000180"), "CNPJ inválido: dígito verificador incorreto");
}

TEST(Validadores, Gtin)
{
    const Caso gtin[] = {
        {"7891000315507", true}, {"78912342", true}, {"012345678905", true}, {"07891000315507", true},
        {"17891000315504", true},
        {"7891000315508", false}, {"78912343", false}, {"789100031550A", false},
        {"SEM GTIN", false}, {"", false}, {"123456789", false},
    };
    for (const auto& c : gtin)
        EXPECT_EQ(ValidarGTIN(c.texto), c.valido) << c.texto;
}

TEST(Validadores, GtinPrefix)
{
    const Caso prefixos[] = {
        {"7891000315507", true},   // 789: Brazil
        {"7898600000017", true},
        {"012345678905", true},    // GTIN-12 of the United States and Canada
        {"9788575225639", true},   // ISBN
        {"17891000315504", true},  // GTIN-14: the prefix follows the packaging indicator
        {"78912342", true},        // GTIN-8
        {"96012345", true},        // GTIN-8 range of the GS1 office
        {"2000000000015", false},  // restricted circulation (in-store codes)
        {"212345678909", false},   // GTIN-12 of restricted circulation
        {"9801234567892", false},  // refund receipts
        {"0501234567890", false},  // coupons
        {"01234565", false},       // GTIN-8 velocity code
        {"21234569", false},       // GTIN-8 in-store
        {"44123451", false},       // unassigned
    };
    for (const auto& c : prefixos)
        EXPECT_EQ(ValidarPrefixoGTIN(c.texto), c.valido) << c.texto;
}

TEST(Validadores, Suframa)
{
    const Caso casos[] = {
        {"100123457", true}, {"10.0123.45-7", true}, {"200000020", true},  // 11 - 0 gives 0
        {"1001234570", true},  // beyond the ninth digit nothing is checked
        {"100123458", false}, {"10012345", false}, {"10012345A", false}, {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarISUF(c.texto), c.valido) << c.texto;
}

TEST(Validadores, Municipio)
{
    const std::pair<int, bool> casos[] = {
        {3550308, true},  {3304557, true},  {5300108, true}, {4106902, true},
        {9999999, true},                                     // abroad
        {2201919, true},  {2202251, true},  {5203962, true}, // digits outside the rule, listed
        {2201911, false},                                    // another code of the listed 220191
        {3550307, false},                                    // wrong digit
        {3500001, false},                                    // digits 3-6 "0000"
        {9950308, false},                                    // no state 99
        {355030, false},  {0, false},       {-3550308, false},
    };
    for (const auto& [codigo, valido] : casos)
        EXPECT_EQ(ValidarMunicipio(codigo), valido) << codigo;
}

TEST(Validadores, CodigoPais)
{
    EXPECT_EQ(ValidarCodigoPais(1058), 1);   // Brazil, in the table
    EXPECT_EQ(ValidarCodigoPais(132), 1);    // written 0132
    EXPECT_EQ(ValidarCodigoPais(1236), 0);   // outside the table, right digit
    EXPECT_EQ(ValidarCodigoPais(5550), 0);   // remainder 1 with a final 0
    EXPECT_EQ(ValidarCodigoPais(1235), -1);  // wrong digit
    EXPECT_EQ(ValidarCodigoPais(5551), -1);
    EXPECT_EQ(ValidarCodigoPais(91058), 1);  // a longer code keeps its last four digits
}

TEST(Validadores, ListaServicosModeloNumeros)
{
    for (int codigo : {101, 108, 1401, 1708, 1724, 4001})
        EXPECT_TRUE(ValidarCListServ(codigo)) << codigo;
    for (int codigo : {0, 109, 301, 714, 1707, 4002})
        EXPECT_FALSE(ValidarCListServ(codigo)) << codigo;

    EXPECT_TRUE(ValidarMod(1, 3.10));
    EXPECT_FALSE(ValidarMod(2, 3.10));
    EXPECT_TRUE(ValidarMod(2, 4.00));
    EXPECT_FALSE(ValidarMod(3, 4.00));

    EXPECT_TRUE(ValidarNumeros("0123"));
    EXPECT_FALSE(ValidarNumeros(""));
    EXPECT_FALSE(ValidarNumeros("12.3"));
}

}  // namespace
}  // namespace qvx
