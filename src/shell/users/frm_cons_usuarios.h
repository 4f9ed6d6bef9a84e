#pragma once
// TfrmConsUsuarios ("Consulta de usuarios"): every user in every state, searched by name
// or login. "Novo" and "Abrir" open the user register; when it closes the list is read
// again and the login state takes the logged user's row as it now stands.

#include "shell/db/params.h"
#include "shell/forms/frm_modelo_consulta.h"

class QCheckBox;

namespace qvx {

class ScreenRegistry;
class TeclasConsulta;

class TfrmConsUsuarios : public TfrmModeloConsulta {
    Q_OBJECT
public:
    // Null, after "Acesso negado!", unless the logged user is the support user or an
    // administrator.
    static TfrmConsUsuarios* cria(QWidget* owner);

    explicit TfrmConsUsuarios(QWidget* owner = nullptr);

    void Pesquisar();
    // The statement as last opened, for the tests.
    QString sqlAtual() const;

    QPushButton* btPesquisar = nullptr;
    QCheckBox* ckTermoParcialBusca = nullptr;

protected:
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void showEvent(QShowEvent* event) override;

private:
    void abreConsulta();
    void abreCadastro(int idUsuario);

    QString condicao_;
    db::Params paramsCondicao_;
    TeclasConsulta* teclas_ = nullptr;
};

// Registers the user list under its name, "TfrmConsUsuarios".
void registrarTelasUsuarios(ScreenRegistry& registro);

}  // namespace qvx
