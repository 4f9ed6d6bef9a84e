#pragma once
// Stand-ins for the fiscal utilities that the security facade uses (exception, date-time,
// text helpers, CNPJ/CPF validators, the signature template and its URI), kept here in one
// place until the framework's own units are on this branch.

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fiscal/core/dfe_ssl_tipos.h"

namespace qvx {

class EQvxDFeException : public std::runtime_error {
public:
    explicit EQvxDFeException(const std::string& msg) : std::runtime_error(msg) {}
    static EQvxDFeException Create(const std::string& msg) { return EQvxDFeException(msg); }
    static EQvxDFeException CreateDef(const std::string& msg) { return EQvxDFeException(msg); }
};

class EQvxDFeExceptionNoPrivateKey : public EQvxDFeException {
public:
    using EQvxDFeException::EQvxDFeException;
};

using TDateTime = std::chrono::local_time<std::chrono::milliseconds>;
inline constexpr TDateTime DataHoraOrigem{
    std::chrono::local_days{std::chrono::year{1899} / std::chrono::December / 30}};

std::string OnlyNumber(std::string_view texto);
std::string Trim(std::string_view texto);
std::string UpperCaseAscii(std::string_view texto);
std::string LowerCaseAscii(std::string_view texto);

// Empty when valid, else the reason.
std::string MensagemValidacaoCNPJ(std::string_view numero);
std::string MensagemValidacaoCPF(std::string_view numero);
inline bool ValidarCNPJ(std::string_view numero) { return MensagemValidacaoCNPJ(numero).empty(); }
inline bool ValidarCPF(std::string_view numero) { return MensagemValidacaoCPF(numero).empty(); }

std::string SignatureElement(const std::string& URI, bool AddX509Data, const std::string& IdSignature,
                             TSSLDgst Digest);
std::string EncontrarURI(const std::string& AXML, const std::string& docElement, const std::string& IdAttr);

}  // namespace qvx
