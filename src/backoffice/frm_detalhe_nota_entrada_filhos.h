#pragma once
// The incoming invoice's three child editors, register forms on the record engine: an item
// (TfrmDetalheNotaEntradaItem: a product or a raw material, its codes and the taxes computed
// by the incoming rules), a referenced document and an instalment. Each row is numbered
// within its invoice under the numbering lock as it is stored, and every write locks the
// invoice and refuses one already launched.

#include "backoffice/filhos_nota.h"
#include "backoffice/imposto_item.h"
#include "shell/forms/frm_modelo_cadastro_simples.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

class TfrmDetalheNotaEntradaItem : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // Item 0 starts a new item of the invoice; any other opens that item in edit.
    TfrmDetalheNotaEntradaItem(QWidget* sender, int id_nota, int id_tabela);

    int regime_empresa = 0;
    QString cfop_nota;
    bool flag_calculando = false;
    bool flag_calcula_bases = false;

    QComboBox* cbTipoItem = nullptr;
    QLineEdit* edMaterial = nullptr;
    QLineEdit* edComposicao = nullptr;
    QLabel* lbDescricao = nullptr;
    QLabel* lbEstoque = nullptr;
    CampoNumero* edQuantidade = nullptr;
    CampoNumero* edValorUnitario = nullptr;
    CampoNumero* edSubtotal = nullptr;
    CampoNumero* edDesconto = nullptr;
    CampoNumero* edDescontoPerc = nullptr;
    CampoNumero* edDespesas = nullptr;
    CampoNumero* edTotal = nullptr;
    QLineEdit* edCst = nullptr;
    QLineEdit* edCsosn = nullptr;
    QLineEdit* edCfop = nullptr;
    QLineEdit* edNcm = nullptr;
    QLineEdit* edCest = nullptr;
    QLineEdit* edUnidade = nullptr;
    CampoNumero* edIcmsAliq = nullptr;
    CampoNumero* edIcmsReducao = nullptr;
    CampoNumero* edBaseIcms = nullptr;
    CampoNumero* edValorIcms = nullptr;
    CampoNumero* edMvast = nullptr;
    CampoNumero* edIcmsAliqSub = nullptr;
    CampoNumero* edBaseIcmsSub = nullptr;
    CampoNumero* edValorIcmsSub = nullptr;
    CampoNumero* edIcmsIsento = nullptr;
    CampoNumero* edIpiAliq = nullptr;
    CampoNumero* edBaseIpi = nullptr;
    CampoNumero* edValorIpi = nullptr;
    QLineEdit* edCstPis = nullptr;
    QLineEdit* edCstCofins = nullptr;
    CampoNumero* edPisAliq = nullptr;
    CampoNumero* edCofinsAliq = nullptr;
    CampoNumero* edBasePisCofins = nullptr;
    CampoNumero* edValorPis = nullptr;
    CampoNumero* edValorCofins = nullptr;
    CampoNumero* edPesoLiquido = nullptr;
    CampoNumero* edPesoBruto = nullptr;
    QLineEdit* edComplemento = nullptr;
    QLineEdit* edSerial = nullptr;
    QLineEdit* edNumeracao = nullptr;

    // The computation on the editors' values (guarded by flag_calculando).
    void Calcula();
    // A product or raw material chosen by its code (typed): filled from its register, or
    // refused with its message and the code cleared.
    void EscolheItem();

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
};

// The incoming invoice's rows of the shared editors.
FamiliaNota FamiliaNotaEntrada();

class TfrmDetalheNotaEntradaDocReferenciado : public TfrmDetalheNotaDocReferenciado {
public:
    TfrmDetalheNotaEntradaDocReferenciado(QWidget* sender, int id_nota, int id_tabela)
        : TfrmDetalheNotaDocReferenciado(sender, FamiliaNotaEntrada(), id_nota, id_tabela) {}
};

class TfrmDetalheNotaEntradaDuplicata : public TfrmDetalheNotaDuplicata {
public:
    TfrmDetalheNotaEntradaDuplicata(QWidget* sender, int id_nota, int id_tabela)
        : TfrmDetalheNotaDuplicata(sender, FamiliaNotaEntrada(), id_nota, id_tabela) {}
};

}  // namespace qvx::backoffice
