#pragma once
// The permission services every screen calls while it is being created or before an
// operation. Each returns false after showing its message; the caller then abandons the
// operation silently (its window is not created, the action does not happen).

#include <QString>

#include "shell/papel_usuario.h"

class QWidget;

namespace qvx {

// The flag the caller read for the logged user; false shows
// "Acesso negado para o usuário <name>!".
bool VerificaPermissaoAcesso(bool permitido);

// False, with "Não existe caixa aberto para o usuário <name>!", when no cash session is open.
bool VerificaCaixaAberto();

// The flag `coluna` of the logged user's row as it is now; false for a missing, inactive or
// ended user. A name outside the user table's flags is refused with an error message.
bool PermissaoUsuarioLogado(const QString& coluna);


// The identify dialog for the flag `coluna`: true when an authorised user identified
// himself, whose id goes to `idUsuario`; false (id 0) when cancelled or when the column is
// not one of the user table's flags.
bool ConfirmacaoSenha(const QString& coluna, int& idUsuario, QWidget* owner = nullptr);

// The logged user retypes his own password; true when right.
bool ConfirmacaoSenhaSimples(QWidget* owner = nullptr);

// The justification dialog; the typed text, empty when cancelled.
QString Chama_Justificativa(const QString& caption, const QString& titulo, const QString& textoTitulo,
                            QWidget* owner = nullptr);

// Message for a flag name outside the user table's list.
QString mensagemPermissaoDesconhecida(const QString& coluna);

}  // namespace qvx
