#pragma once
// The ribbon of the main window as data: its tabs in order, and every command with its
// tab, group, caption, control name and the screen it opens with its arguments. The main
// window builds its ribbon from this table, and the table is what tests walk.

#include <QList>
#include <QString>

#include "shell/screens/screen_registry.h"

namespace qvx {

struct RibbonTab {
    QString name;     // objectName of the tab page
    QString caption;  // "1 - Vendas"
};

struct RibbonCommand {
    // What a command does besides opening its screen.
    enum class Kind {
        Screen,       // opens `screen` with `args`
        CounterSale,  // "Balcão": the touch counter sale or the counter sale, by the terminal setting
        Settings,     // opens `screen`, then refreshes the company row and the layout
        Exit          // closes the main window
    };

    QString tab;      // caption of its tab
    QString group;    // caption of its group
    QString caption;  // text of the button (or of the drop-down entry)
    QString name;     // objectName of the button or entry
    QString screen;   // registry name
    ScreenArgs args = {};
    Kind kind = Kind::Screen;
    QString menu = {};  // caption of the drop-down the entry belongs to; empty for a button
};

const QList<RibbonTab>& ribbonTabs();
const QList<RibbonCommand>& ribbonCommands();

// Screens chosen by "Balcão".
inline const QString kTelaVendaBalcao = QStringLiteral("TfrmVendaBalcao");
inline const QString kTelaVendaBalcaoTouch = QStringLiteral("TfrmVendaBalcaoTouch");
// Screens the cash panel opens.
inline const QString kTelaCaixaAberturaFechamento = QStringLiteral("TfrmCaixaAberturaFechamento");
inline const QString kTelaCaixaStatus = QStringLiteral("TfrmCaixaStatus");

inline const QString kAbaVendas = QStringLiteral("1 - Vendas");
inline const QString kAbaRelatorios = QStringLiteral("6 - Relatórios");
inline const QString kAbaGraficos = QStringLiteral("7 - Gráficos");

}  // namespace qvx
