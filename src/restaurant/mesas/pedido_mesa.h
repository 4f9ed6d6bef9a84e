#pragma once
// Ordering on the table screen without the window: the product lookup of a typed code,
// the launch list of waiter mode (kept on the screen, written at sending) and the direct
// writes of an item, a grouped item and the parts of a fractional item.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/valor_produto.h"
#include "sales/servicos_restaurante.h"
#include "sales/venda.h"
#include "shell/db/connection.h"

namespace qvx::restaurante {

// One code's product with what the entry needs: sizes, weight, flags, the sale's last item
// number and the waiter it proposes. The product's unit and the company's size names are
// required rows: without them the product is not found.
struct ProdutoMesa {
    int id_material = 0;
    QString descricao, descricao_old;
    QString descricao_p, descricao_m, descricao_g, descricao_gg, descricao_extra;
    QString unidade;
    int situacao = 0;
    double valor_unit = 0;      // the default size's price when sold by size
    double valor_unit_old = 0;  // the base price
    QString cod_ref;
    double quantidade = 1.0;
    int ultimo_item = 0;
    int id_garcom = 0;
    QString nome_garcom;
    int cod_impressora = 0;
    QString tamanho_padrao;
    bool b_venda_tamanho = false;
    double valor_tam_p = 0, valor_tam_m = 0, valor_tam_g = 0, valor_tam_gg = 0, valor_tam_extra = 0;
    bool b_peso_balanca = false;
    double tara_balanca = 0;
    int id_categoria = 0;
    bool b_exige_alterar_preco_venda = false;
    bool b_exige_70pc_valor_unit = false;

    double valor_total() const { return ValorProduto(quantidade, valor_unit); }
    // Takes size "P", "M", "G", "GG" or "E" with its name and price; another code keeps
    // the price and takes the plain name.
    void escolheTamanho(const QString& tamanho);
};

// The product of the code (mat_004) in state 3 or 4 of the login company, for the sale.
std::optional<ProdutoMesa> BuscaProdutoMesa(const QString& codigo, int id_venda,
                                            db::Connection& conexao = db::mainConnection());

// An item as the entry gives it, for the launch list or the database.
struct ItemPedidoMesa {
    int id_material = 0;
    QString descricao;
    double quantidade = 0;
    double valor_unit = 0;
    double valor_total = 0;
    double desconto = 0;
    QString observacao;
    int setor = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    int id_garcom = 0;
    bool b_70pc_valor_unit = false;
    int id_categoria = 0;
};

// The sale type's promotion for the item's category, applied to its discount and total.
void AplicaPromocaoMesa(const QString& tipoVenda, ItemPedidoMesa& item);

// Whether an item may grow an existing line, and a line be grown: a whole item without
// observation or discount, of the same product, price and size.
bool AgrupaveisMesa(const ItemPedidoMesa& novo, const ItemPedidoMesa& linha);

// Writes an item of an open sale at once, in one transaction that holds the sale's lock:
// the sale is checked open (8, "A venda não está aberta!"); with `agrupar` an equal live
// line grows by the quantity and takes the value of its new quantity at its price, as its
// document states it (read in the same statement, so two waiters growing it at once both
// count) and its kitchen print covers only the added
// quantity; else a new item takes the highest number plus one. The sale's total is then
// recomputed. False, nothing written, when refused; with `destino`, also when the sale is no
// longer that table's or tab's open sale.
bool GravaItemMesa(int id_venda, const ItemPedidoMesa& item, bool agrupar,
                   db::Connection& conexao = db::mainConnection(),
                   const std::optional<DestinoVenda>& destino = std::nullopt);

// The parts of a confirmed composition as the table's items, ordered by `id_garcom`: each
// part its own line as the composition priced it (its stored share × its unit price), with
// the sale kind's promotion of its category.
std::vector<ItemPedidoMesa> ItensDoFracionadoMesa(const QList<ParteItemFracionado>& partes, const QString& tipoVenda,
                                                  int id_garcom);

// The parts of one fractional item, numbered after the sale's highest item and put in a
// new fraction group, in one transaction as above.
bool GravaFracionadoMesa(int id_venda, const std::vector<ItemPedidoMesa>& partes,
                         db::Connection& conexao = db::mainConnection(),
                         const std::optional<DestinoVenda>& destino = std::nullopt);

// Inside a writer's lock of the sale: why a table or tab launch may not write into it, the
// sale no longer open (8, kVendaNaoAberta) or, with `destino`, no longer the open sale of the
// table or tab the launch was taken for (kVendaDestinoAlterada); nothing when it may.
std::optional<QString> RecusaLancamentoMesa(int id_venda, const std::optional<DestinoVenda>& destino,
                                            db::Connection& conexao);

// One row of the launch list of waiter mode: a live item of the sale loaded with the list
// (`gravado`) or one entered since.
struct ItemLancamento {
    ItemPedidoMesa item;
    int nro_item = 0;
    int item_fracionado = 0;  // 0: a whole item
    double quantidade_impressao = 0;
    QDateTime data_lancamento;
    bool gravado = false;     // the sale holds this row: sending updates it while still live
    bool alterado = false;    // changed on the list since it was loaded
    int cod_status = 4;       // 2 once cancelled on the list
    QString ite_011 = QStringLiteral("N");
    QString ite_008 = QStringLiteral("N");
    double acrescimo = 0;
    QString justificativa_cancelamento;
};

// An add-on of a launch row (id_vendaitem is the row's nro_item), with its price and name.
struct OpcionalLancamento {
    int id_vendaitem = 0;
    int id_opcional = 0;
    double valor = 0;
    QString descricao;
};

// The launch list: a copy of the sale's live items that a waiter extends and changes for
// one table before it is sent. It writes nothing; the sending writes it whole. Under each
// item the grid shows its observation ("Obs: ") and its add-ons ("Opc: ").
class LancamentoMesa : public QAbstractTableModel {
public:
    enum Coluna { kProduto, kValor, kQtde, kTotal, kGarcom, kNumColunas };

    explicit LancamentoMesa(QObject* parent = nullptr);

    const std::vector<ItemLancamento>& itens() const { return itens_; }
    // The rows still live on the list (cancelled ones leave it).
    std::vector<const ItemLancamento*> itensVivos() const;
    const QList<OpcionalLancamento>& opcionais() const { return opcionais_; }
    // Whether the add-ons were replaced on the list: only then does sending rewrite them.
    bool opcionaisAlterados() const { return opcionaisAlterados_; }
    // Items entered or changed and not sent yet.
    bool pendente() const { return pendente_; }
    // The item grows an equal row when `agrupar`, else it is appended numbered after
    // `ultimoItem` (the sale's last item) and the list's own last one.
    void adiciona(const ItemPedidoMesa& item, bool agrupar, int ultimoItem);
    // The parts of one fractional item under the list's next group.
    void adicionaFracionado(const std::vector<ItemPedidoMesa>& partes, int ultimoItem);
    // The sale's live items and their add-ons, not pending; a sale of 0 empties the list.
    void carrega(int id_venda, db::Connection& conexao = db::mainConnection());
    void limpa();

    // Changes made by the item actions: `altera` runs on the row of the item number, which
    // is then marked changed and the launch pending.
    bool altera(int nro_item, const std::function<void(ItemLancamento&)>& altera);
    void substituiOpcionais(const QList<OpcionalLancamento>& opcionais);
    // acrescimo = quantity × its add-ons' prices, valor_total = acrescimo + quantity ×
    // price − discount, in cents half to even, for every live row.
    void recalculaTotais();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The launch row shown on a grid row (its detail rows give their item), or nothing.
    const ItemLancamento* itemDaLinha(int linha) const;

private:
    struct LinhaGrade {
        size_t item;
        int detalhe;  // -1 the item; 0 its observation; 1 + n its n-th add-on
    };
    int proximoNumero(int ultimoItem) const;
    void remonta();
    std::vector<ItemLancamento> itens_;
    QList<OpcionalLancamento> opcionais_;
    std::vector<LinhaGrade> linhas_;
    bool pendente_ = false;
    bool opcionaisAlterados_ = false;
};

}  // namespace qvx::restaurante
