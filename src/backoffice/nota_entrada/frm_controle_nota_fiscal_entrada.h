#pragma once
// TfrmControleNotaFiscalEntrada ("Nota Fiscal de Entrada"): the company's incoming invoices
// by period, status, supplier and CFOP, with their delete and launch; the editor and the XML
// import open through the screen registry. Opening asks for a holder of b_acesso_nfe unless
// the user is master or administrator (AcessoNotaFiscalEntrada).

#include <optional>

#include "backoffice/notas/lista_notas.h"

namespace qvx::backoffice {

// Master and administrator pass with 0; anyone else needs the confirmation of a holder of
// b_acesso_nfe, whose id it answers. Refused: nothing (the screen is not opened).
std::optional<int> AcessoNotaFiscalEntrada(QWidget* owner);

class TfrmControleNotaFiscalEntrada : public TfrmListaNotas {
    Q_OBJECT
public:
    TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario_nota);

    void Filtrar() override;
    void Excluir() override;
    void LancarNotaClick();
    void ImportarXML();

    QLineEdit* edCodFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QPushButton* btLancarNota = nullptr;
    QPushButton* btImportarXML = nullptr;

    int id_setor_estoque = 1;
};

}  // namespace qvx::backoffice
