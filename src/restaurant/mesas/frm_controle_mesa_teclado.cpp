/*
 * Handles the keys, resizing and closing of the table screen. An event filter makes Enter walk
 * through the item entry, from the code to the quantity, price, waiter, sector, observation and
 * insert button, skipping what is already filled in. The path depends on produto_: while no
 * product has been looked up, the later fields send the focus back to the code. Closing goes
 * through reject(), which stops if an item is still pending and the user chooses to stay.
 */
#include "restaurant/mesas/frm_controle_mesa.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/config_mesa.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/dialogos_mesa.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/frm_controle_mesa_interno.h"
#include "restaurant/mesas/frm_controle_mesa_utilitarios.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/seletores/frm_venda_selecao_tamanho.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/venda.h"
#include "shell/db/db_error.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/printing/impressora_pos.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {

// ---- keys and events ----

void TfrmControleMesa::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    desenhaMapa();
}

void TfrmControleMesa::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edNumero->setFocus();
    aplicaModo();
}

// QDialog brings Esc here too. The two checks can each keep the screen open, so
// descartaAbertaVazia() runs only once closing is certain.
void TfrmControleMesa::reject()
{
    if (!confirmaSaidaComProduto() || !SaiDaLinha())
        return;
    descartaAbertaVazia();
    QDialog::reject();
}

// True means the exit may go on. A code typed but not yet looked up counts as a pending item, just
// like a product already found.
bool TfrmControleMesa::confirmaSaidaComProduto()
{
    if (!produto_ && entrada.edCodigo->text().trimmed().isEmpty())
        return true;
    if (perguntarSimNao(QStringLiteral("O item informado ainda não foi inserido. Deseja sair mesmo assim?"),
                        kControleMesaTitulo))
        return true;
    // After a "no", the focus goes where the entry can continue: the quantity of a product already
    // found, otherwise the code.
    if (produto_ && entrada.edQuantidade->isEnabled())
        entrada.edQuantidade->setFocus();
    else
        entrada.edCodigo->setFocus();
    return false;
}

bool TfrmControleMesa::eventFilter(QObject* watched, QEvent* event)
{
    // The grid can change size without the window doing so, so the map is redrawn here as well.
    // Returning false lets the grid handle its own resize.
    if (watched == grade_ && event->type() == QEvent::Resize) {
        desenhaMapa();
        return false;
    }
    // a double click on a panel releases its table when the release is offered
    if (event->type() == QEvent::MouseButtonDblClick && watched->parent() == grade_) {
        // The trigger waits for the event loop, so the action does not run inside the event of the
        // very panel that was clicked. The double click is consumed even when the release is not
        // offered.
        if (QAction* a = acao("acLimparMesa"); a && a->isEnabled())
            QTimer::singleShot(0, a, &QAction::trigger);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    QWidget* quantidade = entrada.edQuantidade;
    // Keys may arrive at the number field or at the line edit inside it, so both count as the
    // quantity.
    const bool naQuantidade = watched == quantidade || watched == entrada.edQuantidade->lineEdit();
    // Swallowed here, so a sign can neither be typed into the quantity nor move on to other
    // handling.
    if (naQuantidade && (tecla == Qt::Key_Plus || tecla == Qt::Key_Minus))
        return true;
    if (tecla == Qt::Key_F2 && watched == entrada.edCodigo) {
        PesquisarItem();
        return true;
    }
    if (tecla == Qt::Key_F2 && watched == edGarcom) {
        PesquisaGarcom();
        return true;
    }
    if (!enter)
        return QDialog::eventFilter(watched, event);
    if (watched == edNumero) {
        NumeroExit();
        return true;
    }
    if (watched == entrada.edCodigo) {
        // Enter on a blank code goes back to the table number, except in waiter mode, where the
        // focus stays.
        if (entrada.edCodigo->text().trimmed().isEmpty()) {
            if (!modoGarcom())
                edNumero->setFocus();
            return true;
        }
        ProdutoExit();
        return true;
    }
    // the waiter, sector and observation send the focus back while no lookup is open
    if (!produto_ && (watched == edGarcom || watched == cbImpressora || watched == edObservacao)) {
        entrada.edCodigo->setFocus();
        return true;
    }
    // From the quantity and the price Enter goes on in the order the fields are shown,
    // past a waiter and a sector the lookup already filled in, to the observation: what is
    // typed next is never taken for a waiter's number.
    const bool noPreco = watched == entrada.edValorUnitario || watched == entrada.edValorUnitario->lineEdit();
    if (produto_ && (naQuantidade || noPreco)) {
        // The first matching step wins. From the quantity, with the price disabled, the waiter
        // filled in and a sector chosen, Enter lands on the observation.
        if (naQuantidade && entrada.edValorUnitario->isEnabled())
            entrada.edValorUnitario->setFocus();
        else if (edGarcom->isEnabled() && edGarcom->text().trimmed().isEmpty())
            edGarcom->setFocus();
        else if (cbImpressora->currentIndex() < 0)
            cbImpressora->setFocus();
        else
            edObservacao->setFocus();
        return true;
    }
    // With no product pending the earlier test has already returned, so this runs only during an
    // item's entry.
    if (watched == edGarcom) {
        GarcomExit();
        cbImpressora->setFocus();
        return true;
    }
    if (watched == cbImpressora) {
        const QString t = cbImpressora->currentText().trimmed();
        // A single digit from 1 to 5 picks the entry at that index: "3" selects index 3, the
        // fourth in the list. Other text that matches no entry falls back to index 0, and matching
        // text leaves the selection alone.
        if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('5'))
            cbImpressora->setCurrentIndex(t.toInt());
        else if (cbImpressora->findText(t) < 0)
            cbImpressora->setCurrentIndex(0);
        edObservacao->setFocus();
        return true;
    }
    if (watched == edObservacao) {
        // Last stop before inserting: a blank waiter or a missing sector gets the focus first, and
        // the insert button only when neither is lacking.
        if (edGarcom->text().trimmed().isEmpty() && edGarcom->isEnabled())
            edGarcom->setFocus();
        else if (cbImpressora->currentIndex() < 0)
            cbImpressora->setFocus();
        else
            btInserir->setFocus();
        return true;
    }
    // Elsewhere in this window Enter moves on like Tab; widgets belonging to another window keep
    // their normal handling.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx::restaurante
