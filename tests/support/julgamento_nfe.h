#pragma once
// How the state's tax authority judges an NF-e or NFC-e it receives, for the loopback
// authorities of the tests: the official schema of the layout 4.00 (support/schemas_oficiais.h,
// skipped when the folder is absent), the environment (252: the authority is a homologation
// one), the signer's certificate against the test PKI's authority (293 not issued by it, 291
// expired now or at dhEmi), the signature (297, 213), the issuer's state against the one of
// the authority's (247, and 226 for the code in the key), the ICMS groups against the
// issuer's tax regime (590 a CST group under CRT 1, 591 a CSOSN group under CRT 2 or 3), an NFC-e's QR code (395 another state's address, 397 another document's key or
// environment, 464 a hash other than the one of the CSC the authority holds) and its consumer's CPF (237), the item's value against its
// quantity and unit price, to the cent (629), a card payment without its card group (391), and
// the project's checks before sending (the CFOP's family 518, 521, 523 and an NFC-e above the
// limit without its consumer 750) and its business-rule validation, of which the ones a real authority checks
// first are answered first (207 before 253, 789 and 729 before 210). The first fault found is
// the answer.

#include <map>
#include <optional>
#include <string>

namespace qvx::test {

// The CSC the authority holds for the CSC id 1, the one every test issuer is configured with.
inline constexpr const char* kCSCAutoridade = "CSC-DE-TESTE-0123456789";

struct Julgamento {
    int cStat = 100;
    std::string xMotivo = "Autorizado o uso da NF-e";
    bool autorizada() const { return cStat == 100; }
};

// `nfe`: the text of one <NFe> element, as it travels in the batch. São Paulo's rules refuse
// an NFC-e of offline contingency (712); `contingenciaOffLineAceita` lets it through, for the
// tests of the contingency resend. `ufAutorizadora`: the state whose authority judges it (the
// issuer's address's when empty: each program sends to its own state's).
Julgamento JulgaNFe(const std::string& nfe, bool contingenciaOffLineAceita = false,
                    const std::string& ufAutorizadora = {});

// The numbers an authority authorised, by the issuer's CNPJ, model, series and number: the
// same key again is a duplicate (204), another key with that number one with a different key
// (539, naming the key it holds). The caller serialises the calls.
class NumeracaoAutorizada {
public:
    std::optional<Julgamento> recusa(const std::string& chave) const;
    void registra(const std::string& chave);

private:
    static std::string numeroDaChave(const std::string& chave);
    std::map<std::string, std::string> chaves_;
};

// The <NFe> element of a batch (enviNFe), or empty.
std::string NFeDoLote(const std::string& lote);

}  // namespace qvx::test
