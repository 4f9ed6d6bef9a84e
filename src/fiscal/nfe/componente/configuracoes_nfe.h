#pragma once
// The settings of the NF-e component: the framework's tree with the general, web-service and
// files groups replaced by NF-e ones (model, layout and QR-code versions, the NFC-e security
// code, two writer switches; the virtual authoriser's host; the folders of documents,
// voidings and events). Build it with CriarComponente<TConfiguracoesNFe>(component), as the
// component does.

#include <memory>
#include <string>

#include "fiscal/core/component/configuracoes.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {

class TGeralConfNFe : public TGeralConf {
public:
    using TGeralConf::TGeralConf;
    // The base settings, then model, layout and code through their setters (so the model
    // code and the normalised id follow) and the other four.
    void Assign(const TGeralConf& Source) override;

    TpcnModeloDF ModeloDF() const { return FModeloDF; }
    // ModeloDFCodigo follows: 55 or 65.
    void SetModeloDF(TpcnModeloDF AValue);
    int ModeloDFCodigo() const { return FModeloDFCodigo; }

    TpcnVersaoDF VersaoDF = ve400;
    bool AtualizarXMLCancelado = false;

    // Six digits: the number of the text (0 when it is none), zero-filled on the left; a
    // longer number keeps its leftmost six.
    const std::string& IdCSC() const { return FIdCSC; }
    void SetIdCSC(const std::string& AValue);
    // Stored trimmed. A secret: it goes into the QR code's hash and nowhere else.
    const std::string& CSC() const { return FCSC; }
    void SetCSC(const std::string& AValue);

    TpcnVersaoQrCode VersaoQRCode = veqr000;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;

private:
    TpcnModeloDF FModeloDF = moNFe;
    int FModeloDFCodigo = 55;
    std::string FIdCSC;
    std::string FCSC;
};

class TWebServicesConfNFe : public TWebServicesConf {
public:
    using TWebServicesConf::TWebServicesConf;
    void Assign(const TWebServicesConf& Source) override;

    // The host of the shared virtual authoriser, which answers for the states without a
    // service of their own: a status reply from an address holding it may carry a receipt
    // time an hour off outside daylight saving, which the status service puts right.
    std::string HostAutorizadorVirtual = "sefazvirtual.fazenda.gov.br";
};

class TArquivosConfNFe : public TArquivosConf {
public:
    using TArquivosConf::TArquivosConf;
    // The base settings, then the four switches and the four folders.
    void Assign(const TArquivosConf& Source) override;

    // Dated folders of documents follow their emission date instead of today.
    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    // Signed documents are not saved when signed; after sending only the processed ones.
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    std::string PathNFe;
    std::string PathInu;
    std::string PathEvento;
    std::string PathArquivoMunicipios;

    // Each creates the folder. `Modelo` 0 is the component's model, 55 "NFe", 65 "NFCe", any
    // other gives no literal (the component's model names its model folder).
    std::string GetPathNFe(TDateTime Data = {}, const std::string& CNPJ = {}, int Modelo = 0);
    std::string GetPathInu(const std::string& CNPJ = {});
    // With AdicionarLiteral, one more folder named after the event type ("Cancelamento").
    std::string GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ = {}, TDateTime Data = {});
};

class TConfiguracoesNFe : public TConfiguracoes {
public:
    // Section "NFe" of the settings file, endpoint table "QvxNFeServicos".
    using TConfiguracoes::TConfiguracoes;
    void AfterConstruction() override;

    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    TArquivosConfNFe& Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
    TWebServicesConfNFe& WebServices()
    {
        return static_cast<TWebServicesConfNFe&>(TConfiguracoes::WebServices());
    }

protected:
    std::unique_ptr<TGeralConf> CreateGeralConf() override;
    std::unique_ptr<TWebServicesConf> CreateWebServicesConf() override;
    std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

}  // namespace qvx
