/*
 * Gathers ASCII text helpers, the check-digit tests for CNPJ and CPF, and the text side of an XML
 * signature. Both validators reduce the input with OnlyNumber, compare lengths, and then recompute
 * the last two digits. EncontrarURI reads an element's identifier from the XML, in the bare form
 * that SignatureElement expects for its reference. The functions share no state.
 */
#include "fiscal/core/dfe_ssl_standins.h"

#include <algorithm>

namespace qvx {

std::string OnlyNumber(std::string_view texto)
{
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

std::string Trim(std::string_view texto)
{
    // The cast keeps bytes of accented UTF-8 letters from counting as negative, and so as blanks,
    // where char is signed. Control characters such as tab and line feed do count as blanks.
    auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!texto.empty() && branco(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back()))
        texto.remove_suffix(1);
    return std::string(texto);
}

std::string UpperCaseAscii(std::string_view texto)
{
    std::string r(texto);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCaseAscii(std::string_view texto)
{
    std::string r(texto);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

namespace {

bool todosIguais(const std::string& d)
{
    return std::all_of(d.begin(), d.end(), [&](char c) { return c == d.front(); });
}

// Weights fall by one per digit and go from 2 back to 9, so the starting weight must suit n for
// the last digit to get weight 2: 5 for 12 digits, 6 for 13. Remainders 0 and 1 give 0.
int digitoModulo11(const std::string& d, std::size_t n, int pesoInicial)
{
    int soma = 0;
    int peso = pesoInicial;
    for (std::size_t i = 0; i < n; ++i) {
        soma += (d[i] - '0') * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

}  // namespace

std::string MensagemValidacaoCNPJ(std::string_view numero)
{
    const std::string d = OnlyNumber(numero);
    // The second comparison refuses punctuation: a number with dots and a dash has the right
    // digits but a longer text.
    if (d.size() != 14 || d.size() != numero.size())
        return "CNPJ deve ter 14 dígitos. (Apenas números)";
    if (todosIguais(d))
        return "CNPJ inválido.";
    // For 11222333000181 the first sum is 102, remainder 3, digit 8; the second, which includes
    // that 8, is 120, remainder 10, digit 1.
    if (digitoModulo11(d, 12, 5) != d[12] - '0' || digitoModulo11(d, 13, 6) != d[13] - '0')
        return "CNPJ inválido.";
    return {};
}

std::string MensagemValidacaoCPF(std::string_view numero)
{
    const std::string d = OnlyNumber(numero);
    if (d.size() != 11 || d.size() != numero.size())
        return "CPF deve ter 11 dígitos. (Apenas números)";
    // Must be tested apart, because a number like 11111111111 satisfies both check digits.
    if (todosIguais(d))
        return "CPF inválido.";
    for (std::size_t n = 9; n <= 10; ++n) {
        int soma = 0;
        for (std::size_t i = 0; i < n; ++i)
            soma += (d[i] - '0') * static_cast<int>(n + 1 - i);
        // For 11144477735 the first sum is 162, and 1620 % 11 gives 3, the tenth digit. The final
        // % 10 turns a remainder of 10 into 0.
        const int dv = (soma * 10) % 11 % 10;
        if (dv != d[n] - '0')
            return "CPF inválido.";
    }
    return {};
}

// IdSignature is inserted as it stands right after the namespace, so it must bring its own leading
// space and be a complete attribute. Digest sets both the signature method and the digest method,
// with SHA-1 for values other than the two tested. The digest, signature and certificate elements
// are left empty; nothing is computed here.
std::string SignatureElement(const std::string& URI, bool AddX509Data, const std::string& IdSignature,
                             TSSLDgst Digest)
{
    const char* c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    std::string metodo = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    std::string digest = "http://www.w3.org/2000/09/xmldsig#sha1";
    if (Digest == dgstSHA256) {
        metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        digest = "http://www.w3.org/2001/04/xmlenc#sha256";
    } else if (Digest == dgstSHA512) {
        metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        digest = "http://www.w3.org/2001/04/xmlenc#sha512";
    }
    std::string r = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"" + IdSignature + ">";
    r += "<SignedInfo><CanonicalizationMethod Algorithm=\"" + std::string(c14n) + "\" />";
    r += "<SignatureMethod Algorithm=\"" + metodo + "\" />";
    r += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + URI) + "\"><Transforms>";
    r += "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />";
    r += "<Transform Algorithm=\"" + std::string(c14n) + "\" /></Transforms>";
    r += "<DigestMethod Algorithm=\"" + digest + "\" /><DigestValue></DigestValue></Reference></SignedInfo>";
    r += "<SignatureValue></SignatureValue><KeyInfo>";
    if (AddX509Data)
        r += "<X509Data><X509Certificate></X509Certificate></X509Data>";
    r += "</KeyInfo></Signature>";
    return r;
}

// Returns the text between the double quotes that follow the attribute, searching from the
// element's start: <infNFe Id="NFe1"> gives NFe1, without the "#" that SignatureElement adds. A
// missing element or attribute gives an empty text, but a missing quote throws.
std::string EncontrarURI(const std::string& AXML, const std::string& docElement, const std::string& IdAttr)
{
    const std::string atributo = (IdAttr.empty() ? std::string("Id") : IdAttr) + "=";
    if (docElement.empty())
        return {};
    const auto inicioDoc = AXML.find("<" + docElement);
    if (inicioDoc == std::string::npos)
        return {};
    const auto pos = AXML.find(atributo, inicioDoc);
    if (pos == std::string::npos)
        return {};
    const auto aspa1 = AXML.find('"', pos + 1);
    if (aspa1 == std::string::npos)
        throw EQvxDFeException("Não encontrei inicio do URI: aspas inicial");
    const auto aspa2 = AXML.find('"', aspa1 + 1);
    if (aspa2 == std::string::npos)
        throw EQvxDFeException("Não encontrei inicio do URI: aspas final");
    return AXML.substr(aspa1 + 1, aspa2 - aspa1 - 1);
}

}  // namespace qvx
