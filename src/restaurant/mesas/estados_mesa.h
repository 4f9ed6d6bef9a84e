#pragma once
// The state operations of a table or tab sale: opening, pre-closing, closing, reopening,
// releasing and cancelling. Each one applies only from the state it starts from, checked
// by the statement that changes the sale, so a sale another terminal changed meanwhile
// keeps its state and the caller gets a message and refreshes its map.

#include <QString>
#include <functional>

#include "restaurant/fechamento/antecipados_venda.h"
#include "shell/db/connection.h"

class QWidget;

namespace qvx::restaurante {

inline const QString kVendaJaAtiva = QStringLiteral("Impossível abrir a venda. A venda já encontra-se ativa!");
inline const QString kSituacaoVendaMudou =
    QStringLiteral("A situação desta venda foi alterada em outro terminal. O mapa foi atualizado.");

// What the opening records of the people at the table, when the screen asked (the touch
// ordering's identification dialog): couverts, people and the waiter who opened it.
struct PessoasAbertura {
    int nro_pessoas = 0;   // 0: not given
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    int id_garcom = 0;     // 0: none
};

// Opens the sale of a table ("M", `id_mesa`) or a tab (any other type, `comanda`). A
// reserved table (map state 19) asks first; a live sale of the table or tab refuses with
// kVendaJaAtiva, also when another terminal opens it at the same moment. The reservation
// of the table is cleared in the same transaction as the sale is written. Returns the new
// sale, 0 when nothing was opened.
int AbreVendaMesa(const QString& tipo, int comanda, int id_mesa, int situacaoMapa,
                  db::Connection& conexao = db::mainConnection(), const PessoasAbertura& pessoas = {});

// Prints a sale's pre-bill (`imprime`) and sets it pre-closed (21) once the pre-bill
// printed: `imprime` hands it and calls `aoImprimir` on the window's thread when its printer
// confirmed it, which may be after the call returned (the cash printer is served beside the
// window). Only an open or pre-closed sale: otherwise kSituacaoVendaMudou and false. A
// pre-bill that did not print (`imprime` false, or a failure told later by the printing)
// leaves the sale as it was. True when the pre-bill was handed (or, with no `imprime`, the
// sale is pre-closed).
using ImprimePreConta = std::function<bool(int id_venda, std::function<void()> aoImprimir)>;
bool PreFechaVendaMesa(int id_venda, const ImprimePreConta& imprime);

// What the closing does before the closing screen: the sale must be open or pre-closed
// and hold a live item ("Esta venda não possui itens!"); then the total is recomputed. True
// when the closing screen may open now. With `exigePreFechamento` a sale not yet pre-closed
// gets its pre-bill first and the closing waits for it: false is returned, and once the
// pre-bill printed (state 21, as PreFechaVendaMesa) the total is recomputed and
// `abreFechamento` runs (on the window's thread) to open the screen; a pre-bill that fails
// leaves the sale open, the failure told by the printing, and no closing opens.
bool PreparaFechamentoMesa(int id_venda, bool exigePreFechamento, const ImprimePreConta& imprime,
                           std::function<void()> abreFechamento = {});

// Opens the closing screen of the sale by name; true when it was confirmed.
bool AbreFechamentoMesa(int id_venda, QWidget* owner);

// A pre-closed sale back to open, after "A <mesa|comanda> encontra-se fechada, deseja
// reabrir a <mesa|comanda> selecionada?". `guarda` is the password check (true: go on).
bool ReabreVendaMesa(int id_venda, const QString& tipo, const std::function<bool()>& guarda = {});

// A closed sale awaiting cleaning leaves the map, after "Deseja liberar esta <mesa|comanda>?".
bool LiberaVendaMesa(int id_venda, const QString& tipo);

// Cancels an open or pre-closed sale: refused with an active advance payment; after
// "Deseja cancelar esta mesa?" a sale that never had an item is deleted, any other is
// cancelled with its justification (`guarda` gives the confirming user, false: stop).
// `pergunta` is the screen's own question.
bool CancelaVendaMesa(int id_venda, const std::function<bool(int& idUsuario)>& guarda,
                      const QString& pergunta = QStringLiteral("Deseja cancelar esta mesa?"));

// Deletes the open sale (8) that a screen opened and left without an item or an advance: an
// empty open sale would only hold the cash closing back. Never waits: a sale another
// terminal holds (it is filling it) or that got an item or an advance meanwhile stays,
// silently. True when the sale was deleted. Its number is not handed out again
// (fn_novo_id_travado, db/0771).
bool DescartaVendaAbertaVazia(int id_venda, db::Connection& conexao = db::mainConnection());

}  // namespace qvx::restaurante
