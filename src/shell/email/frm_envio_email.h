#pragma once
// TfrmEnvioEmail ("Envio de Email"): the user edits recipients, subject, message and the
// attachments, and sends beside the window (EnviaEmailSSLAoLado): "Enviar" is disabled until
// the outcome is told. Tag is 1 after a successful send, which closes the form.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "shell/funcao_db.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qvx {

class TfrmEnvioEmail : public QDialog {
    Q_OBJECT
public:
    TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                   const QStringList& anexos, bool habilita_anexo);
    // One attachment; a blank path gives none.
    TfrmEnvioEmail(QWidget* owner, const QString& destinatario, const QString& assunto, const QString& mensagem,
                   const QString& anexo, bool habilita_anexo);

    // An existing file not yet in the list; false otherwise.
    bool adicionaAnexo(const QString& caminho);
    // Asks "Excluir anexo?" and removes the current attachment on Yes.
    void removeAnexo();
    void btEnviarClick();
    bool enviando() const;
    void btCancelarClick();
    void btAdicionarAnexoClick();

    // caminho, nome_arquivo, extensao
    const MemTable& anexos() const { return cdsAnexos; }

    int Tag = 0;

    QLineEdit* edtDestinatario = nullptr;
    QLineEdit* edtAssunto = nullptr;
    QPlainTextEdit* memMensagem = nullptr;
    QListWidget* lvAnexos = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btAdicionarAnexo = nullptr;
    QPushButton* btRemoverAnexo = nullptr;

public slots:
    // Closing (the window's close button, Escape, "Cancelar") asks first when something was
    // typed and nothing was sent.
    void reject() override;

private:
    void montaTela(bool habilitaAnexo);
    bool podeFechar();

    MemTable cdsAnexos;
    bool habilitaAnexo_ = false;
    bool enviando_ = false;
};

}  // namespace qvx
