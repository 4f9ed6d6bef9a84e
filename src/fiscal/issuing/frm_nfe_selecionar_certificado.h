#pragma once
// TfrmNFeSelecionarCertificado, "Selecionar Certificado": the A1 certificates (PKCS#12
// files, ".pfx" and ".p12") of one folder, each opened with the password typed in the
// settings form; a file that does not open with it is left out, and so is a certificate
// without a CNPJ or with a serial number of 15 characters or fewer. "Confirma", enabled only
// when one is listed, takes the selected row.

#include <QString>
#include <QVector>
#include <optional>

#include "shell/configuracao/acoes_fiscais_configuracao.h"
#include "shell/forms/frm_padrao.h"

class QPushButton;
class QTableWidget;

namespace qvx::issuing {

struct CertificadoListado {
    QString arquivo;
    QString numeroSerie;
    QString razaoSocial;
    QString cnpj;
    QString validade;  // dd/mm/yyyy
    QString certificadora;
};

// The certificates of `pasta` that open with `senha` and pass the window's filter, by file name.
QVector<CertificadoListado> CertificadosDaPasta(const QString& pasta, const QString& senha);

class TfrmNFeSelecionarCertificado : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmNFeSelecionarCertificado(const QVector<CertificadoListado>& certificados, QWidget* parent = nullptr);

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    // The row chosen by "Confirma"; nothing before it.
    std::optional<configuracao::CertificadoEscolhido> escolhido() const { return escolhido_; }

private:
    void btOKClick();

    QVector<CertificadoListado> certificados_;
    std::optional<configuracao::CertificadoEscolhido> escolhido_;
};

}  // namespace qvx::issuing
