/*
 * Finds an open sale by its table or tab number, lets the operator correct its people and couvert
 * counts, and returns the sale's id to the caller. Pesquisa loads the row into venda_ and the
 * edits and sets editando_, Grava writes the edits back and clears it, and Confirma checks the
 * sale, writes and closes. The event filter ties these to the focus: going back to the number edit
 * writes the pending counts before another search can replace them. The caller reads venda_retorno
 * after the dialog ends, and 0 means that no sale was chosen.
 */
#include "restaurant/fechamento/frm_fechamento_mesa_comanda.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "restaurant/fechamento/antecipados_venda.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::restaurante {

namespace {

const QString kNaoEncontrada = QStringLiteral("Mesa/Venda não encontrada!");

// The edit belongs to `pai` and the validator to the edit, so Qt frees both with the dialog.
QLineEdit* entradaDigitos(QWidget* pai, int tamanho)
{
    auto* e = new QLineEdit(pai);
    // only digits reach the edit: a letter or a minus sign typed is dropped
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaxLength(tamanho);
    return e;
}

// toInt gives 0 for an empty text, so a cleared count is read as 0. The counts hold at most four
// digits and fit an int; the sale number may have 13 and is read with toLongLong instead.
int entradaInteiro(const QLineEdit* e) { return e->text().trimmed().toInt(); }

}  // namespace

std::optional<VendaEntradaFechamento> BuscaVendaEntrada(QChar tipo_venda, qlonglong numero)
{
    const bool mesa = tipo_venda == QLatin1Char('M');
    // The table states stand in the join and not in the where clause, so a tab sale without a
    // matching table still comes back, with the table columns null. A table search compares
    // m.mes_003 with the number, and a null there drops the sale.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select v.ven_001, m.mes_001, m.mes_003, m.mes_002, coalesce(v.ven_009, 0), "
                       "  coalesce(v.nro_pessoas, 0), coalesce(v.nro_couvert_m, 0), coalesce(v.nro_couvert_f, 0) "
                       "from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001 "
                       "  and m.sit_001 in (4, 19) "
                       "where v.emp_001 = :emp and v.sit_001 in (8, 21) "
                       "  and ((:mesa and m.mes_003 = :numero) or (not :mesa and v.ven_026 = :numero)) "
                       "order by m.mes_003 limit 1"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("mesa"), mesa}, {QStringLiteral("numero"), numero}});
    if (!r.rowCount())
        return std::nullopt;
    // The values fill the struct by position, so the select's column order must follow the field
    // order of VendaEntradaFechamento. Two swapped integer columns would still compile.
    return VendaEntradaFechamento{r.value(0, 0).toInt(),    r.value(0, 1).toInt(),    r.value(0, 2).toInt(),
                                  r.text(0, 3),             r.value(0, 4).toDouble(), r.value(0, 5).toInt(),
                                  r.value(0, 6).toInt(),    r.value(0, 7).toInt()};
}

int ItensVivosDaVenda(int id_venda)
{
    // A count without grouping returns one row even when nothing matches, so the value is read
    // without testing rowCount.
    return db::mainConnection()
        .exec(QStringLiteral("select count(1) from vendaitem where ven_001 = :venda and emp_001 = :emp "
                             "  and sit_001 not in (0, 1, 2, 3)"),
              {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}})
        .value(0, 0)
        .toInt();
}

// Corrects the limits before writing: 0 people are stored as 1, while a couvert count of 0 is
// valid and only negative ones are raised to 0.
void GravaPessoasCouvert(int id_venda, int nro_pessoas, int nro_couvert_m, int nro_couvert_f)
{
    db::mainConnection().exec(
        QStringLiteral("update venda set nro_pessoas = :pessoas, nro_couvert_m = :m, nro_couvert_f = :f "
                       "where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("pessoas"), nro_pessoas < 1 ? 1 : nro_pessoas},
         {QStringLiteral("m"), nro_couvert_m < 0 ? 0 : nro_couvert_m},
         {QStringLiteral("f"), nro_couvert_f < 0 ? 0 : nro_couvert_f},
         {QStringLiteral("venda"), id_venda},
         {QStringLiteral("emp"), RecProj.iEmp}});
}

TfrmFechamentoMesaComanda::TfrmFechamentoMesaComanda(QWidget* owner, QChar tipo_venda, qlonglong nro_mesa)
    : QDialog(owner), tipo_(tipo_venda)
{
    setWindowTitle(QStringLiteral("FECHAMENTO MESA / COMANDA "));
    setObjectName(QStringLiteral("TfrmFechamentoMesaComanda"));
    auto* principal = new QVBoxLayout(this);

    auto* tipo = new QGroupBox(this);
    auto* tipoLayout = new QHBoxLayout(tipo);
    rbMesa = new QRadioButton(QStringLiteral("Mesa"), tipo);
    rbComanda = new QRadioButton(QStringLiteral("Comanda"), tipo);
    tipoLayout->addWidget(rbMesa);
    tipoLayout->addWidget(rbComanda);
    // The caller fixes the sale type, so the radio buttons only show it. Searches use tipo_, not
    // the buttons.
    tipo->setEnabled(false);
    (tipo_venda == QLatin1Char('M') ? rbMesa : rbComanda)->setChecked(true);
    principal->addWidget(tipo);

    auto* campos = new QFormLayout;
    edMesaComanda = entradaDigitos(this, 13);
    edMesaComanda->setObjectName(QStringLiteral("edMesaComanda"));
    campos->addRow(tipo_venda == QLatin1Char('M') ? QStringLiteral("Mesa") : QStringLiteral("Comanda"), edMesaComanda);
    edPessoas = entradaDigitos(this, 4);
    edPessoas->setObjectName(QStringLiteral("edPessoas"));
    // Stays disabled until Pesquisa finds a sale, and is disabled again when a search fails.
    edPessoas->setEnabled(false);
    campos->addRow(QStringLiteral("Clientes à Mesa"), edPessoas);
    principal->addLayout(campos);

    auto* couvert = new QGroupBox(QStringLiteral("Couvert Artístico"), this);
    auto* couvertLayout = new QFormLayout(couvert);
    edCouvertMasc = entradaDigitos(couvert, 4);
    edCouvertMasc->setObjectName(QStringLiteral("edCouvertMasc"));
    edCouvertFem = entradaDigitos(couvert, 4);
    edCouvertFem->setObjectName(QStringLiteral("edCouvertFem"));
    couvertLayout->addRow(QStringLiteral("Masculino"), edCouvertMasc);
    couvertLayout->addRow(QStringLiteral("Feminino"), edCouvertFem);
    principal->addWidget(couvert);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btConfirma = new QPushButton(QStringLiteral("[F6-]Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    principal->addLayout(botoes);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmFechamentoMesaComanda::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmFechamentoMesaComanda::Cancela);
    // editingFinished comes on Enter as well as when the edit loses the focus, so leaving the
    // number is enough to start a search.
    connect(edMesaComanda, &QLineEdit::editingFinished, this, &TfrmFechamentoMesaComanda::Pesquisa);
    edMesaComanda->installEventFilter(this);
    edCouvertFem->installEventFilter(this);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    // setText does not raise editingFinished, so the first search is called by hand. It must come
    // after every edit has been created, since Pesquisa fills them.
    edMesaComanda->setText(QString::number(nro_mesa));
    Pesquisa();
    edMesaComanda->selectAll();
    edMesaComanda->setFocus();
}

void TfrmFechamentoMesaComanda::Pesquisa()
{
    const QString numero = edMesaComanda->text().trimmed();
    // An empty number starts no search and leaves the sale found earlier, with its counts, in
    // place.
    if (numero.isEmpty())
        return;
    venda_ = BuscaVendaEntrada(tipo_, numero.toLongLong());
    if (!venda_) {
        // With editando_ off, a later Grava cannot write counts that were typed for the previous
        // sale.
        editando_ = false;
        edPessoas->setEnabled(false);
        venda_retorno = 0;
        informar(kNaoEncontrada);
        return;
    }
    edPessoas->setText(QString::number(venda_->nro_pessoas));
    edCouvertMasc->setText(QString::number(venda_->nro_couvert_m));
    edCouvertFem->setText(QString::number(venda_->nro_couvert_f));
    edPessoas->setEnabled(true);
    edPessoas->selectAll();
    // Set by the loading itself and not by a keystroke, so confirming writes the counts even if
    // the operator changed nothing.
    editando_ = true;
}

// Writes at most once for each successful search: editando_ goes off at the end, and the next
// Pesquisa turns it on again.
void TfrmFechamentoMesaComanda::Grava()
{
    if (!editando_ || !venda_)
        return;
    GravaPessoasCouvert(venda_->id_venda, entradaInteiro(edPessoas), entradaInteiro(edCouvertMasc),
                        entradaInteiro(edCouvertFem));
    // Repeats on screen the correction GravaPessoasCouvert made: an empty edit or 0 was stored as
    // 1, so 1 is shown.
    if (entradaInteiro(edPessoas) < 1)
        edPessoas->setText(QStringLiteral("1"));
    editando_ = false;
}

void TfrmFechamentoMesaComanda::Confirma()
{
    if (!venda_) {
        informar(kNaoEncontrada);
        venda_retorno = 0;
        return;
    }
    // Counted in the database at this moment. A sale without live items is refused before anything
    // is written, and the dialog stays open.
    if (ItensVivosDaVenda(venda_->id_venda) == 0) {
        informar(TextoVendaSemItens(venda_->id_venda));
        venda_retorno = 0;
        return;
    }
    // Set before accept, since the caller reads it once the dialog has ended.
    venda_retorno = venda_->id_venda;
    Grava();
    accept();
}

void TfrmFechamentoMesaComanda::Cancela()
{
    venda_retorno = 0;
    reject();
}

void TfrmFechamentoMesaComanda::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F6:
        Confirma();
        return;
    case Qt::Key_Escape:
        Cancela();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on like Tab, except on the two buttons, where it goes to QDialog, which
        // presses the button.
        if (focusWidget() != btConfirma && focusWidget() != btCancelar) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmFechamentoMesaComanda::eventFilter(QObject* watched, QEvent* event)
{
    // entering the number again posts what was typed for the sale found
    if (watched == edMesaComanda && event->type() == QEvent::FocusIn)
        Grava();
    // Forward movement out of the last count goes to Confirma. Enter counts too, because
    // focusNextChild gives the same Tab reason, while a mouse click or Shift+Tab has another
    // reason and keeps its own target.
    if (watched == edCouvertFem && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason)
        btConfirma->setFocus();
    // The event is not consumed, so the edits still handle their own focus changes.
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx::restaurante
