#pragma once
// The kitchen ticket: the rows of one production order turned into receipt text in the
// printer component's tag language. A plain function over plain values, so that the text
// is checked without a database or a printer.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "sales/cota_fracionado.h"

namespace qvx::restaurante {

struct IngredienteTicket {
    QString descricao;
    QString unidade;  // uni_003
    double quantidade = 0;
};

// One item of the ticket, as the kitchen query reads it.
struct ItemTicketCozinha {
    int item = 0;
    QString produto;     // with the size's name in parentheses for an item sold by size
    QString quantidade;  // "1/2", "1/3", "1/4" for a fraction, else the quantity to print
    int item_fracionado = 0;
    QList<IngredienteTicket> ingredientes;
    QStringList extras;  // "OBS.: ..." and "OPC.: ..." lines
};

struct ClienteTicket {
    QString nome;
    QString rua;
    QString bairro;
};

struct TicketCozinha {
    QString mesa_delivery;  // table name, "DELIVERY", "COMANDA n" or "VENDA"
    QString tipo_venda;     // ven_024
    QString nome_mesa;      // ven_027, the table's or tab's title
    int nro_venda = 0;
    QString garcom;         // "GARÇOM: name" or empty
    bool b_taxa_entrega = false;
    QDate data_agendamento;
    QTime hora_agendamento;
    std::optional<ClienteTicket> cliente;
    QList<ItemTicketCozinha> itens;
};

struct OpcoesTicketCozinha {
    int colunas = 48;           // COLUNAS of the place's profile; 0 or less prints at 48
    bool expandido = false;     // ckImpressaoProducaoExpandido: 24 columns in large type
    bool endereco_cliente = false;
    QString data_hora;          // "dd/mm/yyyy hh:nn", one value for the whole ticket
};

// The columns a ticket is laid out in when the profile gives none.
inline constexpr int kColunasTicketPadrao = 48;
inline constexpr int kColunasTicketExpandido = 24;

QString MontaTicketCozinha(const TicketCozinha& ticket, const OpcoesTicketCozinha& opcoes);

}  // namespace qvx::restaurante
