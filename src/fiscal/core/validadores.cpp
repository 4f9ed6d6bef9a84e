/*
 * Answers whether a single field value of a fiscal document is acceptable. The checks of document
 * numbers, GTIN and state registration hand the value to the validador functions, which return a
 * reason text, and keep only whether that text is empty. The others decide here, by searching
 * constant tables, by working out a weighted check digit, or by both in turn. Nothing is stored
 * between calls, so they can be called in any order.
 */
#include "fiscal/core/validadores.h"

#include <algorithm>
#include <string>

#include "fiscal/core/estados.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validador_documentos.h"
#include "fiscal/core/validador_ie.h"

namespace qvx {
namespace {

// Country codes accepted as they are, written with four digits.
constexpr std::string_view kPaises[] = {
    "0132", "7560", "0175", "0230", "0370", "0400", "0418", "0434", "0477", "0531", "0590", "0639", "0647",
    "0655", "0698", "0728", "0736", "0779", "0809", "0817", "0833", "0850", "0876", "0884", "2291", "0906",
    "0973", "0981", "1015", "1058", "1082", "1112", "0310", "1155", "1198", "1279", "1457", "1414", "1490",
    "1511", "1546", "1376", "1538", "7889", "1589", "1600", "1635", "5118", "7412", "1651", "1694", "1732",
    "1775", "8885", "1830", "1872", "1902", "1937", "1961", "1988", "1953", "1996", "2321", "7838", "2356",
    "2402", "6874", "2445", "2399", "2437", "2470", "2461", "2453", "2496", "2518", "2534", "2550", "2593",
    "8702", "2674", "2712", "1619", "2755", "2810", "2852", "2895", "2917", "2933", "2976", "3018", "3050",
    "3093", "3131", "3174", "1504", "3379", "3255", "3298", "3344", "3310", "3417", "3450", "3514", "3557",
    "3573", "3611", "3654", "3727", "3697", "3751", "3794", "3832", "3867", "3913", "3999", "1508", "3964",
    "4030", "4111", "4200", "4235", "4260", "4278", "4316", "4340", "4383", "4405", "4421", "4456", "4472",
    "4499", "4502", "4525", "4553", "4588", "4618", "4642", "4677", "3595", "4723", "4740", "4766", "4774",
    "4855", "4880", "4936", "0930", "4995", "4901", "5053", "4944", "4952", "4979", "4985", "5010", "5070",
    "5088", "5177", "5215", "5258", "5282", "5312", "5355", "5380", "5428", "5487", "5568", "5665", "5738",
    "5754", "5800", "5452", "5762", "5860", "5894", "5932", "5991", "6033", "6114", "6076", "6238", "6254",
    "6289", "6408", "6475", "6602", "6700", "6750", "6769", "6858", "6781", "6777", "6904", "6912", "6971",
    "7102", "7153", "6955", "7005", "7056", "7285", "7358", "7370", "7315", "7447", "7480", "7501", "7544",
    "7595", "7641", "7676", "7706", "7722", "7765", "7803", "7919", "7820", "7951", "8001", "8109", "8052",
    "8150", "8206", "8230", "8249", "8273", "8281", "8311", "8338", "8451", "8478", "5517", "8486", "8508",
    "8583", "8630", "8664", "8737", "8907", "6653",
};
// Adding or removing a code means changing this count too. The codes are not in ascending order,
// so a binary search would miss some.
static_assert(std::size(kPaises) == 240);

// Municipal service list: item and two-digit subitem.
constexpr int kListaServicos[] = {
    101, 102, 103, 104, 105, 106, 107, 108, 201, 302, 303, 304, 305, 401, 402, 403, 404, 405, 406, 407, 408,
    409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 501, 502, 503, 504, 505, 506,
    507, 508, 509, 601, 602, 603, 604, 605, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713,
    716, 717, 718, 719, 720, 721, 722, 801, 802, 901, 902, 903, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
    1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210,
    1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402, 1403, 1404, 1405, 1406,
    1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510,
    1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702, 1703, 1704, 1705, 1706, 1708, 1709,
    1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719, 1720, 1721, 1722, 1723, 1724, 1801, 1901,
    2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502, 2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101,
    3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901, 4001,
};
// An entry is item times 100 plus subitem: 1706 is item 17, subitem 06. The numbers have gaps,
// 1707 being one, so a range test could not replace the list.
static_assert(std::size(kListaServicos) == 193);

// Municipality codes whose check digit does not follow the rule.
constexpr int kMunicipiosExcecao[] = {
    2201919, 2202251, 2201988, 2611533, 3117836, 3152131, 4305871, 5203939, 5203962,
};

template <class T, std::size_t N>
bool contains(const T (&list)[N], const T& value)
{
    // Both arguments must give the same T, which is why ValidarCodigoPais wraps its std::string in
    // a string_view first.
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace

bool ValidarCNPJ(std::string_view numero) { return validador::CNPJ(numero).empty(); }
bool ValidarCPF(std::string_view numero) { return validador::CPF(numero).empty(); }
bool ValidarCNPJouCPF(std::string_view numero) { return validador::CNPJouCPF(numero).empty(); }
bool ValidarGTIN(std::string_view numero) { return validador::GTIN(numero).empty(); }
bool ValidarPrefixoGTIN(std::string_view numero) { return validador::PrefixoGTIN(numero).empty(); }
bool ValidarIE(std::string_view IE, std::string_view UF) { return validador::IE(IE, UF).empty(); }

bool ValidarISUF(std::string_view ISUF)
{
    std::string d;
    for (char c : ISUF) {
        if (c == '.' || c == '-' || c == '/' || c == ' ')
            continue;
        if (c < '0' || c > '9')
            return false;
        d.push_back(c);
    }
    // Digits after the ninth are accepted and take no part in the sum.
    if (d.size() < 9)
        return false;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (d[i] - '0') * (9 - i);
    // For 10000000 the sum is 9, so the digit is 11 - 9 = 2 and 100000002 passes. A remainder of 0
    // or 1 gives 11 or 10, which do not fit one digit and become 0.
    int dv = 11 - soma % 11;
    if (dv > 9)
        dv = 0;
    return d[8] - '0' == dv;
}

bool ValidarMunicipio(int Municipio)
{
    if (Municipio == 9999999)
        return true;
    const std::string texto = std::to_string(Municipio);
    // A listed code closes its first six digits to the general rule: with 220191 only 2201919
    // passes, although the rule would give 2201911.
    for (int excecao : kMunicipiosExcecao)
        if (texto.size() >= 6 && std::to_string(excecao).compare(0, 6, texto, 0, 6) == 0)
            return contains(kMunicipiosExcecao, Municipio);
    if (texto.size() != 7 || !ValidarCodigoUF(std::stoi(texto.substr(0, 2))) || texto.substr(2, 4) == "0000")
        return false;
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        // A product of two digits counts as the sum of its digits: for 355030 the parts are 3, 1,
        // 5, 0, 3 and 0, together 12, and the check digit is 8.
        const int produto = (texto[i] - '0') * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int dv = soma % 10 == 0 ? 0 : 10 - soma % 10;
    return texto[6] - '0' == dv;
}

std::int16_t ValidarCodigoPais(int iPais)
{
    std::string codigo = std::to_string(iPais);
    // Only the last four digits count: 132 becomes "0132" and 11058 becomes "1058".
    codigo = codigo.size() >= 4 ? codigo.substr(codigo.size() - 4) : std::string(4 - codigo.size(), '0') + codigo;
    if (contains(kPaises, std::string_view(codigo)))
        return 1;
    // A negative number of up to three digits still has its "-" among these four characters and
    // ends here.
    if (!StrIsNumber(codigo))
        return -1;
    const int soma = (codigo[0] - '0') * 4 + (codigo[1] - '0') * 3 + (codigo[2] - '0') * 2;
    const int resto = soma % 11;
    const int quarto = codigo[3] - '0';
    // For 1007 the sum is 4, so the fourth digit must be 11 - 4 = 7; the code is not in the table,
    // hence 0 and not 1. A remainder of 0 or 1 would ask for 11 or 10, so there the digit has to
    // be 0.
    if (resto < 2 && quarto == 0)
        return 0;
    return quarto == 11 - resto ? 0 : -1;
}

bool ValidarCListServ(int cListServ) { return contains(kListaServicos, cListServ); }

bool ValidarMod(int modelo, double versao) { return versao < 4.0 ? modelo == 1 : modelo == 1 || modelo == 2; }

bool ValidarNumeros(std::string_view s) { return StrIsNumber(s); }

}  // namespace qvx
