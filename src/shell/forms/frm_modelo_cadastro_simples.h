#pragma once
// TfrmModeloCadastroSimples: the register window of one record, with "Novo", "Editar",
// "Excluir", "Salvar" and "Cancelar". A derived screen, in its constructor:
//   1. gives qrCadastro its table with the key columns and the select of one row, with one
//      parameter per key column named like the column and a parameter id_empresa;
//   2. binds its editors to the columns (vincula) and marks the required ones;
//   3. calls iniciaCadastro(), which opens the record (a key of 0 starts a new one).
// It may add its own checks before saving (validaCadastro) and new-record defaults
// (novoRegistro). Editors take typing only while the record is being edited.
//
// A delete that the database refuses because other rows refer to the record offers to
// inactivate it instead: its state column becomes 3 and the record stays on screen.

#include <QList>
#include <QPair>

#include "shell/db/db_error.h"
#include "shell/forms/frm_modelo.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/forms/vinculo_registro.h"

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace qvx {

class TfrmModeloCadastroSimples : public TfrmModelo {
    Q_OBJECT
public:
    TfrmModeloCadastroSimples(QWidget* sender, const QString& nome_campo_chave, const QString& nome_campo_status,
                              int id_tabela, bool permite_novo, bool permite_editar, bool permite_excluir,
                              const QString& nome_campo_chave2 = {}, int id_tabela2 = 0);

    RegistroCadastro qrCadastro;
    QPushButton* btNovo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

    // Binds an editor (line, number, check box, date, combo or text editor) to a column;
    // `rotulo` names the field in messages (the column's name without one).
    void vincula(QWidget* editor, const QString& campo, const QString& rotulo = {});
    // A row of `campos` with its label and editor, the editor bound to the column under the
    // same label.
    void campo(QFormLayout& campos, const QString& rotulo, QWidget* editor, const QString& coluna);
    // A row with a number editor bound to the column, with `casas` decimals, the row's label as
    // its name and the column's limit.
    void campoValor(QFormLayout& campos, const QString& rotulo, CampoNumero* editor, const QString& coluna,
                    int casas = 2);
    // A column that must not be empty when the record is saved.
    void campoObrigatorio(const QString& campo);
    // The bound columns with the names their fields show, in binding order.
    QList<QPair<QString, QString>> camposRotulados() const;

    void Novo();
    void Editar();
    void Excluir();
    void Salvar();
    void Cancelar();

protected:
    // Sets the key parameters and the company, opens the record, shows the permitted
    // buttons and, for key 0, starts a new record.
    void iniciaCadastro();
    // Defaults of a new record, on qrCadastro (setValor).
    virtual void novoRegistro() {}
    // The screen's own checks, after the required fields; false stops the save (the
    // screen tells the user why).
    virtual bool validaCadastro() { return true; }
    // Whether the logged user may write or delete here at this moment; checked before every
    // save and delete (the screen tells the user why not).
    virtual bool admiteAlteracao() { return true; }
    // Enables the buttons for the record's state: Novo outside editing, Editar and Excluir
    // on a record being browsed, Salvar and Cancelar while editing.
    virtual void habilitaBotoes();
    // Rows of other tables removed right before the record is deleted (they stay removed
    // when the database then refuses the delete); throws db::DbError.
    virtual void excluiDependentes() {}
    // The message for a save the database refused; a screen may name the field it concerns.
    virtual QString textoRecusaGravacao(const db::DbError& erro);

private:
    struct Rotulo {
        QWidget* editor;
        QString campo;
        QString rotulo;
    };

    void atualizaEstado();
    // Every number editor bound to a numeric column takes the field's name and refuses what
    // the column cannot hold.
    void limitaNumerosAsColunas();
    // Takes the editors' values into the record; false (the user told) for a number field
    // that holds no number.
    bool coletaValores();
    bool camposObrigatoriosPreenchidos();
    bool gravaERele();
    QString rotuloCampo(const QString& campo) const;
    static bool podeAgir(const QPushButton* botao);

    QString campoChave_;
    QString campoStatus_;
    QString campoChave2_;
    bool permiteNovo_;
    bool permiteEditar_;
    bool permiteExcluir_;
    int id_;
    int id2_;
    VinculoRegistro vinculo_;
    QList<Rotulo> rotulos_;
    QStringList obrigatorios_;
};

}  // namespace qvx
