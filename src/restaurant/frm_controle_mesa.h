#pragma once
// TfrmControleMesa ("Controle de Mesas / Comandas"): the map of the company's open tables or
// tabs on a pad grid, the items of the selected one and its state operations.

#include <QDialog>
#include <memory>
#include <vector>

#include "restaurant/mapa_mesas.h"
#include "restaurant/pedido_mesa.h"
#include "restaurant/regras_mesa.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qvx::pdv {
class BalancaPdv;
}

namespace qvx::restaurante {

class TfrmControleMesa : public QDialog {
    Q_OBJECT
public:
    // Nothing when the user may use neither mode or no cash register is open (the
    // message was shown). `tipo` "M" opens table mode, anything else tab mode.
    static TfrmControleMesa* Create(QWidget* owner, const QString& tipo);
    ~TfrmControleMesa() override;

    // The 20 s refresh: skipped (false) while a launch is pending; the current row is
    // found again by number and type.
    bool AtualizaMapa();
    // Locates the row of the number and mode; false when it is not on the map.
    bool SelecionaLinha(int nroMesa, const QString& tipo);

    QString modo() const { return modo_; }
    const std::vector<LinhaMapa>& linhas() const { return linhas_; }
    const LinhaMapa* linhaAtual() const;
    AcoesMapa acoes() const { return acoes_; }
    LancamentoMesa& lancamento() { return lancamento_; }
    int iNroComandaInicio = 0;
    int iNroComandaFim = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TfrmControleMesa(QWidget* owner, const QString& tipo);
    void montaTela();
    void desenhaMapa();
    void aplicaAcoes();
    void entradaNumero();

    QString modo_;
    std::vector<LinhaMapa> mapa_;
    std::vector<LinhaMapa> linhas_;
    int atual_ = -1;
    AcoesMapa acoes_;
    LancamentoMesa lancamento_;
    std::unique_ptr<pdv::BalancaPdv> balanca_;

    QLabel* lbMesa_ = nullptr;
    QLineEdit* edNumero_ = nullptr;
    QWidget* grade_ = nullptr;
    QGridLayout* gradeLayout_ = nullptr;
    QLabel* lbTotais_ = nullptr;
    QPushButton* btAbrir_ = nullptr;
    QPushButton* btPreFechar_ = nullptr;
    QPushButton* btFechar_ = nullptr;
    QPushButton* btReabrir_ = nullptr;
    QPushButton* btCancelar_ = nullptr;
    QPushButton* btLiberar_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qvx::restaurante
