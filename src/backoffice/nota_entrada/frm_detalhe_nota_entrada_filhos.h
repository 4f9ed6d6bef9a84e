#pragma once
// The incoming invoice's item editor (TfrmDetalheNotaEntradaItem: a product or a raw material,
// its codes and the taxes computed by the incoming rules), a register form on the record
// engine, and the incoming rows of the shared referenced-document and instalment editors
// (FamiliaNotaEntrada). Each row is numbered within its invoice under the numbering lock as it
// is stored, and every write locks the invoice and refuses one already launched.

#include "backoffice/notas/imposto_item.h"
#include "backoffice/notas/editor_item_nota.h"
#include "backoffice/notas/filhos_nota.h"
#include "shell/db/params.h"
#include "shell/forms/frm_modelo_cadastro_simples.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

class TfrmDetalheNotaEntradaItem : public TfrmDetalheItemNota {
    Q_OBJECT
public:
    // Item 0 starts a new item of the invoice; any other opens that item in edit.
    TfrmDetalheNotaEntradaItem(QWidget* sender, int id_nota, int id_tabela);

    int regime_empresa = 0;
    QString cfop_nota;
    bool flag_calculando = false;
    bool flag_calcula_bases = false;

    QComboBox* cbTipoItem = nullptr;
    QLineEdit* edComposicao = nullptr;
    QLabel* lbDescricao = nullptr;

    // The computation on the editors' values (guarded by flag_calculando).
    void Calcula();
    // A product or raw material chosen by its code (typed): filled from its register, or
    // refused with its message and the code cleared.
    void EscolheItem();
    // The description of the code in `editor` (CST, CSOSN, CST PIS, CST COFINS, CFOP or
    // CEST) from its table; with `avisar` a code not found is warned of and cleared.
    void DescricaoCodigo(QLineEdit* editor, bool avisar);

    // The searches, only while the item is edited (also F2 on the field): a confirmed choice
    // goes into the field and is handled as when it is typed.
    void BuscaProduto();
    void BuscaComposicao();
    void BuscaCst() override;
    void BuscaCsosn() override;
    void BuscaCstPis() override;
    void BuscaCstCofins() override;
    void BuscaCfop() override;
    void BuscaCest() override;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;

private:
    struct CodigoNotaEntrada {
        QLineEdit* editor;
        QString sql;
        QString rotulo;
        QLabel* descricao;
        bool inteiro;
    };
    // Opens the record picker; true with the chosen value written into `destino`.
    // The product or raw material of an item opened again: its code, description (the
    // supplier's when the item carries one) and balance, without a warning.
    void mostraItem();
    bool busca(QLineEdit* destino, const QString& sql, const QList<int>& visiveis, const QStringList& titulos,
               int retorno, const QString& filtro = {}, const db::Params& filtro_params = {}, int largura = 0,
               int altura = 0);
    QList<CodigoNotaEntrada> codigos_;
};

// The incoming invoice's rows of the shared editors.
FamiliaNota FamiliaNotaEntrada();

}  // namespace qvx::backoffice
