#pragma once
// The sale row (venda): its creation with the company's next number, the open sale of a
// terminal, the running total, the receipt number and the removal of an empty sale.

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "shell/db/connection.h"
#include "shell/postings/cancela_venda.h"

#include "shell/situacao_venda.h"
#include "shell/tipo_venda.h"

namespace qvx {

struct NovaVenda {
    TipoVenda tipo = TipoVenda::Pdv;
    SituacaoVenda situacao = SituacaoVenda::EmDigitacao;
    int id_usuario = 0;    // usu_001_1; 0: the logged user
    int id_caixa = 0;      // id_caixa_abertura; 0: the cash session of the login state
    QString terminal;      // terminal_abertura; empty: this computer's name
    int cli_001 = 0;       // 0: anonymous (NULL)
    int id_vendedor = 0;   // 0: none (NULL)
    int id_orcamento = 0;  // 0: not made from a quote (NULL)
    int nro_venda = 0;     // ven_029; 0: the same number as the sale id
    bool numero_balcao = false;  // ven_029: the next counter-sale number (NovoNumeroVenda)
    bool numero_entrega_caixa = false;  // ven_029: the next delivery number of the cash session
    bool b_taxa_entrega = false;  // a delivery charging its fee (false: none, or a pick-up)
    int id_mesa = 0;       // ven_025, the table of a table sale; 0: none (NULL)
    int comanda = 0;       // ven_026, the tab number of a tab sale; 0: none (NULL)
    int nro_pessoas = 0;   // 0: not given (NULL)
    int id_garcom = 0;     // id_garcom_abertura; 0: none (NULL)
};

// Inserts the sale with ven_001 = the company's highest plus one (1 for its first sale),
// no two terminals taking the same number. Creation time and data_cadastro are the
// server's. A counter-sale number is taken under the same lock as the id, so two terminals
// never take one number either. Returns ven_001.
int InsereVenda(const NovaVenda& venda, db::Connection& conexao = db::mainConnection());

// The company's next counter-sale number: the ven_029 of its newest counter sale (by
// ven_001, any state) plus one; 1 for its first.
int NovoNumeroVenda(db::Connection& conexao = db::mainConnection());

// A delivery number counted per cash session: 1 + the highest ven_029 of the company's
// deliveries opened in that session; 1 for its first.
int NovoNumeroEntregaCaixa(int id_caixa, db::Connection& conexao = db::mainConnection());

inline const QString kVendaEmUsoOutroTerminal =
    QStringLiteral("Esta venda está sendo alterada em outro terminal. Aguarde um instante e tente novamente.");

inline const QString kVendaSendoEncerrada = QStringLiteral("Esta venda está sendo encerrada em outro terminal.");

inline const QString kVendaNaoAberta = QStringLiteral("A venda não está aberta!");

// kVendaNFCeAguardaSefaz and kVendaFechamentoAguarda: shell/postings/cancela_venda.h.

// Why nothing may be written into the sale's content (its items, add-ons, payments), taken
// after the writer's lock of the sale row and inside its transaction: the writer's hold
// against its closing, the sale's closing lock in shared mode without waiting, till the
// transaction ends (writers do not exclude one another; a closing holds it alone).
// kVendaSendoEncerrada when a closing holds it now; kVendaNFCeAguardaSefaz (naming the key)
// when its closing is recorded and its NFC-e waits for the authority; kVendaFechamentoAguarda
// when its closing is recorded with no document attempt; kVendaNaoAberta when the sale is no longer open (closed, cancelled, gone);
// nothing when the writer may write. Every routine that writes a sale's items or payments
// calls it, or one of the routines below, for each sale it touches.
std::optional<QString> RecusaEscritaVenda(int id_venda, db::Connection& conexao = db::mainConnection());

// The text of fn_recusa_escrita_venda's code, for a writer that took the hold inside its own
// statement; nothing for 0.
std::optional<QString> TextoRecusaEscritaVenda(int codigo, int id_venda, db::Connection& conexao = db::mainConnection());

// RecusaEscritaVenda as a yes or no: true when the writer may write.
bool TravaEscritaVenda(int id_venda, db::Connection& conexao = db::mainConnection());

// A writer's refusal (RecusaEscritaVenda), its text the one shown.
class EscritaVendaRecusada : public std::runtime_error {
public:
    explicit EscritaVendaRecusada(const QString& texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromStdString(what()); }
};

// A closing holds the sale: kVendaSendoEncerrada.
class VendaSendoEncerrada : public EscritaVendaRecusada {
public:
    VendaSendoEncerrada() : EscritaVendaRecusada(kVendaSendoEncerrada) {}
};

// The sale is no longer open: kVendaNaoAberta.
class VendaNaoAberta : public EscritaVendaRecusada {
public:
    VendaNaoAberta() : EscritaVendaRecusada(kVendaNaoAberta) {}
};

// RecusaEscritaVenda, throwing VendaSendoEncerrada, VendaNaoAberta, or EscritaVendaRecusada with
// the text of a recorded closing, when refused.
void ExigeEscritaVenda(int id_venda, db::Connection& conexao = db::mainConnection());

// The table or tab a screen or a waiter's batch meant a sale for: a table by its id
// (ven_025), a tab by its number (ven_026).
struct DestinoVenda {
    QString tipo;  // "M" or "C"
    int id_mesa = 0;
    int comanda = 0;
};

// The sale is still the open sale (8 or 21) of that table or tab: not closed, moved, joined
// into another, nor deleted and its number given to another table meanwhile.
bool VendaAbertaDoDestino(int id_venda, const DestinoVenda& destino, db::Connection& conexao = db::mainConnection());

inline const QString kVendaDestinoAlterada =
    QStringLiteral("A venda desta mesa foi alterada em outro terminal. Nada foi alterado.");

// Runs `gravar` in one transaction that holds the sale row's lock and the writer's hold
// against its closing (RecusaEscritaVenda). When another terminal holds the row, says
// kVendaEmUsoOutroTerminal; else the refusal's text (a closing holds it, the sale is no
// longer open); either way returns false with nothing written.
bool GravaComVendaTravada(int id_venda, const std::function<void()>& gravar,
                          db::Connection& conexao = db::mainConnection());

// GravaComVendaTravada that shows nothing: the refusal's text, or nothing when written.
std::optional<QString> GravaComVendaTravadaOuRecusa(int id_venda, const std::function<void()>& gravar,
                                                    db::Connection& conexao = db::mainConnection());

// GravaComVendaTravadaOuRecusa for a writer that answers with a value: the refusal raised as
// EscritaVendaRecusada (its text the one shown), nothing written. The point of sale's item,
// price and cancellation writers go through it, as the table's and the delivery's do.
void GravaNaVendaOuRecusa(int id_venda, const std::function<void()>& gravar,
                          db::Connection& conexao = db::mainConnection());

// The number (ven_029) of the live sale that holds the quote or platform order: one sale
// takes it (a cancelled or inactivated one lets it go); nothing when none holds it.
std::optional<int> VendaDoOrcamento(int id_orcamento, db::Connection& conexao = db::mainConnection());

// The refusal of a second sale for one quote or order, naming the sale that holds it.
QString TextoOrcamentoEmOutraVenda(int nro_venda, bool plataforma);

// The sale in state 0 that this terminal left open, whatever its type (the oldest when
// there are several).
std::optional<int> VendaAbertaDoTerminal(const QString& terminal);

// ven_009 = the live items' total + ven_008 - ven_007, stored by the server function
// fn_calcula_total_venda; returns the new total.
double AtualizaTotalVenda(int id_venda, db::Connection& conexao = db::mainConnection());

// The sale-level discount over the total, in percent; 0 when the total is 0.
double PercentualDescontoVenda(double ven_007, double ven_009);

// Gives the sale the company's next receipt number (1 for its first) and returns it.
int NovoNumeroCupom(int id_venda);

// Deletes the sale when it has no item row at all and `condicao` (SQL of the program over the
// sale `v`, empty: none) holds; true when it was deleted. A sale with items is cancelled
// instead (CancelaVenda). Never waits: a sale another terminal holds (it is writing its first
// item) or that got an item meanwhile stays, and false comes back without a message.
bool ExcluiVendaSemItens(int id_venda, const QString& condicao = {}, db::Connection& conexao = db::mainConnection());

}  // namespace qvx
