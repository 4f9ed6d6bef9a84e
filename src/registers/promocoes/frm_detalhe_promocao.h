#pragma once
// TfrmDetalhePromocao ("Ativar Promoção "): one promotion, a discount for one product
// category on chosen weekdays and kinds of sale. Only a user holding b_acesso_promocao
// opens it.

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qvx::cadastros {

class TfrmDetalhePromocao : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // Null, after the identify dialog was cancelled or refused.
    static TfrmDetalhePromocao* Create(QWidget* sender, int id_promocao);

    QLineEdit* edCodigo;
    QLineEdit* edDescricao;
    QLineEdit* edCategoria;
    QPushButton* btBuscaCategoria;
    QLineEdit* edNomeCategoria;
    QLineEdit* edDesconto;
    QLabel* lbStatus;
    QPushButton* btAtivar;
    QPlainTextEdit* edObservacao;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmDetalhePromocao(QWidget* sender, int id_promocao);
    void mostraRegistro();
    void mostraCategoria();
    void alternaSituacao();
    void buscaCategoria();
};

}  // namespace qvx::cadastros
