#pragma once
// What the touch ordering screen decides and writes without its window: the map of every
// table (free ones too) and open tab with its item counts, the actions a row allows, the
// opening from the identification dialog and the launch of a batch from the insertion
// screen, followed by the print station's pass.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "sales/venda.h"
#include "shell/db/connection.h"

class QWidget;

namespace qvx::restaurante {

struct LinhaMapaTouch {
    int nro_mesa = 0;
    int id_mesa = 0;   // 0 for a tab
    int id_venda = 0;  // 0: a table without a sale
    int status = 0;    // the table's state without a sale; 15 awaiting cleaning; else the sale's
    QString nro_nome_mesa;
    QString obs_mesa;
    double valor_venda = 0;
    QString tipo_venda;  // "M" or "C"
    int nro_itens = 0;
    int nro_itens_cacelados = 0;
    int id_garcom_abertura = 0;
};

// Every table of the company in state 4 or 19 with its open, pre-closed or awaiting
// sale, then every such tab; by kind and number.
std::vector<LinhaMapaTouch> CarregaMapaTouch(db::Connection& conexao = db::mainConnection());

struct AcoesTouch {
    bool abrir = false;
    bool inserirItem = false;
    bool cancelarItem = false;
    bool preFechar = false;
    bool fechar = false;
    bool transferirMesa = false;
    bool transferirItem = false;
    bool pagamentoAntecipado = false;
    bool reabrir = false;
    bool cancelarVenda = false;
    bool titulo = false;
    bool liberar = false;
    bool operator==(const AcoesTouch&) const = default;
};

// The actions of the current row by its state (4 or 19 free or reserved, 8 open, 15
// awaiting cleaning, 21 pre-closed); nothing on an empty map.
AcoesTouch RegrasAcoesTouch(bool mapaVazio, int status, bool mesa, bool itens);

// Opens the table (`id_mesa`, map state `status`) or the tab `comanda` after the
// identification dialog in opening mode; returns the new sale and its waiter, nothing
// when cancelled or refused.
struct AberturaTouch {
    int id_venda = 0;
    int id_garcom = 0;
};
std::optional<AberturaTouch> AbreVendaTouch(QWidget* owner, const QString& tipo, int comanda, int id_mesa,
                                            int status);

// The launch of "Inserir item": the waiter (asked in waiter mode when the sale type's key
// wants one and none came with the call, else the opening's), the insertion screen opened
// by name, the batch written by GravaLoteItens (grouping by the sale type's key, new and
// grown lines queued), then the print pass at once, also when the screen was cancelled.
// True when a batch was written. With `destino` the batch is refused (nothing written) when
// the sale is no longer that table's or tab's open sale.
bool LancaItensTouch(QWidget* owner, int id_venda, const QString& tipo, int id_garcom,
                     const std::optional<DestinoVenda>& destino = std::nullopt);

// The table or tab of a row of the map.
DestinoVenda DestinoDaLinhaTouch(const LinhaMapaTouch& linha);

// The print station's pass run after a launch; by default the main window's timer entry.
// Tests put their own in.
std::function<void()>& PasseFilaTouch();

}  // namespace qvx::restaurante
