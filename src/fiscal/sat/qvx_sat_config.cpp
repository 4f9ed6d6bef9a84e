/*
 * Holds the CF-e settings of a SAT component and passes the choice of XML signing library on to
 * that component's SSL. The constructor runs Clear, which reaches the SSL through the owner, so
 * the owner's SSL must be usable before this group is created.
 */
#include "fiscal/sat/qvx_sat_config.h"

#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_erro.h"

namespace qvx {

TQvxSAT& DonoDaConfiguracaoSAT(TQvxComponent* AOwner)
{
    auto* sat = dynamic_cast<TQvxSAT*>(AOwner);
    if (!sat)
        throw EQvxSATErro("Dono de TQvxSATConfig deve ser TQvxSAT");
    return *sat;
}

TQvxSATConfig::TQvxSATConfig(TQvxComponent* AOwner) : TQvxComponent(AOwner), FSAT(DonoDaConfiguracaoSAT(AOwner))
{
    SetName("QvxSATConfig");
    Clear();
}

void TQvxSATConfig::SetEhUTF8(bool AValue)
{
    // Turning UTF-8 off resets only 65001; a page such as 1252 stays as it was.
    if (AValue)
        PaginaDeCodigo = 65001;
    else if (PaginaDeCodigo == 65001)
        PaginaDeCodigo = 0;
}

void TQvxSATConfig::SetXmlSignLib(TSSLXmlSignLib AValue)
{
    FXmlSignLib = AValue;
    FSAT.SSL().SetSSLXmlSignLib(AValue);
}

void TQvxSATConfig::Clear()
{
    infCFe_versaoDadosEnt = 0.07;
    ide_CNPJ.clear();
    ide_numeroCaixa = 0;
    ide_tpAmb = taHomologacao;
    emit_CNPJ.clear();
    emit_IE.clear();
    emit_IM.clear();
    emit_cRegTrib = RTSimplesNacional;
    emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    emit_indRatISSQN = irSim;
    ArqSchema.clear();
    SetXmlSignLib(xsNone);
}

}  // namespace qvx
