/*
 * Keeps one NF-e component and its DANFE configured from the terminal's settings and fills it with
 * one invoice at a time. Configuration comes first: it loads the profile, creates the folders,
 * applies the settings shared with the NFC-e and then overrides some, leaving the environment, the
 * emission form and the profile in members. Building a document later reads those members, so it
 * depends on a configuration having succeeded. The interactive entry point wraps the same steps
 * with messages and the certificate's expiry warning.
 */
#include "backoffice/nota_saida/componente_nfe_saida.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "backoffice/nota_saida/documento_nfe.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx::backoffice {
namespace {

std::string textoNfeSaida(const QString& t) { return t.toStdString(); }

// The trailing slash is part of the result, so a file name can be appended directly.
QString pasta(const QString& relativa, bool cria)
{
    const QString caminho = environment::pathUnderBase(relativa) + QLatin1Char('/');
    if (cria)
        criarDiretorio(caminho);
    return caminho;
}

bool vazio(const QString& t) { return t.trimmed().isEmpty(); }

}  // namespace

PastasNFe CriaPastasNFe()
{
    PastasNFe p;
    p.venda = pasta(QStringLiteral("NFe/NFeVenda"), true);
    p.cancelamento = pasta(QStringLiteral("NFe/NFeCancelamento"), true);
    p.correcao = pasta(QStringLiteral("NFe/NFeCorrecao"), true);
    p.inutilizacao = pasta(QStringLiteral("NFe/NFeInutilizacao"), true);
    p.evento = pasta(QStringLiteral("NFe/NFeEvento"), true);
    p.logs = pasta(QStringLiteral("NFe/NFeLogs"), true);
    p.schemas = pasta(QStringLiteral("NFe/Schemas"), false);
    return p;
}

ComponenteNFeSaida::ComponenteNFeSaida()
    : nfe_(CriarComponente<TQvxNFe>()), danfe_(std::make_unique<TQvxNFeDANFeRL>())
{
    nfe_->SetDANFE(danfe_.get());
}

// Members are destroyed in reverse order, so danfe_ goes before nfe_; unlinking first keeps nfe_
// from holding a pointer to a destroyed DANFE.
ComponenteNFeSaida::~ComponenteNFeSaida() { nfe_->SetDANFE(nullptr); }

void ComponenteNFeSaida::aplicaPerfil()
{
    perfil = issuing::LerPerfilNFCe();
    const PastasNFe pastas = CriaPastasNFe();

    // What the invoice shares with the NFC-e first, in the NFC-e's own words...
    issuing::PastasNFCe comoNFCe;
    // The correction folder is not handed over here; callers get it from path_correcao.
    comoNFCe.venda = pastas.venda;
    comoNFCe.inutilizacao = pastas.inutilizacao;
    comoNFCe.evento = pastas.evento;
    comoNFCe.logs = pastas.logs;
    comoNFCe.cancelamento = pastas.cancelamento;
    comoNFCe.schemas = pastas.schemas;
    TQvxNFe& nfe = *nfe_;
    issuing::ConfiguraNFCe(nfe, perfil, comoNFCe);

    // ...then where the invoice differs.
    TConfiguracoesNFe& c = nfe.Configuracoes();
    TGeralConfNFe& geral = c.Geral();
    geral.SetModeloDF(moNFe);
    geral.ExibirErroSchema = true;
    // Clamped before the cast, so a stored 12 becomes 8 and -1 becomes 0. The member keeps the
    // clamped value because GerarNFe writes it into the document as tpEmis.
    iFormaEmissao = std::clamp(perfil.formaEmissao, 0, 8);
    geral.SetFormaEmissao(static_cast<TpcnTipoEmissao>(iFormaEmissao));
    // Only the security library is chosen: its preset gives the three back ends. A back end
    // this build lacks leaves the working one in place, so the invoice can still be signed.
    try {
        geral.SetSSLLib(static_cast<TSSLLib>(perfil.sslLib));
    } catch (const std::exception&) {
    }
    // These fallbacks must follow SetSSLLib, whose preset sets the same three back ends. They fill
    // only what is still unset, except that XML signing also moves from xsXmlSec to libxml2.
    if (geral.SSLCryptLib() == cryNone)
        geral.SetSSLCryptLib(cryOpenSSL);
    if (geral.SSLHttpLib() == httpNone)
        geral.SetSSLHttpLib(httpOpenSSL);
    if (geral.SSLXmlSignLib() == xsNone || geral.SSLXmlSignLib() == xsXmlSec)
        geral.SetSSLXmlSignLib(xsLibXml2);

    TWebServicesConfNFe& ws = c.WebServices();
    ws.SetSSLType(LT_TLSv1_2);
    ws.SetTimeOut(perfil.timeOutMs);
    iAmbiente = perfil.iAmbiente;
    path_cancelamento = pastas.cancelamento;
    path_correcao = pastas.correcao;

    TQvxNFeDANFeRL& danfe = *danfe_;
    danfe.SetTipoDANFE(static_cast<TpcnTipoImpressao>(std::clamp(perfil.tipoDanfeNFe, 0, 5)));
    danfe.MostraPreview = true;
    danfe.Sistema = textoNfeSaida(perfil.sistema);
    danfe.Site.clear();
    danfe.ExibeTotalTributosItem = true;
    const QString logo = environment::pathUnderBase(QStringLiteral("Imagens/logodanfe.png"));
    // Assigned on each configuration, so a logo file deleted since the last one leaves no stale
    // path behind.
    danfe.Logo = QFileInfo(logo).isFile() ? textoNfeSaida(logo) : std::string();
}

bool ComponenteNFeSaida::ConfiguraQVXNFE()
{
    try {
        aplicaPerfil();
        b_config_nfe_ok = true;
    } catch (const std::exception& e) {
        avisar(QStringLiteral("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\n")
               + QString::fromStdString(e.what()));
        b_config_nfe_ok = false;
    }
    // A PFX file counts only together with its password; a serial number is enough alone.
    if (b_config_nfe_ok
        && ((!vazio(perfil.certificadoPFX) && !vazio(perfil.senhaCertificado)) || !vazio(perfil.numeroSerieCertificado)))
        avisaValidadeCertificado();
    return b_config_nfe_ok;
}

void ComponenteNFeSaida::avisaValidadeCertificado()
{
    // A certificate that cannot be read says so when the invoice is signed; not here.
    TDateTime vencimento;
    try {
        vencimento = nfe_->SSL().CertDataVenc();
    } catch (const std::exception&) {
        return;
    }
    const TDateTime hoje = DateOf(RelogioDFe::agora());
    if (hoje > vencimento) {
        avisar(QStringLiteral("O certificado da empresa expirou!"));
        return;
    }
    // Whole days counted from midnight today: a certificate ending in 10 days at 15:00 gives 10
    // and warns, one ending in 11 days gives 11 and stays silent. On its last day it gives 0.
    const auto dias = std::chrono::floor<std::chrono::days>(vencimento.ponto() - hoje.ponto()).count();
    if (dias <= 10)
        avisar(QStringLiteral("O certificado expira em %1 dia(s)!").arg(dias));
}

void ComponenteNFeSaida::GerarNFe(int id_nota_saida)
{
    GerarNFe(LerDadosNFe(db::mainConnection(), id_nota_saida, RecProj.iEmp));
}

void ComponenteNFeSaida::GerarNFe(const DadosNFe& dados)
{
    // refused before anything of the collection changes
    VerificaRegimeNFe(dados.empresa);

    TNotasFiscais& notas = nfe_->NotasFiscais();
    notas.Clear();
    NotaFiscal& nota = notas.Add();

    IdentificacaoNFe id;
    id.agora = RelogioDFe::agora();
    id.cNF = GerarCodigoDFe(dados.nota.numero);
    // iAmbiente and iFormaEmissao are both 0 until aplicaPerfil has run, and here anything but 1
    // means production, so the component must be configured before a document is built.
    id.tpAmb = iAmbiente == 1 ? taHomologacao : taProducao;
    id.tpEmis = static_cast<TpcnTipoEmissao>(iFormaEmissao);
    // Taken from the linked DANFE, so the layout declared in the document is the one set for
    // printing.
    if (nfe_->DANFE())
        id.tpImp = nfe_->DANFE()->TipoDANFE();
    id.verProc = GetFileVersion(QCoreApplication::applicationFilePath());
    id.cnpjContabil = RecProj.sCnpjContabil;
    id.respTecCNPJ = perfil.respTecCNPJ;
    id.respTecContato = perfil.respTecContato;
    id.respTecEmail = perfil.respTecEmail;
    id.respTecTelefone = perfil.respTecTelefone;
    PreencheNFe(nota.NFe(), dados, id);
    notas.GerarNFe();
}

}  // namespace qvx::backoffice
