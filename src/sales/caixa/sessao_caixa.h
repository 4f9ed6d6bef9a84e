#pragma once
// Opening and closing a cash session in the database, and the checks around them. Each call
// takes its connection, so two terminals (two connections) can be set against each other.

#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <variant>

#include "sales/emissao/emissor_fiscal.h"
#include "shell/db/connection.h"

namespace qvx::caixa {

// Index of cbPeriodo and of periodo_abertura/periodo_fechamento.
enum Periodo { Manha = 0, Tarde = 1, Noite = 2 };
Periodo PeriodoDaHora(int hora);

// The terminal of the user's open session in the company, on any terminal; nothing when the
// user has none.
std::optional<QString> TerminalCaixaAbertoUsuario(db::Connection& c, int id_empresa, int id_usuario);

// "O caixa já encontra-se aberto!"
QString MensagemCaixaJaAberto();
// "O usuário já possui um caixa aberto no terminal <terminal> !"
QString MensagemUsuarioComCaixa(const QString& terminal);

struct NovaSessaoCaixa {
    int id_empresa = 0;
    int id_usuario = 0;  // who authorised the opening
    double valor_inicial = 0;
    int periodo = Manha;
    QString terminal;
    QString observacao;  // of the opening line
};

struct CaixaAberto {
    int id_caixa = 0;
};
struct Recusa {
    QString mensagem;
};
using ResultadoAbertura = std::variant<CaixaAberto, Recusa>;

// The session row and its opening line (item 1) in one transaction. The checks that the
// terminal (the company, when it shares one session) and the user have no open session run
// again under a lock of the company, so two terminals opening at once get one session.
ResultadoAbertura AbreSessaoCaixa(db::Connection& c, const NovaSessaoCaixa& sessao);

struct ValoresInformados {
    double dinheiro = 0, cartao = 0, cheque = 0, outros = 0, fiado = 0;
};

struct FechamentoSessaoCaixa {
    int id_empresa = 0;
    int id_caixa = 0;
    int id_usuario = 0;  // who authorised the closing
    int periodo = Manha;
    ValoresInformados valores;
    // The session's lines as the count was made on them (MarcaMovimentosCaixa); when set, a
    // session whose lines changed since is not closed (MovimentosAlteradosNoFechamento).
    std::optional<QString> marcaMovimentos;
};

// What identifies the session's lines and opening amount as they are now: another terminal's
// withdrawal, sale, cancellation or refund in it, or a closing undone, changes it.
QString MarcaMovimentosCaixa(db::Connection& c, int id_empresa, int id_caixa);

// The session's lines changed after the count was made on them: nothing is written.
class MovimentosAlteradosNoFechamento : public std::runtime_error {
public:
    MovimentosAlteradosNoFechamento();
    QString texto() const { return QString::fromStdString(what()); }
};

// A sale whose closing is recorded in the session and not concluded.
struct VendaFechamentoPendente {
    int id_venda = 0;
    int numero = 0;    // ven_029, as people know it
    QString terminal;  // where the sale was opened (its point of sale), else the session's
};

// A sale's closing is recorded in the session and not concluded (its fiscal document is
// being issued on some terminal, or the terminal died in it): the session is not closed,
// nothing is written. The text names the sale and its terminal.
class FechamentoVendaEmAndamento : public std::runtime_error {
public:
    explicit FechamentoVendaEmAndamento(VendaFechamentoPendente venda);
    const VendaFechamentoPendente& venda() const { return venda_; }
    QString texto() const { return QString::fromStdString(what()); }

private:
    VendaFechamentoPendente venda_;
};

// Closes the session with its balance (fn_saldo_caixa) and the counted amounts. False, and
// nothing written, when it is no longer open (another terminal closed it first);
// FechamentoVendaEmAndamento while a sale's closing with lines in it waits for its document.
// MovimentosAlteradosNoFechamento when `marcaMovimentos` is set and the lines no longer match.
// All checked under the session's row lock, which every writer of its lines shares.
bool FechaSessaoCaixa(db::Connection& c, const FechamentoSessaoCaixa& fechamento);

// A sale of the company still open (any state but 0 to 3), on any session or terminal.
struct VendaEmAberto {
    int id_venda = 0;
    QString responsavel;
    int mesa = 0;
    double valor = 0;
    QString tipo;               // "Mesa", "Balcão", "Comanda", "Delivery", "Outro"
    double pago_antecipado = 0; // active advance payments received (a delivery's plan once its closing is recorded)
};
QVector<VendaEmAberto> VendasEmAberto(db::Connection& c, int id_empresa);

// The refusal of a closing because of open sales, or nothing when they do not block it.
std::optional<QString> RecusaVendasEmAberto(const QVector<VendaEmAberto>& vendas, bool permiteVendaAberta,
                                            bool permiteVendaPagAntecipado);

// The session's NFC-e issued in contingency and not yet transmitted, each sale once.
QVector<VendaContingencia> VendasContingenciaPendentes(db::Connection& c, int id_caixa, int id_empresa);

}  // namespace qvx::caixa
