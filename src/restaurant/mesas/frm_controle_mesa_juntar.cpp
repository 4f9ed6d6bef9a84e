/*
 * Gathers the other open sales of one type and joins the ones the user ticks into a main sale.
 * Cria runs the query once and hands the list to the constructor, which draws one grid row per
 * sale and keeps the same list in vendas_. Confirming walks the grid and vendas_ side by side by
 * index, so the two must stay in the same order. The merge itself is JuntaVendas; the dialog is
 * accepted only when it reports the result as recorded, and otherwise stays open with its ticks.
 */
#include "restaurant/mesas/frm_controle_mesa_juntar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/itens/juncao_vendas.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

QList<VendaParaJuntar> VendasParaJuntar(int id_venda, const QString& tipo_venda)
{
    // The left join keeps sales that have no matching table row, which a tab needs. With type M
    // the label is the table's mes_002 followed by ven_027; with another type it is built from
    // ven_026, so ven_026 = 12 and ven_027 = 'Festa' give "COMANDA 12 Festa". The coalesces matter
    // because one null operand would turn the whole concatenation into null, and trim drops the
    // space left by an empty ven_027. The main sale is excluded, so it cannot be joined to itself.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select v.ven_001, trim(case when v.ven_024 = 'M' then coalesce(m.mes_002, '') || ' ' || "
                       "    coalesce(v.ven_027, '') else 'COMANDA ' || coalesce(v.ven_026::text, '') || ' ' || "
                       "    coalesce(v.ven_027, '') end), coalesce(v.ven_029, -1), v.dat_001_1, coalesce(v.ven_009, 0) "
                       "from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                       "where v.emp_001 = :emp and v.sit_001 = 8 and v.ven_024 = :tipo and v.ven_001 <> :venda "
                       "order by m.mes_003, v.ven_026, v.ven_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("tipo"), tipo_venda}, {QStringLiteral("venda"), id_venda}});
    QList<VendaParaJuntar> l;
    for (int i = 0; i < r.rowCount(); ++i)
        l.append({r.value(i, 0).toInt(), r.text(i, 1), r.value(i, 2).toInt(), r.value(i, 3).toDateTime(),
                  r.value(i, 4).toDouble()});
    return l;
}

TfrmControleMesaJuntar* TfrmControleMesaJuntar::Cria(QWidget* owner, int id_venda, const QString& tipo_venda,
                                                     const QString& descricao_mesa_comanda, double valor)
{
    // The rows tested for emptiness are the very rows the grid will show, as no second query is
    // made. A sale opened after this point does not appear until the dialog is created again.
    const QList<VendaParaJuntar> vendas = VendasParaJuntar(id_venda, tipo_venda);
    if (vendas.isEmpty()) {
        informar((tipo_venda == QLatin1String("M") ? QStringLiteral("Não existem mesas em aberto para juntar à ")
                                                   : QStringLiteral("Não existem comandas em aberto para juntar à ")) +
                 descricao_mesa_comanda);
        return nullptr;
    }
    return new TfrmControleMesaJuntar(owner, id_venda, tipo_venda, descricao_mesa_comanda, valor, vendas);
}

TfrmControleMesaJuntar::TfrmControleMesaJuntar(QWidget* owner, int id_venda, const QString& tipo_venda,
                                               const QString& descricao, double valor,
                                               const QList<VendaParaJuntar>& vendas)
    : TfrmPadrao(owner), venda_(id_venda), tipo_(tipo_venda), descricao_(descricao), vendas_(vendas)
{
    const bool mesa = tipo_venda == QLatin1String("M");
    setObjectName(QStringLiteral("frmControleMesaJuntar"));
    setWindowTitle(QStringLiteral("Juntar Mesas / Comandas"));
    // The three texts go into one arg call, which replaces all markers in a single pass. Chained
    // calls would rescan the result, and a "%3" typed into a description would then be taken for a
    // marker.
    lbPrincipal = new QLabel(QStringLiteral("%1: %2 - R$ %3")
                                 .arg(mesa ? QStringLiteral("Mesa Principal") : QStringLiteral("Comanda Principal"),
                                      descricao, br::number(valor, 2)));
    lbPrincipal->setObjectName(QStringLiteral("lbPrincipal"));
    auto* titulo = new QLabel(mesa ? QStringLiteral("Mesas a juntar") : QStringLiteral("Comandas a juntar"));
    grid = new QTableWidget(vendas.size(), 5);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Mesa / Comanda"), QStringLiteral("Cód. Venda"),
                                     QStringLiteral("Data Abertura"), QStringLiteral("Valor")});
    // the dates and amounts as wide as they are, the table's name the rest
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call above, which sets the mode of all columns and would overwrite this
    // exception for column 1.
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < vendas.size(); ++i) {
        auto* marca = new QTableWidgetItem;
        // Leaves out the selectable and editable flags, so the cell can only be ticked. Switching
        // off the edit triggers of the grid does not block ticking, which depends on these flags.
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Needed even though it sets the unticked state: an item without a check state is drawn
        // with no box at all.
        marca->setCheckState(Qt::Unchecked);
        grid->setItem(i, 0, marca);
        grid->setItem(i, 1, new QTableWidgetItem(vendas[i].descricao));
        grid->setItem(i, 2, new QTableWidgetItem(QString::number(vendas[i].cod_venda)));
        grid->setItem(i, 3, new QTableWidgetItem(
                                br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), vendas[i].data_abertura)));
        grid->setItem(i, 4, new QTableWidgetItem(br::money(vendas[i].valor)));
    }
    btConfirma = new QPushButton(QStringLiteral("Confirma"));
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Buttons in a QDialog are auto-default, so Enter could press one of them. With this off, a
    // stray Enter does not start the merge.
    for (QPushButton* b : {btConfirma, btCancelar})
        b->setAutoDefault(false);
    FechaComEsc(btCancelar);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btConfirma);
    b->addWidget(btCancelar);
    // Relies on TfrmPadrao having installed a QVBoxLayout already; with another layout type the
    // cast gives null. The labels and the grid were created without a parent and get one, and with
    // it an owner, when they are added here.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(lbPrincipal);
    layout->addWidget(titulo);
    layout->addWidget(grid);
    layout->addLayout(b);
    resize(700, 420);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleMesaJuntar::btConfirmaClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmControleMesaJuntar::btConfirmaClick()
{
    QList<VendaJuncao> juntadas;
    // Grid row i stands for vendas_[i], which holds only while the grid is not sorted or changed
    // after it is filled. With rows 0 and 2 ticked, the sales at 0 and 2 are passed on in that
    // order.
    for (int i = 0; i < vendas_.size(); ++i)
        if (grid->item(i, 0)->checkState() == Qt::Checked)
            juntadas.append({vendas_[i].id_venda, vendas_[i].descricao});
    if (juntadas.isEmpty()) {
        informar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    if (!perguntarSimNao(QStringLiteral("Deseja mesmo juntar as vendas selecionadas à ") + descricao_ +
                         QStringLiteral("?")))
        return;
    // The main sale goes first and the ticked ones are merged into it. The type travels along
    // because tables and tabs share this dialog.
    const ResultadoJuncao r = JuntaVendas({venda_, descricao_}, juntadas, tipo_, db::mainConnection(),
                                          ModoCopiaItem::Juncao);
    // A refused merge shows the reason and returns without accept, so the user can change the
    // ticks and confirm again.
    if (!r.gravada) {
        avisar(r.mensagem);
        return;
    }
    accept();
}

}  // namespace qvx::restaurante
