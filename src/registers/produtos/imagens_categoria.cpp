/*
 * Fills a grid with the pictures of a folder and reports the one the user clicks. Each grid item
 * carries its file's full path, which clicada passes to the preview and then to the
 * imagemEscolhida signal. The owner opens and closes the choice with setEscolhaPermitida and can
 * call mostra to preview a stored path without any signal.
 */
#include "registers/produtos/imagens_categoria.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include "registers/produtos/regras_cadastros.h"
#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {
namespace {

constexpr int kLado = 64;
// Each 64-pixel picture sits in an 80-pixel cell, so six columns and five rows take 480 by 400
// pixels before the extra added to the widget's size.
constexpr int kCelula = kLado + 16;
constexpr int kColunas = 6;
constexpr int kLinhasVisiveis = 5;

}  // namespace

ImagensCategoria::ImagensCategoria(QWidget* parent) : QWidget(parent)
{
    grImagens = new QListWidget(this);
    grImagens->setObjectName(QStringLiteral("grImagens"));
    grImagens->setViewMode(QListView::IconMode);
    grImagens->setIconSize(QSize(kLado, kLado));
    grImagens->setGridSize(QSize(kCelula, kCelula));
    grImagens->setMovement(QListView::Static);
    grImagens->setResizeMode(QListView::Adjust);
    grImagens->setFixedSize(kColunas * kCelula + 24, kLinhasVisiveis * kCelula + 4);
    imPreview = new QLabel(this);
    imPreview->setObjectName(QStringLiteral("imPreview"));
    imPreview->setFixedSize(kLado * 2, kLado * 2);
    imPreview->setAlignment(Qt::AlignCenter);
    imPreview->setFrameShape(QFrame::Box);
    lbObservacao = new QLabel(this);
    lbObservacao->setObjectName(QStringLiteral("lbObservacao"));
    lbObservacao->setWordWrap(true);
    btAbrirPasta = criaBotao(QStringLiteral("btAbrirPasta"), QStringLiteral("Abrir pasta de imagens"), this);

    auto* lado = new QVBoxLayout();
    lado->addWidget(imPreview);
    lado->addWidget(lbObservacao);
    lado->addWidget(btAbrirPasta);
    lado->addStretch();
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(grImagens);
    linha->addLayout(lado, 1);

    connect(grImagens, &QListWidget::itemClicked, this, &ImagensCategoria::clicada);
    connect(btAbrirPasta, &QPushButton::clicked, this, [] {
        // The folder may not exist yet and must be there before it can be opened; mkpath does
        // nothing to one that exists.
        QDir().mkpath(pastaImagensCategoria());
        QDesktopServices::openUrl(QUrl::fromLocalFile(pastaImagensCategoria()));
    });
    carrega();
}

// Clearing first keeps repeated calls from listing a picture twice. Files added to the folder
// appear only after another call.
void ImagensCategoria::carrega()
{
    grImagens->clear();
    const QString pasta = pastaImagensCategoria();
    for (const QString& nome : imagensCategoria()) {
        auto* item = new QListWidgetItem(QIcon(pasta + nome), QString(), grImagens);
        item->setData(Qt::UserRole, pasta + nome);
        item->setToolTip(nome);
    }
    lbObservacao->setText(QStringLiteral("Formato obrigatório: PNG\nDimensões ideais: 64 x 64\nPasta de imagens:\n") +
                          QDir::toNativeSeparators(pasta));
}

void ImagensCategoria::mostra(const QString& caminho)
{
    if (caminho.isEmpty() || !QFileInfo::exists(caminho)) {
        imPreview->clear();
        return;
    }
    // Scaled to fit 128 by 128 without distortion: a 64 x 32 picture becomes 128 x 64.
    imPreview->setPixmap(QPixmap(caminho).scaled(imPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Clicks do nothing until the owner allows the choice, since escolhaPermitida_ starts false.
void ImagensCategoria::clicada(QListWidgetItem* item)
{
    if (!escolhaPermitida_ || !item)
        return;
    const QString caminho = item->data(Qt::UserRole).toString();
    mostra(caminho);
    Q_EMIT imagemEscolhida(caminho);
}

}  // namespace qvx::cadastros
