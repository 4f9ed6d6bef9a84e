/*
 * Builds the dialog that moves ticked items of one sale to another, and runs the move. The
 * constructor does the reading: first the kind and description of the sale, which decide the
 * wording and the destination query, then its items, then the sales that may receive them. The ids
 * in itens_ run parallel to the grid rows, and sale ids sit as data behind the combo entries;
 * btConfirmarClick turns ticks and choice back into ids through them. The write is left to
 * TransfereItens, and a refused transfer leaves the dialog open.
 */
#include "restaurant/mesas/frm_transferencia_item.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/itens/juncao_vendas.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

TfrmTransferenciaitem::TfrmTransferenciaitem(QWidget* owner, int id_venda) : TfrmPadrao(owner), venda_(id_venda)
{
    setObjectName(QStringLiteral("frmTransferenciaitem"));
    setWindowTitle(QStringLiteral("Transferência de itens"));
    db::Connection& c = db::mainConnection();
    const db::Params p{{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}};
    const db::Result v = c.exec(
        QStringLiteral("select v.ven_024, case when v.ven_024 = 'M' then coalesce(m.mes_002, '') "
                       "  else 'COMANDA ' || coalesce(v.ven_026::text, '') end "
                       "from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        p);
    // Anything but 'M', a sale that is not found included, takes the tab branch below; a sale not
    // found also leaves the description empty.
    const bool mesa = v.rowCount() && v.text(0, 0) == QLatin1String("M");
    descricao_ = v.rowCount() ? v.text(0, 1) : QString();

    const db::Result itens = c.exec(
        QStringLiteral("select i.ite_001, coalesce(m.mat_003, ''), i.ite_002, i.ite_003, i.ite_005 from vendaitem i "
                       "left join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                       "where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 = 4 order by i.ite_001"),
        p);
    grid = new QTableWidget(itens.rowCount(), 5);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Descrição do produto"), QStringLiteral("Quantidade"),
                                     QStringLiteral("Valor Unitário"), QStringLiteral("Valor Total")});
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < itens.rowCount(); ++i) {
        // Entry i must stay the id of grid row i, as btConfirmarClick looks it up by row number.
        // Sorting the grid or skipping a row here would send the wrong items.
        itens_.append(itens.value(i, 0).toInt());
        auto* marca = new QTableWidgetItem;
        // The box answers clicks though the grid has no edit triggers: a check toggle needs just
        // these two flags, not an open editor.
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grid->setItem(i, 0, marca);
        grid->setItem(i, 1, new QTableWidgetItem(itens.text(i, 1)));
        grid->setItem(i, 2, new QTableWidgetItem(br::number(itens.value(i, 2).toDouble(), 2)));
        grid->setItem(i, 3, new QTableWidgetItem(br::number(itens.value(i, 3).toDouble(), 2)));
        grid->setItem(i, 4, new QTableWidgetItem(br::number(itens.value(i, 4).toDouble(), 2)));
    }

    cbDestino = new QComboBox;
    cbDestino->setObjectName(QStringLiteral("cbDestino"));
    // The blank entry carries 0, which btConfirmarClick refuses, so the destination has to be
    // picked by hand.
    cbDestino->addItem(QString(), 0);
    // Destinations are of the same kind as the source and in state 8; a sale in state 21 is not
    // offered, nor is the source itself. The inner join also drops a table sale whose table row is
    // missing.
    const db::Result d = c.exec(
        mesa ? QStringLiteral("select v.ven_001, coalesce(m.mes_003, 0) || ' ' || trim(coalesce(m.mes_002, '')) "
                              "from venda v join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                              "where v.emp_001 = :emp and v.ven_024 = 'M' and v.sit_001 = 8 and v.ven_001 <> :venda "
                              "order by m.mes_003")
             : QStringLiteral("select ven_001, 'COMANDA ' || coalesce(ven_026::text, '') from venda "
                              "where emp_001 = :emp and ven_024 = 'C' and sit_001 = 8 and ven_001 <> :venda "
                              "order by ven_026"),
        p);
    for (int i = 0; i < d.rowCount(); ++i)
        cbDestino->addItem(d.text(i, 1), d.value(i, 0).toInt());

    btConfirmar = new QPushButton(QStringLiteral("Confirmar"));
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    for (QPushButton* b : {btConfirmar, btCancelar})
        b->setAutoDefault(false);
    FechaComEsc(btCancelar);
    auto* f = new QFormLayout;
    f->addRow(mesa ? QStringLiteral("Mesa destino") : QStringLiteral("Comanda destino"), cbDestino);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btConfirmar);
    b->addWidget(btCancelar);
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(grid);
    layout->addLayout(f);
    layout->addLayout(b);
    resize(700, 460);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmTransferenciaitem::btConfirmarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTransferenciaitem::btConfirmarClick()
{
    const int destino = cbDestino->currentData().toInt();
    if (destino <= 0) {
        informar(QStringLiteral("Selecione a mesa de destino!"));
        return;
    }
    QList<int> ticados;
    for (int i = 0; i < itens_.size(); ++i)
        if (grid->item(i, 0)->checkState() == Qt::Checked)
            ticados.append(itens_[i]);
    if (ticados.isEmpty()) {
        informar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    // Both texts go into one arg() call: with chained calls a %2 inside the first description
    // would be replaced too.
    if (!perguntarSimNao(QStringLiteral("Deseja mesmo transferir os itens selecionados da %1 para a %2?")
                             .arg(descricao_, cbDestino->currentText())))
        return;
    const ResultadoJuncao r =
        TransfereItens({venda_, descricao_}, {destino, cbDestino->currentText()}, ticados);
    if (!r.gravada) {
        avisar(r.mensagem);
        return;
    }
    // Set before accept(), so the caller finds it once the dialog has returned.
    setProperty("id_venda_destino", destino);
    accept();
}

}  // namespace qvx::restaurante
