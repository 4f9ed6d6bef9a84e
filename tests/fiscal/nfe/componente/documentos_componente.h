#pragma once
// What the component's tests share: a component in a fresh program folder set up like the
// issuing code sets it (NFC-e 4.00 in homologation, the test PKI's certificate, a CSC), the
// documents of the writer's tests as they are before signing, and the independent checks.

#include <memory>
#include <string>

#include "fiscal/core/component/componente_teste.h"
#include "fiscal/nfe/componente/qvx_nfe.h"

namespace qvx::test {

inline constexpr const char* kCSCTeste = "CSC-DE-TESTE-0123456789";

class ComponenteComCertificado : public PastaDoPrograma {
protected:
    void SetUp() override;
    void TearDown() override;

    // The NFC-e and the NF-e 4.00 of the writer's tests, unsigned, without QR code and protocol.
    static TNFe nfceParaAssinar();
    static TNFe nfeParaAssinar();

    // The official schema folder (support/schemas_oficiais.h), or empty when it is absent.
    static std::string pastaSchemas();

    // Empty when the checker accepts the file; else its complaint.
    // `elemento` is the signed element of the NF-e namespace.
    static std::string assinaturaRecusada(const std::string& arquivo, const std::string& elemento = "infNFe");
    static std::string schemaRecusado(const std::string& arquivo);

    // Every regular file under the program folder.
    std::vector<std::string> arquivosGravados() const;

    std::unique_ptr<TQvxNFe> nfe;
};

}  // namespace qvx::test
