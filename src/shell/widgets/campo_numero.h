#pragma once
// The one number editor of the system: every money, quantity and percent field reads and
// shows Brazilian numbers ("20,00", "1.234,56", "0,450") whatever the machine's locale.
// It is a QDoubleSpinBox, so forms keep value(), setValue(), setDecimals() and setRange();
// the text is read and written through qvx::br, the numeric keypad's decimal key gives the
// comma, and a key that cannot make a number is refused with a message beside the field.

#include <QDoubleSpinBox>

namespace qvx {

class CampoNumero : public QDoubleSpinBox {
    Q_OBJECT

public:
    // Two decimals, from 0 up to a large amount, no arrows, right aligned.
    explicit CampoNumero(QWidget* parent = nullptr);
    CampoNumero(const char* nome, int decimais, QWidget* parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

    // The message shown when a typed key is refused ("2x"): empty while the text is a number.
    QString mensagemRecusa() const { return mensagemRecusa_; }
    static QString textoRecusa();
    // The field's name in the refusal of a number above the maximum ("O campo \"Alíquota ICMS
    // %\" comporta no máximo 99.999,99."); without one the message names no field.
    void setNomeCampo(const QString& nome) { nomeCampo_ = nome; }
    const QString& nomeCampo() const { return nomeCampo_; }
    QString textoAcimaDoMaximo() const;
    // The largest number a numeric(precisao, escala) column holds at this field's decimals;
    // lowers the maximum to it, never raises it.
    void limitaAColuna(int precisao, int escala);

    // The text editor inside, for forms that select or watch the typed text.
    using QDoubleSpinBox::lineEdit;

signals:
    // A typed text that is not a number was refused; the field keeps its last number.
    void textoRecusado(const QString& mensagem);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void recusa(const QString& mensagem);

    QString mensagemRecusa_;
    QString nomeCampo_;
};

// Creates the editor with its object name (tests and settings find fields by it).
CampoNumero* campoNumero(const char* nome, int decimais, QWidget* parent);

}  // namespace qvx
