#pragma once
// TfrmListaNotas: what the lists of outgoing and incoming invoices share — the filters of the
// period, the status, the other party (client or supplier) and the CFOP over the grid of
// invoices, the "Incluir", "Alterar" and "Excluir" actions with "Sair (Esc)", the selected
// row's fields, and the editor opened through the screen registry. Each list keeps its own
// columns, query, date kinds, statuses and further actions.

#include <QStringList>
#include <functional>

#include "backoffice/comum/lista_backoffice.h"
#include "shell/db/result.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx::db {
class Connection;
}

namespace qvx::backoffice {

// The other party of a list's invoices: its caption, which also names its filter's controls
// ("edCod<rotulo>", "btBusca<rotulo>", "lb<rotulo>"), its name for a typed code in the login
// company (empty when there is none such), and how it is searched (the statement, its titles
// and its filter on :empresa_busca).
struct ParteListaNotas {
    QString rotulo;
    std::function<QString(db::Connection&, int id_empresa, int codigo)> nome;
    QString sql_busca;
    QStringList titulos_busca;
    QString filtro_busca;
};

// What tells one list apart from the other in the shared part.
struct DescricaoListaNotas {
    QString tela_editor;   // the editor's screen, opened on the list's user and the row's key
    QString chave_editor;  // the key column the editor is opened on, 0 for a new invoice
    ParteListaNotas parte;
    QString filtro_busca_cfop;  // which CFOPs the search offers
};

class TfrmListaNotas : public TfrmListaBackoffice {
    Q_OBJECT
public:
    virtual void Filtrar() = 0;
    void Incluir();
    void Alterar();
    virtual void Excluir() = 0;

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QComboBox* cbFiltroData = nullptr;
    QComboBox* cbFiltroSituacao = nullptr;
    QLineEdit* edCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QPushButton* btFiltrar = nullptr;
    QTableWidget* grNotas = nullptr;
    QPushButton* btSair = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btAlterar = nullptr;
    QPushButton* btExcluir = nullptr;

    int id_usuario_nota = 0;
    db::Result qrNotas;

protected:
    // Builds the shared controls: the date kinds and the statuses are left for the list to fill.
    TfrmListaNotas(QWidget* sender, int id_usuario_nota, DescricaoListaNotas descricao);

    // The second row of the filters: the party with its code, search and name, then the CFOP
    // with its search, and the CFOP's description under them over `largura_cfop` columns.
    void linhaParteECfop(QGridLayout& filtros, int largura_cfop);

    // The party's code as chosen (0 for none) and the CFOP the list is filtered by.
    int codigoParte() const { return codigo_parte_; }
    QString cfopFiltro() const;

    int linhaAtual() const;
    // The selected row, or -1 after "Nenhuma nota selecionada!".
    int linhaSelecionada();
    QVariant campo(int linha, const char* nome) const;

    QLineEdit* edCodParte = nullptr;
    QPushButton* btBuscaParte = nullptr;
    QLabel* lbParte = nullptr;

private:
    void saiParte();
    void buscaParte();
    void saiCFOP();
    void buscaCFOP();
    void abreEditor(const QVariant& id, const QString& legenda);

    DescricaoListaNotas descricao_;
    int codigo_parte_ = 0;
};

}  // namespace qvx::backoffice
