#pragma once
// TfrmEnvioCFe ("Envio de documentos fiscais"): sends one month's fiscal documents of one
// kind to the accountant in one e-mail: the month folders' XML files packed into zip
// archives, with the PDF summaries of the issued and the cancelled documents. The recipients
// are remembered for the next time (EDEMAILENVIOCFE).

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qvx {
class ScreenRegistry;
}

namespace qvx::issuing {

struct ArquivosEnvioCFe;

inline const QString kChaveEmailEnvioCFe = QStringLiteral("EDEMAILENVIOCFE");

class TfrmEnvioCFe : public QDialog {
    Q_OBJECT
public:
    // Proposes the month before the terminal's today (December of last year in January).
    explicit TfrmEnvioCFe(QWidget* owner = nullptr);

    // One sending at a time: pressed again while the summaries are made or the e-mail goes, it
    // does nothing (the button is disabled meanwhile); the summaries are made beside the window,
    // and the e-mail goes beside it when they are written.
    void btEnviarClick();
    bool enviando() const { return enviando_; }
    void btCancelarClick();

    // "Arquivos de Cupom Fiscal <type> <mm>/<yyyy> - <company>", from the chosen period and type.
    void AtualizaAssunto();

    QComboBox* cbAno = nullptr;
    QComboBox* cbMes = nullptr;
    QComboBox* cbTipoFiscal = nullptr;
    QLineEdit* edDestinatario = nullptr;
    QLineEdit* edAssunto = nullptr;
    QPlainTextEdit* meMensagem = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    void montaTela();
    int ano() const;
    int mes() const;
    bool camposPreenchidos();
    // Steps of the sending; each false has told the user why it stopped.
    bool relatoriosDisponiveis(const ArquivosEnvioCFe& arquivos);
    // `aoGerar(true)` once the month's summaries are written; false when the month has no
    // sales, or the user cancelled, or they failed (each told).
    void geraResumos(const ArquivosEnvioCFe& arquivos, const QDate& inicio, const QDate& fim,
                     std::function<void(bool gerados)> aoGerar);
    void terminaEnvio();
    bool enviando_ = false;
    bool compacta(const ArquivosEnvioCFe& arquivos);
    // True once the e-mail was handed beside the window: the sending ends when it is told.
    bool enviaEmail(const ArquivosEnvioCFe& arquivos);
};

// The ribbon's "Envio de documentos fiscais".
void registrarTelaEnvioCFe(ScreenRegistry& registry);

}  // namespace qvx::issuing
