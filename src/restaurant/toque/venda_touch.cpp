/*
 * Drives the touch sale from the map of tables and tabs to the writing of items. CarregaMapaTouch
 * lists what can be opened or is in progress, RegrasAcoesTouch decides which actions a row's
 * status allows, and DestinoDaLinhaTouch turns a row into the destination of a batch.
 * AbreVendaTouch opens a sale and returns its id with the waiter, which LancaItensTouch can take
 * to avoid asking again. That function collects the entries from the registered insertion screen,
 * writes them through GravaLoteItens and then runs the replaceable queue pass.
 */
#include "restaurant/toque/venda_touch.h"

#include <QDialog>

#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/toque/frm_venda_touch_abertura.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"

namespace qvx::restaurante {
namespace {

// Two halves share one column layout: tables first (ordem 0), kept by the left join even without a
// sale, then tabs (ordem 1), which exist only as sales and so have no table id. Status 15 is not
// stored: it is made up for a sale with sit_001 = 1 and ven_015 = 1. The lateral counts separate
// items in state 4 from those in state 2, per sale, without multiplying the sale's row. A new
// column must go into both halves and into the reading loop.
const QString kSqlMapaTouch = QStringLiteral(R"(
select 0 as ordem, m.mes_003, m.mes_001, v.ven_001,
  case when v.ven_001 is null then m.sit_001 when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end,
  left(trim(concat(m.mes_003, ' ', v.ven_027)), 100), v.ven_027, coalesce(v.ven_009, 0), coalesce(v.ven_024, 'M'),
  coalesce(i.vivos, 0), coalesce(i.cancelados, 0), coalesce(v.id_garcom_abertura, 0)
from mesa m
left join venda v on v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 and v.ven_024 = 'M'
  and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1))
left join lateral (select count(*) filter (where x.sit_001 = 4) as vivos,
    count(*) filter (where x.sit_001 = 2) as cancelados
  from vendaitem x where x.ven_001 = v.ven_001 and x.emp_001 = v.emp_001) i on true
where m.emp_001 = :emp and m.sit_001 in (4, 19)
union all
select 1, v.ven_026, null, v.ven_001, case when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end,
  left(trim(concat(v.ven_026, ' ', v.ven_027)), 100), v.ven_027, coalesce(v.ven_009, 0), v.ven_024,
  coalesce(i.vivos, 0), coalesce(i.cancelados, 0), coalesce(v.id_garcom_abertura, 0)
from venda v
left join lateral (select count(*) filter (where x.sit_001 = 4) as vivos,
    count(*) filter (where x.sit_001 = 2) as cancelados
  from vendaitem x where x.ven_001 = v.ven_001 and x.emp_001 = v.emp_001) i on true
where v.emp_001 = :emp and v.ven_024 = 'C' and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1))
order by 1, 2, 4
)");

}  // namespace

std::vector<LinhaMapaTouch> CarregaMapaTouch(db::Connection& conexao)
{
    const db::Result r = conexao.exec(kSqlMapaTouch, {{QStringLiteral("emp"), RecProj.iEmp}});
    std::vector<LinhaMapaTouch> linhas;
    linhas.reserve(size_t(r.rowCount()));
    // Column 0 serves only the ordering, so reading starts at column 1.
    for (int i = 0; i < r.rowCount(); ++i) {
        LinhaMapaTouch l;
        l.nro_mesa = r.value(i, 1).toInt();
        l.id_mesa = r.value(i, 2).toInt();
        l.id_venda = r.value(i, 3).toInt();
        l.status = r.value(i, 4).toInt();
        l.nro_nome_mesa = r.text(i, 5);
        l.obs_mesa = r.text(i, 6);
        l.valor_venda = r.value(i, 7).toDouble();
        l.tipo_venda = r.text(i, 8);
        l.nro_itens = r.value(i, 9).toInt();
        l.nro_itens_cacelados = r.value(i, 10).toInt();
        l.id_garcom_abertura = r.value(i, 11).toInt();
        linhas.push_back(l);
    }
    return linhas;
}

AcoesTouch RegrasAcoesTouch(bool mapaVazio, int status, bool mesa, bool itens)
{
    AcoesTouch a;
    // With no row selected the status means nothing, so every action stays as AcoesTouch starts
    // it.
    if (mapaVazio)
        return a;
    switch (status) {
    case 4:
    case 19:
        a.abrir = true;
        break;
    // Item actions also depend on what the sale holds: a tab with items can cancel one, but
    // transferring needs a table, so transferirItem stays off for it.
    case 8:
        a.inserirItem = a.preFechar = a.fechar = a.pagamentoAntecipado = a.cancelarVenda = a.titulo = true;
        a.cancelarItem = itens;
        a.transferirMesa = mesa;
        a.transferirItem = mesa && itens;
        break;
    // The status made up by the map's query; releasing is the sole action it offers.
    case 15:
        a.liberar = true;
        break;
    // No inserting or transferring in this state: the sale has to be reopened first.
    case 21:
        a.fechar = a.reabrir = a.cancelarVenda = a.titulo = true;
        break;
    default:
        break;
    }
    return a;
}

// Each refusal along the way (the reservation question, the opening dialog, the opening itself)
// returns nullopt, and the sale is created only in the last step.
std::optional<AberturaTouch> AbreVendaTouch(QWidget* owner, const QString& tipo, int comanda, int id_mesa, int status)
{
    const bool mesa = tipo == QLatin1String("M");
    if (mesa && status == 19 && !perguntarSimNao(QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")))
        return std::nullopt;
    // Owned here because its fields are read after the modal run ends, the waiter even after the
    // sale is opened; every return destroys it.
    std::unique_ptr<TfrmVendaTouchAbertura> d(TfrmVendaTouchAbertura::Create(
        owner, LerConfigMesaBool(ConfigMesa::GarcomLancaItem, tipo), LerConfigMesaBool(ConfigMesa::Couvert, tipo),
        TfrmVendaTouchAbertura::Abertura));
    if (!d || executarModal(*d) != QDialog::Accepted)
        return std::nullopt;
    PessoasAbertura pessoas{d->qtd_pessoas, d->qtd_couvert_m, d->qtd_couvert_f, d->id_garcom};
    // The reservation was asked above; the opening itself checks the live sale again, so
    // two terminals that open one table at once get one sale and one refusal.
    const int id = AbreVendaMesa(tipo, comanda, id_mesa, 0, db::mainConnection(), pessoas);
    if (id <= 0)
        return std::nullopt;
    return AberturaTouch{id, d->id_garcom};
}

// Exactly one of the two numbers is filled: tab 37 gives {"C", 0, 37}, while a table is identified
// by its id rather than by the number shown on the map.
DestinoVenda DestinoDaLinhaTouch(const LinhaMapaTouch& linha)
{
    if (linha.tipo_venda == QLatin1String("M"))
        return {QStringLiteral("M"), linha.id_mesa, 0};
    return {QStringLiteral("C"), 0, linha.nro_mesa};
}

bool LancaItensTouch(QWidget* owner, int id_venda, const QString& tipo, int id_garcom,
                     const std::optional<DestinoVenda>& destino)
{
    // The waiter is settled in steps: the id passed in, then a question if the configuration
    // demands one, then whoever opened the sale. Cancelling the question ends the launch before
    // any screen opens.
    if (id_garcom <= 0 && LerConfigMesaBool(ConfigMesa::GarcomLancaItem, tipo)) {
        std::unique_ptr<TfrmVendaTouchAbertura> d(
            TfrmVendaTouchAbertura::Create(owner, true, false, TfrmVendaTouchAbertura::Garcom));
        if (!d || executarModal(*d) != QDialog::Accepted)
            return false;
        id_garcom = d->id_garcom;
    }
    if (id_garcom <= 0) {
        const db::Result r = db::mainConnection().exec(
            QStringLiteral("select coalesce(id_garcom_abertura, 0) from venda where ven_001 = :venda and emp_001 = :emp"),
            {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
        // May still be 0 when the sale is not found or records no waiter; the batch then goes on
        // with 0.
        id_garcom = r.rowCount() ? r.value(0, 0).toInt() : 0;
    }
    LoteItens lote;
    lote.id_venda = id_venda;
    lote.id_garcom = id_garcom;
    lote.agrupar_itens_iguais = LerConfigMesaBool(ConfigMesa::AgruparItensIguais, tipo);
    lote.enfileirar = true;
    lote.destino = destino;
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmVendaTouchInsercao"), owner,
        {{QStringLiteral("id_venda"), id_venda}, {QStringLiteral("id_garcom"), id_garcom}}, QStringLiteral("Inserir Itens"),
        [&](QDialog& d) {
            // The screen is opened by name, so its entries are reached through the ItensInseridos
            // interface. They are copied while the dialog exists; a dialog without that interface
            // leaves the batch empty and nothing is written.
            if (const auto* inseridos = dynamic_cast<const ItensInseridos*>(&d)) {
                lote.itens = inseridos->cdsItensInseridos();
                lote.opcionais = inseridos->cdsOpcionaisInseridos();
            }
        });
    // The order of the tests guards the write: GravaLoteItens is reached only for an accepted
    // screen with at least one entry.
    const bool gravado = r && *r == QDialog::Accepted && !lote.itens.isEmpty() && GravaLoteItens(lote);
    // Runs once the insertion screen has been tried, even if it was cancelled or the write failed.
    // An empty function is skipped, as calling it would throw.
    if (PasseFilaTouch())
        PasseFilaTouch()();
    return gravado;
}

// Returned by reference so that the pass can be replaced or emptied from outside; the static keeps
// one copy for the whole program. The default does nothing while there is no main menu.
std::function<void()>& PasseFilaTouch()
{
    static std::function<void()> passe = [] {
        if (frmMenu)
            frmMenu->TmImpMobileTimer();
    };
    return passe;
}

}  // namespace qvx::restaurante
