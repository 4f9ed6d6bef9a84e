/*
 * Serves the settings window with one NF-e component that lives as long as the object, so what one
 * call configures is still there for the next. Certificate data and signatures first load the file
 * through CarregaCertificado and then read the component's SSL object. Choosing a certificate only
 * lists a folder in a dialog and leaves the component alone.
 */
#include "fiscal/issuing/certificado_configuracao.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "fiscal/issuing/frm_nfe_selecionar_certificado.h"
#include "fiscal/issuing/textos_emissao.h"
#include "platform/environment.h"
#include "platform/text/win1252.h"
#include "shell/modal_dialog.h"

namespace qvx::issuing {
namespace {

using configuracao::DadoCertificado;


// A relative path is under the program's folder, as every path of the terminal.
QString caminhoAbsoluto(const QString& caminho)
{
    return QFileInfo(caminho).isAbsolute() ? caminho : environment::pathUnderBase(caminho);
}

// "12 ab 3f" and "12AB3F" become equal, so spacing and letter case do not matter when serials are
// compared.
QString serieNormalizada(const QString& serie) { return QString(serie).remove(QLatin1Char(' ')).toUpper(); }

}  // namespace

CertificadoDaConfiguracao::CertificadoDaConfiguracao() : nfe_(CriarComponente<TQvxNFe>()) {}

configuracao::BibliotecasSsl CertificadoDaConfiguracao::DefineSSLLib(int posicao)
{
    // The position is cast straight to TSSLLib, so the window's list must follow the order of that
    // enum. The three libraries are read back after the change, to show what the component now
    // uses.
    TGeralConf& geral = nfe_->Configuracoes().Geral();
    geral.SetSSLLib(static_cast<TSSLLib>(posicao));
    return {geral.SSLCryptLib(), geral.SSLHttpLib(), geral.SSLXmlSignLib()};
}

std::optional<configuracao::CertificadoEscolhido> CertificadoDaConfiguracao::SelecionarCertificado(
    QWidget* dono, const QString& caminho, const QString& senha)
{
    // The dialog starts in the folder of the current file, or in the base folder when the path is
    // blank.
    const QString pasta = caminho.trimmed().isEmpty() ? environment::baseFolder()
                                                      : QFileInfo(caminhoAbsoluto(caminho.trimmed())).absolutePath();
    TfrmNFeSelecionarCertificado janela(CertificadosDaPasta(pasta, senha), dono);
    if (executarModal(janela) != QDialog::Accepted)
        return std::nullopt;
    return janela.escolhido();
}

void CertificadoDaConfiguracao::CarregaCertificado(const QString& caminho, const QString& senha)
{
    if (caminho.trimmed().isEmpty())
        throw std::runtime_error("Informe o caminho do arquivo do certificado (.pfx ou .p12).");
    TCertificadosConf& certificados = nfe_->Configuracoes().Certificados();
    // Path and password must be in the configuration before CarregarCertificado, which takes no
    // arguments.
    certificados.SetArquivoPFX(caminhoAbsoluto(caminho.trimmed()).toStdString());
    certificados.SetSenha(senha.toStdString());
    nfe_->SSL().CarregarCertificado();
}

QString CertificadoDaConfiguracao::DadoDoCertificado(DadoCertificado dado, const QString& caminho,
                                                     const QString& senha, const QString& numeroSerie)
{
    CarregaCertificado(caminho, senha);
    TDFeSSL& ssl = nfe_->SSL();
    const QString serie = serieNormalizada(numeroSerie.trimmed());
    // Checked before any data is returned, so a file replaced by another certificate gives an
    // error instead of the wrong holder's data.
    if (serieNormalizada(q(ssl.CertNumeroSerie())) != serie)
        throw std::runtime_error(QStringLiteral("O certificado do arquivo \"%1\" não tem o número de série %2.")
                                     .arg(caminho.trimmed(), serie)
                                     .toStdString());
    switch (dado) {
    case DadoCertificado::CNPJ: return q(ssl.CertCNPJ());
    case DadoCertificado::DataValidade: return q(FormatarDataHora(ssl.CertDataVenc(), "dd/mm/yyyy"));
    case DadoCertificado::NumeroSerie: return q(ssl.CertNumeroSerie());
    case DadoCertificado::SubjectName:
        return q(ssl.CertSubjectName()) + QStringLiteral("\r\n\r\nRazão Social: ") + q(ssl.CertRazaoSocial());
    }
    return {};
}

QString CertificadoDaConfiguracao::SHA256RSA(const QString& textoAssinar, bool assinar, const QString& caminho,
                                             const QString& senha)
{
    // Without signing only the hash is computed, and the path and password are not used.
    if (assinar)
        CarregaCertificado(caminho, senha);
    // The hash depends on the bytes: "ã" is one byte in Windows-1252 and two in UTF-8, so another
    // encoding gives another result.
    const std::string bytes = win1252::fromUtf8(textoAssinar.toStdString());
    return q(nfe_->SSL().CalcHash(bytes, dgstSHA256, outBase64, assinar));
}

}  // namespace qvx::issuing
