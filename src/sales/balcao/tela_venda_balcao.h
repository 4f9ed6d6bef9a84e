#pragma once
// TelaVendaBalcao: what the keyboard and the touch counter sales share of a sale's life —
// cancelling the sale on the screen (deleted outright while it has no item row, else
// through the authorised cancellation) and the question when the screen closes with a sale
// still open. Each screen keeps how it shows, clears and starts a sale.

#include "sales/tela_venda/tela_venda.h"

namespace qvx::balcao {

// The user right and the reason recorded when a counter sale is cancelled.
struct CancelamentoBalcao {
    QString permissao;
    QString justificativa;
};

class TelaVendaBalcao : public tela_venda::TelaVenda {
    Q_OBJECT
public:
    // A new sale on the screen; false when none was opened.
    virtual bool NovoRegistro() = 0;
    // F8: the sale on the screen cancelled, when there is one.
    void CancelarVenda();
    // With a sale open: a sale without items goes silently, else the cashier is asked
    // whether to cancel it, and the screen stays when he declines or the cancellation fails.
    void done(int result) override;

protected:
    TelaVendaBalcao(QWidget* owner, const char* nome, const QString& titulo, const tela_venda::ConfigTelaVenda& config,
                    CancelamentoBalcao cancelamento);

    // The sale cleared from the screen.
    virtual void fechaVenda() = 0;
    // True when the sale was cancelled (or deleted, having no item row), a new one then
    // opened after a cancellation.
    bool cancelaVendaAtual();
    // Whether the sale has any item row, live or cancelled.
    bool possuiLinhasItem() const;

private:
    bool exigeSenhaCancelamento_;
    CancelamentoBalcao cancelamento_;
};

}  // namespace qvx::balcao
