#pragma once
// TfrmDetalheNotaSaidaItem: one item of an outgoing invoice. Choosing the product fills the
// item from its register (description, unit, NCM, CEST, price, tax codes and rates, and the
// CFOP for the invoice's purpose and the client's state); while the item is edited the
// record calculation keeps its total, discount percentage and, when the item computes its
// taxes, the ICMS, PIS and COFINS bases and values. The invoice editor opens it modally; the
// quote import runs it hidden: in edit, qrCadastroCalcFields, Salvar.

#include <optional>

#include "backoffice/notas/imposto_item.h"
#include "backoffice/notas/editor_item_nota.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

class TfrmDetalheNotaSaidaItem : public TfrmDetalheItemNota {
    Q_OBJECT
public:
    // Item 0 starts a new item of the invoice; any other opens that item in edit.
    TfrmDetalheNotaSaidaItem(QWidget* sender, int item, int id_nota_saida);

    // The invoice context, read once; empty when the invoice is not the login company's.
    std::optional<ContextoNotaItem> contexto;
    bool flag_calculando = false;

    QLabel* lbCodigoMaterial = nullptr;
    QLabel* lbDescricaoMaterial = nullptr;
    CampoNumero* edIcmsNaoTrib = nullptr;
    QLineEdit* edTipoIpi = nullptr;
    QLineEdit* edCodigoAnp = nullptr;
    QCheckBox* ckEfetuarCalculos = nullptr;

    // The record calculation: the subtotal always, the rest only while the item is edited.
    void qrCadastroCalcFields();

    // The searches: a confirmed choice sets the code, which runs its lookup.
    void BuscaProduto();
    void BuscaCst() override;
    void BuscaCsosn() override;
    void BuscaCstPis() override;
    void BuscaCstCofins() override;
    void BuscaCest() override;
    void BuscaCfop() override;

protected:
    void novoRegistro() override;
    bool validaCadastro() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    struct CodigoItem {
        QString campo;
        QString sql;
        QString rotulo;
        QLabel* descricao;
    };

    void valorAlterado(const QString& campo);
    void escolheProduto();
    // The code's description; with `avisar` an unknown code is warned of and cleared.
    void buscaDescricao(const CodigoItem& codigo, bool avisar);
    void mostraProduto();
    void busca(const QString& campo, const QString& sql, const QStringList& titulos, const QString& filtro = {});
    QList<CodigoItem> codigos_;
};

}  // namespace qvx::backoffice
