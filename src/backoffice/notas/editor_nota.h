#pragma once
// TfrmDetalheNota: what the outgoing and the incoming invoice editors share. The pages of
// the items, referenced documents and instalments with their add/change/remove flow, the
// billing, the complementary text, the transport with its carrier, the CFOP with its search,
// freight and insurance, and the buttons that an invoice shown only disables. What tells the
// directions apart in all that is a DirecaoNota; each keeps its own header, item editor,
// checks and error display behind the hooks below.

#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "backoffice/notas/filhos_nota.h"
#include "backoffice/notas/gravacao_nota.h"
#include "shell/db/result.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::backoffice {

// A text field of an invoice's header: at most `tamanho` characters, digits only if asked.
QLineEdit* TextoNota(const char* nome, int tamanho, bool digitos = false);
// A field's trimmed text or integer, or null when empty (or not a number).
QVariant TextoOuNuloNota(const QLineEdit* e);
QVariant InteiroOuNuloNota(const QLineEdit* e);
// The "..." search button beside a code field.
QPushButton* BotaoBuscaNota(const char* nome);

// One direction as the core handles it: the shared child editors' FamiliaNota (with the
// direction's tables), and its writes of the totals and of a removed child row, which lock the
// invoice and throw the direction's refusal.
struct DirecaoNota {
    FamiliaNota familia;
    PassoNota atualiza_total;
    std::function<void(db::Connection&, const QString& tabela, int id_nota, int id_empresa, int item)> remove_linha;
};

class TfrmDetalheNota : public QDialog {
    Q_OBJECT
public:
    // Writes the header (a new invoice takes its key); false, with the reason shown, when
    // refused.
    virtual bool SalvaCabecalho() = 0;
    virtual void Salvar();
    // The child lists' actions; `tabela` is one of the direction's child tables.
    void Adicionar(const QString& tabela);
    void Alterar(const QString& tabela);
    void Remover(const QString& tabela);

    // Who a new invoice is written by (0: the logged user).
    int id_usuario_nota = 0;
    bool somente_leitura = false;

    QLabel* lbChave = nullptr;
    QLineEdit* edCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QDateEdit* edDataEmissao = nullptr;
    CampoNumero* edValorFrete = nullptr;
    CampoNumero* edValorSeguro = nullptr;
    QLabel* lbValores = nullptr;
    QTabWidget* pcPaginas = nullptr;
    QTableWidget* grItens = nullptr;
    QTableWidget* grDocRef = nullptr;
    QTableWidget* grDuplicatas = nullptr;
    QLineEdit* edNumeroFatura = nullptr;
    QComboBox* cbTipoPagamento = nullptr;
    QPlainTextEdit* mmInfo = nullptr;
    QLineEdit* edTransportador = nullptr;
    QPushButton* btBuscaTransportador = nullptr;
    QLabel* lbTransportador = nullptr;
    QComboBox* cbModalidade = nullptr;
    QLineEdit* edQuantidadeVolumes = nullptr;
    QLineEdit* edNumeroVolumes = nullptr;
    QLineEdit* edEspecie = nullptr;
    QLineEdit* edMarca = nullptr;
    CampoNumero* edPesoLiquido = nullptr;
    CampoNumero* edPesoBruto = nullptr;
    QLineEdit* edPlaca = nullptr;
    QLineEdit* edPlacaUf = nullptr;
    QLineEdit* edRntc = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    QList<QPushButton*> botoesFilhos;

protected:
    TfrmDetalheNota(QWidget* sender, DirecaoNota direcao, int id_usuario_nota);

    // The invoice's key (0 while it is new).
    virtual int idNota() const = 0;
    // Reads the invoice and its children into the form.
    virtual void carrega() = 0;
    // The item lines the items grid shows (its columns as given to criaControlesComuns).
    virtual db::Result consultaItens() = 0;
    // The direction's item editor on `item` (0 for a new line), which the core runs.
    virtual std::unique_ptr<QDialog> editorItem(int item) = 0;
    // Why this CFOP does not fit the header, or empty.
    virtual QString recusaCfop(const QString&) { return {}; }
    virtual void mostraFalha(const std::exception& e);

    // The controls both directions have: the grids (the items grid with these columns), the
    // pages in their order (`extra` before the transport, when given) and the buttons.
    void criaControlesComuns(const QStringList& colunasItens, QWidget* extra = nullptr,
                             const QString& tituloExtra = QString());
    // The header's layout over the pages and the buttons; connects what both share.
    void montaJanela(QLayout* cabecalho, int altura);
    // The shared columns of the invoice row into the form, and back out (with the user who
    // writes a new invoice).
    void carregaComuns(const db::Result& nota);
    QVariantMap camposComuns() const;
    // Runs the direction's header save `salva` (which takes the new invoice's key) and then
    // its totals; false, with the failure shown, when either refuses.
    bool gravaCabecalho(const std::function<void()>& salva);
    void carregaFilhos();
    // Enables the shared buttons as the invoice may be changed or not.
    void habilitaComuns();
    // The totals line under the header, from the invoice row.
    void mostraValores(const db::Result& nota, bool ipiPrimeiro);

    void saiTransportador();
    // Looks the typed CFOP up and runs its checks (recusaCfop).
    void saiCFOP();
    // Shows the stored CFOP's description, without its checks.
    void mostraDescricaoCfop();
    void BuscaTransportador();
    void BuscaCFOP();

    QTableWidget* grade(const QString& tabela) const;

    DirecaoNota direcao_;
    db::Result itens_, docs_, duplicatas_;

private:
    // The child editor of `tabela` on `item` (0 for a new line): the direction's item editor,
    // else the shared referenced-document or instalment editor on its FamiliaNota.
    void abreFilha(const QString& tabela, int item);
};

}  // namespace qvx::backoffice
