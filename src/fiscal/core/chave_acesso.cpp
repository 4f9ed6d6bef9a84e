/*
 * Builds, checks and reads 44-digit document keys. One layout routine makes the first 43 digits
 * both for building and for comparing, so the two cannot drift apart; the check digit comes after
 * it. The readers reduce the text to digits and cut it by 1-based positions, and those for series,
 * numeric code and emission type first run the full validation to learn which layout applies. The
 * random source is shared by the whole process and guarded by a mutex.
 */
#include "fiscal/core/chave_acesso.h"

#include <algorithm>
#include <mutex>
#include <openssl/rand.h>

#include "fiscal/core/estados.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/validadores.h"

namespace qvx {
namespace {

constexpr std::uint32_t kCodigosPossiveis = 99'999'999;  // 0 to 99,999,998

// Uniform in [0, limite) from OpenSSL's generator, rejecting the uneven top of the range.
std::uint32_t sorteioCriptografico(std::uint32_t limite)
{
    // The largest multiple of `limite` that fits, so that each remainder is equally likely. For
    // 99,999,999 it is 42 times that, 4,199,999,958, and a draw from there up is thrown away.
    // `limite` must not be 0.
    const std::uint32_t teto = UINT32_MAX - UINT32_MAX % limite;
    while (true) {
        std::uint32_t valor = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&valor), sizeof valor) != 1)
            throw EQvxDFeException("Falha ao gerar o código numérico do documento: fonte aleatória indisponível");
        if (valor < teto)
            return valor % limite;
    }
}

struct Fonte {
    std::mutex mutex;
    FonteAleatoriaDFe sorteio;
};

Fonte& fonte()
{
    static Fonte f;
    return f;
}

std::uint32_t sortear(std::uint32_t limite)
{
    FonteAleatoriaDFe sorteio;
    {
        std::lock_guard lock(fonte().mutex);
        // Copied under the lock but called after its release, so a source may itself call
        // DefinirFonteAleatoriaDFe without a deadlock, and a replacement cannot destroy the
        // function while it runs.
        sorteio = fonte().sorteio;
    }
    return sorteio ? sorteio(limite) : sorteioCriptografico(limite);
}

// Digits `inicio` (1-based) to `inicio + quantos - 1`, shorter at the end of the text.
std::string_view digitos(std::string_view chave, std::size_t inicio, std::size_t quantos)
{
    // substr throws when it starts past the end, so a short key gives an empty field instead. The
    // view points into `chave`, which must outlive it.
    if (inicio > chave.size())
        return {};
    return chave.substr(inicio - 1, quantos);
}

int inteiro(std::string_view texto) { return static_cast<int>(StrToInt64Def(texto, 0)); }

bool ehCFe(std::string_view chave) { return ExtrairModeloChaveAcesso(chave) == "59"; }

// The 43 digits of a key before its check digit.
std::string camposChave(int AUF, TDateTime ADataEmissao, std::string_view ACNPJ, int AModelo, int ASerie,
                        int ANumero, int AtpEmi, int ACodigo)
{
    const PartesDataHora emissao = DecodeDateTime(ADataEmissao);
    // The widths 2+2+2+14+2+3+9+1+8 make 43. An 11-digit CPF gets three zeros in front; an issue
    // in June 2019 gives "1906".
    return Poem_Zeros(AUF, 2) + Poem_Zeros(emissao.ano % 100, 2) + Poem_Zeros(emissao.mes, 2)
           + PadLeft(OnlyNumber(ACNPJ), 14, U'0') + Poem_Zeros(AModelo, 2) + Poem_Zeros(ASerie, 3)
           + Poem_Zeros(ANumero, 9) + Poem_Zeros(AtpEmi, 1) + Poem_Zeros(ACodigo, 8);
}

}  // namespace

void DefinirFonteAleatoriaDFe(FonteAleatoriaDFe nova)
{
    std::lock_guard lock(fonte().mutex);
    fonte().sorteio = std::move(nova);
}

bool ValidarCodigoDFe(int AcDF, int AnDF)
{
    if (AcDF == AnDF)
        return false;
    return std::find(CCodigosDFeInvalidos.begin(), CCodigosDFeInvalidos.end(), AcDF) == CCodigosDFeInvalidos.end();
}

int GerarCodigoDFe(int AnDF)
{
    // A refused code is drawn again, so a replaced source must sooner or later give one that
    // passes.
    while (true) {
        const int codigo = static_cast<int>(sortear(kCodigosPossiveis));
        if (ValidarCodigoDFe(codigo, AnDF))
            return codigo;
    }
}

std::string GerarChaveAcesso(int AUF, TDateTime ADataEmissao, std::string_view ACNPJ, int ASerie, int ANumero,
                             int AtpEmi, int ACodigo, int AModelo)
{
    int codigo = ACodigo == -1 ? 0 : ACodigo;
    // -1 has become 0 by now and draws; -2 or less is set to 0 only in the last branch, past the
    // draw, and so stays "00000000".
    if (codigo == 0)
        codigo = GerarCodigoDFe(ANumero);
    else if (codigo < 0)
        codigo = 0;
    const std::string chave = camposChave(AUF, ADataEmissao, ACNPJ, AModelo, ASerie, ANumero, AtpEmi, codigo);
    return chave + Modulo11(chave, 2, 9);
}

bool ChaveConfereComCampos(std::string_view chave, int AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                           int AModelo, int ASerie, int ANumero, int AtpEmi, int ACodigo)
{
    // The code is used as given and 0 draws nothing here, so pass the code the key really carries.
    const std::string campos = camposChave(AUF, ADataEmissao, ACNPJ, AModelo, ASerie, ANumero, AtpEmi, ACodigo);
    return OnlyNumber(chave).substr(0, campos.size()) == campos;
}

std::string FormatarChaveAcesso(std::string_view AValue)
{
    const std::string d = OnlyNumber(AValue);
    std::string out;
    for (std::size_t i = 0; i < d.size(); i += 4) {
        if (!out.empty())
            out.push_back(' ');
        out.append(d, i, 4);
    }
    return out;
}

bool GerarDigito(int& Digito, std::string_view chave)
{
    static constexpr std::string_view kPesos = "4329876543298765432987654329876543298765432";
    Digito = 0;
    const std::string d = OnlyNumber(chave);
    if (d.size() < kPesos.size())
        return false;
    int soma = 0;
    for (std::size_t i = 0; i < kPesos.size(); ++i)
        soma += (d[i] - '0') * (kPesos[i] - '0');
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. For
    // 42 zeros followed by a 1 the sum is 2 and the digit 9.
    Digito = resto < 2 ? 0 : 11 - resto;
    return d.size() == kPesos.size();
}

bool ValidarAAMM(std::string_view AAMM)
{
    if (AAMM.size() != 4 || !StrIsNumber(AAMM))
        return false;
    const int mes = inteiro(AAMM.substr(2, 2));
    return mes >= 1 && mes <= 12;
}

bool SerieEmitidaPorCPF(int serie) { return serie >= 910 && serie <= 969; }

bool ValidarChave(std::string_view chave)
{
    const std::string d = OnlyNumber(chave);
    // The length comes first: `d[43]` and the slices below rely on it.
    if (d.size() != 44)
        return false;
    int digito = 0;
    if (!GerarDigito(digito, d.substr(0, 43)) || digito != d[43] - '0')
        return false;
    if (!ValidarCodigoUF(inteiro(digitos(d, 1, 2))) || !ValidarAAMM(digitos(d, 3, 4)))
        return false;
    const int serie = inteiro(digitos(d, 23, 3));
    // The CPF fills the last 11 of the 14 issuer digits, hence position 10.
    if (SerieEmitidaPorCPF(serie))
        return ValidarCPF(digitos(d, 10, 11));
    return ValidarCNPJ(digitos(d, 7, 14));
}

std::string ExtrairModeloChaveAcesso(std::string_view AChave)
{
    const std::string d = OnlyNumber(AChave);
    return ValidarChave(d) ? std::string(digitos(d, 21, 2)) : std::string();
}

int ExtrairUFChaveAcesso(std::string_view AChave) { return inteiro(digitos(OnlyNumber(AChave), 1, 2)); }

std::string ExtrairCNPJChaveAcesso(std::string_view AChave) { return std::string(digitos(OnlyNumber(AChave), 7, 14)); }

int ExtrairSerieChaveAcesso(std::string_view AChave)
{
    const std::string d = OnlyNumber(AChave);
    return inteiro(ehCFe(d) ? digitos(d, 23, 9) : digitos(d, 23, 3));
}

int ExtrairCodigoChaveAcesso(std::string_view AChave)
{
    const std::string d = OnlyNumber(AChave);
    return inteiro(ehCFe(d) ? digitos(d, 38, 6) : digitos(d, 36, 8));
}

int ExtrairTipoEmissaoChaveAcesso(std::string_view AChave)
{
    const std::string d = OnlyNumber(AChave);
    return ehCFe(d) ? 0 : inteiro(digitos(d, 35, 1));
}

int ExtrairDigitoChaveAcesso(std::string_view AChave)
{
    const std::string d = OnlyNumber(AChave);
    return d.empty() ? 0 : d.back() - '0';
}

}  // namespace qvx
