#pragma once
// TfrmControleNotaFiscalSaida ("NFe 4.0"): the company's outgoing NF-e by period, status,
// client, CFOP and purpose, with every action on them: the editor (new and edit), delete,
// send, cancel, correction letter, print, e-mail, voiding, the report, the client's register
// and the import of a quote. Every write goes through the locked, state-checked services of
// nota_saida and envio_nota_saida; the form owns one NF-e component and speaks through it.

#include <QDate>
#include <functional>
#include <memory>

#include "backoffice/notas/lista_notas.h"

class QMenu;

namespace qvx {
class TQvxNFe;
}

namespace qvx::backoffice {

class ComponenteNFeSaida;

// The authorised document of an invoice: `pasta_nfe` (the component's document folder), the
// month folder of its emission date, the key + "-nfe.xml".
QString ArquivoNFeAutorizada(const QString& pasta_nfe, const QDate& data_emissao, const QString& chave);
// The cancellation event of an invoice: `pasta_cancelamento`, the month folder of the
// cancellation's registration date, the event's 52-character stem + "-procEventoNFe.xml".
QString ArquivoCancelamentoNFe(const QString& pasta_cancelamento, const QDate& data_cancelamento,
                               const QString& chave_cancelamento);

class TfrmControleNotaFiscalSaida : public TfrmListaNotas {
    Q_OBJECT
public:
    TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario_nota);
    ~TfrmControleNotaFiscalSaida() override;

    void Filtrar() override;
    void Excluir() override;
    void Enviar();
    void Cancelar();
    void CartaCorrecao();
    void Imprimir();
    void EnviarPorEmail();
    void Inutilizacao();
    void Relatorio();
    void EditarCliente();
    void ImportarOrcamento();

    QComboBox* cbFiltroFinalidade = nullptr;
    QLineEdit* edCodCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btRelatorio = nullptr;
    QPushButton* btOpcoes = nullptr;
    QMenu* pmOpcoes = nullptr;

    ComponenteNFeSaida& componente() { return *componente_; }
    // The component every exchange goes through: the form's own, unless another was handed
    // over (the tests' component speaking to the loopback authority).
    TQvxNFe& nfe();
    void usaComponente(TQvxNFe* nfe, std::function<void(int id_nota_saida)> gerar);
    // The folders of the authorised documents and of the cancellations (with "/" at the end).
    QString pasta_nfe;
    QString pasta_cancelamento;
    QString pasta_correcao;
    // The printout of an authorised document (the DANFE with its preview) and of an event;
    // replaceable where no printer exists.
    std::function<void(TQvxNFe&)> imprimeDanfe;
    std::function<void(TQvxNFe&)> imprimeEvento;

private:
    void criaControles();
    // The component's settings are right, else the message and false.
    bool configuracaoOk();
    void gerar(int id_nota_saida);
    // Moves the event file `nome` (as the component saved it) into the month folder of
    // `registro` under `pasta`; answers the new path.
    QString moveEvento(const QString& nome, const QString& pasta, const QDate& registro);

    std::unique_ptr<ComponenteNFeSaida> componente_;
    TQvxNFe* nfe_externo_ = nullptr;
    std::function<void(int)> gerar_externo_;
};

}  // namespace qvx::backoffice
