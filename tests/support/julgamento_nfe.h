#pragma once
// How the state's tax authority judges an NF-e or NFC-e it receives, for the loopback
// authorities of the tests: the official schema of the layout 4.00 (from QVX_SCHEMAS_DIR,
// skipped when the folder is absent), the signer's certificate against the test PKI's
// authority (293 not issued by it, 291 expired now or at dhEmi), the signature (297,
// 213), an NFC-e's QR code (395 another state's address, 464 a hash other than the one of the
// CSC the authority holds) and its consumer's CPF (237), the item's value against its
// quantity and unit price, to the cent (629), and the project's business-rule validation. The
// first fault found is the answer.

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
// tests of the contingency resend.
Julgamento JulgaNFe(const std::string& nfe, bool contingenciaOffLineAceita = false);

// The <NFe> element of a batch (enviNFe), or empty.
std::string NFeDoLote(const std::string& lote);

}  // namespace qvx::test
