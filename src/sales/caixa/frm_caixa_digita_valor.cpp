#include "sales/caixa/frm_caixa_digita_valor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/caixa/campo_valor.h"

namespace qvx::caixa {

TfrmCaixaDigitaValor::TfrmCaixaDigitaValor(QWidget* sender, const QString& descricao_forma) : QDialog(sender)
{
    setObjectName(QStringLiteral("frmCaixaDigitaValor"));
    setWindowTitle(QStringLiteral("Informe os valores"));
    lbForma = new QLabel(descricao_forma);
    lbForma->setObjectName(QStringLiteral("lbForma"));
    lbValorAcumulado = new QLabel(QStringLiteral("Valor Acumulado: R$ 0,00"));
    lbValorAcumulado->setObjectName(QStringLiteral("lbValorAcumulado"));
    edValor = CriaCampoValor("edValor", this);
    // what the field refuses as it is typed names the form counted, as the sum's refusal does
    edValor->setNomeCampo(descricao_forma);
    edValor->clear();
    edValor->installEventFilter(this);
    btConfirma = new QPushButton(QStringLiteral("Confirma"));
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btConfirma->setAutoDefault(false);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setAutoDefault(false);
    connect(btConfirma, &QPushButton::clicked, this, [this] {
        // a value typed and not yet added with Enter counts too; a bad one keeps the dialog open
        if (!SomaDigitado())
            return;
        Tag = 1;
        accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbForma);
    layout->addWidget(edValor);
    layout->addWidget(lbValorAcumulado);
    layout->addLayout(botoes);
}

bool TfrmCaixaDigitaValor::SomaDigitado()
{
    const QString digitado = edValor->lineEdit()->text().trimmed();
    if (digitado.isEmpty())
        return true;
    // the count and the sum it makes are refused with the form's name when the closing
    // cannot keep them, never cut to the limit
    const RegraNumero regra = RegraContagem(lbForma->text());
    QString motivo = regra.motivo(digitado);
    const double valor = motivo.isEmpty() ? *regra.valor(digitado) : 0.0;
    if (motivo.isEmpty())
        motivo = regra.motivo(br::number(valor_acumulado + valor, 2));
    if (!motivo.isEmpty()) {
        avisar(motivo);
        edValor->setFocus();
        edValor->selectAll();
        return false;
    }
    valor_acumulado += valor;
    lbValorAcumulado->setText(QStringLiteral("Valor Acumulado R$ ") + br::number(valor_acumulado, 2));
    // the field's number follows its emptied text: a focus leaving it restores nothing to add twice
    edValor->setValue(0);
    edValor->clear();
    return true;
}

void TfrmCaixaDigitaValor::AdicionaValor()
{
    if (!SomaDigitado())
        return;
    edValor->clear();
    edValor->setFocus();
    edValor->selectAll();
}

bool TfrmCaixaDigitaValor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edValor && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AdicionaValor();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qvx::caixa
