#pragma once
// The one number editor of the system: every money, quantity and percent field reads and
// shows Brazilian numbers ("20,00", "1.234,56", "0,450") whatever the machine's locale.
// It is a QDoubleSpinBox, so forms keep value(), setValue(), setDecimals() and setRange();
// the text is read and written through qvx::br, the numeric keypad's decimal key gives the
// comma, and a key that cannot make a number is refused with a message beside the field.

#include <QDoubleSpinBox>
#include <optional>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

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

    // The message shown when a typed key or a text left in the field is refused ("2x",
    // "2.50"): it stays while keys are only typed after it, and goes when something is taken
    // out, a text selected anew is typed over, the field is entered again or its text is set
    // by the program.
    QString mensagemRecusa() const { return mensagemRecusa_; }
    static QString textoRecusa();
    // Why `texto` is no number of this field, naming it: a pending refusal, a letter, a sign
    // where no negative is allowed, a dot not followed by three digits (the dot separates
    // thousands only), more decimals than the field has, outside its limits; empty when it
    // is one (an empty text is one).
    QString motivoRecusa(const QString& texto) const;
    QString motivoRecusa() const;
    // Forgets a refusal, for a value the program shows.
    void limpaRecusa();
    // A percentage: at most 100 (a narrower column's limit still holds).
    void setPercentual();
    // The field's name in the refusal of a number above the maximum ("O campo \"Alíquota ICMS
    // %\" comporta no máximo 99.999,99."); without one the message names no field.
    void setNomeCampo(const QString& nome) { nomeCampo_ = nome; }
    const QString& nomeCampo() const { return nomeCampo_; }
    QString textoAcimaDoMaximo() const;
    // The largest number a numeric(precisao, escala) column holds at this field's decimals;
    // lowers the maximum to it, never raises it.
    void limitaAColuna(int precisao, int escala);

    // The number the field holds; while a refusal stands (or its text is no number of the
    // field) it has none to give and throws RecusaNumero with the reason, naming the field,
    // for the action that read it to show. It hides QDoubleSpinBox::value().
    double value() const;
    // The same for live totals and checks that must not throw: nothing while refused.
    std::optional<double> valor() const;
    // Takes the typed text as the field's number; a refused text is kept as typed, with its
    // refusal, and never read as the last number shown.
    void interpretText();
    // A pasted text, without the line end and spaces around it that a copied cell or page
    // brings: taken whole over the selection when it makes a number of the field, else refused
    // with the field's name, the field keeping its text and the refusal, so the form records
    // nothing it does not show. Ctrl+V, Shift+Insert, the menu's "Colar" and the middle button
    // come here.
    void cola(const QString& texto);

    // The text editor inside, for forms that select or watch the typed text.
    using QDoubleSpinBox::lineEdit;

signals:
    // A typed text that is not a number was refused; the field keeps its last number.
    void textoRecusado(const QString& mensagem);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void recusa(const QString& mensagem);
    // editingFinished for a text left refused
    void terminaEdicaoRecusada();
    // `comNome` with the field's name, or `semNome` for a field without one.
    QString doCampo(const QString& comNome, const QString& semNome) const;
    // The name a refusal gives: the field's own, else its label's.
    QString nomeParaRecusa() const;

    QString mensagemRecusa_;
    QString nomeCampo_;
    bool teclando_ = false;  // the text changes under a key being handled
    // the text and its selection when the refusal was made: keys typed over that same
    // selection go on with the refused text
    QString textoNaRecusa_;
    bool selecionadoNaRecusa_ = false;
};

// What a refused field adds to a live total beside the fields: nothing until it is mended
// (the action that records reads value(), which refuses it with its reason).
inline double ParcelaDoTotal(const CampoNumero* campo)
{
    const std::optional<double> v = campo->valor();
    return v ? *v : 0.0;
}

// Whether `tecla` is the numeric keypad's decimal key (a dot on most layouts, a comma on
// others): wherever a number is typed it is the decimal comma.
bool DecimalDoTecladoNumerico(const QKeyEvent& tecla);
// In `campo`, a plain line edit where a number is typed (the code field's "quantity*code", a
// price typed in a line edit), the numeric keypad's decimal key types the comma, as in the
// number editor: "0.500*1234" typed there is half a unit, never 500.
void VirgulaNoTecladoNumerico(QLineEdit* campo);
// The same in the cells of column `coluna` of `grade`, where a number is typed in place (a
// returned quantity, an instalment's amount).
void VirgulaNoTecladoNumericoDaColuna(QAbstractItemView* grade, int coluna);

// Creates the editor with its object name (tests and settings find fields by it).
CampoNumero* campoNumero(const char* nome, int decimais, QWidget* parent);

// The number editor's rule for a number typed where there is no editor (a grid cell, a line
// edit): the same texts refused with the same reasons, naming the field, within the field's
// limits (its column's numeric(p,s), its sign). Never a 0 for a refused text.
class RegraNumero {
public:
    // Two decimals, from 0 up to a large amount; an empty text is refused.
    explicit RegraNumero(QString nome, int decimais = 2);
    RegraNumero& minimo(double valor);
    RegraNumero& maximo(double valor);  // lowers the maximum, never raises it
    RegraNumero& negativos();           // as far below 0 as the maximum is above it
    RegraNumero& percentual();          // at most 100
    // The limit of the numeric(p,s) column `coluna` of `tabela` (and its negative).
    RegraNumero& coluna(const QString& tabela, const QString& coluna);
    // An empty text is 0 (a discount left blank).
    RegraNumero& vazioEZero();

    // Why `texto` is no number of this field; empty when it is one.
    QString motivo(const QString& texto) const;
    std::optional<double> valor(const QString& texto) const;
    // The number, or RecusaNumero with the reason (and `campo` to put the cursor back in).
    double le(const QString& texto, QWidget* campo = nullptr) const;
    const QString& nome() const { return nome_; }

private:
    QString nome_;
    int decimais_;
    double minimo_ = 0;
    double maximo_ = 999999999.99;
    bool vazioEZero_ = false;
};

}  // namespace qvx
