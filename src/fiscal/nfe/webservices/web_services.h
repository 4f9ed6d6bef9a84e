#pragma once
// The NF-e component's tax-authority services, one object each, for the component's whole
// life, and the send-and-poll sequence of a batch.

#include <string>

#include "fiscal/nfe/webservices/administrar_csc_nfce.h"
#include "fiscal/nfe/webservices/distribuicao_dfe.h"
#include "fiscal/nfe/webservices/nfe_consulta.h"
#include "fiscal/nfe/webservices/nfe_env_evento.h"
#include "fiscal/nfe/webservices/nfe_inutilizacao.h"
#include "fiscal/nfe/webservices/nfe_consulta_cadastro.h"
#include "fiscal/nfe/webservices/nfe_envio_webservice.h"
#include "fiscal/nfe/webservices/nfe_recepcao.h"
#include "fiscal/nfe/webservices/nfe_recibo.h"
#include "fiscal/nfe/webservices/nfe_ret_recepcao.h"
#include "fiscal/nfe/webservices/nfe_status_servico.h"

namespace qvx {

class TQvxNFe;

class TWebServices {
public:
    explicit TWebServices(TQvxNFe& AOwner);
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TQvxNFe& QvxNFe() const { return FQvxNFe; }

    // Sends the component's documents as batch `ALote` and, when the authority answers with
    // a receipt to poll, polls it. A rejected batch or document fails through the
    // component's GerarException with the service's Msg; true otherwise.
    bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(int ALote, bool ASincrono = false, bool AZipado = false);

    // Voids the range of numbers of one model and series. An invalid CNPJ or CPF, a short
    // justification or an unknown model fail before anything is sent; a reply other than
    // 102 fails through the component's GerarException with the reply's reason.
    bool Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);

    TNFeStatusServico StatusServico;
    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeRecibo Recibo;
    TNFeConsulta Consulta;
    TNFeInutilizacao Inutilizacao;
    TNFeEnvEvento EnvEvento;
    TNFeConsultaCadastro ConsultaCadastro;
    TAdministrarCSCNFCe AdministrarCSCNFCe;
    TDistribuicaoDFe DistribuicaoDFe;
    TNFeEnvioWebService EnvioWebService;

private:
    TQvxNFe& FQvxNFe;
};

}  // namespace qvx
