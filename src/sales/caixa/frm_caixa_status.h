#pragma once
// TfrmCaixaStatus: the cash sessions of a date range with the figures of the selected one,
// its page reports previewed on the cash-desk printer and its summary and detailed texts.

#include <QHash>
#include <memory>

#include "sales/caixa/relatorios_caixa.h"
#include "sales/caixa/status_caixa.h"
#include "shell/forms/frm_padrao.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace qvx {
class GradeModel;
}

namespace qvx::caixa {

class TfrmCaixaStatus : public TfrmPadrao {
    Q_OBJECT
public:
    // Null, after the refusal's message, for a user without access to the cash register.
    static std::unique_ptr<TfrmCaixaStatus> Cria(QWidget* sender);

    // The list of the pickers' range; the cursor ends on the newest session.
    void FiltraCaixaData();
    // The plain report path: the selected session's rows of the report's query, previewed.
    void AbreRelatorio(RelatorioCaixa relatorio);
    void ImprimirResumido();
    void ImprimirDetalhado();

    // The selected row of qrCaixa, -1 without one.
    int linhaAtual() const;
    void SetLinhaAtual(int linha);
    const db::Result& qrCaixa() const { return qrCaixa_; }

    QString sCamImpCaixa;
    int numero_colunas_impressora = 0;

    QDateEdit* edData1 = nullptr;
    QDateEdit* edData2 = nullptr;
    QTableView* grCaixa = nullptr;
    GradeModel* dsCaixa = nullptr;
    // the read-only figures, by the column they show
    QHash<QString, QLineEdit*> campos;
    QToolButton* btImprimir = nullptr;
    QPushButton* btFechar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit TfrmCaixaStatus(QWidget* sender);
    void montaTela();
    void mostraFiguras();
    // The selected session, or nothing (with its message) when the list is empty.
    std::optional<StatusCaixa> caixaSelecionado(const QString& mensagemVazio) const;

    db::Result qrCaixa_;
    bool carregado_ = false;
};

}  // namespace qvx::caixa
