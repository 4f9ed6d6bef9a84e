#pragma once
// The small dialogs of the table screen, each changing one thing of a table or its sale:
// the title (TfrmControleMesaRenomear), a free table's reservation
// (TfrmControleMesaReservar), the people, couvert counts and customer
// (TfrmControleMesaPessoas), and which items go (again) to the production printers
// (TfrmControleMesaImpressaoCozinha), with the writes they stand on.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "restaurant/mesas/pedido_mesa.h"
#include "shell/db/connection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qvx {
class CampoNumero;
}

namespace qvx::restaurante {

// ---- title ----

// The sale's title (ven_027) with its blanks trimmed; blanks alone store an empty title.
void GravaTituloVenda(int id_venda, const QString& titulo, db::Connection& conexao = db::mainConnection());

class TfrmControleMesaRenomear : public QDialog {
    Q_OBJECT
public:
    TfrmControleMesaRenomear(QWidget* owner, int id_venda);
    void Salvar();

    QLabel* lbInfo = nullptr;
    QLineEdit* edTitulo = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    int idVenda_;
};

// ---- reservation ----

struct MesaReserva {
    int id_mesa = 0;
    int nro_mesa = 0;
    QString descricao;
    int situacao = 4;  // 4 free, 19 reserved
    QString situacao_desc;
    QString nome_reserva, telefone_reserva;
    std::optional<QDate> data_reserva;
    std::optional<QTime> hora_reserva;
};

// The company's tables in state 4 or 19 that hold no table sale open (8), pre-closed (21)
// or closed awaiting cleaning (15), by table number.
QList<MesaReserva> MesasReservaveis(db::Connection& conexao = db::mainConnection());

// The first missing field's message, empty when the reservation may be saved.
QString ValidaReserva(const MesaReserva& reserva);

inline const QString kMesaOcupadaReserva =
    QStringLiteral("Esta mesa foi aberta em outro terminal e não pode mais ser reservada!");
// Writes the reservation (state 19) or its clearing (`limpar`: state 4, fields emptied) of
// the table, only while no table sale is live on it; false (nothing written) otherwise.
bool GravaReserva(const MesaReserva& reserva, bool limpar, db::Connection& conexao = db::mainConnection());

class TfrmControleMesaReservar : public QDialog {
    Q_OBJECT
public:
    // `nro_mesa` is not used: every table that can be reserved is offered.
    TfrmControleMesaReservar(QWidget* owner, int nro_mesa);
    void Salvar();
    void Limpar();

    QList<MesaReserva> mesas;
    QComboBox* cbMesa = nullptr;
    QLabel* lbSituacao = nullptr;
    QLineEdit* edNome = nullptr;
    QLineEdit* edData = nullptr;     // dd/MM/yyyy
    QLineEdit* edHora = nullptr;     // HH:mm
    QLineEdit* edTelefone = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btLimpar = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostraMesa();
    void editando();
    bool editando_ = false;
    bool mostrando_ = false;
};

// ---- people ----

struct PessoasVenda {
    int nro_pessoas = 1;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    QString cpf_cliente;
    int id_cliente = 0;
};
PessoasVenda CarregaPessoasVenda(int id_venda, int id_empresa, db::Connection& conexao = db::mainConnection());
void GravaPessoasVenda(int id_venda, int id_empresa, const PessoasVenda& p,
                       db::Connection& conexao = db::mainConnection());
struct ClienteMesa {
    QString nome;
    QString cpf;
};
std::optional<ClienteMesa> BuscaClienteMesa(int id_cliente, db::Connection& conexao = db::mainConnection());

class TfrmControleMesaPessoas : public QDialog {
    Q_OBJECT
public:
    TfrmControleMesaPessoas(QWidget* owner, int id_venda, int id_empresa);
    void ClienteExit();
    void PesquisaCliente();
    void Salvar();

    CampoNumero* edPessoas = nullptr;
    CampoNumero* edCouvertM = nullptr;
    CampoNumero* edCouvertF = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLineEdit* edCpf = nullptr;
    QPushButton* btPesquisa = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void salva();
    int idVenda_;
    int idEmpresa_;
    bool carregando_ = false;
};

// ---- kitchen choice ----

struct ItemImpressaoCozinha {
    int ordem_item = 0;
    int nro_item = 0;
    QString descricao_item;
    QString observacao;
    double qtdevenda = 0;
    double quantidade_impressao = 0;
    int ite_013 = 0;
    QString ite_011 = QStringLiteral("N");  // "Imprimir"
    QString ite_008 = QStringLiteral("N");  // printed
    QString ite_008_lido = QStringLiteral("N");  // printed, as the row said when it was read
    bool b_producao = true;
    bool b_entregue = false;
};

// The sale's items outside states 0 to 3 in item order, ticked when not printed yet.
QList<ItemImpressaoCozinha> CarregaImpressaoCozinha(int id_venda, db::Connection& conexao = db::mainConnection());
// The launch list's live rows the same way.
QList<ItemImpressaoCozinha> ImpressaoCozinhaDoLancamento(const LancamentoMesa& lancamento);
// The changed rows handed back written to the sale in one transaction: observation, quantity to
// print, sector, the two flags, and back to production's first view. Under the sale's lock and
// only into an open sale (GravaComVendaTravada): false, its refusal shown, nothing written. A
// row the kitchen printed since it was read, or a pass holds now, is left as it is (never put
// in the queue again), and the user is told which.
bool GravaImpressaoCozinha(int id_venda, const QList<ItemImpressaoCozinha>& itens,
                           db::Connection& conexao = db::mainConnection());
// The rows handed back copied into the launch list by item number.
void CopiaImpressaoCozinhaLancamento(const QList<ItemImpressaoCozinha>& itens, LancamentoMesa& lancamento);

class TfrmControleMesaImpressaoCozinha : public QDialog {
    Q_OBJECT
public:
    // `temporario`: the rows come from `lancamento` (items still being launched).
    TfrmControleMesaImpressaoCozinha(QWidget* owner, int id_venda, bool temporario, const LancamentoMesa* lancamento);
    int Tag() const { return result() == QDialog::Accepted ? 1 : 0; }
    // The rows changed here, each back to production (b_producao true, b_entregue false).
    QList<ItemImpressaoCozinha> itens() const;
    // Ticking "Imprimir" sets the item not printed, so it prints again.
    void MarcaImprimir(int linha, bool imprimir);

    QTableWidget* grItens = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

private:
    QList<ItemImpressaoCozinha> itens_;
    QList<ItemImpressaoCozinha> originais_;
    bool montando_ = false;
};

}  // namespace qvx::restaurante
