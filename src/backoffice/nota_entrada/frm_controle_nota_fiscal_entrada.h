#pragma once
// TfrmControleNotaFiscalEntrada ("Nota Fiscal de Entrada"): the company's incoming invoices
// by period, status, supplier and CFOP, with their delete and launch; the editor and the XML
// import open through the screen registry. Opening asks for a holder of b_acesso_nfe unless
// the user is master or administrator (AcessoNotaFiscalEntrada).

#include <optional>

#include "backoffice/comum/lista_backoffice.h"
#include "shell/db/result.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::backoffice {

// Master and administrator pass with 0; anyone else needs the confirmation of a holder of
// b_acesso_nfe, whose id it answers. Refused: nothing (the screen is not opened).
std::optional<int> AcessoNotaFiscalEntrada(QWidget* owner);

class TfrmControleNotaFiscalEntrada : public TfrmListaBackoffice {
    Q_OBJECT
public:
    TfrmControleNotaFiscalEntrada(QWidget* sender, int id_usuario_nota);

    void Filtrar();
    void Incluir();
    void Alterar();
    void Excluir();
    void LancarNotaClick();
    void ImportarXML();

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QComboBox* cbFiltroData = nullptr;
    QComboBox* cbFiltroSituacao = nullptr;
    QLineEdit* edCodFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QPushButton* btFiltrar = nullptr;
    QTableWidget* grNotas = nullptr;
    QPushButton* btSair = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btAlterar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btLancarNota = nullptr;
    QPushButton* btImportarXML = nullptr;

    int id_usuario_nota = 0;
    int id_setor_estoque = 1;
    int cod_fornecedor_filtro = 0;
    QString cfop_filtro;
    db::Result qrNotas;

protected:

private:
    void criaControles();
    void saiFornecedor();
    void saiCFOP();
    void buscaFornecedor();
    void buscaCFOP();
    int linhaAtual() const;
    QVariant campo(int linha, const char* nome) const;
};

}  // namespace qvx::backoffice
