/*
 * Keeps a component's settings in five groups, passes those that concern security on to the
 * component's facade, and works out the folders where files are saved. A group reaches its
 * siblings and the owning component through the configuration: the endpoint table is looked for in
 * a file named by the files group, whose default name comes in turn from the web services group.
 * The groups exist only once AfterConstruction has run, so no group may be used before that.
 * Several folder settings are filled in on first read and keep that value.
 */
#include "fiscal/core/component/configuracoes.h"

#include <array>
#include <filesystem>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/estados.h"
#include "fiscal/core/component/qvx_dfe.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/component/recursos_embutidos.h"
#include "fiscal/core/texto_util.h"
#include "platform/scope_guard.h"

namespace qvx {
namespace {

constexpr const char* kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// The stored folder (or the program's folder + `padrao` when empty), trimmed, with a
// trailing "/"; the result is stored.
std::string LerPasta(std::string& pasta, const char* padrao)
{
    // `pasta` is the group's own mutable field, so even a const getter changes it: after the first
    // read the default counts as a set value, and Assign copies it as such.
    if (pasta.empty())
        pasta = ApplicationPath() + padrao;
    pasta = PathWithDelim(NaPastaDoPrograma(Trim(pasta)));
    return pasta;
}

void AcrescentarParte(std::string& dir, const std::string& parte)
{
    // The separator goes before the part, so a path ends without one after a part is added. An
    // empty part adds no folder.
    dir = PathWithDelim(dir) + parte;
}

std::string DoisDigitos(int n) { return Poem_Zeros(n, 2); }

std::string SoLetrasEDigitos(const std::string& texto)
{
    std::string r;
    // Bytes outside ASCII letters and digits are dropped, not replaced: "Pão & Cia" becomes
    // "PoCia". Slashes and dots go too, so a name stays a single folder.
    for (char c : texto)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            r += c;
    return r;
}

// `dir` (a trailing "/" aside) ends with the folder or folders `pastas`.
bool TerminaComPastas(std::string_view dir, const std::string& pastas)
{
    while (!dir.empty() && dir.back() == '/')
        dir.remove_suffix(1);
    // The "/" makes whole folder names match: "/docs/Down" ends with "Down", "/docs/BreakDown"
    // does not.
    return dir == pastas || dir.ends_with("/" + pastas);
}

std::vector<std::string> Linhas(std::string_view texto)
{
    std::vector<std::string> linhas;
    while (!texto.empty()) {
        auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        if (linha.ends_with('\r'))
            linha.remove_suffix(1);
        linhas.emplace_back(linha);
        // Without this exit, `fim + 1` would wrap to 0, nothing would be removed and the loop
        // would not end. Text that ends in a line break adds no empty last line: "a\r\nb\n" gives
        // "a" and "b".
        if (fim == std::string_view::npos)
            break;
        texto.remove_prefix(fim + 1);
    }
    return linhas;
}

}  // namespace

// ---- TGrupoConf

namespace {

// Stores a changed value and hands it to the facade, when there is one.
template <class T, class Parametro>
void MudarEEncaminhar(T& campo, const T& valor, TDFeSSL* ssl, void (TDFeSSL::*encaminhar)(Parametro))
{
    // An equal value stops here, so setting a field to what it already holds, its default
    // included, does not reach the facade. `Parametro` is deduced apart from `T` because a facade
    // setter may take its argument by value or by reference.
    if (valor == campo)
        return;
    campo = valor;
    if (ssl)
        (ssl->*encaminhar)(valor);
}

}  // namespace

// The configuration is both the component owner and the reference kept, so a group must not
// outlive it.
TGrupoConf::TGrupoConf(TConfiguracoes& AOwner) : TQvxComponent(&AOwner), fpConfiguracoes(AOwner) {}

TDFeSSL* TGrupoConf::SSL() const
{
    TQvxDFe* dono = fpConfiguracoes.Dono();
    return dono ? &dono->SSL() : nullptr;
}

// ---- TGeralConf

namespace {

struct PresetSSL {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xmlSign;
};

// In the order in which a combination is recognised.
constexpr std::array<PresetSSL, 5> kPresetsSSL = {{
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
    {libNone, cryNone, httpNone, xsNone},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
}};

}  // namespace

void TGeralConf::SetSSLLib(TSSLLib AValue)
{
    // Each back-end setter below recomputes the name of the choice. With the flag on, a move from
    // libOpenSSL to libWinCrypt would pass through libCustom after the first setter.
    FRecalcularSSLLib = false;
    {
        // A back end refused half-way leaves the choice named after what is really set.
        ScopeFail recalcula([this] {
            // The flag has to be set first, as RecalcularSSLLib does nothing while it is false.
            FRecalcularSSLLib = true;
            RecalcularSSLLib();
        });
        for (const auto& p : kPresetsSSL)
            if (p.lib == AValue) {
                SetSSLCryptLib(p.crypt);
                SetSSLHttpLib(p.http);
                SetSSLXmlSignLib(p.xmlSign);
            }
    }
    FRecalcularSSLLib = true;
    // Stored directly, not recomputed: libCustom stays libCustom even when the back ends match a
    // preset, until a back-end setter runs again.
    FSSLLib = AValue;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib AValue)
{
    // The facade goes first: if it throws, neither the field nor the name of the choice changes.
    // The next two setters keep the same order.
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLCryptLib(AValue);
    FSSLCryptLib = AValue;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib AValue)
{
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLHttpLib(AValue);
    FSSLHttpLib = AValue;
    RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib AValue)
{
    // The facade refuses some choices; the setting then keeps its value, as the facade does.
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLXmlSignLib(AValue);
    FSSLXmlSignLib = AValue;
    RecalcularSSLLib();
}

void TGeralConf::Assign(const TGeralConf& Source)
{
    if (&Source == this)
        return;
    // the back ends one by one, then the name of the choice as the source has it
    SetSSLCryptLib(Source.FSSLCryptLib);
    SetSSLHttpLib(Source.FSSLHttpLib);
    SetSSLXmlSignLib(Source.FSSLXmlSignLib);
    FSSLLib = Source.FSSLLib;
    FRecalcularSSLLib = Source.FRecalcularSSLLib;
    FFormaEmissao = Source.FFormaEmissao;
    FFormatoAlerta = Source.FFormatoAlerta;
    Salvar = Source.Salvar;
    ExibirErroSchema = Source.ExibirErroSchema;
    RetirarAcentos = Source.RetirarAcentos;
    RetirarEspacos = Source.RetirarEspacos;
    IdentarXML = Source.IdentarXML;
    ValidarDigest = Source.ValidarDigest;
}

void TGeralConf::RecalcularSSLLib()
{
    if (!FRecalcularSSLLib)
        return;
    // All three back ends must match. cryWinCrypt, httpWinHttp and xsLibXml2 give libWinCrypt;
    // with httpOpenSSL in place of httpWinHttp the loop finds nothing and the choice is libCustom.
    for (const auto& p : kPresetsSSL)
        if (p.crypt == FSSLCryptLib && p.http == FSSLHttpLib && p.xmlSign == FSSLXmlSignLib) {
            FSSLLib = p.lib;
            return;
        }
    FSSLLib = libCustom;
}

int TGeralConf::FormaEmissaoCodigo() const
{
    return static_cast<int>(StrToInt64Def(TpEmisToStr(FFormaEmissao), 0));
}

std::string TGeralConf::FormatoAlerta() const
{
    // One placeholder is enough to keep the stored template. With none, every alert would print
    // the same fixed text.
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (FFormatoAlerta.find(marca) != std::string::npos)
            return FFormatoAlerta;
    return kFormatoAlertaPadrao;
}

// ---- TWebServicesConf

void TWebServicesConf::SetUF(const std::string& AValue)
{
    // Abbreviation and code change together, both taken from the table entry, so they always name
    // the same state. An unknown abbreviation leaves both as they were.
    if (const EstadoIBGE* estado = EstadoPorUF(AValue)) {
        FUF = std::string(estado->uf);
        FUFCodigo = estado->codigo;
    }
}

int TWebServicesConf::AmbienteCodigo() const
{
    return static_cast<int>(StrToInt64Def(TpAmbToStr(FAmbiente), 0));
}

void TWebServicesConf::SetProxyHost(const std::string& AValue)
{
    MudarEEncaminhar(FProxyHost, AValue, SSL(), &TDFeSSL::SetProxyHost);
}

void TWebServicesConf::SetProxyPort(const std::string& AValue)
{
    MudarEEncaminhar(FProxyPort, AValue, SSL(), &TDFeSSL::SetProxyPort);
}

void TWebServicesConf::SetProxyUser(const std::string& AValue)
{
    MudarEEncaminhar(FProxyUser, AValue, SSL(), &TDFeSSL::SetProxyUser);
}

void TWebServicesConf::SetProxyPass(const std::string& AValue)
{
    MudarEEncaminhar(FProxyPass, AValue, SSL(), &TDFeSSL::SetProxyPass);
}

void TWebServicesConf::SetTimeOut(int AValue) { MudarEEncaminhar(FTimeOut, AValue, SSL(), &TDFeSSL::SetTimeOut); }

void TWebServicesConf::SetTimeOutPorThread(bool AValue)
{
    MudarEEncaminhar(FTimeOutPorThread, AValue, SSL(), &TDFeSSL::SetTimeOutPorThread);
}

void TWebServicesConf::SetSSLType(TSSLType AValue) { MudarEEncaminhar(FSSLType, AValue, SSL(), &TDFeSSL::SetSSLType); }

void TWebServicesConf::Assign(const TWebServicesConf& Source)
{
    if (&Source == this)
        return;
    ResourceName = Source.ResourceName;
    Visualizar = Source.Visualizar;
    // Copied straight, as the source already holds a matching pair. The proxy, time-out and SSL
    // type settings go through their setters instead, so that this configuration's facade learns
    // of them.
    FUF = Source.FUF;
    FUFCodigo = Source.FUFCodigo;
    FAmbiente = Source.FAmbiente;
    SetProxyHost(Source.FProxyHost);
    SetProxyPort(Source.FProxyPort);
    SetProxyUser(Source.FProxyUser);
    SetProxyPass(Source.FProxyPass);
    AguardarConsultaRet = Source.AguardarConsultaRet;
    FTentativas = Source.FTentativas;
    FIntervaloTentativas = Source.FIntervaloTentativas;
    AjustaAguardaConsultaRet = Source.AjustaAguardaConsultaRet;
    Salvar = Source.Salvar;
    FParams = Source.FParams;
    SetTimeOut(Source.FTimeOut);
    SetTimeOutPorThread(Source.FTimeOutPorThread);
    SetSSLType(Source.FSSLType);
    QuebradeLinha = Source.QuebradeLinha;
    FTimeZoneConf.Assign(Source.FTimeZoneConf);
}

void TWebServicesConf::LerParams()
{
    std::string texto = LerParamsIniServicos();
    // A missing file and an empty one look alike here, and both lead to the embedded table. Params
    // is replaced only after the text is at hand, so an exception leaves the old lines in place.
    if (texto.empty())
        texto = LerParamsInterno();
    FParams = Linhas(texto);
}

std::string TWebServicesConf::LerParamsIniServicos()
{
    const std::string arquivo = NaPastaDoPrograma(fpConfiguracoes.Arquivos().IniServicos());
    std::error_code erro;
    // With the error code argument a path that cannot be examined counts as no file instead of
    // throwing; a folder of that name does too.
    if (arquivo.empty() || !std::filesystem::is_regular_file(arquivo, erro))
        return {};
    return LerArquivo(arquivo);
}

std::string TWebServicesConf::LerParamsInterno()
{
    const auto recurso = LerRecursoEmbutido(ResourceName);
    if (!recurso)
        throw EQvxDFeException("Tabela de serviços \"" + ResourceName + "\" não encontrada no programa");
    return std::string(*recurso);
}

// ---- TCertificadosConf

const TOrigemCertificado& TCertificadosConf::Origem() const
{
    // Reads and writes make the same choice: with a component everything goes to the facade's own
    // source, and the local one is left alone. The references handed out therefore show the live
    // settings, not a copy.
    const TDFeSSL* ssl = SSL();
    return ssl ? ssl->OrigemCertificado() : FOrigemSemComponente;
}

void TCertificadosConf::SetArquivoPFX(const std::string& AValue)
{
    if (TDFeSSL* ssl = SSL())
        ssl->SetArquivoPFX(AValue);
    else
        FOrigemSemComponente.SetArquivoPFX(AValue);
}

void TCertificadosConf::SetDadosPFX(const std::string& AValue)
{
    if (TDFeSSL* ssl = SSL())
        ssl->SetDadosPFX(AValue);
    else
        FOrigemSemComponente.SetDadosPFX(AValue);
}

void TCertificadosConf::SetNumeroSerie(const std::string& AValue)
{
    if (TDFeSSL* ssl = SSL())
        ssl->SetNumeroSerie(AValue);
    else
        FOrigemSemComponente.SetNumeroSerie(AValue);
}

void TCertificadosConf::SetSenha(const std::string& AValue)
{
    if (TDFeSSL* ssl = SSL())
        ssl->SetSenha(AValue);
    else
        FOrigemSemComponente.SetSenha(AValue);
}

void TCertificadosConf::Assign(const TCertificadosConf& Source)
{
    if (&Source == this)
        return;
    // one source is set at a time; setting it clears the other two
    if (!Source.NumeroSerie().empty())
        SetNumeroSerie(Source.NumeroSerie());
    else if (!Source.DadosPFX().empty())
        SetDadosPFX(Source.DadosPFX());
    else
        SetArquivoPFX(Source.ArquivoPFX());
    SetSenha(Source.GetSenha());
    VerificarValidade = Source.VerificarValidade;
}

// ---- TArquivosConf

std::string TOrdenacaoPathItem::GetDisplayName() const
{
    switch (Item) {
    case opCNPJ: return "CNPJ";
    case opModelo: return "Modelo";
    case opData: return "Data";
    case opLiteral: return "Literal";
    case opNenhum: break;
    }
    return "(nenhum)";
}

std::string TArquivosConf::PathSalvar() const { return LerPasta(FPathSalvar, "Docs"); }

std::string TArquivosConf::PathSchemas() const { return LerPasta(FPathSchemas, "Schemas"); }

std::string TArquivosConf::IniServicos() const
{
    // The name is fixed at the first read, so ResourceName has to be set before it. The default
    // "QvxServicos" gives "QvxServicos.ini" beside the program.
    if (FIniServicos.empty())
        FIniServicos = ApplicationPath() + fpConfiguracoes.WebServices().ResourceName + ".ini";
    return FIniServicos;
}

void TArquivosConf::Assign(const TArquivosConf& Source)
{
    if (&Source == this)
        return;
    // The raw fields are copied, not the getters' results, so a folder still empty in the source
    // stays empty here and gets its default when first read.
    FPathSalvar = Source.FPathSalvar;
    FPathSchemas = Source.FPathSchemas;
    FIniServicos = Source.FIniServicos;
    Salvar = Source.Salvar;
    AdicionarLiteral = Source.AdicionarLiteral;
    SepararPorCNPJ = Source.SepararPorCNPJ;
    SepararPorModelo = Source.SepararPorModelo;
    SepararPorAno = Source.SepararPorAno;
    FSepararPorMes = Source.FSepararPorMes;
    FSepararPorDia = Source.FSepararPorDia;
    FOrdenacaoPath = Source.FOrdenacaoPath;
    FDownloadDFe = Source.FDownloadDFe;
}

void TArquivosConf::SetSepararPorMes(bool AValue)
{
    FSepararPorMes = AValue;
    // A day folder only exists inside a month folder (see GetPath), so the two setters keep the
    // rule that day implies month.
    if (!AValue)
        FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool AValue)
{
    FSepararPorDia = AValue;
    if (AValue)
        FSepararPorMes = true;
}

void TArquivosConf::PreencherOrdenacao()
{
    if (SepararPorCNPJ)
        FOrdenacaoPath.push_back({opCNPJ});
    if (SepararPorModelo)
        FOrdenacaoPath.push_back({opModelo});
    // Year, month and day share one part; GetPath decides from the same switches which folders it
    // yields.
    if (SepararPorAno || FSepararPorMes || FSepararPorDia)
        FOrdenacaoPath.push_back({opData});
    if (AdicionarLiteral)
        FOrdenacaoPath.push_back({opLiteral});
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   TDateTime Data, const std::string& ModeloDescr)
{
    std::string dir = APath.empty() ? PathSalvar() : APath;
    // Once filled, the list alone decides which parts appear and in what order. To apply a CNPJ,
    // model or literal switch changed later, clear OrdenacaoPath; the date switches are read again
    // on each call.
    if (FOrdenacaoPath.empty())
        PreencherOrdenacao();

    TQvxDFe* dono = fpConfiguracoes.Dono();
    for (const auto& parte : FOrdenacaoPath) {
        switch (parte.Item) {
        case opCNPJ: {
            std::string digitos = OnlyNumber(CNPJ);
            // Without a CNPJ argument the certificate's is used; when that gives no digits either,
            // the part is left out.
            if (digitos.empty() && dono)
                digitos = OnlyNumber(dono->SSL().CertCNPJ());
            if (!digitos.empty())
                AcrescentarParte(dir, digitos);
            break;
        }
        case opModelo: {
            std::string modelo = ModeloDescr;
            if (modelo.empty() && dono)
                modelo = dono->GetNomeModeloDFe();
            AcrescentarParte(dir, modelo);
            break;
        }
        case opData: {
            const PartesDataHora d = DecodeDateTime(Data == DataHoraOrigem ? RelogioDFe::agora() : Data);
            const std::string ano = Poem_Zeros(d.ano, 4);
            if (SepararPorAno)
                AcrescentarParte(dir, ano);
            if (FSepararPorMes) {
                // The month carries the year when there is no year folder, so that months of
                // different years stay apart. 5 March 2024 gives "2024/03/05" with all three
                // switches on and "202403/05" without the year.
                AcrescentarParte(dir, SepararPorAno ? DoisDigitos(d.mes) : ano + DoisDigitos(d.mes));
                if (FSepararPorDia)
                    AcrescentarParte(dir, DoisDigitos(d.dia));
            }
            break;
        }
        case opLiteral:
            // A base that is already the literal's folder does not get it twice.
            if (!ALiteral.empty() && !TerminaComPastas(dir, ALiteral))
                AcrescentarParte(dir, ALiteral);
            break;
        case opNenhum:
            break;
        }
    }
    // Asking for a path has an effect on disk: the folder is created even if nothing is saved in
    // it afterwards.
    CriarPastas(dir);
    return dir;
}

std::string TArquivosConf::BaseDownload(const std::string& xNome)
{
    // The save folder is stored as the download folder at first use, so a later SetPathSalvar no
    // longer moves the downloads.
    if (FDownloadDFe.PathDownload.empty())
        FDownloadDFe.PathDownload = PathSalvar();
    std::string base = FDownloadDFe.PathDownload;
    const std::string nome = SoLetrasEDigitos(xNome);
    if (FDownloadDFe.SepararPorNome && !nome.empty())
        AcrescentarParte(base, nome);
    return base;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, TDateTime Data)
{
    return GetPath(BaseDownload(xNome), "Down", CNPJ, Data);
}

std::string TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, TDateTime Data)
{
    std::string dir = GetPath(BaseDownload(xNome), "Evento", CNPJ, Data);
    if (AdicionarLiteral) {
        // The folder for the kind of event goes below what GetPath returned and has to be created
        // here, since GetPath only made the folders it knew of.
        AcrescentarParte(dir, TpEventoToDescStr(tipoEvento));
        CriarPastas(dir);
    }
    return dir;
}

// ---- TConfiguracoes

TConfiguracoes::TConfiguracoes(TQvxComponent* AOwner)
    : TQvxComponent(AOwner), FDono(dynamic_cast<TQvxDFe*>(AOwner))
{
    // The cast yields null both for no owner and for an owner of another kind; only the second is
    // an error.
    if (AOwner && !FDono)
        throw EQvxDFeException("Owner de TConfiguracoes deve ser do tipo TQvxDFe");
}

// Left to themselves, the members would be destroyed in the reverse of their declaration, RespTec
// first; the explicit resets fix the opposite order.
TConfiguracoes::~TConfiguracoes()
{
    // In the order of their creation.
    FGeral.reset();
    FWebServices.reset();
    FCertificados.reset();
    FArquivos.reset();
    FRespTec.reset();
}

void TConfiguracoes::AfterConstruction()
{
    TQvxComponent::AfterConstruction();
    // The creators are virtual and so cannot be called from the constructor, where a derived
    // class's overrides would not yet be in effect. None may return null, as each result is named
    // at once.
    FGeral = CreateGeralConf();
    FGeral->SetName("GeralConf");
    FWebServices = CreateWebServicesConf();
    FWebServices->SetName("WebServicesConf");
    FCertificados = CreateCertificadosConf();
    FCertificados->SetName("CertificadosConf");
    FArquivos = CreateArquivosConf();
    FArquivos->SetName("ArquivosConf");
    FRespTec = CreateRespTecConf();
    FRespTec->SetName("RespTecConf");
}

void TConfiguracoes::Assign(const TConfiguracoes& Source)
{
    if (&Source == this)
        return;
    // Both configurations must have their groups by now, as both sides are dereferenced. Assign is
    // virtual for Geral, WebServices and Arquivos, so a derived group can copy its own settings as
    // well; for the other two it is not.
    FGeral->Assign(*Source.FGeral);
    FWebServices->Assign(*Source.FWebServices);
    FCertificados->Assign(*Source.FCertificados);
    FArquivos->Assign(*Source.FArquivos);
    FRespTec->Assign(*Source.FRespTec);
    SessaoIni = Source.SessaoIni;
    ChaveCryptINI = Source.ChaveCryptINI;
}

// A derived configuration overrides a creator to supply its own kind of group. The group is bound
// to `*this`, through which it later finds the facade.
std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() { return std::make_unique<TGeralConf>(*this); }

std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf()
{
    return std::make_unique<TWebServicesConf>(*this);
}

std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf()
{
    return std::make_unique<TCertificadosConf>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() { return std::make_unique<TArquivosConf>(*this); }

std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf() { return std::make_unique<TRespTecConf>(*this); }

}  // namespace qvx
