#pragma once
// The voiding of a range of document numbers of one model and series at the issuer's state:
// the signed inutNFe request, the authority's retInutNFe reply and, for a registered voiding
// (102, or 563 for a range already voided), the processed voiding ProcInutNFe in memory and
// in the voiding folder.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TQvxNFe& AOwner);

    // Clears the reply and the processed voiding; the inputs, ID, Protocolo and NomeArquivo
    // stay.
    void Clear() override;

    const std::string& Justificativa() const { return FJustificativa; }
    // Stores the trimmed text; an empty or short one fails through the component's
    // GerarException and is not stored (false when the log hook handled it).
    bool SetJustificativa(const std::string& AValue);

    // The voiding folder, with the CNPJ level when Arquivos.SepararPorCNPJ is on.
    std::string GerarPathPorCNPJ() const;

    std::string ID;
    std::string Protocolo;
    int Modelo = 0;
    int Serie = 0;
    std::string CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;

    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string XML_ProcInutNFe;
    std::string NomeArquivo;

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirDadosIntegrador() override;
    void SalvarEnvio() override;
    bool TratarResposta() override;
    void SalvarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;

private:
    // The copy of a message in the voiding folder, when Geral.Salvar is on.
    void SalvarNaPastaDeInutilizacao(const std::string& Parte, const std::string& Conteudo);

    std::string FJustificativa;
};

}  // namespace qvx
