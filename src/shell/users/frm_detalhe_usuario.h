#pragma once
// TfrmDetalheUsuario ("Cadastro de Usuários"): the register of one user: name, login, a
// new password (stored only as its hash) and the permission flags in their groups.
// Only the support user or an administrator may open it (cria).

#include <QHash>

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qvx {

class TfrmDetalheUsuario : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // Null, after "Acesso negado!", unless the logged user is the support user or an
    // administrator. `idUsuario` 0 starts a new user.
    static TfrmDetalheUsuario* cria(QWidget* owner, int idUsuario);

    TfrmDetalheUsuario(QWidget* owner, int idUsuario);

    // "Copiar permissões de outro usuário": picks an active user and, when confirmed, ticks
    // the edited user's flags as that user's. Nothing is saved until "Salvar".
    void CopiarPermissoes();

    QLabel* lbCodigo = nullptr;
    QLineEdit* edNome = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edSenha = nullptr;
    QPushButton* btCopiarPermissoes = nullptr;
    // The check box of each flag, by column.
    QHash<QString, QCheckBox*> ckFlags;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
    bool admiteAlteracao() override;

private:
    QWidget* criaGrupos();
    void aposMudancaDeEstado();
    bool loginEmUso(const QString& login) const;
    bool recusa(const QString& mensagem, QLineEdit* campo);
};

}  // namespace qvx
