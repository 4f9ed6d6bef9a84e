#pragma once
// TfrmChamaFiscal ("Menu Fiscal"): the route chooser the closings create. Its creation
// decides the route (DecideRotaFiscal) from the company's fiscal mode and this terminal's
// CKUTILIZASAT, CKUTILIZAECF and RGTIPOSISSAT; when the mode leaves the choice to the
// cashier, Tag stays 0 and the caller shows the menu, whose pictures and keys choose.

#include <QDialog>
#include <optional>

#include "sales/seletores/rota_fiscal.h"

class QFrame;
class QLabel;
class QToolButton;

namespace qvx {

class TfrmChamaFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChamaFiscal(QWidget* owner);

    static constexpr int kLarguraPainel = 160;
    static constexpr int kAlturaPainel = 130;

    // "IMP", "SAT", "NFCE" or "ECF"; empty while nothing was chosen.
    QString forma_selecionada;
    // 1 when a route is set, 0 when the menu closed without one.
    int Tag() const { return tag_; }
    const DecisaoRotaFiscal& decisao() const { return decisao_; }

    QFrame* pnNaoFiscal = nullptr;
    QFrame* pnSAT = nullptr;
    QFrame* pnNFCe = nullptr;
    QFrame* pnECF = nullptr;
    QToolButton* imgNaoFiscal = nullptr;
    QToolButton* imgSAT = nullptr;
    QToolButton* imgMFE = nullptr;
    QToolButton* imgNFCe = nullptr;
    QToolButton* imgECF = nullptr;
    QLabel* lbSAT = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* criaPainel(const char* nome, const QString& legenda, QLabel** rotulo = nullptr);
    QToolButton* criaImagem(QFrame* painel, const char* nome, const QString& rota);
    void dispoePaineis();
    void escolhe(const QString& rota);

    DecisaoRotaFiscal decisao_;
    int tag_ = 0;
};

// The closings' route: the one the chooser decides at its creation, else the one the cashier
// picks in its menu; none when the menu closed without one.
std::optional<QString> EscolheRotaFiscal(QWidget* owner);

}  // namespace qvx
