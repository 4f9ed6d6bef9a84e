#pragma once
// Where the certificate comes from — a PKCS#12 file, its bytes or a serial number of a store —
// and its password. The one owner of these settings: the security facade holds it, and the
// configuration tree reads and writes the facade's (its own only while it has no component).

#include <string>

#include "fiscal/core/ssl/senha_protegida.h"

namespace qvx {

// A certificate serial number as the settings keep it: blanks removed, upper-cased.
std::string NormalizarNumeroSerie(const std::string& AValue);

class TOrigemCertificado {
public:
    // One source at a time: setting one clears the other two. Each setter says whether
    // anything changed, so that the holder can let go of a certificate read from the old one.
    const std::string& ArquivoPFX() const { return FArquivoPFX; }
    bool SetArquivoPFX(const std::string& AValue);
    const std::string& DadosPFX() const { return FDadosPFX; }
    bool SetDadosPFX(const std::string& AValue);
    const std::string& NumeroSerie() const { return FNumeroSerie; }
    bool SetNumeroSerie(const std::string& AValue);

    // Held scrambled; GetSenha is the one way to the clear text.
    bool SetSenha(const std::string& AValue) { return FSenha.Definir(AValue); }
    std::string GetSenha() const { return FSenha.Texto(); }

    // Keeps the bytes read from ArquivoPFX beside it, without changing the source.
    void GuardarDadosPFXLidos(const std::string& dados) { FDadosPFX = dados; }

    bool Vazia() const { return FArquivoPFX.empty() && FDadosPFX.empty() && FNumeroSerie.empty(); }

private:
    // Makes `valor` the one source (a copy: it may be one of the three being cleared).
    bool Trocar(std::string TOrigemCertificado::*fonte, std::string valor);

    std::string FArquivoPFX;
    std::string FDadosPFX;
    std::string FNumeroSerie;
    TSenhaProtegida FSenha;
};

}  // namespace qvx
