#pragma once
// What the settings form asks of the fiscal libraries, which the shell does not link: the
// SAT device's buttons and the NF-e component's certificate and security libraries. The
// fiscal issuing implements it and the program installs its maker; each settings form gets
// one, with the SAT and NF-e components of its own. Failures throw std::exception with the
// Portuguese text the form shows.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qvx::configuracao {

// What the SAT buttons take from the window: the company row's texts as shown, its tax
// regime (crt_codigo) and whether "MFE" is chosen in "Sistema utilizado".
struct EmitenteSat {
    QString cnpj;
    QString inscricaoEstadual;
    QString inscricaoMunicipal;
    int regimeTributario = 0;
    bool mfe = false;
};

// Positions in TSSLCryptLib, TSSLHttpLib and TSSLXmlSignLib.
struct BibliotecasSsl {
    int crypt = 0;
    int http = 0;
    int xmlSign = 0;
};

struct CertificadoEscolhido {
    QString numeroSerie;
    QString caminho;
};

enum class DadoCertificado { CNPJ, DataValidade, NumeroSerie, SubjectName };

class AcoesFiscaisConfiguracao {
public:
    virtual ~AcoesFiscaisConfiguracao() = default;

    // The SAT buttons: each prepares the component from the saved SAT settings first and
    // returns the text to show.
    virtual QString AtivarSAT(const EmitenteSat& emitente) = 0;
    virtual QString AtualizarSoftwareSAT(const EmitenteSat& emitente) = 0;
    virtual QString ConsultarSAT(const EmitenteSat& emitente) = 0;
    virtual QString StatusOperacional(const EmitenteSat& emitente) = 0;
    // Writes the device's log to "logSAT.txt" and shows it in its window.
    virtual void ExtrairLog(const EmitenteSat& emitente, QWidget* dono) = 0;
    virtual QString TesteFimAFim(const EmitenteSat& emitente) = 0;

    // Sets the SSL library kind on the form's NF-e component; the libraries it derived.
    virtual BibliotecasSsl DefineSSLLib(int posicao) = 0;
    // The certificate window over the PKCS#12 files beside `caminho`; nothing when cancelled.
    virtual std::optional<CertificadoEscolhido> SelecionarCertificado(QWidget* dono, const QString& caminho,
                                                                      const QString& senha) = 0;
    // The data of the certificate in `caminho`, which must hold the serial `numeroSerie`.
    virtual QString DadoDoCertificado(DadoCertificado dado, const QString& caminho, const QString& senha,
                                      const QString& numeroSerie) = 0;
    // SHA-256 of the text in Windows-1252, signed with the certificate when `assinar`, Base64.
    virtual QString SHA256RSA(const QString& texto, bool assinar, const QString& caminho, const QString& senha) = 0;

    // The settings file was just written by the confirm: the process-wide values read from
    // it are read again, so the next document uses them without a restart.
    virtual void ConfiguracaoGravada() {}
};

using FabricaAcoesFiscais = std::function<std::unique_ptr<AcoesFiscaisConfiguracao>()>;

// The program installs the maker once at start; tests may install theirs.
void instalaAcoesFiscais(FabricaAcoesFiscais fabrica);
// Nothing when no maker is installed.
std::unique_ptr<AcoesFiscaisConfiguracao> criaAcoesFiscais();

}  // namespace qvx::configuracao
