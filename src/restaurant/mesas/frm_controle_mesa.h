#pragma once
// TfrmControleMesa ("Controle de Mesas / Comandas"): the map of the company's open tables or
// tabs on a pad grid, the ordering of the selected one (entry panel, item grid with its
// "Obs: "/"Opc: " rows, the launch list of waiter mode), its state operations, the item
// actions and the sending to production, and the dialogs and screens it opens. Its code
// stands in one unit per job: frm_controle_mesa.cpp builds and lays it out, _mapa draws the
// map and follows its selection and modes, _itens the item grid, the ordering and the item
// actions, _estados the state operations and the screens it opens, _teclado the keys.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/mesas/mapa_mesas.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/mesas/regras_mesa.h"
#include "sales/tela_venda/entrada_item.h"

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

namespace qvx::pdv {
class BalancaPdv;
}
namespace qvx::tela_venda {
class GradeItens;
}

namespace qvx::restaurante {

class TfrmControleMesa : public QDialog {
    Q_OBJECT
public:
    // Nothing when the user may use neither mode or no cash register is open (the
    // message was shown). `tipo` "M" opens table mode, anything else tab mode.
    static TfrmControleMesa* Create(QWidget* owner, const QString& tipo);
    ~TfrmControleMesa() override;

    // The 20 s refresh: skipped (false) while an item is being entered or a launch is
    // pending; the current row is found again by number and type.
    bool AtualizaMapa();
    // Locates the row of the number and mode; false when it is not on the map.
    bool SelecionaLinha(int nroMesa, const QString& tipo);
    // Moves to the row (the leaving-row question first); false when the user kept the row.
    bool MudaLinha(int indice);
    // The "Mesa" / "Comanda" selectors; false when the user may not use the mode.
    bool MudaModo(const QString& tipo);
    // The number field left (Enter).
    void NumeroExit();

    // Ordering.
    void ProdutoExit();
    void Inserir();
    void InsereProdutoFracionado();
    void PesquisarItem();
    void PesquisaGarcom();
    void GarcomExit();

    // The logged user's right to an act on a sale of `tipo` ("M" or "C"), read from his row
    // now (active, not dismissed, the kind's access); the "Mesa" and "Comanda" buttons take
    // the row as it is, so a right given on another terminal lights its button. False after
    // "Acesso negado para o usuário <name>!".
    bool direitosNoAto(const QString& tipo);

    // Before leaving the current row: false when the user chose to stay ("Cancelar").
    bool SaiDaLinha();
    // F7; `semPerguntar` is the leaving-row "Sim", which sends the pending items at once.
    void EnviarCozinha(bool semPerguntar = false);
    // The five item actions (1 observation ... 5 quantity).
    void AcaoItem(int modo);

    // The dialogs and screens opened from here.
    void TransferirMesa();
    void JuntarMesas();
    void PagamentoAntecipado();
    void TransferenciaItem();
    void AlteraPessoas();
    void AlterarTitulo();
    void ReservarMesa();
    void Utilitarios();
    void Balcao();
    void Delivery();
    void Pdv();
    void AbrirGaveta();

    QString modo() const { return modo_; }
    const std::vector<LinhaMapa>& linhas() const { return linhas_; }
    const LinhaMapa* linhaAtual() const;
    int vendaSelecionada() const;
    AcoesMapa acoes() const { return acoes_; }
    LancamentoMesa& lancamento() { return lancamento_; }
    bool modoGarcom() const;
    const std::optional<ProdutoMesa>& produto() const { return produto_; }
    int iNroComandaInicio = 0;
    int iNroComandaFim = 0;
    int id_garcom_selecionado = 0;
    bool bInsereItem1 = true;

    // The print station's pass run at once after a sending; the main window's by default.
    std::function<void()> passoImpressao;
    // The pre-bill page's last step (tests take the page instead of printing it).
    ImprimeRelatorioPagina imprimePreConta;

    tela_venda::EntradaItem entrada;
    QLineEdit* edNumero = nullptr;
    QRadioButton* rbMesa = nullptr;
    QRadioButton* rbComanda = nullptr;
    QLineEdit* edGarcom = nullptr;
    QLabel* lbGarcom = nullptr;
    QComboBox* cbImpressora = nullptr;
    QLineEdit* edObservacao = nullptr;
    QPushButton* btInserir = nullptr;
    QLabel* lbTotalItem = nullptr;
    QLabel* lbTotalVenda = nullptr;
    QLabel* lbValorAntecipado = nullptr;
    QLabel* lbAPagar = nullptr;
    QLabel* lbPessoas = nullptr;
    // The grid of the sale's items (database) or of the launch list (waiter mode).
    QTableView* grItens() const;
    QAction* acao(const char* nome) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insere();
    TfrmControleMesa(QWidget* owner, const QString& tipo);
    void montaTela();
    void AcaoItem1() { AcaoItem(1); }
    void AcaoItem2() { AcaoItem(2); }
    void AcaoItem3() { AcaoItem(3); }
    void AcaoItem4() { AcaoItem(4); }
    void AcaoItem5() { AcaoItem(5); }
    void EnviarCozinhaF7() { EnviarCozinha(false); }
    void montaAcoes();
    void montaEntrada(QWidget* painel);
    void desenhaMapa();
    void aplicaAcoes();
    void aplicaModo();
    void chegaNaLinha();
    void mostraItens();
    void mostraTotais();
    void fechaProduto();
    void limpaEntrada();
    void mostraTotalItem();
    void quantidadeAlterada();
    void depoisDeGravar();
    // The map read again and the current row's items and totals shown, whatever is open.
    void recarregaMapa();
    bool itensPresentes() const;
    QString tipoAtual() const;
    // The unit price may be typed for `tipo`: its setting and the user's right as his row is now.
    bool alteraPrecoMesa(const QString& tipo) const;
    bool abreTela(const QString& nome, const QString& caption, const QVariantMap& args = {},
                  const std::function<void(QDialog&)>& aoFechar = {});
    void estadoAbrir();
    // The opening of the current row by this screen's own action, noted so that the sale it
    // opened is not left open and empty when the row is left without an item.
    void abreNaTela();
    void descartaAbertaVazia();
    // Esc or closing over a product typed or looked up and not inserted: false when the
    // user stays.
    bool confirmaSaidaComProduto();
    // The closing entry dialog on the row: the sale it confirmed, 0 when none.
    int entradaFechamento(const LinhaMapa& l);
    void estadoPreFechar();
    void estadoFechar();
    void estadoReabrir();
    void estadoCancelar();
    void estadoLiberar();

    QString modo_;
    std::vector<LinhaMapa> mapa_;
    std::vector<LinhaMapa> linhas_;
    int atual_ = -1;
    AcoesMapa acoes_;
    LancamentoMesa lancamento_;
    std::unique_ptr<pdv::BalancaPdv> balanca_;
    std::optional<ProdutoMesa> produto_;
    bool utilizaBalanca_ = false;
    bool itensAbertos_ = false;
    int itensDaVenda_ = 0;
    bool ajustandoQuantidade_ = false;
    bool mostraDataHora_ = false;
    std::vector<int> abertasNaTela_;

    QLabel* lbMesa_ = nullptr;
    QLabel* lbLegenda_ = nullptr;
    QWidget* grade_ = nullptr;
    QGridLayout* gradeLayout_ = nullptr;
    // The map's panels, one per row of the mode, kept between refreshes with what each shows,
    // so that a refresh touches only the panels whose table changed.
    struct PainelMapa {
        QPushButton* botao = nullptr;
        QString texto;
        int figura = -1;
        bool selecionado = false;
        int colunas = 0;  // the map's columns when the panel was placed
    };
    std::vector<PainelMapa> paineis_;
    std::unique_ptr<tela_venda::GradeItens> itens_;
    QTimer* timer_ = nullptr;
};

}  // namespace qvx::restaurante
