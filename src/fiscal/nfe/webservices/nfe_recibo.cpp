/*
 * Asks once for the result of a batch by its receipt and keeps the reply's fields for the caller
 * and the log, on top of the query inherited from TNFeConsultaRecibo.
 */
#include "fiscal/nfe/webservices/nfe_recibo.h"

#include "fiscal/core/estados.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/texto_servico.h"

namespace qvx {

TNFeRecibo::TNFeRecibo(TQvxNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    Clear();
}

void TNFeRecibo::Clear()
{
    // TNFeWebService's Clear is called by name, so the query's results are emptied separately by
    // LimparResultados below.
    TNFeWebService::Clear();
    FPStatus = stNFeRecibo;
    FPLayout = LayNfeRetRecepcao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    LimparResultados();
}

bool TNFeRecibo::TratarResposta()
{
    // Must run first, as it fills the cStat tested next.
    LerRetorno();
    return cStat == 104;
}

std::string TNFeRecibo::GerarMsgLog()
{
    return LinhasDeLog({{"Versão Layout: %s ", versao},
                        {"Ambiente: %s ", TpAmbToStr(TpAmb)},
                        {"Versão Aplicativo: %s ", verAplic},
                        {"Recibo: %s ", FNFeRetorno->nRec},
                        {"Status Código: %s ", std::to_string(cStat)},
                        {"Status Descrição: %s ", xMotivo},
                        {"UF: %s ", CodigoParaUF(cUF)}});
}

}  // namespace qvx
