/*
 * Fills in the NF-e versions of the three settings groups and computes the folders where
 * documents, events and voidings are kept. TConfiguracoesNFe supplies the groups through its
 * Create overrides, and its typed accessors rely on that. Copying runs the base Assign first and
 * adds the NF-e fields only when the source is of the NF-e type.
 */
#include "fiscal/nfe/componente/configuracoes_nfe.h"

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe.h"
#include "fiscal/core/texto_util.h"

namespace qvx {

// ---- TGeralConfNFe

void TGeralConfNFe::SetModeloDF(TpcnModeloDF AValue)
{
    FModeloDF = AValue;
    // The number is taken from the model's text form, so moNFCe gives "65" and then 65. Writing
    // FModeloDF elsewhere would leave the two out of step.
    FModeloDFCodigo = static_cast<int>(StrToInt64Def(ModeloDFToStr(AValue), 0));
}

void TGeralConfNFe::SetIdCSC(const std::string& AValue)
{
    // An unchanged value returns early, so an empty id assigned over an empty one stays empty and
    // does not become "000000".
    if (AValue == FIdCSC)
        return;
    const long long numero = StrToInt64Def(Trim(AValue), 0);
    // " 1 " becomes "000001"; a negative number counts as 0.
    FIdCSC = Poem_Zeros(numero < 0 ? 0 : numero, 6);
}

void TGeralConfNFe::SetCSC(const std::string& AValue)
{
    if (AValue == FCSC)
        return;
    FCSC = Trim(AValue);
}

void TGeralConfNFe::Assign(const TGeralConf& Source)
{
    TGeralConf::Assign(Source);
    // A source of the plain base type yields null here: its base settings are already copied and
    // the NF-e fields keep their values.
    const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&Source);
    if (!nfe || nfe == this)
        return;
    SetModeloDF(nfe->FModeloDF);
    VersaoDF = nfe->VersaoDF;
    SetIdCSC(nfe->FIdCSC);
    SetCSC(nfe->FCSC);
    AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
    VersaoQRCode = nfe->VersaoQRCode;
    CamposFatObrigatorios = nfe->CamposFatObrigatorios;
    ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
}

// ---- TWebServicesConfNFe

void TWebServicesConfNFe::Assign(const TWebServicesConf& Source)
{
    TWebServicesConf::Assign(Source);
    if (const auto* nfe = dynamic_cast<const TWebServicesConfNFe*>(&Source))
        HostAutorizadorVirtual = nfe->HostAutorizadorVirtual;
}

// ---- TArquivosConfNFe

void TArquivosConfNFe::Assign(const TArquivosConf& Source)
{
    TArquivosConf::Assign(Source);
    const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&Source);
    if (!nfe || nfe == this)
        return;
    EmissaoPathNFe = nfe->EmissaoPathNFe;
    SalvarEvento = nfe->SalvarEvento;
    SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
    NormatizarMunicipios = nfe->NormatizarMunicipios;
    PathNFe = nfe->PathNFe;
    PathInu = nfe->PathInu;
    PathEvento = nfe->PathEvento;
    PathArquivoMunicipios = nfe->PathArquivoMunicipios;
}

std::string TArquivosConfNFe::GetPathNFe(TDateTime Data, const std::string& CNPJ, int Modelo)
{
    std::string descricao;
    switch (Modelo) {
    case 0: {
        // Without an owning component the literal falls back to "NFe".
        TQvxDFe* dono = fpConfiguracoes.Dono();
        descricao = dono ? dono->GetNomeModeloDFe() : "NFe";
        break;
    }
    case 55: descricao = "NFe"; break;
    case 65: descricao = "NFCe"; break;
    default: break;
    }
    return GetPath(PathNFe, descricao, CNPJ, Data, descricao);
}

std::string TArquivosConfNFe::GetPathInu(const std::string& CNPJ) { return GetPath(PathInu, "Inu", CNPJ); }

std::string TArquivosConfNFe::GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ, TDateTime Data)
{
    std::string dir = GetPath(PathEvento, "Evento", CNPJ, Data);
    // The base folder comes from GetPath; the event's own folder is appended afterwards, so it has
    // to be created here.
    if (AdicionarLiteral) {
        dir = PathWithDelim(dir) + TpEventoToDescStr(tipoEvento);
        CriarPastas(dir);
    }
    return dir;
}

// ---- TConfiguracoesNFe

void TConfiguracoesNFe::AfterConstruction()
{
    TConfiguracoes::AfterConstruction();
    // Set after the base step, so these are the values that stand.
    SessaoIni = "NFe";
    WebServices().ResourceName = "QvxNFeServicos";
}

// Geral(), Arquivos() and WebServices() use static_cast without a check, so these three factories
// must keep returning the NF-e types or types derived from them.
std::unique_ptr<TGeralConf> TConfiguracoesNFe::CreateGeralConf() { return std::make_unique<TGeralConfNFe>(*this); }

std::unique_ptr<TWebServicesConf> TConfiguracoesNFe::CreateWebServicesConf()
{
    return std::make_unique<TWebServicesConfNFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfNFe>(*this);
}

}  // namespace qvx
