/*
 * Shows a tag text in a read-only window and lets the user send it to a place's printer or leave.
 * The constructor keeps the tag text as given and derives a separate copy for the screen, laid out
 * for the profile's column count. The print button leads to imprimir, which hands over the kept
 * text, not the shown one, and closes the dialog; the other button closes it with nothing queued.
 */
#include "shell/printing/frm_visualiza_relatorio_texto.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/texto_visualizacao.h"

namespace qvx {

// colunas_ is computed from the uppercased impressora_, so impressora_ must stay declared before
// it in the class.
TfrmVisualizaRelatorioTexto::TfrmVisualizaRelatorioTexto(QWidget* owner, const QString& impressora,
                                                         const QString& texto)
    : QDialog(owner), impressora_(impressora.toUpper()), texto_(texto), colunas_(ColunasPerfilImpressora(impressora_))
{
    setObjectName(QStringLiteral("frmVisualizaRelatorioTexto"));
    setWindowTitle(QStringLiteral("Visualização do relatório"));
    mmVisualizacao = new QPlainTextEdit(this);
    mmVisualizacao->setObjectName(QStringLiteral("mmVisualizacao"));
    mmVisualizacao->setReadOnly(true);
    // Wrapping would fold lines wider than the window and spoil the columns.
    mmVisualizacao->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fonte(QStringLiteral("Lucida Console"));
    fonte.setStyleHint(QFont::TypeWriter);
    mmVisualizacao->setFont(fonte);
    QString visivel = TextoVisualizacao(texto_, colunas_);
    visivel.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mmVisualizacao->setPlainText(visivel);

    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btSair = new QPushButton(QStringLiteral("Sair"), this);
    btSair->setObjectName(QStringLiteral("btSair"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    botoes->addWidget(btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmVisualizacao);
    layout->addLayout(botoes);
    resize(520, 640);

    connect(btImprimir, &QPushButton::clicked, this, &TfrmVisualizaRelatorioTexto::imprimir);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmVisualizaRelatorioTexto::imprimir()
{
    // beside the window, at the place's printer: a printer that stops holds no screen, and
    // what does not print is named with its place
    EnviaTextoPOSAoLado(texto_, impressora_, 1, {});
    // The job holds its own copy of the text, so the dialog can close before anything is on paper.
    accept();
}

}  // namespace qvx
