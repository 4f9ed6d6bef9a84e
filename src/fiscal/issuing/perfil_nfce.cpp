#include "fiscal/issuing/perfil_nfce.h"

#include <QDir>

#include "fiscal/issuing/textos_emissao.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "platform/environment.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::issuing {
namespace {

// The terminal's settings file, read once for the whole profile.
class Configuracao {
public:
    Configuracao() : store_(settings::caminhoConfiguracaoTerminal()) {}

    QString texto(const QString& chave, const QString& padrao = {}) const
    {
        return store_.text(chaveConfig(chave)).value_or(padrao);
    }
    int inteiro(const QString& chave, int padrao) const
    {
        const auto n = store_.number(chaveConfig(chave));
        return n ? settings::numberAsInteger(*n) : padrao;
    }
    bool logico(const QString& chave, bool padrao = false) const
    {
        return store_.logical(chaveConfig(chave)).value_or(padrao);
    }

private:
    const settings::SettingsStore store_;
};


QString pasta(const QString& relativa, bool cria)
{
    const QString caminho = environment::pathUnderBase(relativa) + QLatin1Char('/');
    if (cria)
        QDir().mkpath(caminho);
    return caminho;
}

// The folder of the settings form's "Diretórios com os arquivos XSD(Schemas)"; blank: the
// one under the base folder, NFCe/Schemas, where the install puts the authority's package the
// project keeps (third_party/schemas-nfe). A relative folder stands under the base folder.
QString pastaSchemas()
{
    QString escolhida = Configuracao().texto("EDNFCEPATHSCHEMAS").trimmed();
    if (escolhida.isEmpty())
        return pasta(QStringLiteral("NFCe/Schemas"), false);
    escolhida.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString caminho = QDir::isAbsolutePath(escolhida) ? escolhida : environment::pathUnderBase(escolhida);
    if (!caminho.endsWith(QLatin1Char('/')))
        caminho += QLatin1Char('/');
    return caminho;
}

}  // namespace

int MilissegundosDeEspera(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        return 1000;
    return valor >= 1000 ? valor : valor * 1000;
}

bool EmiteEmHomologacao() { return Configuracao().inteiro("RGNFCETIPOAMB", 0) == 1; }

PerfilNFCe LerPerfilNFCe()
{
    const Configuracao c;
    PerfilNFCe p;
    p.tipoDanfe = c.inteiro("CBNFCETIPODANFE", 0);
    p.impressora = c.texto("CAMIMPCAIXA");
    p.sistema = RecProj.sInfoDevSistema1;
    p.certificadoPFX = c.texto("EDNFCECAMINHOCERTIFICADO");
    p.senhaCertificado = c.texto("EDNFCESENHACERTIFICADO");
    p.numeroSerieCertificado = c.texto("EDNFCENUMSERIECERTIFICADO");
    p.exibirErroSchema = c.logico("CKNFCEEXIBIRERROSCHEMA");
    p.retirarAcentos = c.logico("CKNFCERETIRARACENTOS");
    p.formatoAlerta = c.texto("EDNFCEFORMATOALERTA");
    p.versaoDF = c.inteiro("CBNFCEVERSAODF", 0);
    p.idCSC = c.texto("EDNFCEIDTOKEN");
    p.csc = c.texto("EDNFCETOKEN");
    p.salvar = c.logico("CKNFCESALVAR");
    p.sslLib = c.inteiro("CBNFCETIPOEMISSAOSSLLIB", 1);
    p.cryptLib = c.inteiro("CBNFCECRYPTLIB", 1);
    p.httpLib = c.inteiro("CBNFCEHTTPLIB", 3);
    p.xmlSignLib = c.inteiro("CBNFCEXMLSIGNLIB", 1);
    p.uf = c.texto("CBNFCEUF");
    p.iAmbiente = c.inteiro("RGNFCETIPOAMB", 0);
    p.visualizar = c.logico("CKNCFEVISUALIZAR");
    p.salvarSoap = c.logico("CKNCFESALVARSOAP");
    p.ajustarAguardar = c.logico("CKNCFEAJUSTARAUT");
    p.aguardarMs = MilissegundosDeEspera(c.texto("EDNFCEAGUARDAR", QStringLiteral("1000")));
    p.intervaloMs = MilissegundosDeEspera(c.texto("EDNFCEINTERVALO", QStringLiteral("1000")));
    bool ok = false;
    const int tentativas = c.texto("EDNFCETENTATIVAS", QStringLiteral("5")).trimmed().toInt(&ok);
    p.tentativas = ok && tentativas > 0 ? tentativas : 5;
    p.sslType = c.inteiro("CBSSLTYPE", 1);
    p.proxyHost = c.texto("EDNFCEPROXYHOST");
    p.proxyPorta = c.texto("EDNFCEPROXYPORTA");
    p.proxyUsuario = c.texto("EDNFCEPROXYUSER");
    p.proxySenha = c.texto("EDNFCEPROXYSENHA");
    p.arquivoCA = c.texto(kChaveNFCeArquivoCA).trimmed();
    const QString justificativa = c.texto("EDNFCEJUSTIFICATIVACONTINGENCIA");
    p.justificativa_contingencia = justificativa.trimmed().size() < 15 ? kJustificativaContingenciaPadrao : justificativa;
    p.numero_vias_impressao = std::max(1, c.inteiro("EDNFCENUMEROVIAS", 1));
    p.respTecCNPJ = c.texto("EDTRESPTECCNPJ");
    p.respTecContato = c.texto("EDTRESPTECCONTATO");
    p.respTecEmail = c.texto("EDTRESPTECEMAIL");
    p.respTecTelefone = c.texto("EDTRESPTECTELEFONE");
    p.tipoDanfeNFe = c.inteiro("CBNFETIPODANFE", 0);
    p.formaEmissao = c.inteiro("CBNFCEFORMAEMISSAO", 0);
    const QString timeOut = c.texto("EDNFCETIMEOUT");
    p.timeOutMs = MilissegundosDeEspera(timeOut.trimmed().isEmpty() ? QStringLiteral("20000") : timeOut);
    return p;
}

PastasNFCe CriaPastasNFCe()
{
    return {pasta(QStringLiteral("NFCe/NFCeVenda"), true),        pasta(QStringLiteral("NFCe/NFCeInutilizacao"), true),
            pasta(QStringLiteral("NFCe/NFCeEvento"), true),       pasta(QStringLiteral("NFCe/NFCeLogs"), true),
            pasta(QStringLiteral("NFCe/NFCeCancelamento"), true), pasta(QStringLiteral("NFCe/NFCeContingencia"), true),
            pastaSchemas()};
}

QString CaminhoDocumentoNFCe(const QString& pasta, const QDateTime& emissao, const QString& chave)
{
    return pasta + emissao.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') + chave + QStringLiteral("-nfe.xml");
}

void ConfiguraNFCe(TQvxNFe& nfe, const PerfilNFCe& p, const PastasNFCe& pastas)
{
    TConfiguracoesNFe& c = nfe.Configuracoes();
    TGeralConfNFe& geral = c.Geral();
    geral.SetModeloDF(moNFCe);
    geral.VersaoDF = static_cast<TpcnVersaoDF>(std::clamp(p.versaoDF, 0, 3));
    geral.ExibirErroSchema = p.exibirErroSchema;
    geral.RetirarAcentos = p.retirarAcentos;
    geral.SetFormatoAlerta(s(p.formatoAlerta));
    geral.SetFormaEmissao(teNormal);
    geral.SetIdCSC(s(p.idCSC));
    geral.SetCSC(s(p.csc));
    geral.Salvar = p.salvar;
    // A back end this build lacks (the settings may come from another terminal) keeps the
    // one of the library's preset; every send forces its own anyway.
    const auto seDisponivel = [](const auto& define) {
        try {
            define();
        } catch (const std::exception&) {
        }
    };
    seDisponivel([&] { geral.SetSSLLib(static_cast<TSSLLib>(p.sslLib)); });
    seDisponivel([&] { geral.SetSSLCryptLib(static_cast<TSSLCryptLib>(p.cryptLib)); });
    seDisponivel([&] { geral.SetSSLHttpLib(static_cast<TSSLHttpLib>(p.httpLib)); });
    seDisponivel([&] { geral.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(p.xmlSignLib)); });
    if (geral.SSLCryptLib() == cryNone)
        geral.SetSSLCryptLib(cryOpenSSL);
    if (geral.SSLHttpLib() == httpNone)
        geral.SetSSLHttpLib(httpOpenSSL);
    // a refused choice leaves the signer without a back end: the one the setting reads again
    const TSSLXmlSignLib assinatura = geral.SSLXmlSignLib();
    geral.SetSSLXmlSignLib(assinatura == xsNone || assinatura == xsXmlSec ? xsLibXml2 : assinatura);

    TCertificadosConf& certificados = c.Certificados();
    certificados.SetArquivoPFX(s(p.certificadoPFX));
    certificados.SetSenha(s(p.senhaCertificado));
    certificados.SetNumeroSerie(s(p.numeroSerieCertificado));

    TWebServicesConfNFe& ws = c.WebServices();
    if (!p.uf.trimmed().isEmpty())
        ws.SetUF(s(p.uf.trimmed()));
    ws.SetAmbiente(p.iAmbiente == 1 ? taHomologacao : taProducao);
    ws.Visualizar = p.visualizar;
    ws.Salvar = p.salvarSoap;
    ws.AjustaAguardaConsultaRet = p.ajustarAguardar;
    ws.AguardarConsultaRet = static_cast<unsigned>(p.aguardarMs);
    ws.SetIntervaloTentativas(static_cast<unsigned>(p.intervaloMs));
    ws.SetTentativas(p.tentativas);
    // SSL 2 and 3 and TLS before 1.2 are broken: such a setting gets TLS 1.2
    const auto protocolo = static_cast<TSSLType>(p.sslType);
    ws.SetSSLType(protocolo == LT_all || protocolo == LT_TLSv1_2 ? protocolo : LT_TLSv1_2);
    ws.SetProxyHost(s(p.proxyHost));
    ws.SetProxyPort(s(p.proxyPorta));
    ws.SetProxyUser(s(p.proxyUsuario));
    ws.SetProxyPass(s(p.proxySenha));
    nfe.SSL().SetArquivoCA(s(p.arquivoCA));

    TArquivosConfNFe& arquivos = c.Arquivos();
    arquivos.Salvar = true;
    arquivos.SetSepararPorMes(true);
    arquivos.AdicionarLiteral = false;
    arquivos.EmissaoPathNFe = true;
    arquivos.SalvarEvento = true;
    arquivos.SepararPorCNPJ = false;
    arquivos.SepararPorModelo = false;
    arquivos.SetPathSalvar(s(pastas.logs));
    arquivos.SetPathSchemas(s(pastas.schemas));
    arquivos.PathNFe = s(pastas.venda);
    arquivos.PathInu = s(pastas.inutilizacao);
    arquivos.PathEvento = s(pastas.evento);
}

void ConfiguraDANFCe(TQvxDFeDANFeReport& danfce, const PerfilNFCe& p)
{
    danfce.SetTipoDANFE(static_cast<TpcnTipoImpressao>(std::clamp(p.tipoDanfe, 0, 5)));
    danfce.Impressora = s(p.impressora);
    danfce.MostraPreview = false;
    danfce.Sistema = s(p.sistema);
    danfce.Site.clear();
    danfce.ExibeTotalTributosItem = true;
    danfce.MargemInferior = 2.0;
    danfce.MargemSuperior = 1.0;
    danfce.MargemEsquerda = 0.1;
    danfce.MargemDireita = 0.6;
}

void ForcaConfiguracaoEnvio(TQvxNFe& nfe)
{
    TConfiguracoesNFe& c = nfe.Configuracoes();
    TGeralConfNFe& geral = c.Geral();
    geral.SetModeloDF(moNFCe);
    geral.VersaoDF = ve400;
    geral.SetSSLLib(libWinCrypt);
    geral.SetSSLCryptLib(cryWinCrypt);
    geral.SetSSLHttpLib(httpWinINet);
    geral.SetSSLXmlSignLib(xsMsXml);
    geral.Salvar = true;
    geral.VersaoQRCode = veqr200;
    c.WebServices().SetSSLType(LT_TLSv1_2);
}

}  // namespace qvx::issuing
