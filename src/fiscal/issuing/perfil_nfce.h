#pragma once
// The NFC-e component as the terminal's settings configure it: the profile read from
// CONF/CONFIGURACAO.XML (secrets come unprotected, in memory only), the folders under the
// base folder, the path of a sale's stored document, and the settings every send forces.

#include <QDateTime>
#include <QString>

namespace qvx {
class TQvxNFe;
class TQvxDFeDANFeReport;
}

namespace qvx::issuing {

inline const QString kChaveNFCeArquivoCA = QStringLiteral("NFCE_ARQUIVO_CA");
inline const QString kJustificativaContingenciaPadrao = QStringLiteral("Problemas com a conexão de internet");

struct PerfilNFCe {
    int tipoDanfe = 0;
    QString impressora;  // CAMIMPCAIXA
    QString sistema;
    QString certificadoPFX;
    QString senhaCertificado;  // secret
    QString numeroSerieCertificado;
    bool exibirErroSchema = false;
    bool retirarAcentos = false;
    QString formatoAlerta;
    int versaoDF = 0;
    QString idCSC;
    QString csc;  // secret
    bool salvar = false;
    int sslLib = 1, cryptLib = 1, httpLib = 3, xmlSignLib = 1;
    QString uf;
    int iAmbiente = 0;  // 0 production, 1 homologation
    bool visualizar = false;
    bool salvarSoap = false;
    bool ajustarAguardar = false;
    int aguardarMs = 1000;
    int intervaloMs = 1000;
    int tentativas = 5;
    int sslType = 1;
    QString proxyHost, proxyPorta, proxyUsuario;
    QString proxySenha;  // secret
    // The authorities the tax authority's servers must be certified by (a PEM file of the
    // installation); empty: the system's bundle.
    QString arquivoCA;
    QString justificativa_contingencia = kJustificativaContingenciaPadrao;
    int numero_vias_impressao = 1;
    // technical responsible
    QString respTecCNPJ, respTecContato, respTecEmail, respTecTelefone;
    // What the outgoing NF-e's component adds to this profile: its DANFE kind, the emission
    // form and the time-out (empty is 20000 ms; read as the waits are).
    int tipoDanfeNFe = 0;
    int formaEmissao = 0;
    int timeOutMs = 20000;
};

// A wait of the settings: empty is 1000 ms; 1000 or more is milliseconds, less is seconds.
int MilissegundosDeEspera(const QString& texto);

// The profile from the terminal's settings file.
PerfilNFCe LerPerfilNFCe();
// Whether the company issues in the authority's test environment (homologação), by the
// environment of the terminal's settings; production otherwise.
bool EmiteEmHomologacao();

// The folders of the NFC-e files, each with a trailing "/".
struct PastasNFCe {
    QString venda, inutilizacao, evento, logs, cancelamento, contingencia, schemas;
};
// Under the base folder; every one but the schemas is created.
PastasNFCe CriaPastasNFCe();

// "<folder><yyyymm of the emission>/<key>-nfe.xml": where a sale's document is stored.
QString CaminhoDocumentoNFCe(const QString& pasta, const QDateTime& emissao, const QString& chave);

// The component with the profile and the folders; the DANFCe linked to it gets its
// printer, copies and margins.
void ConfiguraNFCe(TQvxNFe& nfe, const PerfilNFCe& perfil, const PastasNFCe& pastas);
void ConfiguraDANFCe(TQvxDFeDANFeReport& danfce, const PerfilNFCe& perfil);
// Before building or resending a document: NFC-e 4.00, TLS 1.2, the Windows security
// preset (served by OpenSSL and libxml2 here), files saved, QR code 2.00.
void ForcaConfiguracaoEnvio(TQvxNFe& nfe);

}  // namespace qvx::issuing
