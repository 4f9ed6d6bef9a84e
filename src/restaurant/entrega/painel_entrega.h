#pragma once
// What the delivery board decides without its window: the company's delivery orders in one
// query, the three counts of its state selector, the state filter and the search over the
// loaded rows, the colour of a row by its age, the customer search, and the checks before a
// new order is opened for a customer.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qvx::restaurante {

// The board's states: in the kitchen, on the road, scheduled.
inline constexpr int kEntregaEmProcesso = 8;
inline constexpr int kEntregaEmTransito = 6;
inline constexpr int kEntregaAgendada = 19;

struct LinhaPainelEntrega {
    int id_venda = 0;
    int nro_venda = 0;
    QString nome_cliente;
    QString data_pedido, hora_pedido;    // ven_004, the time of ordering: "dd/mm/yyyy", "hh:mi"
    std::optional<int> minutos;          // whole minutes since ordering
    std::optional<int> minutos_saida;    // since the driver left; none before
    QString minutos_desc, minutos_saida_desc;  // 'HH24:MI'
    int sit_001 = 0;
    QString nome_entregador;
    QString hora_saida;  // "hh:mi" the driver left, empty before
    QString retirada_balcao;  // "SIM" for a pick-up at the counter
    double valor_venda = 0;
    QString telefone1, telefone2, celular1, celular2, celular3;
    QDate data_agendamento;
    QString hora_agendamento;
    QString observacao;
    QString cep_003;
};

// qrVendaDelivery: the login company's delivery orders, by scheduled day then order number.
// The server formats the times shown, so a row costs no date parsing here.
QList<LinhaPainelEntrega> CarregaPainelEntrega();

struct ContagemEntrega {
    int em_processo = 0;
    int em_transito = 0;
    int agendadas = 0;
};
ContagemEntrega ContaEntregas();
// The same counts from the rows the board loaded (they hold every order of the three states).
ContagemEntrega ContaEntregas(const QList<LinhaPainelEntrega>& linhas);
// "EM PROCESSO (2)", "EM TRÂNSITO (1)", "EM AGENDAMENTO (0)".
QString LegendaSituacaoEntrega(int situacao, int quantidade);

// The rows of one state whose upper-cased customer name, or any phone, holds the typed text
// (matched as typed: no character of it is a wildcard).
QList<LinhaPainelEntrega> FiltraPainelEntrega(const QList<LinhaPainelEntrega>& linhas, int situacao,
                                              const QString& busca);

enum class CorEntrega { Zebra, Verde, Amarelo, Vermelho, Azul };
// A pick-up is blue whatever its age; otherwise by minutes: 45 and more red, from 30 yellow,
// from 15 green, below (or none, as an order not yet left in departure mode) grey.
CorEntrega CorLinhaEntrega(bool retirada, std::optional<int> minutos);
QColor CorDeFundoEntrega(CorEntrega cor);

// A customer of the search (qrBuscaCliente).
struct ClienteEntrega {
    int cli_001 = 0;
    QString nome, telefone1, telefone2, celular1, celular2, celular3, endereco, endereco_numero, complemento, bairro,
        cidade, cep;
    int status = 0;
    QString obs_bloqueio;
};
// BuscaCLiente: "T" (any case) the phones with their "-", " ", "(" and ")" removed, anything
// else the name; the text matched as typed anywhere in it. Active and blocked customers.
QList<ClienteEntrega> BuscaClientesEntrega(const QString& tipo, const QString& filtro);

// Before a new order for the customer: a blocked customer's refusal, or the question when he
// already has a delivery in 4, 6, 8 or 19. Nothing found: the customer is not there.
struct VerificacaoClienteEntrega {
    bool encontrado = false;
    std::optional<QString> recusa;
    std::optional<QString> pergunta;
    QString nome;
};
VerificacaoClienteEntrega VerificaClienteEntrega(int id_cliente);

// A postal code stored as its eight digits shown as "01001-000"; any other text as stored.
QString CepComMascara(const QString& cep);

inline const QString kEntregaRetiradaBalcao = QStringLiteral("Esta venda foi marcada para retirada no balcão!");

}  // namespace qvx::restaurante
