/*
 * Turns the fiscal settings into one route, asking the cashier when they leave more than one open.
 * The constructor takes the decision first, then builds the panels and shows or hides them by it.
 * The route text and the tag are set together, either there or by a click or key, and
 * EscolheRotaFiscal reads them to know whether the menu is needed and what it gave.
 */
#include "sales/seletores/frm_chama_fiscal.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {
namespace {

constexpr int kMargem = 5;  // each side: the form is the panels plus 10

// The mode comes from the login company and the other three values from this terminal's
// configuration, so two terminals of one company can be given different routes.
EntradaRotaFiscal entradaDoTerminal()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    EntradaRotaFiscal e;
    e.cupomNotaFiscal = RecProj.iCupomNotaFiscal;
    e.utilizaSat = LerBooleanConfig(QStringLiteral("CKUTILIZASAT"), arquivo, false);
    e.utilizaEcf = LerBooleanConfig(QStringLiteral("CKUTILIZAECF"), arquivo, false);
    e.tipoSisSat = LerIntegerConfig(QStringLiteral("RGTIPOSISSAT"), arquivo, 0);
    return e;
}

}  // namespace

TfrmChamaFiscal::TfrmChamaFiscal(QWidget* owner) : QDialog(owner), decisao_(DecideRotaFiscal(entradaDoTerminal()))
{
    setObjectName(QStringLiteral("frmChamaFiscal"));
    setWindowTitle(QStringLiteral("Menu Fiscal"));

    pnNaoFiscal = criaPainel("pnNaoFiscal", QStringLiteral("Não Fiscal"));
    imgNaoFiscal = criaImagem(pnNaoFiscal, "imgNaoFiscal", kRotaNaoFiscal);
    pnSAT = criaPainel("pnSAT", decisao_.mfe ? QStringLiteral("MFE FISCAL (3)") : QStringLiteral("SAT Fiscal"), &lbSAT);
    imgSAT = criaImagem(pnSAT, "imgSAT", kRotaSat);
    // Both pictures sit in the same panel and return the same route; decisao_.mfe just decides
    // which of the two is seen.
    imgMFE = criaImagem(pnSAT, "imgMFE", kRotaSat);
    pnNFCe = criaPainel("pnNFCe", QStringLiteral("NFC-e"));
    imgNFCe = criaImagem(pnNFCe, "imgNFCe", kRotaNfce);
    pnECF = criaPainel("pnECF", QStringLiteral("ECF"));
    imgECF = criaImagem(pnECF, "imgECF", kRotaEcf);

    imgSAT->setText(QStringLiteral("SAT"));
    imgMFE->setText(QStringLiteral("MF-e"));
    imgNaoFiscal->setText(QStringLiteral("Cupom"));
    imgNFCe->setText(QStringLiteral("NFC-e"));
    imgECF->setText(QStringLiteral("ECF"));
    imgSAT->setVisible(!decisao_.mfe);
    imgMFE->setVisible(decisao_.mfe);

    // Visibility must be set before dispoePaineis, which places the visible panels and skips the
    // others.
    pnNaoFiscal->setVisible(decisao_.painelNaoFiscal);
    pnSAT->setVisible(decisao_.painelSat);
    pnNFCe->setVisible(decisao_.painelNfce);
    pnECF->setVisible(decisao_.painelEcf);
    dispoePaineis();

    // With nothing to ask, the route is ready when the constructor ends, so a caller tests Tag
    // before showing the dialog.
    if (!decisao_.perguntaRota()) {
        forma_selecionada = decisao_.rota;
        tag_ = 1;
    }
}

QFrame* TfrmChamaFiscal::criaPainel(const char* nome, const QString& legenda, QLabel** rotulo)
{
    auto* painel = new QFrame(this);
    painel->setObjectName(QString::fromLatin1(nome));
    painel->setFrameShape(QFrame::StyledPanel);
    painel->setFixedSize(kLarguraPainel, kAlturaPainel);
    auto* coluna = new QVBoxLayout(painel);
    auto* texto = new QLabel(legenda, painel);
    texto->setAlignment(Qt::AlignCenter);
    coluna->addWidget(texto);
    if (rotulo)
        *rotulo = texto;
    return painel;
}

QToolButton* TfrmChamaFiscal::criaImagem(QFrame* painel, const char* nome, const QString& rota)
{
    auto* imagem = new QToolButton(painel);
    imagem->setObjectName(QString::fromLatin1(nome));
    imagem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    imagem->setFocusPolicy(Qt::NoFocus);  // the digits reach the form
    // Goes above the caption and takes the spare height. The cast relies on criaPainel having
    // given the panel a QVBoxLayout.
    static_cast<QVBoxLayout*>(painel->layout())->insertWidget(0, imagem, 1);
    connect(imagem, &QToolButton::clicked, this, [this, rota] { escolhe(rota); });
    return imagem;
}

void TfrmChamaFiscal::dispoePaineis()
{
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(kMargem, kMargem, kMargem, kMargem);
    grade->setSpacing(0);
    int posicao = 0;
    for (QFrame* painel : {pnNaoFiscal, pnSAT, pnNFCe, pnECF}) {
        // The dialog is not on screen yet, so isVisible would be false for every panel;
        // isVisibleTo tells whether it will show with the form. Since posicao advances for placed
        // panels alone, hidden ones leave no gap: with two columns the third visible panel goes to
        // row 1, column 0.
        if (painel->isVisibleTo(this)) {
            grade->addWidget(painel, posicao / decisao_.colunas, posicao % decisao_.colunas);
            ++posicao;
        }
    }
    // Two columns and two rows give 2 * 160 + 10 = 330 by 2 * 130 + 10 = 270.
    setFixedSize(decisao_.colunas * kLarguraPainel + 2 * kMargem, decisao_.linhas * kAlturaPainel + 2 * kMargem);
}

void TfrmChamaFiscal::escolhe(const QString& rota)
{
    // Route and tag are stored before accept, so they are in place when the modal call returns.
    forma_selecionada = rota;
    tag_ = 1;
    accept();
}

void TfrmChamaFiscal::keyPressEvent(QKeyEvent* event)
{
    // Esc also clears the route, so a caller finds Tag 0 and an empty text together.
    if (event->key() == Qt::Key_Escape) {
        tag_ = 0;
        forma_selecionada.clear();
        reject();
        return;
    }
    // The keypad flag is passed along with the key, and a key that gives no route keeps the normal
    // dialog handling.
    const auto rota = RotaDaTecla(decisao_, event->key(), event->modifiers() & Qt::KeypadModifier);
    if (rota)
        escolhe(*rota);
    else
        QDialog::keyPressEvent(event);
}

std::optional<QString> EscolheRotaFiscal(QWidget* owner)
{
    TfrmChamaFiscal chama(owner);
    if (chama.Tag() != 1)
        executarModal(chama);
    // Catches a menu closed without a choice, whose tag is still 0.
    if (chama.Tag() != 1 || chama.forma_selecionada.isEmpty())
        return std::nullopt;
    return chama.forma_selecionada;
}

}  // namespace qvx
