#pragma once
// The controls of the register windows: named controls, the typing rules of their edits,
// the new-record values put on a record, and Enter as Tab for the forms that want it.

#include <QObject>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvx {
class RegistroCadastro;
}

namespace qvx::cadastros {

// A control with its object name, as the tests find it.
template <class W>
W* criaControle(const QString& nome, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(nome);
    return w;
}
QCheckBox* criaMarca(const QString& nome, const QString& texto, QWidget* parent);
// The read-only edit "edCodigo" that shows a record's number; it takes no focus.
QLineEdit* criaEditCodigo(QWidget* parent);

// "Novo", "Editar", "Excluir", "Salvar" and "Cancelar" of a form with buttons of its own,
// added to its button strip in that order.
struct BotoesCadastro {
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btSalvar;
    QPushButton* btCancelar;
};
BotoesCadastro criaBotoesCadastro(QWidget* faixa);

// Puts each column's value on the record being inserted.
void aplicaValores(RegistroCadastro& registro, const QVariantMap& valores);

// Letters typed become upper case, as they are typed; at most `tamanho` characters.
void editorMaiusculas(QLineEdit* editor, int tamanho);
// Digits only, at most `tamanho` of them.
void editorDigitos(QLineEdit* editor, int tamanho);
// An amount in Brazilian notation ("1.234,56"); the minus key is ignored.
void editorValorPositivo(QLineEdit* editor);
// A whole number that cannot be negative.
void editorInteiroPositivo(QLineEdit* editor, int maximo);

// Enter in any control of the window moves the focus to the next one, as Tab would.
class EnterComoTab : public QObject {
public:
    explicit EnterComoTab(QWidget* janela);
    // Watches every control of the window; called once the controls are made.
    void observaControles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* janela_;
};

}  // namespace qvx::cadastros
