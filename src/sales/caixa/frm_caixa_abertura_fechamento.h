#pragma once
// TfrmCaixaAberturaFechamento: opens (mode "A") or closes (any other letter) the terminal's
// cash session, with the counted amounts, the printout and, at closing, the e-mailed report.
// Tag 1 when an opening or closing was stored.

#include <QDialog>
#include <QVector>
#include <memory>

#include "sales/caixa/formulario_caixa.h"
#include "sales/caixa/movimentos_forma.h"
#include "shell/widgets/campo_numero.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::caixa {

class FechamentoVendaEmAndamento;

class TfrmCaixaAberturaFechamento : public FormularioCaixa {
    Q_OBJECT
public:
    // Null, after the refusal's message, when the identification fails or a check of the
    // mode refuses.
    static std::unique_ptr<TfrmCaixaAberturaFechamento> Cria(QWidget* sender, const QString& tipomovimento);
    ~TfrmCaixaAberturaFechamento() override;

    void btConfirmaClick();
    // Sums the list per group into the edits; the cash edit only when asked.
    void CarregaValoresMovimento(bool carrega_dinheiro);
    // The accumulator on the row's total (a double-click on its "Total" cell).
    void DigitaValorLinha(int linha);
    // "Entrada (Suprimento)" ("E") and "Saída (Sangria)" ("S").
    void LancaMovimento(const QString& tipo);

    const QVector<MovimentoForma>& cdsMovimentosForma() const { return movimentos_; }

    QString tmovimento;
    QString nome_usuario_caixa;
    bool bFechamentoCaixaEmail = false;
    QString sEmailFechamentoCaixa;

    QLabel* lbComoContar = nullptr;
    CampoNumero* edValorDinheiro = nullptr;
    CampoNumero* edValorCartao = nullptr;
    CampoNumero* edValorCheque = nullptr;
    CampoNumero* edValorOutros = nullptr;
    CampoNumero* edValorFiado = nullptr;
    QComboBox* cbPeriodo = nullptr;
    QLineEdit* edData = nullptr;
    QLineEdit* edUsuario = nullptr;
    QTableWidget* grMovimentosForma = nullptr;
    QPushButton* btSangria = nullptr;
    QPushButton* btSuprimento = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Opcoes {
        bool vendaAberta = false;
        bool outroUsuario = false;
        bool vendaPagAntecipado = false;
        bool buscarValores = false;
    };

    TfrmCaixaAberturaFechamento(QWidget* sender, const QString& tipomovimento);
    void montaTela();
    bool abertura() const { return tmovimento == QLatin1String("A"); }
    bool preparaAbertura();
    bool preparaFechamento();
    void leConfiguracoes();
    // The list of the form's session; the edits keep what they hold.
    void carregaLista(bool comValorInicial);
    void mostraLista();
    void linhaEditada(int linha, int coluna);
    void carregaValoresDaLinha(int linha);
    // The refusal of `valor` on the list's `linha` when the sums by kind it makes exceed the
    // closing's field; empty when they fit.
    QString recusaDaSoma(int linha, double valor) const;
    void confirmaAbertura();
    void confirmaFechamento();
    bool retomaVendaPendente(const FechamentoVendaEmAndamento& pendente);
    bool enviaContingencia();
    void enviaEmail();
    void imprime(bool fechamento);
    ValoresInformados valoresDasEdicoes() const;

    Opcoes opcoes_;
    bool dinheiroDigitado_ = false;
    int id_caixa_ = 0;
    QVector<MovimentoForma> movimentos_;
    // the session's lines as the list was loaded on them (MarcaMovimentosCaixa)
    QString marcaMovimentos_;
    bool mostrando_ = false;
};

}  // namespace qvx::caixa
