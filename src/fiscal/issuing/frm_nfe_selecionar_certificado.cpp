/*
 * Turns the certificate files of a folder into a list and lets the user pick one of them.
 * CertificadosDaPasta opens the files and returns plain records, so the dialog itself never
 * touches the disk or the password. The dialog keeps its own copy of the list and fills one grid
 * row per record in the same order, which makes a row number an index into the list. Confirming
 * stores the serial number and path in escolhido_ before the dialog is accepted; cancelling leaves
 * it empty.
 */
#include "fiscal/issuing/frm_nfe_selecionar_certificado.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>

#include "fiscal/core/ssl/dfe_ssl.h"

namespace qvx::issuing {
namespace {

constexpr int kTamanhoMinimoSerie = 16;

// Each file gets a TDFeSSL of its own, so nothing loaded from one certificate carries over to the
// next. A load failure becomes nullopt instead of an exception, so one bad file does not end the
// listing.
std::optional<CertificadoListado> abreCertificado(const QString& arquivo, const QString& senha)
{
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(arquivo.toStdString());
    ssl.SetSenha(senha.toStdString());
    try {
        ssl.CarregarCertificado();
    } catch (const std::exception&) {
        return std::nullopt;  // another password, or no PKCS#12 at all
    }
    // The fields are copied into QStrings here because ssl, the source of dados, is destroyed on
    // return.
    const TDadosCertificado& dados = ssl.DadosCertificado();
    return CertificadoListado{arquivo,
                              QString::fromStdString(dados.NumeroSerie()),
                              QString::fromStdString(dados.RazaoSocial()),
                              QString::fromStdString(dados.CNPJ()),
                              QString::fromStdString(FormatarDataHora(dados.DataVenc(), "dd/mm/yyyy")),
                              QString::fromStdString(dados.Certificadora())};
}

}  // namespace

QVector<CertificadoListado> CertificadosDaPasta(const QString& pasta, const QString& senha)
{
    QVector<CertificadoListado> lista;
    const QDir dir(pasta);
    // entryList returns bare names, hence filePath below. The filters ignore case by Qt's default,
    // so "A.PFX" matches too, and a folder that does not exist simply gives an empty list.
    for (const QString& nome : dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")},
                                             QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        if (auto c = abreCertificado(dir.filePath(nome), senha);
            c && !c->cnpj.isEmpty() && c->numeroSerie.size() >= kTamanhoMinimoSerie)
            lista.append(*c);
    return lista;
}

TfrmNFeSelecionarCertificado::TfrmNFeSelecionarCertificado(const QVector<CertificadoListado>& certificados,
                                                           QWidget* parent)
    : TfrmPadrao(parent), certificados_(certificados)
{
    setObjectName(QStringLiteral("frmNFeSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecionar Certificado"));
    resize(860, 360);

    StringGrid1 = new QTableWidget(int(certificados_.size()), 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"),
                                            QStringLiteral("CNPJ"), QStringLiteral("Validade"),
                                            QStringLiteral("Certificadora")});
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c)
        StringGrid1->setColumnWidth(c, larguras[c]);
    for (int l = 0; l < certificados_.size(); ++l) {
        const CertificadoListado& cert = certificados_.at(l);
        const QString colunas[] = {cert.numeroSerie, cert.razaoSocial, cert.cnpj, cert.validade, cert.certificadora};
        for (int c = 0; c < 5; ++c)
            StringGrid1->setItem(l, c, new QTableWidgetItem(colunas[c]));
    }
    // Gives btOKClick a current row even if the user confirms without touching the grid.
    if (!certificados_.isEmpty())
        StringGrid1->selectRow(0);
    layout()->addWidget(StringGrid1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btOK = new QPushButton(QStringLiteral("Confirma"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setEnabled(!certificados_.isEmpty());
    btCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    for (QPushButton* b : {btOK, btCancel}) {
        // Keeps Enter from pressing a button just because it has the focus in the dialog.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // Relies on the base form having a box layout; with another kind the cast would give null.
    qobject_cast<QBoxLayout*>(layout())->addLayout(botoes);

    connect(btOK, &QPushButton::clicked, this, &TfrmNFeSelecionarCertificado::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNFeSelecionarCertificado::btOKClick()
{
    const int linha = StringGrid1->currentRow();
    // currentRow is -1 when no cell is current.
    if (linha < 0 || linha >= certificados_.size())
        return;
    escolhido_ = configuracao::CertificadoEscolhido{certificados_.at(linha).numeroSerie, certificados_.at(linha).arquivo};
    accept();
}

}  // namespace qvx::issuing
