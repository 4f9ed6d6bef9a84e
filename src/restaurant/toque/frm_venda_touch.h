#pragma once
// TfrmVendaTouch ("SISTEMA DE GERENCIAMENTO DE MESA"): the table and tab screen of the
// touch terminals. One pad per table (free ones too) or open tab, a keypad to call one by
// its number, the items and totals of the current one, and the actions its state allows.
// The state operations are the table screen's; the launch goes through the batch writer.

#include <QDialog>
#include <memory>
#include <vector>

#include "restaurant/toque/venda_touch.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace qvx {
class GradePadsTouch;
}

namespace qvx::restaurante {

class TfrmControleMesaRelatorios;

class TfrmVendaTouch : public QDialog {
    Q_OBJECT
public:
    // Null after "Acesso negado para o usuário %s!" (no touch access, or neither table nor
    // tab access) or without an open cash register.
    static TfrmVendaTouch* Create(QWidget* owner);
    ~TfrmVendaTouch() override;

    // The screen's steps, for its buttons, keys and tests.
    void ExibirMesas();
    void ExibirComandas();
    void TocaPad(int indice);
    void DuploToquePad(int indice);
    void Tecla(const QString& tecla);
    // The map's menu (moving, advance payment, title, release) over pad `indice`, its row
    // made current without the row call; null for no pad. A right click or a long press
    // shows it.
    QMenu* MenuPad(int indice);
    void OK();
    void AtualizaMapa();

    void AberturaDeMesa();
    void PesquisarItem();
    void CancelaItem();
    void PreFechamento();
    void FecharMesa();
    void TransferenciaMesa();
    void TransferenciaItem();
    void PagamentoAntecipado();
    void ReabrirMesa();
    void CancelaMesa();
    void AlterarTituloMesa();
    void LimparMesa();

    const std::vector<LinhaMapaTouch>& linhas() const { return linhas_; }
    const LinhaMapaTouch* linhaAtual() const;
    const AcoesTouch& acoes() const { return acoes_; }
    QAction* acao(const char* nome) const;

    QString tipoVendaSelecionada = QStringLiteral("M");
    int vendaSelecionada = 0;
    int nroMesaSelecionada = 0;
    int iNroComandaInicio = 0;
    int iNroComandaFim = 0;
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;
    bool acesso_touch_usuario = false;

    QLineEdit* edNumero = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    explicit TfrmVendaTouch(QWidget* owner);
    void montaTela();
    void desenhaMapa();
    void aplicaAcoes();
    void carregaItens();
    void chamaLinha();
    bool selecionaLinha(int nro, const QString& tipo);
    void abre(const QString& tipo, int comanda);
    void esvaziaNumero();
    bool ehMesa() const { return tipoVendaSelecionada == QLatin1String("M"); }
    QString nomeTipo() const;
    bool guarda(const QString& coluna, int& usuario);
    // The touch screen's rights for a sale of `tipo` ("M" or "C"), read at the act.
    bool acessoNoAto(const QString& tipo);
    bool imprimePreConta(int id_venda, std::function<void()> aoImprimir);

    std::vector<LinhaMapaTouch> mapa_;    // every row, both kinds
    std::vector<LinhaMapaTouch> linhas_;  // the mode's rows
    int atual_ = -1;
    int itensVivos_ = 0;
    AcoesTouch acoes_;
    std::unique_ptr<TfrmControleMesaRelatorios> relatorios_;

    QLabel* lbModo_ = nullptr;
    GradePadsTouch* grMapa_ = nullptr;
    QTableWidget* grItens_ = nullptr;
    QMenu* pmMapa_ = nullptr;
    QLabel* lbItem_ = nullptr;
    QLabel* lbTotalVendas_ = nullptr;
    QLabel* lbTotais_ = nullptr;
    QPushButton* btExibirMesas_ = nullptr;
    QPushButton* btExibirComandas_ = nullptr;
};

}  // namespace qvx::restaurante
