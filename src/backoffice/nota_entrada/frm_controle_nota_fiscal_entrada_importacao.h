#pragma once
// TfrmControleNotaFiscalEntradaImportacao ("Controle de Nota de Fiscal de Entrada - Importação
// XML"): a supplier's NF-e file shown as header, items, referenced documents and instalments;
// the supplier, carrier and items matched against the registers, what is missing created on
// request, margins and sale prices per item, and the import that stores and launches the
// invoice at once. The work is importacao_nota_entrada's; the form only shows and asks.

#include <QDialog>
#include <exception>
#include <functional>
#include <optional>

#include "backoffice/nota_entrada/importacao_nota_entrada.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

// The login user with an active row holding b_acesso_nfe passes as himself; anyone else (a
// master or administrator too) needs a holder's confirmation, whose id it answers. Refused:
// nothing (the screen is not opened).
std::optional<int> AcessoImportacaoNotaEntrada(QWidget* owner);

class TfrmControleNotaFiscalEntradaImportacao : public QDialog {
    Q_OBJECT
public:
    // `id_usuario_nota`: the caller's user, kept; `id_usuario_acesso`: the user the access
    // let in, to whom the rows written are attributed.
    TfrmControleNotaFiscalEntradaImportacao(QWidget* sender, int id_usuario_nota, int id_usuario_acesso);

    // "Selecionar" after the file dialog: reads the file beside the window under the progress
    // dialog (Esc cancels it and leaves the screen as it was), then shows it, or why it cannot
    // be loaded; `aoCarregar` is told whether it was shown loaded (false when cancelled).
    void CarregaArquivo(const QString& caminho, std::function<void(bool carregada)> aoCarregar = {});
    // Shows `nota` (what a load or a registration left in it) on every page.
    void mostraNota();
    // "Verificar e Importar Cadastros" and "Importar NFe": their reads and writes run beside the
    // window on a connection of their own (IniciaComProgresso, with its cancel); the questions
    // come between those steps, on the window's thread, never inside a transaction. Return at
    // once; `aoTerminar` once the action has ended on the window (not when the window went).
    void VerificarImportarCadastros(std::function<void()> aoTerminar = {});
    void ImportarNFe(std::function<void()> aoTerminar = {});
    void AplicarMargemTodos();
    // The searches of the current item's internal code (products or raw materials, by its
    // kind) and category (also F2 on their cells): a confirmed choice is set as a typed one.
    void BuscaCodigoInterno();
    void BuscaCategoria();
    // A category typed or chosen for item row `linha`: an active one of the company, else
    // the "ALTERTA" box and the category cleared.
    void DefineCategoria(int linha, const QString& texto);

    QLineEdit* edArquivo = nullptr;
    QPushButton* btSelecionar = nullptr;
    QLabel* lbNatureza = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLabel* lbCnpj = nullptr;
    QLabel* lbUf = nullptr;
    QLabel* lbNumero = nullptr;
    QLabel* lbSerie = nullptr;
    QLabel* lbCfop = nullptr;
    QLabel* lbDataEmissao = nullptr;
    QLabel* lbChave = nullptr;
    QLabel* lbValores = nullptr;
    QTabWidget* pcPaginas = nullptr;
    QTableWidget* grItens = nullptr;
    CampoNumero* edMargem = nullptr;
    CampoNumero* edValorVenda = nullptr;
    QPushButton* btAplicarMargem = nullptr;
    QPushButton* btBuscaCodInterno = nullptr;
    QPushButton* btBuscaCategoria = nullptr;
    QTableWidget* grDocRef = nullptr;
    QLabel* lbFatura = nullptr;
    QTableWidget* grDuplicatas = nullptr;
    QPlainTextEdit* mmInfo = nullptr;
    QLabel* lbTransportador = nullptr;
    QLineEdit* edPlaca = nullptr;
    QLineEdit* edPlacaUf = nullptr;
    QLineEdit* edRntc = nullptr;
    QPushButton* btImportarNFe = nullptr;
    QPushButton* btVerificarCadastros = nullptr;
    QPushButton* btSair = nullptr;

    NotaImportacao nota;
    int id_usuario_nota = 0;
    int id_usuario_importacao = 0;
    int id_nota = 0;
    bool inserir_custos_impostos_importacao_nfe = false;
    int Tag = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void criaControles();
    // The end of CarregaArquivo on the window's thread: the document read, or what stopped it.
    bool mostraArquivoCarregado(const QString& caminho, std::optional<NotaImportacao>& lida, std::exception_ptr erro);
    void selecionar();
    void mostraItens();
    void mostraItemAtual();
    void itemEditado(int linha, int coluna);
    // The document's questions (no protocol, a signature that does not count), each asked once
    // per loaded file; false when answered No.
    bool perguntasAceitas();
    bool documentoAceito_ = false;
    bool CalculandoMargemValorVenda = false;
    bool preenchendo_ = false;
};

}  // namespace qvx::backoffice
