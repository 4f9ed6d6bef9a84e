#pragma once
// TelaVenda: the dialog every screen that sells items derives from. It opens maximised
// with the screen's name and caption, takes up the sale this terminal left open, and
// holds the parts the screen is built from (item entry, item grid, totals) with the
// controls the tests reach by name. The screen builds its layout from the parts and keeps
// its own rules: what a code means, how an item is priced and stored, its keys.

#include <QDialog>
#include <memory>

#include "sales/tela_venda/config_tela_venda.h"
#include "sales/tela_venda/entrada_item.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/painel_totais.h"
#include "shell/users/permissoes.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace qvx::tela_venda {

class TelaVenda : public QDialog {
    Q_OBJECT
public:
    // The screen of type `Tela` with its settings `Config` (Config::doTerminal()), or null
    // after the refusal's message when the user lacks `permissaoAcesso` or no cash session
    // is open.
    template <class Tela, class Config>
    static Tela* Cria(QWidget* owner, const QString& permissaoAcesso)
    {
        const Config config = Config::doTerminal();
        if (!PodeAbrirTelaVenda(permissaoAcesso))
            return nullptr;
        return new Tela(owner, config);
    }

    // The sale being typed; 0 when none.
    int id_venda() const { return id_venda_; }

    // Ctrl+G: the drawer, when the terminal has one.
    void AbreGaveta();

    QLabel* lbDescricao = nullptr;
    QLabel* lbValorTotal = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbVendedor = nullptr;
    QLineEdit* edCodigo = nullptr;
    CampoNumero* edQuantidade = nullptr;
    CampoNumero* edValorUnitario = nullptr;
    QTableView* grItens = nullptr;
    GradeModel* qrVendaItem = nullptr;

protected:
    TelaVenda(QWidget* owner, const char* nome, const QString& titulo, const ConfigTelaVenda& config);
    ~TelaVenda() override;

    // The parts, their controls copied into the names above.
    void montaEntrada(const FormatoEntrada& formato);
    void montaGrade();
    void montaTotais(ColunaCampos& coluna, const FormatoTotais& formato);
    // After the layout: the terminal's open sale taken up (abreVenda), the price field
    // as the user may use it.
    void retomaVenda();
    virtual void abreVenda(int id) = 0;
    // The product search; true when a chosen code was put in the code field to be entered.
    bool pesquisaCodigo(bool entraCodigo, bool estoque);

    // The unit price may be typed: the terminal's setting and the user's right as his row is
    // now (active, not dismissed). Read each time the price field opens, never kept.
    bool alteraPreco() const;
    // A price typed in the open field is recorded only while the user may still type it (or
    // the product demands it): otherwise "Acesso negado..." and false, the field closed.
    bool precoDigitadoPermitido(bool exigido);

    int id_venda_ = 0;
    EntradaItem entrada_;
    std::unique_ptr<GradeItens> grade_;
    PainelTotais totais_;

private:
    bool alteraValorUnitario_ = false;  // the terminal's setting
    bool utilizaGaveta_ = false;
};

}  // namespace qvx::tela_venda
