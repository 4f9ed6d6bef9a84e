#pragma once
// The configuration tree of a fiscal component: general behaviour, web services, the
// certificate, files and folders and the technical responsible's code. Settings that concern
// the component's security facade reach it the moment they are set, so the facade always
// mirrors the configuration (the certificate source is the facade's own, read through here);
// a configuration without an owner keeps its values only.
//
// The NF-e component derives its own configuration and groups from these classes: the
// groups are made by the virtual creators in AfterConstruction, so build a configuration
// with CriarComponente<...>(owner).

#include <memory>
#include <string>
#include <vector>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/ssl_types.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/ssl/origem_certificado.h"
#include "fiscal/core/tipo_evento.h"

namespace qvx {

class TConfiguracoes;
class TDFeSSL;
class TQvxDFe;

// A group of settings: owned by its configuration, through which it reaches the facade.
class TGrupoConf : public TQvxComponent {
public:
    explicit TGrupoConf(TConfiguracoes& AOwner);

protected:
    // The owner's facade, or none while the configuration has no owner.
    TDFeSSL* SSL() const;
    TConfiguracoes& fpConfiguracoes;
};

class TGeralConf : public TGrupoConf {
public:
    explicit TGeralConf(TConfiguracoes& AOwner) : TGrupoConf(AOwner) {}
    // Copies every setting of `Source`, the library choices through their setters so the
    // facade follows. Groups of a derived kind copy their own settings too.
    virtual void Assign(const TGeralConf& Source);

    TSSLLib SSLLib() const { return FSSLLib; }
    // Sets the three back ends of the preset (libCustom keeps them as they are).
    void SetSSLLib(TSSLLib AValue);
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib AValue);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib AValue);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib AValue);

    TpcnTipoEmissao FormaEmissao() const { return FFormaEmissao; }
    void SetFormaEmissao(TpcnTipoEmissao AValue) { FFormaEmissao = AValue; }
    // The code of FormaEmissao as a number (1 for teNormal).
    int FormaEmissaoCodigo() const;

    // The stored template when it holds a placeholder, else the default.
    std::string FormatoAlerta() const;
    void SetFormatoAlerta(const std::string& AValue) { FFormatoAlerta = AValue; }

    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

private:
    void RecalcularSSLLib();

    TSSLLib FSSLLib = libNone;
    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    bool FRecalcularSSLLib = true;
    TpcnTipoEmissao FFormaEmissao = teNormal;
    std::string FFormatoAlerta;
};

class TWebServicesConf : public TGrupoConf {
public:
    // Copies every setting of `Source`, the endpoint table and the time zone included.
    virtual void Assign(const TWebServicesConf& Source);
    explicit TWebServicesConf(TConfiguracoes& AOwner) : TGrupoConf(AOwner) {}

    // Name of the embedded endpoint table and stem of the file that replaces it.
    std::string ResourceName = "QvxServicos";
    bool Visualizar = false;

    const std::string& UF() const { return FUF; }
    // One of the 27 abbreviations, exactly as written; anything else is ignored.
    void SetUF(const std::string& AValue);
    int UFCodigo() const { return FUFCodigo; }

    TpcnTipoAmbiente Ambiente() const { return FAmbiente; }
    void SetAmbiente(TpcnTipoAmbiente AValue) { FAmbiente = AValue; }
    // 1 production, 2 homologation.
    int AmbienteCodigo() const;

    const std::string& ProxyHost() const { return FProxyHost; }
    void SetProxyHost(const std::string& AValue);
    const std::string& ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const std::string& AValue);
    const std::string& ProxyUser() const { return FProxyUser; }
    void SetProxyUser(const std::string& AValue);
    const std::string& ProxyPass() const { return FProxyPass; }
    void SetProxyPass(const std::string& AValue);

    // Milliseconds to wait before polling an asynchronous reply.
    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return FTentativas; }
    // 0 or less becomes 5.
    void SetTentativas(int AValue) { FTentativas = AValue <= 0 ? 5 : AValue; }
    unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
    // At least 1000 milliseconds.
    void SetIntervaloTentativas(unsigned AValue) { FIntervaloTentativas = AValue < 1000 ? 1000 : AValue; }
    bool AjustaAguardaConsultaRet = false;
    // Save the SOAP envelopes of each call.
    bool Salvar = false;

    // The text of the endpoint table, line by line, once read (LerParams).
    const std::vector<std::string>& Params() const { return FParams; }
    void SetParams(const std::vector<std::string>& AValue) { FParams = AValue; }

    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int AValue);
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void SetTimeOutPorThread(bool AValue);
    TSSLType SSLType() const { return FSSLType; }
    void SetSSLType(TSSLType AValue);

    std::string QuebradeLinha = "|";
    TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
    const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }

    // Fills Params with the file Arquivos.IniServicos when there is one, else with the
    // embedded table named ResourceName.
    virtual void LerParams();

protected:
    // The whole text of the replacement file; empty when there is none.
    virtual std::string LerParamsIniServicos();
    // The embedded table; an error when the program holds none of that name.
    virtual std::string LerParamsInterno();

private:
    std::string FUF = "SP";
    int FUFCodigo = 35;
    TpcnTipoAmbiente FAmbiente = taHomologacao;
    std::string FProxyHost;
    std::string FProxyPort;
    std::string FProxyUser;
    std::string FProxyPass;
    int FTentativas = 5;
    unsigned FIntervaloTentativas = 1000;
    std::vector<std::string> FParams;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    TSSLType FSSLType = LT_all;
    TTimeZoneConf FTimeZoneConf;
};

class TCertificadosConf : public TGrupoConf {
public:
    explicit TCertificadosConf(TConfiguracoes& AOwner) : TGrupoConf(AOwner) {}
    // Copies the certificate source (the one set of the three), the password and the
    // validity switch.
    void Assign(const TCertificadosConf& Source);

    // One of the three certificate sources: a PKCS#12 file, its bytes, or a serial number
    // (blanks removed, upper-cased); setting one clears the other two. Kept by the component's
    // facade, the one owner: these read and write its settings.
    const std::string& ArquivoPFX() const { return Origem().ArquivoPFX(); }
    void SetArquivoPFX(const std::string& AValue);
    const std::string& DadosPFX() const { return Origem().DadosPFX(); }
    void SetDadosPFX(const std::string& AValue);
    const std::string& NumeroSerie() const { return Origem().NumeroSerie(); }
    void SetNumeroSerie(const std::string& AValue);

    // The password is held scrambled; GetSenha is the one way to the clear text, for the
    // moment it is handed to a back end.
    void SetSenha(const std::string& AValue);
    std::string GetSenha() const { return Origem().GetSenha(); }

    // Refuse to call a web service with an expired certificate.
    bool VerificarValidade = true;

private:
    const TOrigemCertificado& Origem() const;

    // Only while the configuration has no component.
    TOrigemCertificado FOrigemSemComponente;
};

enum TTagOrdenacaoPath : int { opNenhum, opCNPJ, opModelo, opData, opLiteral };

struct TOrdenacaoPathItem {
    TTagOrdenacaoPath Item = opNenhum;
    // "(nenhum)", "CNPJ", "Modelo", "Data" or "Literal".
    std::string GetDisplayName() const;
};

struct TDownloadConf {
    std::string PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf : public TGrupoConf {
public:
    explicit TArquivosConf(TConfiguracoes& AOwner) : TGrupoConf(AOwner) {}
    // Copies every setting of `Source`: folders, switches, folder order and downloads.
    virtual void Assign(const TArquivosConf& Source);

    // Base folder of saved XML; "Docs" beside the program when empty. Read trimmed and with
    // a trailing "/".
    std::string PathSalvar() const;
    void SetPathSalvar(const std::string& AValue) { FPathSalvar = AValue; }
    // Folder of the XSD files; "Schemas" beside the program when empty.
    std::string PathSchemas() const;
    void SetPathSchemas(const std::string& AValue) { FPathSchemas = AValue; }
    // The file that replaces the embedded endpoint table; beside the program, named after
    // WebServices.ResourceName, when empty.
    std::string IniServicos() const;
    void SetIniServicos(const std::string& AValue) { FIniServicos = AValue; }

    // Save the documents themselves.
    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    // False also turns the day off.
    void SetSepararPorMes(bool AValue);
    bool SepararPorDia() const { return FSepararPorDia; }
    // True also turns the month on.
    void SetSepararPorDia(bool AValue);

    // The order of the folder parts; filled from the switches at the first GetPath when
    // empty, used as given when set.
    std::vector<TOrdenacaoPathItem>& OrdenacaoPath() { return FOrdenacaoPath; }
    TDownloadConf& DownloadDFe() { return FDownloadDFe; }

    // The folder for a saved file: `APath` (or PathSalvar) followed by the parts of
    // OrdenacaoPath; created when missing. `Data` at the origin means now.
    virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                                const std::string& CNPJ = {}, TDateTime Data = {},
                                const std::string& ModeloDescr = {});
    std::string GetPathDownload(const std::string& xNome, const std::string& CNPJ, TDateTime Data = {});
    std::string GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome, const std::string& CNPJ,
                                      TDateTime Data = {});

private:
    std::string BaseDownload(const std::string& xNome);
    void PreencherOrdenacao();

    mutable std::string FPathSalvar;
    mutable std::string FPathSchemas;
    mutable std::string FIniServicos;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
    std::vector<TOrdenacaoPathItem> FOrdenacaoPath;
    TDownloadConf FDownloadDFe;
};

class TRespTecConf : public TGrupoConf {
public:
    explicit TRespTecConf(TConfiguracoes& AOwner) : TGrupoConf(AOwner) {}
    void Assign(const TRespTecConf& Source)
    {
        IdCSRT = Source.IdCSRT;
        CSRT = Source.CSRT;
    }

    // The identifier and the code the tax authority gives the software's technical
    // responsible.
    int IdCSRT = 0;
    std::string CSRT;
};

class TConfiguracoes : public TQvxComponent {
public:
    // The owner must be a fiscal component or none: "Owner de TConfiguracoes deve ser do
    // tipo TQvxDFe" otherwise.
    explicit TConfiguracoes(TQvxComponent* AOwner);
    ~TConfiguracoes() override;

    // Makes the groups through the virtual creators, in the order Geral, WebServices,
    // Certificados, Arquivos, RespTec.
    void AfterConstruction() override;

    TGeralConf& Geral() { return *FGeral; }
    TWebServicesConf& WebServices() { return *FWebServices; }
    TCertificadosConf& Certificados() { return *FCertificados; }
    TArquivosConf& Arquivos() { return *FArquivos; }
    TRespTecConf& RespTec() { return *FRespTec; }
    const TGeralConf& Geral() const { return *FGeral; }
    const TWebServicesConf& WebServices() const { return *FWebServices; }
    const TCertificadosConf& Certificados() const { return *FCertificados; }
    const TArquivosConf& Arquivos() const { return *FArquivos; }
    const TRespTecConf& RespTec() const { return *FRespTec; }

    // A whole copy of `Source`: each of the five groups by its own Assign (the groups stay
    // this configuration's own objects), the settings section and its key.
    void Assign(const TConfiguracoes& Source);

    std::string SessaoIni;
    std::string ChaveCryptINI;

    // The owning component, or none.
    TQvxDFe* Dono() const { return FDono; }

protected:
    virtual std::unique_ptr<TGeralConf> CreateGeralConf();
    virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
    virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
    virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
    virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

private:
    TQvxDFe* FDono;
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TArquivosConf> FArquivos;
    std::unique_ptr<TRespTecConf> FRespTec;
};

}  // namespace qvx
