#pragma once
// The login and password edits of the login window, the identify dialog and the user
// register: at most 30 characters, as the user table keeps them; a password shown as "*".

#include <QLineEdit>

namespace qvx {

inline constexpr int kTamanhoCredencial = 30;

inline QLineEdit* campoCredencial(const QString& nome, bool senha, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(nome);
    edit->setMaxLength(kTamanhoCredencial);
    if (senha)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace qvx
