#pragma once
// What the units of the table screen share (TfrmControleMesa: its building and layout, the
// map, the item grid with its actions, the state operations, the keyboard): its title in
// messages, the terminal's switches it reads and the columns of its item statement.

#include <QString>

#include "restaurant/mesas/mapa_mesas.h"
#include "sales/venda.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::restaurante {

inline const QString kControleMesaTitulo = QStringLiteral("Controle de Mesas / Comandas");

inline bool controleMesaConfig(const char* chave)
{
    return LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), false);
}

// Columns of the item statement: the entry time is shown on request, `ordem` tells an item
// (0) from its observation (1) and add-on (2) rows.
inline constexpr int kColunaDataHoraControleMesa = 5;
inline constexpr int kColunaOrdemControleMesa = 7;
inline constexpr int kColunaDescontoControleMesa = 8;
inline constexpr int kColuna70pcControleMesa = 9;

// The table or tab of a row of the map.
inline DestinoVenda destinoDaLinha(const LinhaMapa& l)
{
    if (l.tipo_venda == QLatin1String("C"))
        return {QStringLiteral("C"), 0, l.nro_mesa};
    return {QStringLiteral("M"), l.id_mesa, 0};
}

// The row chosen before a modal step (a password, a question, a dialog) still names the
// table's open sale: the map refreshes while the step is open and another terminal may have
// closed, moved or joined it. Says so (kVendaDestinoAlterada) when it does not.
bool vendaAindaDaLinha(const LinhaMapa& l);

}  // namespace qvx::restaurante
