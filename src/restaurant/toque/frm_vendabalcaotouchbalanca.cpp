/*
 * Turns a typed gross weight into a net quantity and an amount, and refuses to confirm until
 * weight, price and amount are all above zero. The constructor loads the product's price per
 * kilogram and tare once into valor_kilo_ and tara_; calcula works from those members, not from
 * the read-only fields that display them. The on-screen keys and the physical Enter meet in Tecla,
 * which edits the weight's text at the caret. calcula runs on value changes, focus loss, Enter and
 * confirmation, and leaves quantidade and resultado for the caller to read once the dialog is
 * accepted.
 */
#include "restaurant/toque/frm_vendabalcaotouchbalanca.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "platform/valor_produto.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"

namespace qvx::restaurante {

// Nothing is clamped: a tare above the weight gives a negative net weight, left for
// ValidaPesoBalancaTouch to refuse through the amount. A weight of 0.750 with a tare of 0.250 at
// 40.00 per kilogram gives 0.500 and 20.00.
PesoBalancaTouch CalculaPesoBalancaTouch(double peso, double tara, double valor_kilo)
{
    // the amount the line will charge, by the line's own rounding (22,455 is 22,46)
    return {peso - tara, ValorProduto(peso - tara, valor_kilo)};
}

QString ValidaPesoBalancaTouch(double peso, double valor_kilo, double resultado)
{
    // The negated comparisons refuse a NaN as well as zero and negatives. This one looks at the
    // gross weight, before the tare is taken off.
    if (!(peso > 0))
        return QStringLiteral("VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!");
    if (!(valor_kilo > 0))
        return QStringLiteral("VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!");
    // Catches what the first two checks let through: a weight of 0.200 with a tare of 0.250 is
    // above zero, yet its net weight is -0.050.
    if (!(resultado > 0))
        return QStringLiteral("VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO TOTAL, "
                              "VERIFIQUE SE O VALOR DO PESO É MAIOR QUE O DA TARA!");
    return {};
}

TfrmVendabalcaotouchbalanca::TfrmVendabalcaotouchbalanca(QWidget* owner, int id_material) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmVendabalcaotouchbalanca"));
    setWindowTitle(QStringLiteral("SISTEMA PARA RESURARANTE PESO BALANÇA"));
    // Only a product of the current company with sit_001 = 4 is read. Without a row the price and
    // tare stay 0, so the price check keeps the dialog from being confirmed.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select mat_003, mat_004, coalesce(mat_008, 0), coalesce(tara_balanca, 0) from materiais "
                       "where mat_001 = :id and emp_001 = :emp and sit_001 = 4"),
        {{QStringLiteral("id"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    QString descricao;
    if (r.rowCount()) {
        descricao = r.text(0, 1) + QStringLiteral(" - ") + r.text(0, 0);
        valor_kilo_ = r.value(0, 2).toDouble();
        tara_ = r.value(0, 3).toDouble();
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(descricao, this));
    auto* campos = new QFormLayout;
    edValorkilo = campoNumero("edValorkilo", 2, this);
    edValorkilo->setRange(0, 9999.99);
    edTarabalanca = campoNumero("edTarabalanca", 3, this);
    edPeso = campoNumero("edPeso", 3, this);
    edPeso->setRange(0, 99.99);
    edPeso->setNomeCampo(QStringLiteral("Peso"));
    edValortotalpagar = campoNumero("edValortotalpagar", 2, this);
    // The range reaches below zero because a weight under the tare gives a negative amount; a spin
    // box with a minimum of 0 would clamp it and show 0.
    edValortotalpagar->setRange(-9999.99, 9999.99);
    // The derived and loaded values take no focus, so the weight is the one field the operator can
    // edit.
    for (CampoNumero* c : {edValorkilo, edTarabalanca, edValortotalpagar}) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::NoFocus);
    }
    edValorkilo->setValue(valor_kilo_);
    edTarabalanca->setValue(tara_);
    campos->addRow(QStringLiteral("Valor do quilo:"), edValorkilo);
    campos->addRow(QStringLiteral("Tara:"), edTarabalanca);
    campos->addRow(QStringLiteral("Peso:"), edPeso);
    campos->addRow(QStringLiteral("Valor a pagar:"), edValortotalpagar);
    raiz->addLayout(campos);
    // Both the spin box and its inner line edit are watched, since a key or focus event may be
    // delivered to either one.
    edPeso->installEventFilter(this);
    edPeso->lineEdit()->installEventFilter(this);
    connect(edPeso, &QDoubleSpinBox::valueChanged, this, [this] { calcula(); });

    auto* teclado = new QGridLayout;
    const QStringList teclas = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("."), QStringLiteral("0"), QStringLiteral("Apagar"),
                                QStringLiteral("Enter")};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i], this);
        b->setObjectName(QStringLiteral("btTecla_%1").arg(teclas[i]));
        // A key that took the focus would pull it from the weight field at each touch, setting off
        // the focus-loss calculation in the middle of typing.
        b->setFocusPolicy(Qt::NoFocus);
        // Keeps a dialog from turning a key into its default button, which Return would then
        // press.
        b->setAutoDefault(false);
        b->setMinimumSize(64, 48);
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] { Tecla(t); });
        // Three keys to a row: "7" (index 0) lands in row 0, column 0, and "Enter" (index 12)
        // alone in row 4, column 0.
        teclado->addWidget(b, i / 3, i % 3);
    }
    raiz->addLayout(teclado);
    auto* botoes = new QHBoxLayout;
    auto* btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    for (QPushButton* b : {btConfirma, btCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        botoes->addWidget(b);
    }
    connect(btConfirma, &QPushButton::clicked, this, &TfrmVendabalcaotouchbalanca::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmVendabalcaotouchbalanca::Cancelar);
    raiz->addLayout(botoes);
    calcula();
}

void TfrmVendabalcaotouchbalanca::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edPeso->setFocus();
}

bool TfrmVendabalcaotouchbalanca::eventFilter(QObject* obj, QEvent* event)
{
    // The event is not consumed here: it goes on to the base class, so the field still finishes
    // its own focus handling.
    if (event->type() == QEvent::FocusOut)
        calcula();
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Consumed after Tecla has handled it, so that the field and the dialog do not act on the
        // same key press again.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Tecla(QStringLiteral("Enter"));
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

void TfrmVendabalcaotouchbalanca::calcula()
{
    // a refused weight leaves the amount as it was: "Confirma" refuses it by name
    const std::optional<double> peso = edPeso->valor();
    if (!peso)
        return;
    const PesoBalancaTouch p = CalculaPesoBalancaTouch(*peso, tara_, valor_kilo_);
    // The members keep the computed values; the field is only their display, so its range and
    // decimals have no effect on what the caller receives.
    quantidade = p.quantidade;
    resultado = p.resultado;
    edValortotalpagar->setValue(resultado);
}

void TfrmVendabalcaotouchbalanca::Tecla(const QString& tecla)
{
    QLineEdit* le = edPeso->lineEdit();
    if (tecla == QLatin1String("Enter")) {
        calcula();
        // The other fields and the keypad refuse focus, so the move skips them on its way to the
        // next control.
        focusNextChild();
    } else if (tecla == QLatin1String("Apagar")) {
        ApagaAntesDoCursorTouch(le);
    } else {
        // The field reads Brazilian numbers: the key "." is its decimal comma.
        InsereNoCursorTouch(le, tecla == QLatin1String(".") ? QStringLiteral(",") : tecla);
    }
    // The field takes each number the keys make as it is typed, without rewriting the text:
    // "0" shown as "0,000" would put the next key among the decimals ("0,,000"). A text that
    // is no number is refused as it stands.
    if (tecla == QLatin1String("Enter") || !edPeso->motivoRecusa().isEmpty())
        edPeso->interpretText();
}

void TfrmVendabalcaotouchbalanca::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

void TfrmVendabalcaotouchbalanca::confirma()
{
    const double peso = edPeso->value();
    // Recalculated before the checks, so that the amount judged, and later read by the caller,
    // belongs to the weight now in the field.
    calcula();
    const QString erro = ValidaPesoBalancaTouch(peso, valor_kilo_, resultado);
    if (!erro.isEmpty()) {
        prompt().show(erro, QStringLiteral("Alerta"), PromptIcon::Pergunta);
        // Only a missing weight empties the field; after the other refusals the typed figure stays
        // there to be corrected.
        if (!(peso > 0))
            edPeso->clear();
        edPeso->setFocus();
        return;
    }
    accept();
}

// quantidade and resultado still hold the last calculation after a cancel, so the caller has to
// look at Tag() (0 here) before using them.
void TfrmVendabalcaotouchbalanca::Cancelar() { reject(); }

}  // namespace qvx::restaurante
