#pragma once
// The settings form's own NF-e component (QvxNFe1), kept for its security libraries and its
// certificate only: the SSL library kind chosen in the window, the A1 certificate's data
// and the SHA-256 signature test. Errors come as the component's exceptions.

#include <QString>
#include <memory>
#include <optional>

#include "fiscal/nfe/componente/qvx_nfe.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"

class QWidget;

namespace qvx::issuing {

class CertificadoDaConfiguracao {
public:
    CertificadoDaConfiguracao();

    configuracao::BibliotecasSsl DefineSSLLib(int posicao);
    std::optional<configuracao::CertificadoEscolhido> SelecionarCertificado(QWidget* dono, const QString& caminho,
                                                                            const QString& senha);
    QString DadoDoCertificado(configuracao::DadoCertificado dado, const QString& caminho, const QString& senha,
                              const QString& numeroSerie);
    QString SHA256RSA(const QString& texto, bool assinar, const QString& caminho, const QString& senha);

private:
    // The component's certificate: the file at `caminho` opened with `senha`.
    void CarregaCertificado(const QString& caminho, const QString& senha);

    std::unique_ptr<TQvxNFe> nfe_;  // QvxNFe1
};

}  // namespace qvx::issuing
