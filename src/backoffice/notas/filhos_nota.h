#pragma once
// The referenced-document and instalment editors both invoices share, register forms on the
// record engine: one row keyed by `item` within its invoice, numbered under the numbering
// lock as it is stored; every write locks the invoice and refuses one no longer open. What
// differs between the incoming and the outgoing invoice (its key column and tables, captions
// and the record's lock) comes in a FamiliaNota.

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

#include "backoffice/notas/gravacao_nota.h"
#include "shell/forms/frm_modelo_cadastro_simples.h"

class QComboBox;
class QDateEdit;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace qvx {
class CampoNumero;
class RegistroCadastro;
namespace db {
class Connection;
class Result;
}
}  // namespace qvx

namespace qvx::backoffice {

// An invoice editor's grid of child rows (items, referenced documents, instalments): whole
// rows, one at a time, read only.
QTableWidget* GradeFilhaNota(const char* nome, const QStringList& titulos);

// Fills a child grid with `linhas`, column by column: amounts with two decimals, the columns
// named in `tres_casas` (quantity and weight) with three, dates as dd/mm/yyyy.
void MostraGradeFilha(QTableWidget* grade, const db::Result& linhas, std::initializer_list<int> tres_casas = {});

// The `item` of the child grid's current row (its first column); none, after saying
// "Nenhum item selecionado!", when no row is current.
std::optional<int> ItemSelecionadoFilha(QTableWidget* grade);

// What a child page's buttons do with the page's table ("itens", "docref", "duplicatas").
struct AcoesFilhaNota {
    std::function<void(const QString& tabela)> adicionar;
    std::function<void(const QString& tabela)> remover;
    std::function<void(const QString& tabela)> alterar;
};

// A child page: what stands before the grid, the grid, and its "Adicionar", "Remover" and
// "Alterar" buttons (named "bt<Texto>_<tabela>"), which are appended to `botoes` so the editor
// can turn them off together.
QWidget* PaginaFilhaNota(QObject* contexto, QTableWidget* grade, const QString& tabela, QLayout* antes,
                         const AcoesFilhaNota& acoes, QList<QPushButton*>& botoes);

// The record of an invoice's child row in `tabela`: keyed by `item`, the invoice's column and
// the company, numbered under the numbering lock as it is stored. `recusa` runs on every write,
// on the write's connection (it locks the invoice); a text it returns refuses the write.
void ConfiguraRegistroFilho(RegistroCadastro& registro, const QString& tabela, const QString& coluna_nota,
                            int id_nota, const std::function<QString(db::Connection&)>& recusa);
// The same on one of a direction's child tables (std::invalid_argument for any other), its
// `recusa` told the invoice and the company.
void ConfiguraRegistroFilho(RegistroCadastro& registro, const TabelasNota& tabelas, const QString& tabela, int id_nota,
                            int id_empresa,
                            const std::function<QString(db::Connection&, int id_nota, int id_empresa)>& recusa);

struct FamiliaNota {
    TabelasNota tabelas;     // its key column and child tables
    QString titulo;          // "Nota Fiscal de Entrada", "Nota Fiscal de Saída"
    QString prefixo_objeto;  // "frmDetalheNotaEntrada", "frmDetalheNotaSaida"
    // The child row's record (keys, numbering, the invoice's lock on every write).
    std::function<void(RegistroCadastro&, const QString& tabela, int id_nota, int id_empresa)> configura;
};

class TfrmDetalheNotaDocReferenciado : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // Item 0 starts a new row of the invoice; any other opens that row in edit.
    TfrmDetalheNotaDocReferenciado(QWidget* sender, const FamiliaNota& familia, int id_nota, int id_tabela);
    QComboBox* cbTipoDoc = nullptr;
    QLineEdit* edChave = nullptr;
    QLineEdit* edNumeroEcf = nullptr;
    QLineEdit* edNumeroCupom = nullptr;

protected:
    QString textoRecusaGravacao(const db::DbError& erro) override;
    void novoRegistro() override;
    bool validaCadastro() override;

private:
    FamiliaNota familia_;
};

class TfrmDetalheNotaDuplicata : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheNotaDuplicata(QWidget* sender, const FamiliaNota& familia, int id_nota, int id_tabela);
    QLineEdit* edNumero = nullptr;
    QDateEdit* edVencimento = nullptr;
    CampoNumero* edValor = nullptr;

protected:
    QString textoRecusaGravacao(const db::DbError& erro) override;
    void novoRegistro() override;
    bool validaCadastro() override;

private:
    FamiliaNota familia_;
};

// Closes a child register form once its row is stored, and on Cancelar; opens an existing row
// in edit.
void FechaAoSalvarFilhoNota(TfrmModeloCadastroSimples& f);
void AbreFilhoNota(TfrmModeloCadastroSimples& f, int id_tabela);

}  // namespace qvx::backoffice
