/*
 * Builds two modal dialogs that edit a private copy of what the caller passes in, so cancelling
 * leaves the caller's data as it was. The observation dialog normalises its text on every change,
 * whether it comes from the keyboard, the touch keys or the initial value. The complement dialog
 * keeps two lists, the offered and the chosen, and redraws the table and the total from the chosen
 * list after each change. Callers read the results through the accessors once the dialog has been
 * accepted.
 */
#include "restaurant/toque/frm_observacao_touch.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::restaurante {
namespace {

// Shared by both dialogs. Auto-default is switched off so that Enter pressed in another field does
// not press one of these buttons.
QHBoxLayout* observacaoTouchBotoes(QDialog* d)
{
    auto* l = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Confirmar"), d);
    ok->setObjectName(QStringLiteral("btConfirmar"));
    auto* cancela = new QPushButton(QStringLiteral("Cancelar"), d);
    cancela->setObjectName(QStringLiteral("btCancelar"));
    for (QPushButton* b : {ok, cancela}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(52);
        l->addWidget(b);
    }
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancela, &QPushButton::clicked, d, &QDialog::reject);
    return l;
}

}  // namespace

TfrmObservacaoTouch::TfrmObservacaoTouch(QWidget* owner, const QString& observacao_item) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmObservacaoTouch"));
    setWindowTitle(QStringLiteral("Observação no Item."));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("ADICIONAR OBSERVAÇÃO NO ITEM"), this));
    edObservacao = new QPlainTextEdit(this);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    // Connected before the first setPlainText below, so the text handed in by the caller is put in
    // capitals and cut to length as well.
    connect(edObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // The kitchen reads observations in capitals, and the item keeps as much as ite_006 holds.
        if (ajustando_)
            return;
        const QString t = edObservacao->toPlainText();
        const QString a = t.toUpper().left(kTamanhoObservacaoTouch);
        if (a == t)
            return;
        // setPlainText emits textChanged again; the flag makes that nested call return at once
        // instead of normalising a second time.
        ajustando_ = true;
        // Replacing the whole text sends the cursor back to the start, so its position is saved
        // and restored. It is capped at the new length because the cut may have removed the place
        // where it stood.
        const int pos = std::min(int(a.size()), edObservacao->textCursor().position());
        edObservacao->setPlainText(a);
        QTextCursor c = edObservacao->textCursor();
        c.setPosition(pos);
        edObservacao->setTextCursor(c);
        ajustando_ = false;
    });
    edObservacao->setPlainText(observacao_item);
    edObservacao->moveCursor(QTextCursor::End);
    raiz->addWidget(edObservacao, 1);
    // The keyboard asks for its target through the lambda; here that is the one text field of the
    // dialog.
    raiz->addWidget(new TecladoLetrasTouch([this] { return edObservacao; }, this));
    raiz->addLayout(observacaoTouchBotoes(this));
    resize(760, 460);
}

// The focus is given on showing, so typing can begin without touching the field first.
void TfrmObservacaoTouch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edObservacao->setFocus();
}

QString TfrmObservacaoTouch::observacao() const { return edObservacao->toPlainText(); }

TfrmVendaComplementoTouch::TfrmVendaComplementoTouch(QWidget* owner,
                                                     const QList<OpcionalEscolhidoTouch>& dsOpcionaisVenda)
    : QDialog(owner), escolhidos_(dsOpcionaisVenda)
{
    setObjectName(QStringLiteral("TfrmVendaComplementoTouch"));
    setWindowTitle(QStringLiteral("Opcionais"));
    // Read once at opening. The order of this list is the order of the pads, so a pad's index is
    // also the index into oferecidos_.
    oferecidos_ = OpcionaisDaEmpresaTouch();
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    lbAtual_ = new QLabel(this);
    lbAtual_->setObjectName(QStringLiteral("lbAtual"));
    esquerda->addWidget(lbAtual_);
    grOpcionais_ = new GradePadsTouch("grOpcionais", 120, 56, this);
    grOpcionais_->setColunasFixas(3);
    QList<PadTouch> pads;
    for (const OpcionalPadTouch& o : oferecidos_)
        pads << PadTouch{o.descricao + QLatin1Char('\n') + br::number(o.valor), {}, false};
    grOpcionais_->setPads(pads);
    connect(grOpcionais_, &GradePadsTouch::tocado, this, &TfrmVendaComplementoTouch::TocaOpcional);
    esquerda->addWidget(grOpcionais_, 1);
    auto* btAdicionar = new QPushButton(QStringLiteral("Adicionar Complemento"), this);
    btAdicionar->setObjectName(QStringLiteral("btAdicionarComplemento"));
    btAdicionar->setAutoDefault(false);
    btAdicionar->setMinimumHeight(52);
    connect(btAdicionar, &QPushButton::clicked, this, &TfrmVendaComplementoTouch::AdicionarComplemento);
    esquerda->addWidget(btAdicionar);
    raiz->addLayout(esquerda, 3);
    auto* direita = new QVBoxLayout;
    direita->addWidget(new QLabel(QStringLiteral("COMPLEMENTOS ADICIONADOS"), this));
    grEscolhidos_ = new QTableWidget(0, 3, this);
    grEscolhidos_->setObjectName(QStringLiteral("grEscolhidos"));
    grEscolhidos_->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Valor"), QString()});
    grEscolhidos_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grEscolhidos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    direita->addWidget(grEscolhidos_, 1);
    lbTotal_ = new QLabel(this);
    lbTotal_->setObjectName(QStringLiteral("lbTotal"));
    direita->addWidget(lbTotal_);
    direita->addLayout(observacaoTouchBotoes(this));
    raiz->addLayout(direita, 2);
    resize(900, 560);
    // Preselects the first complement, so the add button has something to act on at once. With
    // nothing offered, atual_ stays -1 and adding does nothing.
    if (!oferecidos_.isEmpty())
        TocaOpcional(0);
    mostra();
}

// Only marks the complement as current; it enters the chosen list through AdicionarComplemento.
void TfrmVendaComplementoTouch::TocaOpcional(int indice)
{
    if (indice < 0 || indice >= oferecidos_.size())
        return;
    atual_ = indice;
    grOpcionais_->setAtual(indice);
    lbAtual_->setText(oferecidos_[indice].descricao);
}

void TfrmVendaComplementoTouch::AdicionarComplemento()
{
    if (atual_ < 0 || atual_ >= oferecidos_.size())
        return;
    const OpcionalPadTouch& o = oferecidos_[atual_];
    // Each complement can be chosen once: duplicates are recognised by id_opcional, including
    // those already in the list the dialog was opened with.
    for (const OpcionalEscolhidoTouch& e : escolhidos_)
        if (e.id_opcional == o.id_opcional) {
            informar(QStringLiteral("Opcional já adicionado!"));
            return;
        }
    escolhidos_ << OpcionalEscolhidoTouch{o.id_opcional, o.descricao, o.valor};
    mostra();
}

void TfrmVendaComplementoTouch::RemoverComplemento(int linha)
{
    if (linha < 0 || linha >= escolhidos_.size())
        return;
    escolhidos_.removeAt(linha);
    mostra();
}

// Sum for one unit of the item; the quantity is not known here and is multiplied in by the sale.
double TfrmVendaComplementoTouch::total_opcionais() const
{
    double t = 0;
    for (const OpcionalEscolhidoTouch& e : escolhidos_)
        t += e.valor;
    return t;
}

// Rebuilds every row and button from escolhidos_. Each button captures its row number, which is
// right only because all of them are recreated after each removal: once row 0 of three is gone,
// the former row 1 gets a button for 0.
void TfrmVendaComplementoTouch::mostra()
{
    grEscolhidos_->setRowCount(int(escolhidos_.size()));
    for (int r = 0; r < escolhidos_.size(); ++r) {
        grEscolhidos_->setItem(r, 0, new QTableWidgetItem(escolhidos_[r].descricao));
        grEscolhidos_->setItem(r, 1, new QTableWidgetItem(br::number(escolhidos_[r].valor)));
        auto* b = new QPushButton(QStringLiteral("X"), grEscolhidos_);
        b->setObjectName(QStringLiteral("btRemover_%1").arg(r));
        b->setFocusPolicy(Qt::NoFocus);
        // queued: showing the list again replaces the button that was pressed
        connect(b, &QPushButton::clicked, this, [this, r] { RemoverComplemento(r); }, Qt::QueuedConnection);
        grEscolhidos_->setCellWidget(r, 2, b);
    }
    lbTotal_->setText(QStringLiteral("Total: ") + br::number(total_opcionais()));
}

}  // namespace qvx::restaurante
