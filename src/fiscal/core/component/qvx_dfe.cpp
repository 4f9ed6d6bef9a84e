/*
 * Implements the configuration, linking, saving, mailing and lookup work shared by the document
 * components. AfterConstruction must have run before anything that reads the configuration or the
 * endpoint table. A service lookup fills the table on first use, resolves section and service to
 * an address, and may then let the schema folder decide the version. Save failures and a missing
 * mail link go through GerarException, while the argument and schema errors of the lookups are
 * thrown directly and do not reach the log hook.
 */
#include "fiscal/core/component/qvx_dfe.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/core/component/webservices_table.h"

namespace qvx {
namespace {

bool TerminaComXsd(const std::string& nome) { return LowerCaseAscii(nome).ends_with(".xsd"); }

}  // namespace

TQvxDFe::TQvxDFe(TQvxComponent* AOwner) : TQvxComponent(AOwner), FSSL(std::make_unique<TDFeSSL>()) {}

TQvxDFe::~TQvxDFe()
{
    // The facade is released while the configuration still exists. Linked components are told only
    // later, by the base destructor.
    FSSL.reset();
    FListaDeSchemas.clear();
    FPConfiguracoes.reset();
    FPIniParams.reset();
}

// The virtual CreateConfiguracoes and GetNameSpaceURI reach a descendant's overrides here; called
// from the constructor they would run the base versions.
void TQvxDFe::AfterConstruction()
{
    TQvxComponent::AfterConstruction();
    FPConfiguracoes = CreateConfiguracoes();
    FPConfiguracoes->SetName("Configuracoes");

    // The facade starts as a mirror of the configuration; the setters keep it so. The
    // certificate source needs no copy: the configuration reads the facade's.
    FSSL->SetNameSpaceURI(GetNameSpaceURI());

    auto& webServices = FPConfiguracoes->WebServices();
    FSSL->SetProxyHost(webServices.ProxyHost());
    FSSL->SetProxyPass(webServices.ProxyPass());
    FSSL->SetProxyPort(webServices.ProxyPort());
    FSSL->SetProxyUser(webServices.ProxyUser());
    FSSL->SetTimeOut(webServices.TimeOut());
    FSSL->SetTimeOutPorThread(webServices.TimeOutPorThread());

    auto& geral = FPConfiguracoes->Geral();
    FSSL->SetSSLCryptLib(geral.SSLCryptLib());
    FSSL->SetSSLHttpLib(geral.SSLHttpLib());
    FSSL->SetSSLXmlSignLib(geral.SSLXmlSignLib());

    // The flag stays false, so the first lookup fills this document through LerParamsIni.
    FPIniParams = std::make_unique<DocumentoIni>(FPConfiguracoes->Arquivos().IniServicos());
    FPIniParamsCarregado = false;
}

TConfiguracoes& TQvxDFe::Configuracoes()
{
    // The pointer is null until AfterConstruction has run, so a component built with a plain
    // constructor call stops here instead of dereferencing null.
    if (!FPConfiguracoes)
        throw std::logic_error("TQvxDFe sem configuração: crie o componente com CriarComponente");
    return *FPConfiguracoes;
}

std::unique_ptr<TConfiguracoes> TQvxDFe::CreateConfiguracoes() { return CriarComponente<TConfiguracoes>(this); }

// ---- links

template <class T>
void TQvxDFe::TrocarLink(T*& link, T* AValue)
{
    // Each call below updates the lists of both components, so the old one stops announcing its
    // destruction here and the new one starts. A null AValue just unlinks, and assigning the
    // current link changes nothing.
    if (AValue == link)
        return;
    if (link)
        link->RemoveFreeNotification(this);
    link = AValue;
    if (link)
        link->FreeNotification(this);
}

void TQvxDFe::SetMAIL(TQvxMail* AValue) { TrocarLink(FMAIL, AValue); }

void TQvxDFe::SetIntegrador(TQvxIntegradorBase* AValue) { TrocarLink(FIntegrador, AValue); }

void TQvxDFe::Notification(TQvxComponent* AComponent, TOperation Operation)
{
    TQvxComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Only the address is compared: the component is being destroyed.
    if (FMAIL && AComponent == FMAIL)
        FMAIL = nullptr;
    else if (FIntegrador && AComponent == FIntegrador)
        FIntegrador = nullptr;
}

// ---- files, mail, log and errors

bool TQvxDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                     bool /*ConteudoEhUTF8: texts are UTF-8 throughout*/, TpcnFormatoGravacao Formato)
{
    try {
        const std::filesystem::path caminho(NomeArquivo);
        const std::string SoNome = caminho.filename().string();
        // A path that ends in a separator, such as "notas/", has an empty file name. The throw is
        // inside the try, so this text ends up as the cause after "Erro ao salvar.".
        if (SoNome.empty())
            throw EQvxDFeException("Nome de arquivo não informado");
        std::string SoPath = caminho.parent_path().string();
        if (SoPath.empty())
            SoPath = aPath;
        if (SoPath.empty())
            SoPath = Configuracoes().Arquivos().PathSalvar();
        SoPath = PathWithDelim(NaPastaDoPrograma(SoPath));

        // XML loses every "<-><->" mark before the UTF-8 conversion; fgTXT skips both steps.
        const std::string conteudo =
            Formato == fgTXT ? ConteudoXML : ConverteXMLtoUTF8(StringReplaceAll(ConteudoXML, "<-><->", ""));
        CriarPastas(SoPath);
        GravarArquivo(SoPath + SoNome, conteudo);
        return true;
    } catch (const std::exception& e) {
        // Throws out of this handler unless OnGerarLog marks the error handled, so the return
        // below is reached only in that case.
        GerarException("Erro ao salvar.", &e);
        return false;
    }
}

void TQvxDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                          const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                          const std::vector<std::string>& Anexos, std::istream* StreamNFe, const std::string& NomeArq,
                          const std::vector<std::string>& sReplyTo)
{
    if (!FMAIL) {
        // When the hook handles this error, the method returns normally although nothing was sent.
        GerarException("Componente QvxMail não associado");
        return;
    }
    TQvxMail& mail = *FMAIL;
    // The mail component is linked, not owned, and may have been used before, so it is cleared
    // before the first field is set.
    mail.Clear();
    mail.AddAddress(sPara, "");
    mail.SetSubject(sAssunto);
    // The lines are joined into one body, set as it is and again without HTML markup as the
    // alternative text. With no lines, neither is set.
    if (!sMensagem.empty()) {
        const std::string corpo = TextoDasLinhas(sMensagem);
        mail.SetBody(corpo);
        mail.SetAltBody(SemMarcacaoHtml(corpo));
    }
    mail.ClearAttachments();
    // The stream becomes the first attachment, and NomeArq is used only with it.
    if (StreamNFe)
        mail.AddAttachment(*StreamNFe, NomeArq);
    for (const auto& anexo : Anexos)
        mail.AddAttachment(anexo);
    for (const auto& copia : sCC)
        mail.AddCC(copia);
    for (const auto& responder : sReplyTo)
        mail.AddReplyTo(responder);
    mail.Send();
}

void TQvxDFe::FazerLog(const std::string& Msg, bool& Tratado)
{
    // Reset first, so a true left in the caller's variable cannot pass for an answer. Without a
    // hook, or with an empty message, it stays false.
    Tratado = false;
    if (!Msg.empty() && OnGerarLog)
        OnGerarLog(Msg, Tratado);
}

// With "Erro ao salvar." and a cause "x", the hook gets "ERRO: Erro ao salvar.", CR LF and "x";
// the exception carries the same text without the "ERRO: " prefix. It returns normally when the
// hook handles the error, so callers must be ready to go on after it.
void TQvxDFe::GerarException(const std::string& Msg, const std::exception* E)
{
    std::string MsgErro = Msg;
    if (E)
        MsgErro += (MsgErro.empty() ? "" : "\r\n") + std::string(E->what());
    bool Tratado = false;
    FazerLog("ERRO: " + MsgErro, Tratado);
    if (!Tratado)
        throw EQvxDFeException::CreateDef(MsgErro);
}

// ---- service endpoint table

void TQvxDFe::LerParamsIni(bool ApenasSeNaoLido)
{
    // With the default argument the document is filled again on each call, but LerParams runs only
    // while the configuration's Params are empty. Lines already there are reused.
    if (ApenasSeNaoLido && FPIniParamsCarregado)
        return;
    auto& webServices = Configuracoes().WebServices();
    if (webServices.Params().empty())
        webServices.LerParams();
    FPIniParams->Carregar(webServices.Params());
    // Set last, so a load that throws leaves it false and the next lookup tries again.
    FPIniParamsCarregado = true;
}

void TQvxDFe::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                      std::string& URL)
{
    // Cleared before the table is loaded, so a failed load does not leave an old address in the
    // caller's variable. The section name is used as given, and no schema is consulted.
    URL.clear();
    LerParamsIni(true);
    LerServicoChave(*FPIniParams, NomeSessao, NomeServico, Versao, URL);
}

void TQvxDFe::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                          std::string& Servico)
{
    LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Servico);
}

// Versao goes in as the version asked for and comes out as the version to use. A version found
// among the schema files wins over the one from the endpoint table, and when neither is above 0 it
// keeps its value.
void TQvxDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                 const std::string& NomeServico, double& Versao, std::string& URL,
                                 std::string& Servico, std::string& SoapAction)
{
    if (ModeloDFe.empty())
        throw EQvxDFeException("ModeloDFe não pode ser vazio");
    if (UF.empty())
        throw EQvxDFeException("UF não pode ser vazia");

    LerParamsIni(true);
    // For example, "NFe", "SP" and taProducao give "NFe_SP_P"; any other environment ends in "_H".
    const std::string sessao = ModeloDFe + "_" + UF + "_" + (TipoAmbiente == taProducao ? "P" : "H");
    const EnderecoServico endereco =
        ResolverServico(*FPIniParams, Configuracoes().WebServices().ResourceName, sessao, NomeServico, Versao);
    URL = endereco.URL;
    Servico = endereco.Servico;
    SoapAction = endereco.SoapAction;

    // The schema file's version, when there is one, is the version the document is written in.
    double versaoUsada = endereco.Versao;
    const std::string nomeSchema = NomeServicoToNomeSchema(NomeServico);
    if (!nomeSchema.empty()) {
        // The schema search starts from the version asked for, not from the endpoint's. If 4.00 is
        // asked for and the newest schema not above it is 3.10, Versao becomes 3.10 while the
        // address stays the one resolved above. The file name found is not used here.
        double versaoSchema = Versao;
        std::string arquivoSchema;
        AchaArquivoSchema(nomeSchema, versaoSchema, arquivoSchema);
        if (versaoSchema > 0)
            versaoUsada = versaoSchema;
    }
    if (versaoUsada > 0)
        Versao = versaoUsada;
}

void TQvxDFe::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                 const std::string& NomeServico, double& Versao, std::string& URL)
{
    std::string Servico;
    std::string SoapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, Servico, SoapAction);
}

// VersaoBase is a by-value copy, so it can serve as the in/out version without touching the
// caller's variable.
double TQvxDFe::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double VersaoBase)
{
    std::string URL;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, URL);
    return VersaoBase;
}

std::string TQvxDFe::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                    TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico, double VersaoBase)
{
    std::string URL;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, URL);
    return URL;
}

// ---- schema files

std::string TQvxDFe::NomeServicoToNomeSchema(const std::string& /*NomeServico*/) { return {}; }

// "Nfe_v3.10.xsd" gives "3.10". The "_v" must match in case, the extension need not; without an
// extension, everything after the "_v" is returned.
std::string TQvxDFe::ExtrairVersaoNomeArquivoSchema(const std::string& ArqSchema)
{
    const auto inicio = ArqSchema.find(FPSeparadorVersaoSchema);
    if (inicio == std::string::npos)
        return {};
    const auto versao = inicio + FPSeparadorVersaoSchema.size();
    const auto fim = LowerCaseAscii(ArqSchema).find(".xsd", versao);
    return ArqSchema.substr(versao, fim == std::string::npos ? std::string::npos : fim - versao);
}

std::string TQvxDFe::VersaoSchemaDoubleToString(double AVersao)
{
    return AVersao > 0 ? FormatarVersao(AVersao) : std::string();
}

double TQvxDFe::VersaoSchemaStringToDouble(const std::string& AVersao) { return LerVersao(AVersao); }

// An empty NomeSchema leaves both output arguments untouched; a search that finds nothing sets
// them to 0 and empty.
void TQvxDFe::AchaArquivoSchema(const std::string& NomeSchema, double& AVersao, std::string& ArqSchema)
{
    if (NomeSchema.empty())
        return;

    const std::string pasta = Configuracoes().Arquivos().PathSchemas();
    // The folder is read once and kept until PathSchemas changes, so files added to the same
    // folder later are not seen. An empty list is not kept as a result: the next call reads the
    // folder again.
    if (pasta != FPathSchemas) {
        FListaDeSchemas.clear();
        FPathSchemas = pasta;
    }
    if (FListaDeSchemas.empty()) {
        // With an error code, a missing or unreadable folder ends the loop instead of throwing,
        // and falls into the error for an empty list.
        std::error_code erro;
        for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
            const std::string nome = it->path().filename().string();
            if (it->is_regular_file(erro) && TerminaComXsd(nome))
                FListaDeSchemas.push_back(nome);
        }
        if (FListaDeSchemas.empty())
            throw EQvxDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
        // Directory order is unspecified; sorting makes the choice between files of equal version
        // repeatable.
        std::sort(FListaDeSchemas.begin(), FListaDeSchemas.end(), [](const std::string& a, const std::string& b) {
            return LowerCaseAscii(a) < LowerCaseAscii(b);
        });
    }

    // The exact name is tried first: "nfe" with version 4 looks for "nfe_v4.00.xsd", and with
    // version 0 for "nfe.xsd".
    const std::string procurado =
        NomeSchema + (AVersao != 0 ? FPSeparadorVersaoSchema + FormatarVersao(AVersao) : std::string()) + ".xsd";
    std::string achado;
    double versaoAchada = 0;
    for (const auto& nome : FListaDeSchemas)
        if (SameTextAscii(nome, procurado)) {
            achado = nome;
            versaoAchada = AVersao;
            break;
        }

    if (achado.empty() && AVersao > 0) {
        // the folder may hold "Nfe_v3.10.xsd" for the schema "nfe": names compare without case
        const std::string prefixo = LowerCaseAscii(NomeSchema + FPSeparadorVersaoSchema);
        for (const auto& nome : FListaDeSchemas) {
            if (!LowerCaseAscii(nome).starts_with(prefixo))
                continue;
            const double versao = VersaoSchemaStringToDouble(ExtrairVersaoNomeArquivoSchema(nome));
            // Versions are compared as whole hundredths, which avoids floating-point differences.
            // Asked for 4.00 with files 2.00, 3.10 and 5.00, the loop takes 200, replaces it with
            // 310 and rejects 500, so 3.10 is chosen.
            const long long centesimos = VersaoEmCentesimos(versao);
            if (centesimos > 0 && centesimos <= VersaoEmCentesimos(AVersao) &&
                centesimos > VersaoEmCentesimos(versaoAchada)) {
                achado = nome;
                versaoAchada = versao;
            }
        }
    }

    // An unversioned file also gives 0, so only ArqSchema tells whether one was found. The name is
    // appended directly, which needs PathSchemas to end in a separator.
    AVersao = versaoAchada;
    ArqSchema = achado.empty() ? std::string() : pasta + achado;
}

std::string TQvxDFe::GetNomeModeloDFe() { return {}; }

std::string TQvxDFe::GetNameSpaceURI() { return {}; }

}  // namespace qvx
