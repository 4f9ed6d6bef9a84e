#pragma once
// TfrmDetalheCondicaoPagamento: one payment condition of the company with its instalments.
// The instalments are generated in memory by "Gerar parcelas" and written together with
// the condition when it is saved.

#include "registers/pagamento/condicao_pagamento.h"
#include "registers/comum/frm_cadastro_codigo.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace qvx::cadastros {

class TfrmDetalheCondicaoPagamento : public TfrmCadastroCodigo {
    Q_OBJECT
public:
    TfrmDetalheCondicaoPagamento(QWidget* sender, int id_condicaopagamento);

    QLineEdit* edDescricao = nullptr;
    QLineEdit* edNumeroParcelas = nullptr;
    QLineEdit* edPeriodicidade = nullptr;
    QCheckBox* ckPossuiEntrada = nullptr;
    QPushButton* btGerarParcelas = nullptr;
    QTableView* grParcelas = nullptr;

    void GerarParcelas();
    // The instalments held in memory, as the grid shows them.
    const QList<ParcelaCondicao>& parcelas() const { return parcelas_; }

protected:
    void novoRegistro() override;
    // Writes the condition with its instalments itself, in one transaction, and shows the
    // stored record; the register window's own write of the row is therefore skipped.
    bool validaCadastro() override;

private:
    void registroMudou();
    void mostraParcelas();
    void focaCampo(const QString& nome);
    CondicaoPagamento condicaoDoRegistro() const;

    QList<ParcelaCondicao> parcelas_;
    QList<ParcelaCondicao> parcelasLidas_;  // as stored when the record was read
    QStandardItemModel* modeloParcelas_ = nullptr;
};

}  // namespace qvx::cadastros
