#pragma once
// What the web-service tests of the NF-e component share: the component of the other
// component tests (NFC-e 4.00 in homologation, the test PKI) talking over mutual TLS to the
// loopback tax authority through an endpoint table of the test's own, the pauses of the
// receipt polling counted instead of slept, the status changes recorded, and the replies of
// the authority's services written from the documents sent.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/nfe/componente/documentos_componente.h"
#include "fiscal/nfe/webservices/web_services.h"
#include "support/sefaz_test_server.h"

namespace qvx::test {

inline constexpr const char* kVerAplic = "SP_NFCE_PL_009_V400";
inline constexpr const char* kRecebimento = "2024-03-14T10:16:00-03:00";
inline constexpr const char* kRecibo = "351000000000001";

// The protNFe the authority answers for the document of `chave`: the protocol number only
// when authorised (cStat 100), the digest only when given.
std::string ProtocoloNFe(const std::string& chave, int cStat, const std::string& xMotivo, const std::string& digVal,
                         const std::string& nProt = "135260000000001");

class AutoridadeDeTeste : public ComponenteComCertificado {
protected:
    void SetUp() override;
    void TearDown() override;

    // An NFC-e ready to sign, numbered `nNF`, with `itens` items (at least its own two).
    NotaFiscal& adicionarNFCe(int nNF, int itens = 2);

    // The protNFe of a signed document (its key and its digest unless another is given).
    static std::string protNFe(NotaFiscal& nota, int cStat, const std::string& xMotivo,
                               const std::string& digVal = "(assinado)");
    // The authority's replies, each in its SOAP envelope.
    static std::string retConsStatServ(int cStat, const std::string& xMotivo, const std::string& extra = {});
    static std::string retEnviNFeSincrono(const std::string& protocolos, bool comRecibo);
    static std::string retEnviNFeRecebido();
    static std::string retConsReciNFe(int cStat, const std::string& xMotivo, const std::string& protocolos = {});
    static std::string retConsSitNFe(int cStat, const std::string& xMotivo, const std::string& corpo = {});

    // The bodies the authority received.
    std::vector<std::string> corpos() const;
    // The files written under the program folder whose names end with `fim`.
    std::vector<std::string> arquivosTerminadosEm(const std::string& fim) const;
    // Empty when the official schema `xsd` accepts the file; else the complaint.
    static std::string schemaRecusadoPor(const std::string& xsd, const std::string& arquivo);
    // The message of the exception the action raises, or "(nada levantado)".
    static std::string falhaDe(const std::function<void()>& acao);

    std::unique_ptr<TlsTestServer> sefaz;
    std::vector<std::chrono::milliseconds> esperas;
    std::vector<TStatusQvxNFe> estados;
};

}  // namespace qvx::test
