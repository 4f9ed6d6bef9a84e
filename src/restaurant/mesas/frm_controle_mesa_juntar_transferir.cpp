/*
 * Moves the sale of one table to another table that is free. Cria checks the right, the mode and
 * the sale's present table, then looks for free tables and builds the dialog only if there is one.
 * The combo box carries each table's mes_001 as item data, with 0 for the blank first entry, and
 * this value decides whether saving is possible. btSalvarClick asks for confirmation, calls
 * MoveVendaMesa and publishes the destination in id_mesa_destino only after a recorded move.
 */
#include "restaurant/mesas/frm_controle_mesa_juntar_transferir.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/itens/juncao_vendas.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/users/flags_usuario.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {

// A table qualifies when its own state is 4 and no sale of type M in state 8, 19 or 21 points to
// it. The second test is separate because the table row and its sales carry states of their own: a
// table in state 4 with a sale in state 21 is left out. An origin of 0 excludes no table with a
// positive mes_001.
QList<MesaLivre> MesasLivres(int mesa_origem)
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select m.mes_001, coalesce(m.mes_003, 0), trim(coalesce(m.mes_002, '')) from mesa m "
                       "where m.emp_001 = :emp and m.sit_001 = 4 and m.mes_001 <> :origem "
                       "  and not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_024 = 'M' "
                       "                  and v.ven_025 = m.mes_001 and v.sit_001 in (8, 19, 21)) "
                       "order by m.mes_003, m.mes_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("origem"), mesa_origem}});
    QList<MesaLivre> l;
    for (int i = 0; i < r.rowCount(); ++i)
        l.append({r.value(i, 0).toInt(), r.value(i, 1).toInt(), r.text(i, 2)});
    return l;
}

TfrmControleMesaJuntarTransferir* TfrmControleMesaJuntarTransferir::Cria(QWidget* owner, int id_venda, int nro_mesa,
                                                                         int modo_tela, int id_usuario_tranferencia)
{
    // A positive id means the right is read for that user; zero or less falls back to the
    // logged-in one. An absent flag counts as false, so a failed lookup refuses the transfer
    // rather than letting it through.
    if (id_usuario_tranferencia > 0) {
        const bool permitido =
            flagDoUsuario(id_usuario_tranferencia, QStringLiteral("b_transferencia_mesa")).value_or(false);
        if (!permitido) {
            avisar(QStringLiteral("Acesso negado para o usuário %1!").arg(RecProj.sUsuario));
            return nullptr;
        }
    } else if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_transferencia_mesa")))) {
        return nullptr;
    }
    if (modo_tela != 1)
        return nullptr;
    // The origin is read from the sale itself, not derived from nro_mesa, which serves only for
    // the texts on screen. A missing sale or a null ven_025 gives 0.
    const db::Result v = db::mainConnection().exec(
        QStringLiteral("select coalesce(ven_025, 0) from venda where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    const int origem = v.rowCount() ? v.value(0, 0).toInt() : 0;
    // The list checked here is also the one that fills the combo box, so the dialog does not open
    // with nothing but the blank entry.
    const QList<MesaLivre> livres = MesasLivres(origem);
    if (livres.isEmpty()) {
        informar(QStringLiteral("Não existem mesas disponíveis para esta ação!"));
        return nullptr;
    }
    return new TfrmControleMesaJuntarTransferir(owner, id_venda, nro_mesa, origem, livres);
}

TfrmControleMesaJuntarTransferir::TfrmControleMesaJuntarTransferir(QWidget* owner, int id_venda, int nro_mesa,
                                                                   int mesa_origem, const QList<MesaLivre>& livres)
    : TfrmPadrao(owner), venda_(id_venda), nroMesa_(nro_mesa), mesaOrigem_(mesa_origem), livres_(livres)
{
    setObjectName(QStringLiteral("frmControleMesaJuntarTransferir"));
    setWindowTitle(QStringLiteral("Controle de mesa - Mover"));
    // Amount and situation are read once, when the dialog is built. If the sale is not found, the
    // label shows a zero amount and an empty situation.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(v.ven_009, 0), fn_situacoes(v.sit_001) from venda v "
                       "where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    lbOrigem = new QLabel(QStringLiteral("Mesa %1 - %2 - %3")
                              .arg(nro_mesa)
                              .arg(br::money(r.rowCount() ? r.value(0, 0).toDouble() : 0))
                              .arg(r.rowCount() ? r.text(0, 1) : QString()));
    lbOrigem->setObjectName(QStringLiteral("lbOrigem"));
    cbMesaDestino = new QComboBox;
    cbMesaDestino->setObjectName(QStringLiteral("cbMesaDestino"));
    // The blank entry comes first and so becomes the current one. Its data of 0 is what
    // mostraDestino and btSalvarClick read as "nothing chosen"; without it the first free table
    // would be preselected.
    cbMesaDestino->addItem(QString(), 0);
    // A table numbered 7 with an empty mes_002 would read "7 " with a trailing space, which
    // trimmed removes. The item data is mes_001, the key, not the visible number mes_003.
    for (const MesaLivre& m : livres_)
        cbMesaDestino->addItem(QStringLiteral("%1 %2").arg(m.mes_003).arg(m.mes_002).trimmed(), m.mes_001);
    lbDestino = new QLabel;
    lbDestino->setObjectName(QStringLiteral("lbDestino"));
    btSalvar = new QPushButton(QStringLiteral("Salvar"));
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    // Matches the blank entry. The change signal is not connected yet while the box is being
    // filled, so mostraDestino has not run to set this.
    btSalvar->setEnabled(false);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    for (QPushButton* b : {btSalvar, btCancelar})
        b->setAutoDefault(false);
    FechaComEsc(btCancelar);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Mesa de origem"), lbOrigem);
    f->addRow(QStringLiteral("Mesa de destino"), cbMesaDestino);
    f->addRow(QString(), lbDestino);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btSalvar);
    b->addWidget(btCancelar);
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(f);
    layout->addLayout(b);
    // Connected after the items are added and the label and button exist, since adding the first
    // item already changes the index and mostraDestino uses both widgets.
    connect(cbMesaDestino, &QComboBox::currentIndexChanged, this, [this] { mostraDestino(); });
    connect(btSalvar, &QPushButton::clicked, this, &TfrmControleMesaJuntarTransferir::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmControleMesaJuntarTransferir::mostraDestino()
{
    // Going back to the blank entry disables saving again and clears the label. The amount shown
    // for a chosen table is a fixed zero, because MesasLivres lists only tables without a sale in
    // its checked states.
    const bool escolhida = cbMesaDestino->currentData().toInt() > 0;
    btSalvar->setEnabled(escolhida);
    lbDestino->setText(escolhida ? QStringLiteral("%1 - LIVRE").arg(br::money(0)) : QString());
}

void TfrmControleMesaJuntarTransferir::btSalvarClick()
{
    const int destino = cbMesaDestino->currentData().toInt();
    // The button is disabled on the blank entry, but this method is public and can be called
    // without a click, so the choice is tested again.
    if (destino <= 0) {
        informar(QStringLiteral("Selecione a mesa de destino!"));
        return;
    }
    // The combo box holds the key only, so the number for the question is looked up in livres_,
    // the list the box was filled from.
    int numero = 0;
    for (const MesaLivre& m : livres_)
        if (m.mes_001 == destino)
            numero = m.mes_003;
    if (!perguntarSimNao(QStringLiteral("Deseja mesmo transferir a venda da mesa %1 para a mesa %2?")
                             .arg(nroMesa_)
                             .arg(numero)))
        return;
    // The origin found by Cria goes along with the sale and the destination. Time may have passed
    // since the free tables were listed, so a refusal is an expected result: its message is shown
    // and the dialog stays open for another choice.
    const ResultadoJuncao r = MoveVendaMesa(venda_, mesaOrigem_, destino);
    if (!r.gravada) {
        avisar(r.mensagem);
        return;
    }
    informar(QStringLiteral("Venda transferida com sucesso!"));
    // Assigned only after success, so a cancelled or refused move leaves it at 0. Both forms of
    // the value are set before accept, as a caller may read them as soon as the dialog closes.
    id_mesa_destino = destino;
    // Callers that opened the dialog by name read the destination as a property.
    setProperty("id_mesa_destino", destino);
    accept();
}

}  // namespace qvx::restaurante
