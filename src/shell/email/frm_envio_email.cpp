/*
 * Lets the user write a mail with attachments and sends it without blocking the window. The
 * attachments live twice, as rows of cdsAnexos, which are what is sent, and as icons in lvAnexos;
 * the two must keep the same order, because removal uses one index for both. A send sets enviando_
 * until its callback arrives, and Tag records success. Closing goes through reject(), which asks
 * podeFechar first, while a successful send leaves through done() without a question.
 */
#include "shell/email/frm_envio_email.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "shell/email/envia_email.h"

namespace qvx {
namespace {

const QString kRemetente = QStringLiteral("Sistema Dorvaquine");

// The comparison is on upper case, so "pdf" and "PDF" get the same icon; other extensions and an
// empty one get the plain file icon.
QIcon iconeDaExtensao(const QStyle* estilo, const QString& extensao)
{
    const QString e = extensao.toUpper();
    if (e == QLatin1String("XML"))
        return estilo->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (e == QLatin1String("ZIP"))
        return estilo->standardIcon(QStyle::SP_DirIcon);
    if (e == QLatin1String("PDF"))
        return estilo->standardIcon(QStyle::SP_FileDialogContentsView);
    return estilo->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto,
                               const QString& mensagem, const QStringList& anexos, bool habilita_anexo)
    : QDialog(owner)
{
    cdsAnexos.fields = {QStringLiteral("caminho"), QStringLiteral("nome_arquivo"), QStringLiteral("extensao")};
    // Creates the widgets, so it must run before the fields are filled below.
    montaTela(habilita_anexo);
    edtDestinatario->setText(destinatario);
    edtAssunto->setText(assunto);
    memMensagem->setPlainText(mensagem);
    // These are added even when habilita_anexo is false; that flag only stops the user from
    // changing the list. Missing or repeated files are skipped without a message.
    for (const QString& caminho : anexos)
        adicionaAnexo(caminho);
}

TfrmEnvioEmail::TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto,
                               const QString& mensagem, const QString& anexo, bool habilita_anexo)
    : TfrmEnvioEmail(owner, destinatario, assunto, mensagem,
                     anexo.trimmed().isEmpty() ? QStringList() : QStringList{anexo}, habilita_anexo)
{
}

void TfrmEnvioEmail::montaTela(bool habilitaAnexo)
{
    // Kept because removeAnexo checks it itself, besides the disabled button and action.
    habilitaAnexo_ = habilitaAnexo;
    setObjectName(QStringLiteral("frmEnvioEmail"));
    setWindowTitle(QStringLiteral("Envio de Email"));

    edtDestinatario = new QLineEdit(this);
    edtDestinatario->setObjectName(QStringLiteral("edtDestinatario"));
    edtAssunto = new QLineEdit(this);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    memMensagem = new QPlainTextEdit(this);
    memMensagem->setObjectName(QStringLiteral("memMensagem"));

    lvAnexos = new QListWidget(this);
    lvAnexos->setObjectName(QStringLiteral("lvAnexos"));
    lvAnexos->setViewMode(QListView::IconMode);
    lvAnexos->setIconSize(QSize(32, 32));
    lvAnexos->setGridSize(QSize(140, 64));
    lvAnexos->setWordWrap(true);
    // Static keeps the user from dragging icons about.
    lvAnexos->setMovement(QListView::Static);
    auto* remover = new QAction(QStringLiteral("Remover anexo"), lvAnexos);
    remover->setObjectName(QStringLiteral("actRemoverAnexo"));
    remover->setEnabled(habilitaAnexo);
    lvAnexos->addAction(remover);
    // Shows the list's own actions as its context menu, so the right click needs no handler.
    lvAnexos->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remover, &QAction::triggered, this, &TfrmEnvioEmail::removeAnexo);

    btEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    btEnviar->setObjectName(QStringLiteral("btEnviar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btAdicionarAnexo = new QPushButton(QStringLiteral("Adicionar Anexo"), this);
    btAdicionarAnexo->setObjectName(QStringLiteral("btAdicionarAnexo"));
    btAdicionarAnexo->setEnabled(habilitaAnexo);
    btRemoverAnexo = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), this);
    btRemoverAnexo->setObjectName(QStringLiteral("btRemoverAnexo"));
    btRemoverAnexo->setToolTip(QStringLiteral("Remover anexo"));
    btRemoverAnexo->setEnabled(habilitaAnexo);
    connect(btEnviar, &QPushButton::clicked, this, &TfrmEnvioEmail::btEnviarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmEnvioEmail::btCancelarClick);
    connect(btAdicionarAnexo, &QPushButton::clicked, this, &TfrmEnvioEmail::btAdicionarAnexoClick);
    connect(btRemoverAnexo, &QPushButton::clicked, this, &TfrmEnvioEmail::removeAnexo);

    // Passing the dialog as parent installs this as its layout; the nested layouts become its
    // children when added.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Email do destinatário (para múltiplos destinatários, separe cada email com vírgula)"), this));
    layout->addWidget(edtDestinatario);
    layout->addWidget(new QLabel(QStringLiteral("Assunto"), this));
    layout->addWidget(edtAssunto);
    layout->addWidget(new QLabel(QStringLiteral("Mensagem"), this));
    // Message and attachment list share the spare height two to one.
    layout->addWidget(memMensagem, 2);
    auto* cabecalhoAnexos = new QHBoxLayout;
    cabecalhoAnexos->addWidget(new QLabel(QStringLiteral("Anexos"), this), 1);
    cabecalhoAnexos->addWidget(btRemoverAnexo);
    layout->addLayout(cabecalhoAnexos);
    layout->addWidget(lvAnexos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btAdicionarAnexo);
    botoes->addStretch();
    botoes->addWidget(btEnviar);
    botoes->addWidget(btCancelar);
    layout->addLayout(botoes);
    resize(640, 520);
}

// Checks the file, then adds it to the table and the list together, so both grow by one or not at
// all. The new item becomes the current one, ready for removeAnexo.
bool TfrmEnvioEmail::adicionaAnexo(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (!info.isFile())
        return false;
    // The absolute path makes two spellings of one file, such as a relative and a full one,
    // compare as equal.
    const QString completo = info.absoluteFilePath();
    for (const QVariantList& linha : cdsAnexos.rows)
        if (linha.value(0).toString() == completo)
            return false;
    const QString nome = completo.mid(completo.lastIndexOf(QLatin1Char('/')) + 1).left(500);
    const qsizetype ponto = completo.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "/tmp/nota.v2.pdf" gives "pdf", while
    // "/dados.old/LEIAME" gives an empty extension.
    const QString extensao = ponto > completo.lastIndexOf(QLatin1Char('/')) ? completo.mid(ponto + 1).left(10) : QString();
    cdsAnexos.rows.append(QVariantList{completo.left(500), nome, extensao});
    auto* item = new QListWidgetItem(iconeDaExtensao(style(), extensao), nome, lvAnexos);
    item->setToolTip(completo);
    lvAnexos->setCurrentItem(item);
    return true;
}

void TfrmEnvioEmail::removeAnexo()
{
    // The row is -1 when no item is current.
    const int atual = lvAnexos->currentRow();
    if (!habilitaAnexo_ || cdsAnexos.rows.isEmpty() || atual < 0)
        return;
    if (!perguntarSimNao(QStringLiteral("Excluir anexo?")))
        return;
    cdsAnexos.rows.removeAt(atual);
    // takeItem only detaches the item and hands over its ownership, so it is deleted here. The
    // index is the one just removed from the table.
    delete lvAnexos->takeItem(atual);
}

void TfrmEnvioEmail::btAdicionarAnexoClick()
{
    const QString caminho = QFileDialog::getOpenFileName(this, QStringLiteral("Adicionar Anexo"));
    // A cancelled file dialog returns an empty path.
    if (!caminho.isEmpty())
        adicionaAnexo(caminho);
}

void TfrmEnvioEmail::btEnviarClick()
{
    // The method is public, so the disabled button alone would not stop a second call during a
    // send.
    if (enviando_)
        return;
    if (edtDestinatario->text().trimmed().isEmpty()) {
        informar(QStringLiteral("Informe o destinatário!"));
        edtDestinatario->setFocus();
        return;
    }
    QStringList caminhos;
    // Column 0 is the full path; the other two serve the display.
    for (const QVariantList& linha : cdsAnexos.rows)
        caminhos << linha.value(0).toString();
    // beside the window: a mail server that stalls holds no screen; one send at a time
    enviando_ = true;
    btEnviar->setEnabled(false);
    // The widgets' texts are read here, on the window's thread, and handed over as values.
    // Capturing this is possible because the callback runs only while the dialog, passed as dono,
    // still lives.
    EnviaEmailSSLAoLado(this, kRemetente, edtDestinatario->text().trimmed(), edtAssunto->text().trimmed(),
                        memMensagem->toPlainText(), caminhos, true, [this](bool enviado) {
                            enviando_ = false;
                            btEnviar->setEnabled(true);
                            // After a failure the form stays open with its contents, and the
                            // button is enabled again for another try.
                            if (!enviado)
                                return;
                            Tag = 1;
                            // done() does not pass through reject(), so no question about leaving
                            // is asked after a send.
                            done(QDialog::Accepted);
                        });
}

bool TfrmEnvioEmail::enviando() const { return enviando_; }

void TfrmEnvioEmail::btCancelarClick()
{
    // Tag must be 0 here, since any other value would let podeFechar skip its question.
    Tag = 0;
    reject();
}

bool TfrmEnvioEmail::podeFechar()
{
    // Only the three text fields count; a form holding nothing but attachments closes without
    // asking.
    const bool vazio = edtDestinatario->text().trimmed().isEmpty() && edtAssunto->text().trimmed().isEmpty() &&
                       memMensagem->toPlainText().trimmed().isEmpty();
    if (vazio || Tag != 0)
        return true;
    return prompt().ask(QStringLiteral("Deseja sair sem enviar?"), kTituloAtencao, PromptButtons::SimNao,
                        PromptAnswer::Sim, PromptIcon::Pergunta) == PromptAnswer::Sim;
}

void TfrmEnvioEmail::reject()
{
    // QDialog sends Escape and the close button through reject() as well, so this one check covers
    // them. When the user declines, the dialog stays visible and nothing is lost.
    if (podeFechar())
        QDialog::reject();
}

}  // namespace qvx
