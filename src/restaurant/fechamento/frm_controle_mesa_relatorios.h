#pragma once
// TfrmControleMesaRelatorios: the printing of a table's or tab's pre-bill, never shown, and
// ImprimeCupom, the closing receipt of the table and tab closing, on plain values. Both go
// to the cash desk: as ESC/POS text at the place "CAIXA" when CXMODOIMPCAIXA is 1, sent
// beside the window (ImprimeCupomPOSAoLado: a failure is told when it comes), else as a page
// report on the printer CAMIMPCAIXA.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/report/report_job.h"
#include "shell/printing/cupom_pos.h"

namespace qvx::restaurante {

// The page route's last step; tests write the job to a PDF instead.
using ImprimeRelatorioPagina = std::function<void(const report::ReportJob&, const report::PrintSettings&)>;

// The pre-bill settings of one sale type.
struct ConfigContaMesa {
    bool taxa = false;
    bool couvert = false;
    double couvert_masc = 0;
    double couvert_fem = 0;
    QString sMensagemTxServico;
    QString sMensagemCouvert;
    bool agrupar_itens = false;
};

inline const QString kPerguntaReimprimir = QStringLiteral("Esta venda já está fechada, gostaria de reimprimir?");

// A pre-bill made ready to go out from elsewhere: the ESC/POS text for the place `lugar`
// ("CAIXA"), or, with no place, the page job for the printer `impressora`.
struct PreContaMontada {
    QString lugar;
    QString texto;
    report::ReportJob pagina;
    QString impressora;
};

class TfrmControleMesaRelatorios {
public:
    // Reads the table and the tab settings of the terminal.
    TfrmControleMesaRelatorios();

    // Prints the pre-bill of the sale, or shows it when `pre_visualizar`. A pre-closed sale
    // asks before a reprint unless the mobile client requested it. True when it was sent
    // (handed to the printing beside the window, or printed as a page). `aoImprimir` runs on
    // the window's thread once it printed (its printer confirmed it), never when it failed
    // nor for a preview.
    bool ImprimeVenda(int id_venda, bool pre_visualizar, std::function<void()> aoImprimir = {});
    // The same pre-bill made ready without printing it; nothing when ImprimeVenda would
    // print nothing.
    std::optional<PreContaMontada> MontaPreConta(int id_venda);

    ConfigContaMesa configMesa;
    ConfigContaMesa configComanda;
    int modoImpCaixa = 0;     // CXMODOIMPCAIXA
    QString impressoraCaixa;  // CAMIMPCAIXA
    ImprimeRelatorioPagina imprimeRelatorio;

private:
    // The pre-bill's content and the settings of its sale type (`cfg`).
    std::optional<CupomPOS> cupomDaPreConta(int id_venda, const ConfigContaMesa*& cfg);
};

// The closing record of the table and tab closing screen, as the receipt prints it.
struct FechamentoContaMesa {
    int id_venda = 0;
    int cli_001 = 0;
    QString tipo_venda;
    QString descricao_mesa;
    QString obs_mesa;
    int nro_venda = 0;
    int numero_cupom = 0;
    QDateTime data_abertura;
    QDateTime data_fechamento;
    double valor_venda = 0;
    double valor_desconto_itens = 0;
    double desconto = 0;  // the closing's discount
    double valor_tx = 0;
    double total_couvert = 0;
    double valor_total_venda = 0;
    int nro_itens = 0;
    int nro_pessoas = 0;
    double valor_pessoa = 0;
    double valor_troco = 0;
};

// What the closing screen has read or chosen.
struct OpcoesCupomContaMesa {
    bool agrupa_itens_cupom = false;
    bool taxa_adicional = false;
    bool nao_cobrar_taxa = false;  // "Não cobrar taxa 10% do garçom"
    QString mensagem_couvert;
    QString mensagem_taxa;
    bool impressora_modo_pos = false;
    QString impressora_caixa;
};

// The content of the closing receipt: the record's totals, the customer, the item lists
// and the receivables of the sale, the payments as given.
CupomPOS MontaCupomContaMesa(const FechamentoContaMesa& venda, const QList<CupomPOSPagamento>& pagamentos,
                             const OpcoesCupomContaMesa& opcoes);

// Prints the closing receipt `copias` times. True when it was sent.
bool ImprimeCupom(const FechamentoContaMesa& venda, const QList<CupomPOSPagamento>& pagamentos,
                  const OpcoesCupomContaMesa& opcoes, int copias, const ImprimeRelatorioPagina& imprime = {});

}  // namespace qvx::restaurante
