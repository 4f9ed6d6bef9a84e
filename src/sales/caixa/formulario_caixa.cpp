/*
 * Builds the pieces that cash forms have in common and handles their keyboard and focus behaviour.
 * A derived form calls the monta methods in its constructor to create the widgets, places them in
 * its own layout, and registers its first amount through primeiroValor, which showEvent reads
 * later. The two free functions are called before or while the form is prepared, to settle its
 * user and its printer path.
 */
#include "sales/caixa/formulario_caixa.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::caixa {

QString LeImpressoraCaixa()
{
    const QString configuracao = settings::caminhoConfiguracaoTerminal();
    const QString caminho = LerStringConfig(QStringLiteral("CAMIMPCAIXA"), configuracao, QString());
    const bool texto =
        LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), configuracao, 0) == int(ModoImpressao::EscPos);
    // The warning does not stop anything: the empty path is still returned and the form goes on.
    // In text mode an empty path passes silently.
    if (caminho.trimmed().isEmpty() && !texto)
        avisar(QStringLiteral("O caminho da impressora do caixa não está definido!"));
    return caminho;
}

std::optional<int> AutorizaFormularioCaixa(const QString& permissao, QWidget* sender)
{
    int autorizou = RecProj.iUsuario;
    // The password is asked for only when the logged-in role does not suffice; otherwise autorizou
    // stays the logged-in user.
    if (!PapelUsuarioLogado().algum() && !ConfirmacaoSenha(permissao, autorizou, sender))
        return std::nullopt;
    return autorizou;
}

void FormularioCaixa::montaTitulo(int aumento)
{
    lbTitulo = new QLabel;
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont fonte = lbTitulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + aumento);
    lbTitulo->setFont(fonte);
}

void FormularioCaixa::montaObservacao()
{
    edObservacao = new QLineEdit;
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
}

void FormularioCaixa::keyPressEvent(QKeyEvent* event)
{
    // Returning here keeps Enter from QDialog, whose own handler would press a default button.
    // Other keys, Escape among them, still reach it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormularioCaixa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!primeiroValor_)
        return;
    primeiroValor_->setFocus();
    if (selecionaPrimeiro_)
        primeiroValor_->selectAll();
}

void FormularioCaixa::primeiroValor(CampoNumero* campo, bool seleciona)
{
    primeiroValor_ = campo;
    selecionaPrimeiro_ = seleciona;
}

void FormularioCaixa::montaBotoes()
{
    const auto botao = [](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto);
        b->setObjectName(QLatin1String(nome));
        // Inside a QDialog a push button is auto-default unless told otherwise, and would then
        // answer Enter.
        b->setAutoDefault(false);
        return b;
    };
    btConfirma = botao(QStringLiteral("Confirma"), "btConfirma");
    btCancelar = botao(QStringLiteral("Cancelar"), "btCancelar");
    btAbrirGaveta = botao(QStringLiteral("Abrir Gaveta"), "btAbrirGaveta");
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
    connect(btAbrirGaveta, &QPushButton::clicked, this, [] { AbrirGaveta(false); });
}

QHBoxLayout* FormularioCaixa::linhaBotoes() const
{
    // The buttons must exist by now, so montaBotoes comes first. The layout has no parent until
    // the caller adds it to its own.
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btAbrirGaveta);
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    return botoes;
}

}  // namespace qvx::caixa
