#pragma once
// The 44-digit access key of NF-e, NFC-e and CF-e documents: building, checking, taking
// apart and printing it, and the random numeric code (cNF) it carries.
//
//  positions  1-2 cUF | 3-6 AAMM | 7-20 CNPJ (or "000" + CPF) | 21-22 model | 23-25 series |
//  26-34 number | 35 emission type | 36-43 cNF | 44 check digit
// A CF-e key (model "59") shares the first 22 positions and holds the SAT series in 23-31
// and a six-digit numeric code in 38-43; it has no emission type.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fiscal/core/data_hora.h"

namespace qvx {

// Numeric codes a document may not carry.
inline constexpr std::array<int, 20> CCodigosDFeInvalidos = {
    0,        11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777, 88888888, 99999999,
    12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567,
};

// The key of the fields given. `ACodigo` 0 or -1 draws a fresh code (GerarCodigoDFe of the
// number); -2 or less writes "00000000". The CNPJ (or CPF) may carry punctuation. Each number
// is zero-padded to its width; a number wider than its field keeps its leftmost digits.
std::string GerarChaveAcesso(int AUF, TDateTime ADataEmissao, std::string_view ACNPJ, int ASerie, int ANumero,
                             int AtpEmi, int ACodigo, int AModelo);

// The digits of `chave` (such as an Id "NFe3524...") agree, position by position, with the
// fields given: state, year and month of issue, issuer CNPJ or CPF, model, series, number,
// emission type code and numeric code. The check digit is not compared.
bool ChaveConfereComCampos(std::string_view chave, int AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                           int AModelo, int ASerie, int ANumero, int AtpEmi, int ACodigo);
// A code from 0 to 99,999,998 that ValidarCodigoDFe accepts for the number, drawn from the
// cryptographic random source.
int GerarCodigoDFe(int AnDF);
// False when the code equals the document number or one of CCodigosDFeInvalidos.
bool ValidarCodigoDFe(int AcDF, int AnDF);

// The source GerarCodigoDFe draws from: a uniform integer in [0, limite). Tests replace it
// to script the draws; an empty function restores the cryptographic source.
using FonteAleatoriaDFe = std::function<std::uint32_t(std::uint32_t limite)>;
void DefinirFonteAleatoriaDFe(FonteAleatoriaDFe fonte);

// The digits in groups of four joined by single blanks ("3519 0612 ... 1234").
std::string FormatarChaveAcesso(std::string_view AValue);

// Series 910 to 969 are those of individuals issuing under their CPF: their keys carry
// "000" + CPF where the CNPJ goes.
bool SerieEmitidaPorCPF(int serie);
// 44 digits (other characters ignored) with the right check digit, a valid state, a valid
// year-month, and a valid issuer: the CPF in positions 10-20 for a CPF series, the CNPJ in
// 7-20 otherwise.
bool ValidarChave(std::string_view chave);
// The check digit of exactly 43 digits (other characters ignored) into `Digito`; False for
// fewer (Digito 0) or more (Digito from the first 43).
bool GerarDigito(int& Digito, std::string_view chave);
// Four digits whose last two are a month from 01 to 12.
bool ValidarAAMM(std::string_view AAMM);

// Fields of a key (other characters ignored). The model is empty for a key that fails
// ValidarChave, so such a key is read with the NF-e positions.
std::string ExtrairModeloChaveAcesso(std::string_view AChave);
int ExtrairUFChaveAcesso(std::string_view AChave);
std::string ExtrairCNPJChaveAcesso(std::string_view AChave);
int ExtrairSerieChaveAcesso(std::string_view AChave);
int ExtrairCodigoChaveAcesso(std::string_view AChave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view AChave);
// The last digit; 0 for a text without digits.
int ExtrairDigitoChaveAcesso(std::string_view AChave);

}  // namespace qvx
