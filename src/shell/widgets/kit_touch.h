#pragma once
// What every touch screen is assembled from, beside TecladoTouch: a grid of pads whose
// columns follow the width (or a fixed count), paged by a fixed step, the current pad in
// bold, pictures at most 64 px wide read from disk once; the rules of the numeric keypad
// beside a quantity or price field; and letters typed at the caret of a line or memo.

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class QGridLayout;
class QPushButton;
class QScrollArea;
class QTimer;

namespace qvx {

struct PadTouch {
    // The three a screen names; the drawing and the type size are set apart where wanted.
    PadTouch(QString texto_ = {}, QString imagem_ = {}, bool destaque_ = false)
        : texto(std::move(texto_)), imagem(std::move(imagem_)), destaque(destaque_)
    {
    }
    QString texto;
    QString imagem;  // a picture file; empty or missing: the text alone
    bool destaque = false;  // a framed pad (a selected add-on)
    // A picture the screen drew (the text is then in it, and the tool tip): used where no
    // picture file is given.
    QPixmap desenho;
    int pontos = 0;  // the text's point size; 0: the button's own
};

class GradePadsTouch : public QWidget {
    Q_OBJECT
public:
    GradePadsTouch(const char* nome, int larguraCelula, int alturaCelula, QWidget* parent = nullptr);

    // 0 (the default): as many columns as the width holds cells, at least one.
    void setColunasFixas(int colunas);
    // The step of the paging buttons, in pads.
    void setPasso(int passo) { passo_ = passo; }
    // The drawn pictures stand this far inside the pad's border: the current pad's, the others'.
    void setRecuoDesenho(int atual, int outros);
    void setPads(const QList<PadTouch>& pads);
    const QList<PadTouch>& pads() const { return pads_; }
    void setAtual(int indice);
    int atual() const { return atual_; }
    int colunas() const;
    // The width that shows `colunas` whole pads side by side beside the vertical scroll bar.
    int larguraParaColunas(int colunas) const;
    // The paging buttons: the current pad moves back or forward by the step (kept inside).
    void voltaPagina();
    void avancaPagina();
    // As touching or double-touching pad `indice`.
    void toca(int indice);
    void tocaDuplo(int indice);
    QPushButton* botao(int indice) const;

    // A picture scaled to at most 64 px wide (its own size when smaller), read once per file;
    // null for a missing or unreadable file.
    static QPixmap imagemPad(const QString& arquivo);

signals:
    void tocado(int indice);
    void duploToque(int indice);
    // A right click, or a press held for kToqueLongoMs, over pad `indice` (the pad is made
    // current first; the touch it ends does not count as a touch).
    void menuPedido(int indice, const QPoint& global);

public:
    static constexpr int kToqueLongoMs = 700;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void monta();
    void estiliza();

    int largura_, altura_;
    int colunasFixas_ = 0;
    int passo_ = 10;
    int colunasMontadas_ = -1;
    int atual_ = -1;
    int recuoAtual_ = -1;
    int recuoOutros_ = -1;
    int pressionado_ = -1;     // the pad a long press may open the menu of
    bool toqueLongo_ = false;  // the menu opened: the press's release is no touch
    QTimer* temporizador_ = nullptr;
    QList<PadTouch> pads_;
    QList<QPushButton*> botoes_;
    QScrollArea* rolagem_ = nullptr;
    QWidget* area_ = nullptr;
    QGridLayout* grade_ = nullptr;
};

// The numeric keypad beside a quantity or price field. The field shows its number with a
// fixed count of decimals; `cursor` is the caret, `selecao` the start and length of the
// selected text (length 0: none).
enum class RegraDigitoTouch {
    SubstituiSelecao,     // the digit replaces the selected text only (the ordering screens)
    SubstituiAteOFim,     // the digit replaces the selection and everything after it (the counter)
};

struct CampoTouch {
    QString texto;
    int cursor = 0;
    int selecaoInicio = 0;
    int selecaoTamanho = 0;
};

struct TeclaTouch {
    bool aceita = false;  // false: the key changed nothing
    QString texto;        // the field's new text, in its format
    int cursor = 0;
    double valor = 0;     // the new text read as a number
};

// A digit goes in at the caret by the rule, the text is read as a number and written back
// in the field's format, and the caret moves one place right of where the digit went. The
// comma types nothing: a caret before the field's decimal comma moves just past the comma
// (SubstituiSelecao, the ordering screens) or one place right (SubstituiAteOFim, the
// counter); elsewhere the key does nothing.
TeclaTouch TeclaNumericaTouch(const CampoTouch& campo, QChar tecla, RegraDigitoTouch regra, int decimais);

// The letter keyboard of the touch screens (letters, "Ç", ",", ".", ";", space, "⬅ BACKSPACE",
// "LIMPAR"; `comDigitos` adds a row of digits and "ENTER", which presses Enter on the target):
// each key acts on the widget `alvo` gives at the moment of the touch.
class TecladoLetrasTouch : public QWidget {
    Q_OBJECT
public:
    TecladoLetrasTouch(std::function<QWidget*()> alvo, QWidget* parent = nullptr, bool comDigitos = false);
    void tecla(const QString& tecla);

private:
    std::function<QWidget*()> alvo_;
};

// Letters of the on-screen keyboards: the text goes in at the caret of a QLineEdit,
// QPlainTextEdit or QTextEdit, a selection is kept and not replaced.
void InsereNoCursorTouch(QWidget* alvo, const QString& texto);
// "⬅ BACKSPACE": the character before the caret goes.
void ApagaAntesDoCursorTouch(QWidget* alvo);
// "LIMPAR": a line or memo is emptied.
void LimpaCampoTouch(QWidget* alvo);

}  // namespace qvx
