#pragma once
// The table and tab map: every table and tab of the company that is open, pre-closed,
// awaiting cleaning or reserved, read in one statement per refresh and filtered to the
// screen's mode in memory.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "shell/db/connection.h"

namespace qvx::restaurante {

struct LinhaMapa {
    int nro_mesa = 0;       // the table's number, or the tab's
    int id_mesa = 0;        // 0 for a tab
    int id_venda = 0;       // 0: a reserved table without a sale
    QString descricao_mesa; // the table's name (with the reservation time), or "COMANDA n"
    int status = 0;         // the table's state without a sale, 15 awaiting cleaning, else the sale's
    QString desc_status;
    int cod_venda = -1;
    QString nro_nome_mesa;  // number and title (or reservation name)
    QString obs_mesa;
    QString nome_reserva, telefone_reserva;
    QString data_reserva, hora_reserva;
    QDateTime data_abertura;
    int nro_pessoas = 0, nro_couvert_m = 0, nro_couvert_f = 0;
    QString cpf_cliente;
    double valor_venda = 0;
    double valor_antecipado = 0;
    double valor_pendente = 0;
    QString tipo_venda;     // "M" or "C"
};

// The map of the login company, ordered by number, a table before the tab of its number.
std::vector<LinhaMapa> CarregaMapa(db::Connection& conexao = db::mainConnection());

// The rows of one mode ("M" tables, "C" tabs), in the map's order.
std::vector<LinhaMapa> FiltraMapa(const std::vector<LinhaMapa>& mapa, const QString& tipoVenda);

// The index of the row with the number and type, if any.
std::optional<size_t> LocalizaLinhaMapa(const std::vector<LinhaMapa>& linhas, int nroMesa, const QString& tipoVenda);
// The index of the row of a sale, if any.
std::optional<size_t> LocalizaVendaMapa(const std::vector<LinhaMapa>& linhas, int idVenda);

// The company's first and last tab number (0 when not set).
struct IntervaloComandas {
    int inicio = 0;
    int fim = 0;
};
IntervaloComandas LeIntervaloComandas(db::Connection& conexao = db::mainConnection());

// The id of the active table with the number typed by the staff, if any.
std::optional<int> MesaAtivaPorNumero(int numero, db::Connection& conexao = db::mainConnection());

}  // namespace qvx::restaurante
