#pragma once
// Advance payments of an open table or tab (venda_pag_antecipado) without their windows: the
// sale's active payments and totals, the checks of a new one, and the two writes, each one
// transaction under the sale's row lock: a payment with its cash line (the line it points to
// is the one posted for it), and its cancellation with the reversal of that line. Another
// terminal's payment, closing or cancellation meanwhile is seen under the lock, so the sale
// is never paid beyond its total and a payment is never reversed twice.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qvx::restaurante {

// A payment refused at the moment of writing; the message is to be shown, nothing was written.
class RecusaPagamentoAntecipado : public std::runtime_error {
public:
    explicit RecusaPagamentoAntecipado(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

inline const QString kPagamentoSuperiorVenda =
    QStringLiteral("Não é possível fazer esse pagamento pois ele é superior ao valor da venda!");

struct PagamentoAntecipado {
    int id = 0;  // id_venda_pag_antecipado
    int id_formapgto = 0;
    QString for_002;
    double valor = 0;
    QDateTime data_hora;
    QString observacao;
    QString responsavel;  // usu_002
    int id_caixa = 0;
    int id_caixaitem = 0;
};

// The sale's active payments in key order.
QList<PagamentoAntecipado> PagamentosAntecipados(int id_venda);

struct TotaisPagamentoAntecipado {
    QString descricao;  // table name, "COMANDA <n>", else "VENDA"
    double valor_venda = 0;
    double total_antecipado = 0;
    double valor_maximo() const;
};
TotaisPagamentoAntecipado TotaisAntecipados(int id_venda);


// "Salvar"'s checks in their order: the value, the most still to pay, the form.
std::optional<QString> VerificaPagamentoAntecipado(double valor, double valor_maximo, int id_formapgto);

struct NovoPagamentoAntecipado {
    int id_venda = 0;
    int id_formapgto = 0;
    double valor = 0;
    QString observacao;
    int id_usuario = 0;
    int id_caixa = 0;  // the terminal's open cash session
};

// Posts the cash line and the payment row pointing at it, as one transaction, after checking
// under the sale's lock that the sale is open (8 or 21), the value still fits its total less
// the active payments, no closing of it is under way (kVendaSendoEncerrada) and the cash
// session is open; else RecusaPagamentoAntecipado. Returns
// the new row's id.
int GravaPagamentoAntecipado(const NovoPagamentoAntecipado& p);

// Cancels the active payment `id`: the reversal of its cash line into `id_caixa_atual`, the
// session of the terminal that gives the money back (0: the line's own session, when open),
// and state 2 with `id_usuario`, as one transaction. A drawer that does not hold the cash
// given back refuses it (RecusaPagamentoAntecipado naming the figure).
// False, nothing written, when the payment is no longer active, its sale no longer open (a
// closing counted it) or the reversal cannot be posted; RecusaPagamentoAntecipado
// (kVendaSendoEncerrada) while the sale's closing is under way.
bool ExcluiPagamentoAntecipado(int id, int id_usuario, int id_caixa_atual);

}  // namespace qvx::restaurante
