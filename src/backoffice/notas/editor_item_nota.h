#pragma once
// TfrmDetalheItemNota: what the item editors of the outgoing and the incoming invoice share —
// the item's fields (product, quantity and prices, the tax codes with their descriptions, the
// ICMS, ST, IPI, PIS and COFINS bases, rates and values, weights and the free texts), built
// once with the same names, sizes and decimals, and the rows both show alike in the three
// groups of the window. Each direction adds its own rows among them, in its own order, and
// binds its lookups, computes and checks the item in its own way.

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "shell/forms/frm_modelo_cadastro_simples.h"

class QFormLayout;
class QLabel;
class QLineEdit;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

class TfrmDetalheItemNota : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    QLineEdit* edMaterial = nullptr;
    QLabel* lbEstoque = nullptr;
    CampoNumero* edQuantidade = nullptr;
    CampoNumero* edValorUnitario = nullptr;
    CampoNumero* edSubtotal = nullptr;
    CampoNumero* edDesconto = nullptr;
    CampoNumero* edDescontoPerc = nullptr;
    CampoNumero* edDespesas = nullptr;
    CampoNumero* edTotal = nullptr;
    QLineEdit* edCst = nullptr;
    QLabel* lbCst = nullptr;
    QLineEdit* edCsosn = nullptr;
    QLabel* lbCsosn = nullptr;
    QLineEdit* edCfop = nullptr;
    QLabel* lbCfop = nullptr;
    QLineEdit* edNcm = nullptr;
    QLineEdit* edCest = nullptr;
    QLabel* lbCest = nullptr;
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
    QLabel* lbCstPis = nullptr;
    QLineEdit* edCstCofins = nullptr;
    QLabel* lbCstCofins = nullptr;
    CampoNumero* edPisAliq = nullptr;
    CampoNumero* edCofinsAliq = nullptr;
    CampoNumero* edBasePisCofins = nullptr;
    CampoNumero* edValorPis = nullptr;
    CampoNumero* edValorCofins = nullptr;
    QLineEdit* edComplemento = nullptr;
    QLineEdit* edSerial = nullptr;
    QLineEdit* edNumeracao = nullptr;
    CampoNumero* edPesoLiquido = nullptr;
    CampoNumero* edPesoBruto = nullptr;

    // Each direction's searches of the codes the shared rows lay out (their buttons and F2 on
    // their fields).
    virtual void BuscaCst() = 0;
    virtual void BuscaCsosn() = 0;
    virtual void BuscaCstPis() = 0;
    virtual void BuscaCstCofins() = 0;
    virtual void BuscaCest() = 0;
    virtual void BuscaCfop() = 0;

protected:
    QString textoRecusaGravacao(const db::DbError& erro) override;
    // Item `item` of the invoice `id_nota` (its key column `coluna_nota`; item 0 starts a new
    // one), in the window named `nome` and titled `titulo`, with the shared fields built.
    TfrmDetalheItemNota(QWidget* sender, int item, const QString& coluna_nota, int id_nota, const char* nome,
                        const QString& titulo);

    // F2 on a field laid out with its search (campoComBusca).
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // Runs the search of the field `objeto` on an F2 pressed on it; true when it did.
    bool buscaComF2(QObject* objeto, QEvent* evento);

    // A code or text field (at most `tamanho` characters, digits only if asked), an amount with
    // `casas` decimals on the number editor, and a code's description that wraps in its column.
    static QLineEdit* textoItem(const char* nome, int tamanho, bool digitos = false);
    static CampoNumero* numeroItem(const char* nome, int casas);
    static QLabel* rotuloItem(const char* nome);

    // The form layouts of the window's three groups side by side on pnPrincipal: the product
    // (titled `titulo`), "ICMS / IPI" and "PIS / COFINS e outros".
    struct GruposItem {
        QFormLayout* produto;
        QFormLayout* icms;
        QFormLayout* pis;
    };
    GruposItem criaGruposItem(const QString& titulo);

    // A row of a code field bound to `coluna` under `rotulo`, with its search button ("..." or
    // F2 on the field, `buscar`) and, when given, the code's description beside it.
    void campoComBusca(QFormLayout& campos, const QString& rotulo, QLineEdit* codigo, const QString& coluna,
                       QLabel* descricao, std::function<void()> buscar);

    // The blocks of rows both editors show alike, bound to their columns.
    // Estoque, the quantity and prices down to Valor Total (the expenses under `rotulo_despesas`).
    void linhasValoresItem(QFormLayout& campos, const QString& rotulo_despesas);
    void linhaCestItem(QFormLayout& campos);
    void linhaCfopItem(QFormLayout& campos);
    // CST and CSOSN with their searches, the ICMS and ST rates, bases and values, and the exempt
    // amount under `rotulo_isento`.
    void linhasIcmsItem(QFormLayout& campos, const QString& rotulo_isento);
    void linhasIpiItem(QFormLayout& campos);
    // CST PIS and CST COFINS with their searches, their rates, base and values, the weights and
    // the free texts.
    void linhasPisCofinsItem(QFormLayout& campos);

    // The searches of the tax codes both item editors offer: the statement and its titles.
    struct BuscaCodigoItem {
        QString sql;
        QStringList titulos;
        // The columns shown: all of the statement's.
        QList<int> colunas() const;
    };
    static const BuscaCodigoItem kBuscaCst, kBuscaCsosn, kBuscaCstPis, kBuscaCstCofins, kBuscaCest, kBuscaCfop;

private:
    // Builds the shared fields above; the subtotal, discount percentage and total are shown only.
    void criaCamposItem();

    // The fields laid out with their search, for F2.
    std::vector<std::pair<QObject*, std::function<void()>>> buscas_;
};

}  // namespace qvx::backoffice
