#pragma once
// The identification dialog of the touch screens ("Abertura de Venda" / "Informe o
// usuário"): nobody types a login, the waiter picks his name on a pad and keys his
// password. Mode 1 opens a table or tab (couverts and people), mode 2 names the waiter of
// a launch, mode 3 authorises an action by a user holding one permission flag.

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QGroupBox;

namespace qvx {
class GradePadsTouch;
}

namespace qvx::restaurante {

// The couvert fields as typed: empty is 0, a text that is not a whole number makes both
// counts 0; the people are their sum, at least one.
struct CouvertsAbertura {
    int qtd_couvert_f = 0;
    int qtd_couvert_m = 0;
    int qtd_pessoas = 1;
};
CouvertsAbertura LeCouvertsAbertura(const QString& feminino, const QString& masculino);

class TfrmVendaTouchAbertura : public QDialog {
    Q_OBJECT
public:
    enum Modo { Abertura = 1, Garcom = 2, Permissao = 3 };

    // Null after "Não foi encontrado nenhum garçom!" (no active user for the mode), or when
    // the permission column is not one of the user table's flags.
    static TfrmVendaTouchAbertura* Create(QWidget* owner, bool b_exige_senha_garcom, bool b_exige_couvert,
                                          int modo_tela, const QString& campo_permissao_usuario = {});

    // "Confirma" and "Cancelar".
    void Confirma();
    void Cancelar();
    // Touching a name on the pad.
    void SelecionaGarcom(int indice);

    struct Usuario {
        int id = 0;
        QString nome;
    };
    const QList<Usuario>& usuarios() const { return usuarios_; }

    int modo_tela = 1;
    bool b_exige_senha_garcom = false;
    bool b_exige_couvert = false;
    QString campo_permissao_usuario;
    int id_garcom = 0;
    int qtd_couvert_f = 0;
    int qtd_couvert_m = 0;
    int qtd_pessoas = 1;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TfrmVendaTouchAbertura(QWidget* owner, QList<Usuario> usuarios);
    void tecla(const QString& t);

    QList<Usuario> usuarios_;
    int escolhido_ = 0;
    GradePadsTouch* grGarcom_ = nullptr;
    QLabel* lbSenha_ = nullptr;
    QLineEdit* edSenha_ = nullptr;
    QGroupBox* gbCouvert_ = nullptr;
    QLineEdit* edMasculino_ = nullptr;
    QLineEdit* edFeminino_ = nullptr;
    QWidget* alvo_ = nullptr;
};

// Asks a user holding the flag `coluna` (mode 3, password always): true with his id in
// `idUsuario` when confirmed; false, silently, when cancelled or nobody is listed.
bool AutorizaTouch(const QString& coluna, int& idUsuario, QWidget* owner);

}  // namespace qvx::restaurante
