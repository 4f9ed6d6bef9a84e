#pragma once
// The CF-e identification settings of a SAT component (what InicializaCFe copies into each
// CF-e), the code page of the device's replies and the sale data's schema validation.

#include <cstdint>
#include <string>

#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/ssl/ssl_types.h"

namespace qvx {

class TQvxSAT;

class TQvxSATConfig : public TQvxComponent {
public:
    // `AOwner` must be a TQvxSAT.
    explicit TQvxSATConfig(TQvxComponent* AOwner);

    double infCFe_versaoDadosEnt = 0.07;
    std::string ide_CNPJ;
    int ide_numeroCaixa = 0;
    TpcnTipoAmbiente ide_tpAmb = taHomologacao;
    std::string emit_CNPJ;
    std::string emit_IE;
    std::string emit_IM;
    TpcnRegTrib emit_cRegTrib = RTSimplesNacional;
    TpcnRegTribISSQN emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    TpcnindRatISSQN emit_indRatISSQN = irSim;
    // 65001 is UTF-8; 0 the system's code page (Windows-1252).
    std::uint16_t PaginaDeCodigo = 0;
    std::string ArqSchema;

    bool EhUTF8() const { return PaginaDeCodigo == 65001; }
    void SetEhUTF8(bool AValue);

    TSSLXmlSignLib XmlSignLib() const { return FXmlSignLib; }
    // Also the signing back end of the component's SSL.
    void SetXmlSignLib(TSSLXmlSignLib AValue);

    // Every field but PaginaDeCodigo back to its default.
    void Clear();

private:
    TQvxSAT& FSAT;
    TSSLXmlSignLib FXmlSignLib = xsNone;
};

// The SAT component that owns a configuration group; any other owner is refused.
TQvxSAT& DonoDaConfiguracaoSAT(TQvxComponent* AOwner);

}  // namespace qvx
