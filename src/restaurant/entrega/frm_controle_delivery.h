#pragma once
// TfrmControleDelivery ("Controle de Delivery"): the dispatcher's board. The left half finds
// the customer who calls (phone, name, or the number the caller-ID line announces) and starts
// his order; the right half lists the open delivery orders of one state, coloured by age, with
// the actions that move an order along. It writes nothing itself: the dialogs it opens do.

#include <QDialog>
#include <QList>
#include <QTimer>
#include <memory>
#include <vector>

#include "restaurant/entrega/painel_entrega.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace qvx::dispositivos {
class LinhaIdentificadorChamada;
}

namespace qvx::restaurante {

class TfrmControleDelivery : public QDialog {
    Q_OBJECT
public:
    // Null, after its message, without the delivery permission or an open cash register.
    static TfrmControleDelivery* Create(QWidget* owner);
    explicit TfrmControleDelivery(QWidget* owner);
    ~TfrmControleDelivery() override;

    static constexpr int kIntervaloAtualizacaoMs = 30000;

    // The board query and the counts again, the state's filter and the search applied.
    void Atualiza();
    // BuscaCLiente: "T" the phones, anything else the name.
    void BuscaCLiente(const QString& tipo, const QString& filtro);
    // A new order for the customer (0: the one selected in the search grid).
    void CriaVendaDelivery(int id_cliente);
    // One whole announcement of the caller-ID line.
    void ChamadaRecebida(const QString& texto);
    void NovoCliente();
    void EditarCliente();
    void ConsultarFrete();
    void SelecionaSituacao(int situacao);
    void MonitorarPorSaida(bool porSaida);
    void BuscaNaLista();

    // The actions on the selected order.
    void Alterar();
    void Visualizar();
    void ConfirmarSaida();
    void Finalizar();
    void Reimprimir();
    void Cancelar();

    // The rows shown and the selected one (nothing when the list is empty).
    const QList<LinhaPainelEntrega>& linhasVisiveis() const { return visiveis_; }
    const LinhaPainelEntrega* selecionada() const;
    const QList<ClienteEntrega>& clientes() const { return clientes_; }
    int buscasFeitas() const { return buscas_; }
    bool telefoneIdentificado() const { return bTelefoneIdentificado; }
    const QString& telefoneIdentificadoTexto() const { return telefone_itentificado; }
    dispositivos::LinhaIdentificadorChamada* identificador() const { return identificador_.get(); }

    QLineEdit* edTelefone;
    QLineEdit* edNome;
    QPushButton* btNovoCliente;
    QPushButton* btEditarCliente;
    QPushButton* btConsultarFrete;
    QPushButton* btSair;
    QTableWidget* grClientes;
    QLabel* lbDadosCliente;
    QLabel* pnIdentificador;
    QRadioButton* rbEmProcesso;
    QRadioButton* rbEmTransito;
    QRadioButton* rbAgendamento;
    QRadioButton* rbHoraPedido;
    QRadioButton* rbHoraSaida;
    QLineEdit* edBusca;
    QTableWidget* grVendas;
    QToolButton* btAcoes;
    QAction* acConfirmarSaida;
    QAction* acCancelar;
    QAction* acAlterar;
    QAction* acVisualizar;
    QAction* acReimprimir;
    QAction* acFinalizar;
    QTimer tmAtualiza;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void iniciaIdentificador();
    void mostraVendas();
    void mostraClientes();
    void mostraCliente();
    void abrePedido(int id_venda, int id_cliente, bool somenteVisualizar, bool editar);

    bool bUtilizaIDChamada = false;
    bool bIgnoraDDDIDchamada = false;
    QString telefone_itentificado;
    bool bTelefoneIdentificado = false;
    int situacao_ = kEntregaEmProcesso;
    bool porSaida_ = false;
    int buscas_ = 0;
    QList<LinhaPainelEntrega> linhas_;
    QList<LinhaPainelEntrega> visiveis_;
    QList<ClienteEntrega> clientes_;
    // What each grid row shows now, so that a refresh sets only the cells that changed and
    // sizes the columns from the widths it keeps instead of measuring the grid again.
    struct CelulasPainel {
        QStringList textos;
        QList<int> larguras;
        int cor = -1;
    };
    std::vector<CelulasPainel> celulas_;
    std::unique_ptr<dispositivos::LinhaIdentificadorChamada> identificador_;
};

}  // namespace qvx::restaurante
