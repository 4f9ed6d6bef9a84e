#pragma once
// Binds a register window's controls to the columns of its Registro: each control shows
// its column and writes it back when the user leaves it (an edit), picks an entry (a list)
// or ticks it (a box); an editor bound with `editor` gives its value back when the window
// collects them (coleta). The controls can be changed only while the record is in edit or
// insert state; read-only ones only show.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

#include "shell/forms/itens_lista.h"
#include "shell/forms/registro.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace qvx {

class CampoNumero;

class VinculoRegistro : public QObject {
    Q_OBJECT
public:
    explicit VinculoRegistro(Registro& registro, QObject* parent = nullptr);
    // Values written through `escreve`, for a record that checks what it is given
    // (RegistroCadastro).
    using Escrita = std::function<void(const QString& campo, const QVariant& valor)>;
    VinculoRegistro(const Registro& registro, Escrita escreve, QObject* parent = nullptr);

    enum class Texto { Livre, Maiusculas, Digitos };
    // A text column; an emptied edit stores NULL.
    void texto(QLineEdit* edit, const QString& campo, Texto tipo = Texto::Livre);
    // A number in the number editor with `casas` decimals, written when the user leaves it
    // and taken on coleta; a text that is no number of the field (CampoNumero::motivoRecusa)
    // writes nothing and stops coleta there.
    void numero(CampoNumero* campo_numero, const QString& campo, int casas = 2);
    // Gives every number editor bound with `numero` or `editor` the limit of its column of
    // `tabela` and, when it has none, the name of its form row.
    void limitaAsColunas(const QString& tabela);
    // A whole number.
    void inteiro(QSpinBox* spin, const QString& campo);
    // A choice of the list; Delete clears the field (as does an entry without a code).
    void lista(QComboBox* combo, const QString& campo, const Lista& itens);
    void logico(QCheckBox* box, const QString& campo);
    // Shows the column, never edits it.
    void mostra(QLineEdit* edit, const QString& campo, int casas = -1);
    // Any editor (line, number, check box, date, combo or text editor): shows the column as
    // its value's type asks (a number with every decimal it has) and gives it back on coleta;
    // a line edit's text is read by the column type `tipoColuna` names (a type OID).
    void editor(QWidget* editor, const QString& campo, std::function<unsigned()> tipoColuna);
    // Takes the values of the controls bound with `editor` or `numero` into the record; the control of a
    // number column whose text is no number stops it and is returned (null when all went in).
    QWidget* coleta();

    // Shows every column again and sets the controls for the record's state.
    void atualiza();

    // New entries for a bound list (after a category or unit was added).
    void trocaItens(QComboBox* combo, const Lista& itens);
    // Controls that are enabled only while editing, besides the bound ones.
    void habilitaEmEdicao(QWidget* widget) { emEdicao_.append(widget); atualizaEstado(); }
    // The control that shows a column (for the focus a check asks for).
    QWidget* controle(const QString& campo) const { return controles_.value(campo); }

    // Takes the text of the edit being typed into its column, as leaving it would.
    void confirmaEdicao();

private:
    void mostraCampo(const QString& campo);
    // The number typed in the editor into its column; false, nothing written, for a text that
    // is no number of the field.
    bool tomaNumero(CampoNumero* campo_numero, const QString& campo);
    void atualizaEstado();
    void registra(QWidget* w, const QString& campo, std::function<void()> mostrar, bool editavel);

    const Registro& registro_;
    QHash<QString, QWidget*> controles_;
    QMultiHash<QString, std::function<void()>> mostradores_;
    QList<QPointer<QWidget>> editaveis_;
    QList<QPointer<QWidget>> emEdicao_;
    QHash<QLineEdit*, QString> edits_;
    QHash<CampoNumero*, QString> numeros_;
    // The editors' readers, in binding order; false for a text that is not the column's type.
    QList<QPair<QWidget*, std::function<bool()>>> coletores_;
    Escrita escreve_;
    bool mostrando_ = false;
};

// What to tell of the control coleta stopped at: a number editor's own reason, naming its
// field; otherwise that the value is no number.
QString MotivoDoCampoRecusado(const QWidget* recusado);

}  // namespace qvx
