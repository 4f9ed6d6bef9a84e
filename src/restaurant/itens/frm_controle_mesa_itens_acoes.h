#pragma once
// TfrmControleMesaItensAcoes ("RESTAURANTE"): one action on the live items of a sale,
// chosen by the caller: observation (1), discount (2), cancellation (3), add-ons (4) or
// quantity (5). In database mode "Confirma" writes the action in one transaction; in
// temporary mode it works on the caller's lists and writes nothing.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "restaurant/itens/itens_acoes.h"
#include "shell/forms/frm_modelo.h"
#include "shell/widgets/campo_numero.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qvx::report {
class ReportJob;
struct PrintSettings;
}  // namespace qvx::report

namespace qvx::restaurante {

enum ModoItensAcoes { kModoObservacao = 1, kModoDesconto, kModoCancelamento, kModoOpcionais, kModoQuantidade };

class TfrmControleMesaItensAcoes : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaItensAcoes(QWidget* owner, int id_venda, int id_usuario, int modoTela, bool ModoTouch,
                               bool ModoTemporario);

    // Temporary mode: the caller's items and add-ons take the place of the loaded ones.
    void VinculaCDSVendaItem(const QList<ItemVendaAcao>& itens);
    void PreencheOpcionais(const QList<OpcionalItemVenda>& opcionais);

    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    int item_exclusao = 0;
    bool flag_exclusao_fracionado = false;  // item_exclusao names a fraction group
    QList<ItemVendaAcao> cdsVendaItem;
    QList<OpcionalItemVenda> cdsVendaItemOpcional;
    QList<OpcionalDisponivel> qrOpcional;

    // Prints the cancellation ticket; tests put a printer of their own here.
    std::function<void(const report::ReportJob&, const report::PrintSettings&)> imprimeRelatorio;

    QTableWidget* grItens = nullptr;
    QGroupBox* pnAcao = nullptr;
    QPlainTextEdit* edObservacao = nullptr;
    CampoNumero* edDescontoPerc = nullptr;
    QLineEdit* edDescontoValor = nullptr;
    QLabel* lbTotalItem = nullptr;
    QLineEdit* edJustificativa = nullptr;
    QLineEdit* edFiltro = nullptr;
    QListWidget* lsOpcionais = nullptr;
    QListWidget* lsOpcionaisItem = nullptr;
    QPushButton* btAdicionar = nullptr;
    QPushButton* btRemover = nullptr;
    QLabel* lbTotalOpcionais = nullptr;
    QLabel* lbQtdOpcionais = nullptr;
    QLineEdit* edQuantidade = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

    void Confirma();
    void Filtra();
    void Adicionar();
    void Remover();
    // The money discount and the quantity typed, taken when their editor is left.
    // False (the refusal shown) when the typed discount is no discount of the item.
    bool DescontoValorExit();
    bool QuantidadeExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void criaPagina();
    void carregaConfiguracao(const QString& tipo_venda);
    ItemVendaAcao* itemAtual();
    void mostraItens();
    void mostraItemAtual();
    void mostraOpcionaisItem();
    // The add-ons offered for the current row's product, read again when the row's product
    // is another; the filter's text kept.
    void ofereceOpcionaisDoItem();
    // The offered add-ons that pass the filter, in the list.
    void mostraOferecidos();
    // The editor's value not yet taken, before "Confirma"; false when it was refused.
    bool postaEdicao();
    bool cancelaItem();
    void imprimeCancelamento(const QList<ItemVendaAcao>& cancelados);

    int idVenda_;
    int idUsuario_;
    int modo_;
    bool modoTouch_;
    bool modoTemporario_;
    bool imprimeCancelamento_ = false;
    bool exigeJustificativa_ = false;
    QString nomeUsuario_;
    QString impressoraCaixa_;
    QList<OpcionalDisponivel> filtrados_;
    std::optional<int> materialDosOpcionais_;  // the product qrOpcional was read for
    bool mostrando_ = false;
    bool atualizandoGrade_ = false;
};

}  // namespace qvx::restaurante
