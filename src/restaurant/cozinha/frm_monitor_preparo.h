#pragma once
// TfrmMonitorpreparo ("MONITOR DE PREPARO"): the items in production as cards, refreshed
// every 10 seconds. View 1 (production) lists the items being made, with "Pronto" and
// "Entregue" on each card; view 2 (delivery) the items ready and not yet delivered, with
// "Entregue" only. The sector filter is kept per terminal in the form's settings file.
//
// Keys: Enter marks the current card ready (view 1), Espaço delivered, Esc closes.

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include "shell/forms/frm_padrao.h"

class QComboBox;
class QLabel;
class QListView;
class QTimer;

namespace qvx::restaurante {

// One card: one item in production.
struct CartaoPreparo {
    QString mesa_delivery;
    int nro_venda = 0;
    int id_venda = 0;
    int item = 0;
    int cod_produto = 0;
    QString tempo_producao;  // "HH:MM" since the launch
    QString produto;
    QString observacao;
    QString garcom;
    int item_fracionado = 0;
    QString quantidade;
    QString qtde_fracao;
    int numero_pedido = 0;
    bool b_producao = false;
    bool b_entregue = false;
    QString opcionais;
};

// The cards of one view and sector (0: every sector) of the login company.
QList<CartaoPreparo> CartoesPreparo(int tipo_exibicao, int setor);

class ModeloCartoesPreparo final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setCartoes(QList<CartaoPreparo> cartoes);
    const QList<CartaoPreparo>& cartoes() const { return cartoes_; }

private:
    QList<CartaoPreparo> cartoes_;
};

// Paints a card and its buttons; a click on a button is reported by row.
class DelegateCartaoPreparo final : public QStyledItemDelegate {
    Q_OBJECT
public:
    DelegateCartaoPreparo(const ModeloCartoesPreparo& modelo, bool mostraPronto, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static QRect retanguloPronto(const QRect& cartao);
    static QRect retanguloEntregue(const QRect& cartao);

Q_SIGNALS:
    void prontoClicado(int linha);
    void entregueClicado(int linha);

private:
    const ModeloCartoesPreparo& modelo_;
    bool mostraPronto_;
};

class TfrmMonitorpreparo final : public TfrmPadrao {
    Q_OBJECT
public:
    static constexpr int kLarguraCartao = 300;
    static constexpr int kIntervaloAtualizacao = 10000;

    // tipo_exibicao: 1 production, 2 delivery.
    TfrmMonitorpreparo(QWidget* owner, int tipo_exibicao);
    ~TfrmMonitorpreparo() override;

    int tipo_exibicao() const { return tipo_exibicao_; }
    const QList<CartaoPreparo>& cartoes() const { return modelo_->cartoes(); }

    // The refresh: runs the query again with the same view and filter.
    void Timer1Timer();
    void acPronto(int linha);
    void acEntregue(int linha);
    void cbLocalChange(int indice);

    QComboBox* cbLocal = nullptr;
    QLabel* lbTitulo = nullptr;
    QListView* gdCartoes = nullptr;
    QLabel* lbSemDados = nullptr;
    QTimer* Timer1 = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void abreProducao();

    int tipo_exibicao_;
    ModeloCartoesPreparo* modelo_ = nullptr;
    DelegateCartaoPreparo* delegate_ = nullptr;
};

}  // namespace qvx::restaurante
