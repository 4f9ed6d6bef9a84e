/*
 * Lets the user edit a port and its serial parameters, writing each control change straight into
 * the dialog's own Device. Showing the dialog copies Device into the controls; from then on each
 * change handler copies one control back. The handshake list and the two flow boxes are views of
 * the same parameters, so a change in one makes all three be read again. The caller must fill
 * Device before the dialog is shown and look at Tag afterwards, because Device keeps the edits
 * even after a cancel.
 */
#include "shell/printing/fr_configura_serial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvx {

using escpos::BitsParada;
using escpos::Handshake;
using escpos::Paridade;
using escpos::ParametrosSerial;

namespace {

QComboBox* combo(QWidget* parent, const char* nome, const QStringList& itens)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    return c;
}

QStringList velocidades()
{
    QStringList l;
    for (int v : ParametrosSerial::velocidades())
        l << QString::number(v);
    return l;
}

}  // namespace

TfrConfiguraSerial::TfrConfiguraSerial(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frConfiguraSerial"));
    setWindowTitle(QStringLiteral("Porta Serial"));
    QStringList portas;
    for (int i = 1; i <= 9; ++i)
        portas << QStringLiteral("COM%1").arg(i);
    cbPorta = combo(this, "cbPorta", portas);
    // COM1 to COM9 are only suggestions: the box is editable, so a port such as COM12 can be typed
    // and portaMudou stores it.
    cbPorta->setEditable(true);
    cbVelocidade = combo(this, "cbVelocidade", velocidades());
    cbBitsDados = combo(this, "cbBitsDados", {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                              QStringLiteral("8")});
    cbParidade = combo(this, "cbParidade", ParametrosSerial::nomesParidade());
    cbBitsParada = combo(this, "cbBitsParada", ParametrosSerial::nomesBitsParada());
    cbHandshake = combo(this, "cbHandshake", ParametrosSerial::nomesHandshake());
    ckHardFlow = new QCheckBox(QStringLiteral("HardFlow"), this);
    ckHardFlow->setObjectName(QStringLiteral("ckHardFlow"));
    ckSoftFlow = new QCheckBox(QStringLiteral("SoftFlow"), this);
    ckSoftFlow->setObjectName(QStringLiteral("ckSoftFlow"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), cbPorta);
    form->addRow(QStringLiteral("Velocidade"), cbVelocidade);
    form->addRow(QStringLiteral("Bits de dados"), cbBitsDados);
    form->addRow(QStringLiteral("Paridade"), cbParidade);
    form->addRow(QStringLiteral("Bits de parada"), cbBitsParada);
    form->addRow(QStringLiteral("Handshake"), cbHandshake);
    auto* fluxo = new QHBoxLayout;
    fluxo->addWidget(ckHardFlow);
    fluxo->addWidget(ckSoftFlow);
    form->addRow(fluxo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(form);
    principal->addLayout(botoes);

    // Connected only after the lists are filled: adding items to an empty combo selects index 0
    // and emits a change, which would overwrite the initial values of Device.
    connect(cbPorta, &QComboBox::currentTextChanged, this, &TfrConfiguraSerial::portaMudou);
    connect(cbVelocidade, &QComboBox::currentIndexChanged, this, &TfrConfiguraSerial::velocidadeMudou);
    connect(cbBitsDados, &QComboBox::currentIndexChanged, this, &TfrConfiguraSerial::bitsDadosMudou);
    connect(cbParidade, &QComboBox::currentIndexChanged, this, &TfrConfiguraSerial::paridadeMudou);
    connect(cbBitsParada, &QComboBox::currentIndexChanged, this, &TfrConfiguraSerial::bitsParadaMudou);
    connect(cbHandshake, &QComboBox::currentIndexChanged, this, &TfrConfiguraSerial::handshakeMudou);
    connect(ckHardFlow, &QCheckBox::toggled, this, &TfrConfiguraSerial::hardFlowMudou);
    connect(ckSoftFlow, &QCheckBox::toggled, this, &TfrConfiguraSerial::softFlowMudou);
    connect(btOK, &QPushButton::clicked, this, [this] {
        Tag = 1;
        accept();
    });
    // Escape and the window's close button reach reject() without passing through here, so they
    // leave Tag as it was, 0 in a new dialog.
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
}

void TfrConfiguraSerial::showEvent(QShowEvent* event)
{
    mostrarDevice();
    QDialog::showEvent(event);
}

void TfrConfiguraSerial::mostrarDevice()
{
    // Setting the controls fires their change signals. Without this flag the handlers would write
    // into Device while it is still being read through p.
    mostrando_ = true;
    const ParametrosSerial& p = Device.Parametros;
    cbPorta->setCurrentText(Device.Porta);
    const qsizetype velocidade = ParametrosSerial::velocidades().indexOf(p.velocidade);
    // A combo that is not editable ignores setCurrentText for a text it lacks, so a speed outside
    // the known list is added first and can then be selected.
    if (velocidade < 0)
        cbVelocidade->addItem(QString::number(p.velocidade));
    cbVelocidade->setCurrentText(QString::number(p.velocidade));
    cbBitsDados->setCurrentText(QString::number(p.bitsDados));
    // Enum values serve as list positions, here and in paridadeMudou and bitsParadaMudou, so the
    // name lists must keep the order of the enums.
    cbParidade->setCurrentIndex(int(p.paridade));
    cbBitsParada->setCurrentIndex(int(p.bitsParada));
    mostrando_ = false;
    mostrarFluxo();
}

void TfrConfiguraSerial::mostrarFluxo()
{
    // The handshake and flow handlers do not test mostrando_, and each of them calls this method.
    // Without the blockers, setting one control would start a handler that changes Device and
    // calls back here.
    const QSignalBlocker b1(cbHandshake), b2(ckHardFlow), b3(ckSoftFlow);
    cbHandshake->setCurrentIndex(int(Device.Parametros.handshake()));
    ckHardFlow->setChecked(Device.Parametros.hardFlow());
    ckSoftFlow->setChecked(Device.Parametros.softFlow());
}

void TfrConfiguraSerial::portaMudou(const QString& porta)
{
    if (!mostrando_)
        Device.Porta = porta;
}

void TfrConfiguraSerial::velocidadeMudou(int)
{
    // Parses the text instead of using the index, so a speed added by mostrarDevice is stored like
    // the others.
    if (!mostrando_)
        Device.Parametros.velocidade = cbVelocidade->currentText().toInt();
}

void TfrConfiguraSerial::bitsDadosMudou(int)
{
    if (!mostrando_)
        Device.Parametros.bitsDados = cbBitsDados->currentText().toInt();
}

void TfrConfiguraSerial::paridadeMudou(int indice)
{
    if (!mostrando_ && indice >= 0)
        Device.Parametros.paridade = Paridade(indice);
}

void TfrConfiguraSerial::bitsParadaMudou(int indice)
{
    if (!mostrando_ && indice >= 0)
        Device.Parametros.bitsParada = BitsParada(indice);
}

void TfrConfiguraSerial::handshakeMudou(int indice)
{
    // Index -1 means that nothing is selected and matches no Handshake value.
    if (indice < 0)
        return;
    Device.Parametros.setHandshake(Handshake(indice));
    mostrarFluxo();
}

void TfrConfiguraSerial::hardFlowMudou(bool ligado)
{
    Device.Parametros.setHardFlow(ligado);
    mostrarFluxo();
}

void TfrConfiguraSerial::softFlowMudou(bool ligado)
{
    Device.Parametros.setSoftFlow(ligado);
    mostrarFluxo();
}

}  // namespace qvx
