#pragma once
// The NF-e component of the outgoing-invoice screens: one TQvxNFe (QvxNFe1) with its DANFE
// (QvxNFeDANFeRL1) linked to it, configured once from the terminal's settings
// (ConfiguraQVXNFE), and the build of an invoice's document into its collection (GerarNFe).
// The invoice list owns one and sends, cancels, corrects and prints through QvxNFe1.

#include <QString>
#include <memory>

#include "backoffice/nota_saida/dados_nfe.h"
#include "fiscal/issuing/perfil_nfce.h"

namespace qvx {
class TQvxNFe;
class TQvxNFeDANFeRL;
}

namespace qvx::backoffice {

// The folders of the NF-e files under the base folder, each with a trailing "/": those the
// monthly fiscal archive packs (documents, cancellations, correction letters, each by
// "yyyymm"), the voidings, events and logs, and the schemas (not created).
struct PastasNFe {
    QString venda, cancelamento, correcao, inutilizacao, evento, logs, schemas;
};
// Creates every folder but the schemas; std::runtime_error naming a folder that cannot be.
PastasNFe CriaPastasNFe();

class ComponenteNFeSaida {
public:
    ComponenteNFeSaida();
    ~ComponenteNFeSaida();
    ComponenteNFeSaida(const ComponenteNFeSaida&) = delete;
    ComponenteNFeSaida& operator=(const ComponenteNFeSaida&) = delete;

    // Configures the component and the DANFE from the settings and keeps the result in
    // b_config_nfe_ok. A failure is shown ("Atenção") and answers false; with a certificate
    // configured, one that expires within 10 days or has expired is warned about.
    bool ConfiguraQVXNFE();
    // The same configuration without a word to the user, for work beside a window: a failure
    // throws, and nothing is said about the certificate's validity.
    void aplicaPerfil();

    // Builds the invoice's document as the only one of the collection and generates its
    // XML. Each stop throws std::runtime_error with its message; nothing is written to the
    // database. The first form reads the invoice of the login company on the main connection.
    void GerarNFe(int id_nota_saida);
    void GerarNFe(const DadosNFe& dados);

    TQvxNFe& QvxNFe1() { return *nfe_; }
    TQvxNFeDANFeRL& QvxNFeDANFeRL1() { return *danfe_; }

    int iAmbiente = 0;      // 0 production, 1 homologation
    int iFormaEmissao = 0;  // ordinal of the emission form
    QString path_cancelamento;
    QString path_correcao;
    bool b_config_nfe_ok = false;
    issuing::PerfilNFCe perfil;

private:
    void avisaValidadeCertificado();

    std::unique_ptr<TQvxNFe> nfe_;
    std::unique_ptr<TQvxNFeDANFeRL> danfe_;
};

}  // namespace qvx::backoffice
