/*
 * Validates a state registration by the rule of its state: length, sometimes a fixed prefix or
 * number range, then one or two check digits. The entry point at the end picks the rule by state
 * code, trims the text, accepts the exemption word, strips punctuation and turns the rule's result
 * into a Portuguese message. Rules receive only digits, plus a leading "P" for São Paulo, and
 * index them without bounds checks, so each must test the length before summing. Most weighted
 * sums go through a few shared remainder helpers, so a change to one of these affects several
 * states.
 */
#include "fiscal/core/validador_ie.h"

#include <map>

#include "fiscal/core/texto_util.h"

namespace qvx::validador {
namespace {

enum class Result { Ok, Length, Format, CheckDigit };

int digitoIE(char c) { return c - '0'; }

// Reads as many digits as there are weights, starting at `from`; the caller must have made sure
// that the text is long enough.
int weightedSum(std::string_view d, std::initializer_list<int> weights, std::size_t from = 0)
{
    int sum = 0;
    std::size_t i = from;
    for (int w : weights)
        sum += digitoIE(d[i++]) * w;
    return sum;
}

// The most common state rule: remainder 0 or 1 gives 0, otherwise 11 - remainder.
int mod11(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 - remainder, and the values 10 and 11 drop ten (RO and the old PE form).
int mod11MinusTen(int sum)
{
    // Remainder 0 gives 11 and so 1, and remainder 1 gives 10 and so 0. This differs from mod11
    // only at remainder 0, where that one gives 0.
    const int dv = 11 - sum % 11;
    return dv >= 10 ? dv - 10 : dv;
}

long long number(std::string_view d) { return StrToInt64Def(d, -1); }

// A text shorter than a prefix simply doesn't match, since substr clips at the end of the view.
bool startsWithAny(std::string_view d, std::initializer_list<std::string_view> prefixes)
{
    for (auto p : prefixes)
        if (d.substr(0, p.size()) == p)
            return true;
    return false;
}

Result checkLast(std::string_view d, int expected) { return digitoIE(d.back()) == expected ? Result::Ok : Result::CheckDigit; }

// Nine digits, weights 9 to 2 over the first eight, the common remainder rule.
Result nineDigits(std::string_view d, std::initializer_list<std::string_view> prefixes = {})
{
    // An empty prefix list accepts any start.
    if (d.size() != 9)
        return Result::Length;
    if (prefixes.size() > 0 && !startsWithAny(d, prefixes))
        return Result::Format;
    return checkLast(d, mod11(weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

// Thirteen digits with two check digits (AC and DF).
Result thirteenTwoDigits(std::string_view d, std::initializer_list<std::string_view> prefixes)
{
    if (d.size() != 13)
        return Result::Length;
    if (!startsWithAny(d, prefixes))
        return Result::Format;
    const int dv1 = mod11(weightedSum(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The twelfth weight falls on the first check digit as typed, so an error there is caught by
    // the comparison with dv1.
    const int dv2 = mod11(weightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return digitoIE(d[11]) == dv1 && digitoIE(d[12]) == dv2 ? Result::Ok : Result::CheckDigit;
}

// Sum times ten, modulo 11, with 10 giving 0 (AL and RN).
int timesTenMod11(int sum)
{
    // Ten is -1 modulo 11, so this yields 11 minus the remainder, as mod11 does: a sum of 103
    // gives 1030 % 11 = 7, and 103 % 11 = 4 leaves 7 as well.
    const int r = sum * 10 % 11;
    return r == 10 ? 0 : r;
}

Result AC(std::string_view d) { return thirteenTwoDigits(d, {"01"}); }

Result AL(std::string_view d)
{
    if (d.size() != 9)
        return Result::Length;
    if (!startsWithAny(d, {"24"}))
        return Result::Format;
    return checkLast(d, timesTenMod11(weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

Result AP(std::string_view d)
{
    if (d.size() != 9)
        return Result::Length;
    if (!startsWithAny(d, {"03"}))
        return Result::Format;
    // The range of the number fixes a constant added to the sum and the digit used when
    // the result is 11.
    const long long n = number(d.substr(0, 8));
    // Numbers outside both ranges keep 0 for the constant and the substitute digit.
    int p = 0, whenEleven = 0;
    if (n >= 3000001 && n <= 3017000)
        p = 5, whenEleven = 0;
    else if (n >= 3017001 && n <= 3019022)
        p = 9, whenEleven = 1;
    // For 03012345 the weighted sum is 74 and the constant 5; 79 % 11 = 2 gives the digit 9. The
    // result runs from 1 to 11, so 10 and 11 need a replacement.
    int dv = 11 - (p + weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = whenEleven;
    return checkLast(d, dv);
}

Result AM(std::string_view d)
{
    if (d.size() != 9)
        return Result::Length;
    const int sum = weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2});
    // The two branches differ only for a sum of 0: the first expects 11, which no digit equals, so
    // nine zeros are rejected, while mod11 would accept them.
    return checkLast(d, sum < 11 ? 11 - sum : mod11(sum));
}

Result BA(std::string_view d)
{
    if (d.size() != 8 && d.size() != 9)
        return Result::Length;
    // The first digit (eight-digit numbers) or the second (nine-digit) picks the modulus.
    const bool nine = d.size() == 9;
    const char selector = nine ? d[1] : d[0];
    // The digits 6, 7 and 9 select modulus 11.
    const bool modulus10 = std::string_view("0123458").find(selector) != std::string_view::npos;
    const auto checkDigit = [modulus10](int sum) {
        if (modulus10) {
            const int r = sum % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return mod11(sum);
    };
    const std::size_t body = nine ? 7 : 6;
    // The second check digit comes first, over the body; the first one over the body and it.
    std::string withSecond(d.substr(0, body));
    int sum2 = 0;
    // Weights fall from body + 1 to 2, and in the next loop from body + 2 to 2, which lets one
    // loop serve both lengths.
    for (std::size_t i = 0; i < body; ++i)
        sum2 += digitoIE(d[i]) * static_cast<int>(body + 1 - i);
    const int dv2 = checkDigit(sum2);
    withSecond.push_back(static_cast<char>('0' + dv2));
    int sum1 = 0;
    for (std::size_t i = 0; i <= body; ++i)
        sum1 += digitoIE(withSecond[i]) * static_cast<int>(body + 2 - i);
    const int dv1 = checkDigit(sum1);
    return digitoIE(d[body]) == dv1 && digitoIE(d[body + 1]) == dv2 ? Result::Ok : Result::CheckDigit;
}

Result DF(std::string_view d) { return thirteenTwoDigits(d, {"07", "08"}); }

Result GO(std::string_view d)
{
    if (d.size() != 9)
        return Result::Length;
    if (!startsWithAny(d, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return Result::Format;
    const long long n = number(d.substr(0, 8));
    if (n == 11094402)  // registered with either digit
        return d[8] == '0' || d[8] == '1' ? Result::Ok : Result::CheckDigit;
    const int r = weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // Remainder 1 would give 10, which is no digit; it becomes 1 inside the number range below and
    // 0 outside it.
    int dv = 11 - r;
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = n >= 10103105 && n <= 10119997 ? 1 : 0;
    return checkLast(d, dv);
}

Result MT(std::string_view d)
{
    // Eleven digits; registrations written without their leading zeros are padded.
    if (d.size() < 9 || d.size() > 11)
        return Result::Length;
    // The weights are aligned to eleven digits, so a shorter number must be padded before summing.
    // 130000019 becomes 00130000019, whose sum of 35 leaves remainder 2 and gives the digit 9.
    const std::string p = PadLeft(d, 11, U'0');
    return checkLast(p, mod11(weightedSum(p, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

Result MG(std::string_view d)
{
    if (d.size() != 13)
        return Result::Length;
    // First digit: a "0" goes in after the municipality (digits 1-3); weights 1, 2, 1, 2, ...
    // and the digits of every product are added up; the digit completes the next ten.
    const std::string first = std::string(d.substr(0, 3)) + "0" + std::string(d.substr(3, 8));
    int sum = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Adding tens and units keeps a two-digit product from counting whole: 5 * 2 = 10 adds 1.
        // The body 00123456789 becomes 001023456789, sums to 42 and needs 8 to reach 50.
        const int product = digitoIE(first[i]) * (i % 2 == 0 ? 1 : 2);
        sum += product / 10 + product % 10;
    }
    const int dv1 = (10 - sum % 10) % 10;
    // Runs over the original twelve digits, without the inserted zero but with the first check
    // digit. For 001234567898 the sum is 271, the remainder 7 and the digit 4.
    const int dv2 = mod11(weightedSum(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return digitoIE(d[11]) == dv1 && digitoIE(d[12]) == dv2 ? Result::Ok : Result::CheckDigit;
}

Result PR(std::string_view d)
{
    if (d.size() != 10)
        return Result::Length;
    // For 12345678 the sum is 138, remainder 6, digit 5; with that 5 included the second sum is
    // 166, remainder 1, digit 0.
    const int dv1 = mod11(weightedSum(d, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int dv2 = mod11(weightedSum(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return digitoIE(d[8]) == dv1 && digitoIE(d[9]) == dv2 ? Result::Ok : Result::CheckDigit;
}

Result PE(std::string_view d)
{
    if (d.size() == 9) {
        // The first sum stops before both check digits and the second takes in the first of them:
        // 0321418 sums to 73 and gives 4, then 03214184 sums to 100 and gives 0.
        const int dv1 = mod11(weightedSum(d, {8, 7, 6, 5, 4, 3, 2}));
        const int dv2 = mod11(weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2}));
        return digitoIE(d[7]) == dv1 && digitoIE(d[8]) == dv2 ? Result::Ok : Result::CheckDigit;
    }
    if (d.size() == 14)  // the former fourteen-digit registration
        return checkLast(d, mod11MinusTen(weightedSum(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})));
    return Result::Length;
}

Result RJ(std::string_view d)
{
    if (d.size() != 8)
        return Result::Length;
    return checkLast(d, mod11(weightedSum(d, {2, 7, 6, 5, 4, 3, 2})));
}

Result RN(std::string_view d)
{
    if (d.size() != 9 && d.size() != 10)
        return Result::Length;
    if (!startsWithAny(d, {"20"}))
        return Result::Format;
    // The longer form puts one more weight, 10, in front; the last eight weights are the same in
    // both.
    const int sum = d.size() == 9 ? weightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2})
                                  : weightedSum(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    return checkLast(d, timesTenMod11(sum));
}

Result RS(std::string_view d)
{
    if (d.size() != 10)
        return Result::Length;
    return checkLast(d, mod11(weightedSum(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

Result RO(std::string_view d)
{
    // The sum starts at the fourth digit, so the three municipality digits are not covered by the
    // check digit. The digits 62521 sum to 74, remainder 8, digit 3.
    if (d.size() == 9)  // the former form: municipality, five digits and the check digit
        return checkLast(d, mod11MinusTen(weightedSum(d, {6, 5, 4, 3, 2}, 3)));
    if (d.size() == 14)
        return checkLast(d, mod11MinusTen(weightedSum(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    return Result::Length;
}

Result RR(std::string_view d)
{
    if (d.size() != 9)
        return Result::Length;
    if (!startsWithAny(d, {"24"}))
        return Result::Format;
    // The remainder itself is the digit. Modulo 9 keeps it between 0 and 8, so no replacement is
    // needed: 24001234 sums to 80 and gives 8.
    return checkLast(d, weightedSum(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

Result SP(std::string_view d)
{
    // Rural producers: "P", eight digits, the check digit and three more.
    const bool rural = !d.empty() && d.front() == 'P';
    const std::string_view digits = rural ? d.substr(1) : d;
    if (digits.size() != 12)
        return Result::Length;
    if (!StrIsNumber(digits))
        return Result::Format;
    // The second modulo turns remainder 10 into 0: 11004249 sums to 164, remainder 10, digit 0.
    // This digit is the ninth, in the middle of the number.
    const int dv1 = weightedSum(digits, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    if (digitoIE(digits[8]) != dv1)
        return Result::CheckDigit;
    // The three digits after a rural producer's check digit are not verified.
    if (rural)
        return Result::Ok;
    const int dv2 = weightedSum(digits, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return digitoIE(digits[11]) == dv2 ? Result::Ok : Result::CheckDigit;
}

Result TO(std::string_view d)
{
    if (d.size() == 9)
        return nineDigits(d);
    if (d.size() != 11)
        return Result::Length;
    // The former form carries the company type in digits 3-4, left out of the sum.
    if (!startsWithAny(d.substr(2), {"01", "02", "03", "99"}))
        return Result::Format;
    // Leaves eight digits for the eight weights: 29010227836 becomes 29022783, which sums to 170,
    // remainder 5, digit 6.
    const std::string body = std::string(d.substr(0, 2)) + std::string(d.substr(4, 6));
    return checkLast(d, mod11(weightedSum(body, {9, 8, 7, 6, 5, 4, 3, 2})));
}

using Rule = Result (*)(std::string_view);

Rule ruleOf(std::string_view uf)
{
    // Built once, on the first call; the keys view string literals, which live as long as the
    // program. The lambdas around nineDigits are needed because its second parameter keeps it from
    // matching the Rule type, default value or not. Lookup is case-sensitive, so "sp" finds
    // nothing.
    static const std::map<std::string_view, Rule> rules = {
        {"AC", AC},
        {"AL", AL},
        {"AP", AP},
        {"AM", AM},
        {"BA", BA},
        {"CE", [](std::string_view d) { return nineDigits(d); }},
        {"DF", DF},
        {"ES", [](std::string_view d) { return nineDigits(d); }},
        {"GO", GO},
        {"MA", [](std::string_view d) { return nineDigits(d, {"12"}); }},
        {"MT", MT},
        {"MS", [](std::string_view d) { return nineDigits(d, {"28", "50"}); }},
        {"MG", MG},
        {"PA", [](std::string_view d) { return nineDigits(d, {"15"}); }},
        {"PB", [](std::string_view d) { return nineDigits(d); }},
        {"PR", PR},
        {"PE", PE},
        {"PI", [](std::string_view d) { return nineDigits(d); }},
        {"RJ", RJ},
        {"RN", RN},
        {"RS", RS},
        {"RO", RO},
        {"RR", RR},
        {"SC", [](std::string_view d) { return nineDigits(d); }},
        {"SP", SP},
        {"SE", [](std::string_view d) { return nineDigits(d); }},
        {"TO", TO},
    };
    const auto it = rules.find(uf);
    return it == rules.end() ? nullptr : it->second;
}

// Without the punctuation; empty when any other character than a digit (or São Paulo's
// leading "P") is left.
std::string cleaned(std::string_view ie, std::string_view uf)
{
    // One foreign character discards the whole text instead of being skipped, so a mistyped letter
    // can't turn into a shorter number that might pass. A text of punctuation alone also comes out
    // empty.
    std::string out;
    for (char c : ie) {
        if (c == '.' || c == '-' || c == '/' || c == ' ')
            continue;
        // The mark counts only before the first kept character, and a lower-case "p" is stored as
        // "P", the form that the São Paulo rule looks for.
        const bool ruralMark = uf == "SP" && out.empty() && (c == 'P' || c == 'p');
        if (!(c >= '0' && c <= '9') && !ruralMark)
            return {};
        out.push_back(ruralMark ? 'P' : c);
    }
    return out;
}

}  // namespace

std::string IE(std::string_view ie, std::string_view uf)
{
    // The state is checked before the number, so an unknown one is reported even for an empty or
    // exempt registration.
    const Rule rule = ruleOf(uf);
    if (!rule)
        return "UF inválida para a Inscrição Estadual: " + std::string(uf);
    const std::string trimmed = Trim(ie);
    if (trimmed.empty())
        return "Inscrição Estadual não informada";
    // Must come before cleaned(), which would reject the letters. Any letter case is accepted.
    if (UpperCaseAscii(trimmed) == "ISENTO")
        return {};
    const std::string d = cleaned(trimmed, uf);
    if (d.empty())
        return "Inscrição Estadual com caracteres inválidos";
    switch (rule(d)) {
    case Result::Ok: return {};
    case Result::Length: return "Tamanho da Inscrição Estadual inválido para a UF " + std::string(uf);
    case Result::Format: return "Inscrição Estadual inválida para a UF " + std::string(uf);
    case Result::CheckDigit: return "Dígito verificador da Inscrição Estadual inválido";
    }
    return {};
}

}  // namespace qvx::validador
