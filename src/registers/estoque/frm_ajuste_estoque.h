#pragma once
// TfrmAjusteestoque, "AJUSTE DE ESTOQUE": a list of entries and exits of several products,
// or of several ingredients, each in its sector, saved together.

#include <QList>

#include "registers/comum/campos_cadastro.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/estoque/ajuste_estoque.h"
#include "shell/forms/frm_modelo.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace qvx::cadastros {

class TfrmAjusteestoque : public TfrmModelo, public EntradaListaEstoque {
    Q_OBJECT
public:
    // Null when the user, neither the support user nor an administrator, is not confirmed
    // for b_permite_transferencia_estoque.
    static TfrmAjusteestoque* create(QWidget* sender);

    QGroupBox* rgTipoEstoque;
    QRadioButton* rbProdutos;
    QRadioButton* rbIngredientes;
    QGroupBox* rgTipoMovimento;
    QRadioButton* rbEntrada;
    QRadioButton* rbSaida;
    QComboBox* cbSetor;
    QDateEdit* dtpData;
    QPushButton* btNovo;
    QPushButton* btCancelar;
    QPushButton* btSalvar;
    QPushButton* btSair;

    void Novo();
    void Inserir();
    void ExcluirLinha(int linha);
    void Salvar();
    void Cancelar();
    void PesquisarCodigo();

    const QList<LinhaAjuste>& lista() const { return lista_; }
    int idUsuario() const { return idUsuario_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit TfrmAjusteestoque(QWidget* sender);

    void localizaCodigo();
    void tipoAlterado();
    void ociosa();
    void mostraLista();
    void limpaEntrada();
    QString tipoMaterial() const;
    QString tipoMovimento() const;
    void focaCampo(const QString& nome);

    QButtonGroup* tiposEstoque_;
    QButtonGroup* tiposMovimento_;
    int idUsuario_ = 0;
    int idItem_ = 0;
    QList<LinhaAjuste> lista_;
    EnterComoTab enterComoTab_;
};

}  // namespace qvx::cadastros
