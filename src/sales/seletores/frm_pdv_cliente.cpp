/*
 * Collects the customer, CPF and name of a sale in a dialog and leaves them in public fields for
 * the caller. A number typed, picked or newly registered goes through CarregaCliente, which reads
 * the customer, fills the read-only panel and remembers the number as loaded. Confirma takes the
 * customer from that remembered number and not from the text of the field. The select list, the
 * panel's controls and the two column constants share one order and must change together.
 */
#include "sales/seletores/frm_pdv_cliente.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/prompt.h"
#include "sales/seletores/busca_cliente.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/ufuncoes.h"

namespace qvx {
namespace {

// The panel's fields, in the order of the controls.
const QString kSqlCliente = QStringLiteral(
    "select cli_002, cep_004, cli_008, cli_009, cep_003, cidade_desc, cep_002, cli_007, cli_004 "
    "from clientes where cli_001 = :cli and emp_001 = :emp");
// Positions of cli_002 and cli_004 in the select list above, counted from zero.
constexpr int kNome = 0;
constexpr int kCpf = 8;

QLineEdit* campo(QWidget* pai, const char* nome, bool somenteLeitura = false)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->setReadOnly(somenteLeitura);
    return edit;
}

// StrToIntDef: anything but a whole number is 0.
int numeroDigitado(const QString& texto)
{
    // " 15 " gives 15, while "12a" and a number too large for an int give 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

TfrmPDVCliente::TfrmPDVCliente(QWidget* owner, int idcliente, const QString& cpfcliente, const QString& nomecliente)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPDVCliente"));
    setWindowTitle(QStringLiteral("Venda - Cliente"));

    edCliente = campo(this, "edCliente");
    btBuscaCliente = new QToolButton(this);
    btBuscaCliente->setObjectName(QStringLiteral("btBuscaCliente"));
    btBuscaCliente->setText(QStringLiteral("..."));
    btBuscaCliente->setToolTip(QStringLiteral("Buscar cliente (F2)"));
    btCadastraCliente = criaBotao(QStringLiteral("btCadastraCliente"), QStringLiteral("Cadastra Cliente"), this);
    edCPF = campo(this, "edCPF");
    edNome = campo(this, "edNome");

    auto* grDadosCliente = new QGroupBox(QStringLiteral("Dados do cliente"), this);
    grDadosCliente->setObjectName(QStringLiteral("grDadosCliente"));
    edNomeCliente = campo(grDadosCliente, "edNomeCliente", true);
    edEndereco = campo(grDadosCliente, "edEndereco", true);
    edNumero = campo(grDadosCliente, "edNumero", true);
    edComplemento = campo(grDadosCliente, "edComplemento", true);
    edBairro = campo(grDadosCliente, "edBairro", true);
    edCidade = campo(grDadosCliente, "edCidade", true);
    edCEP = campo(grDadosCliente, "edCEP", true);
    edReferencia = campo(grDadosCliente, "edReferencia", true);
    edCPFCliente = campo(grDadosCliente, "edCPFCliente", true);
    // Same order as the columns of kSqlCliente, because mostraCliente pairs them by index: the
    // sixth control, edCidade, receives the sixth column, cidade_desc.
    painel_ = {edNomeCliente, edEndereco, edNumero, edComplemento, edBairro,
               edCidade,      edCEP,      edReferencia, edCPFCliente};
    // Keeps the focus out of the panel, so neither a click nor Tab stops on a field that cannot be
    // edited.
    for (QLineEdit* e : painel_)
        e->setFocusPolicy(Qt::NoFocus);

    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), this);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), this);

    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(edCliente, 1);
    linhaCliente->addWidget(btBuscaCliente);
    linhaCliente->addWidget(btCadastraCliente);
    auto* venda = new QFormLayout;
    venda->addRow(QStringLiteral("Cliente:"), linhaCliente);
    venda->addRow(QStringLiteral("CPF/CNPJ:"), edCPF);
    venda->addRow(QStringLiteral("Nome:"), edNome);

    auto* dados = new QFormLayout(grDadosCliente);
    dados->addRow(QStringLiteral("Nome:"), edNomeCliente);
    dados->addRow(QStringLiteral("Endereço:"), edEndereco);
    dados->addRow(QStringLiteral("Número:"), edNumero);
    dados->addRow(QStringLiteral("Complemento:"), edComplemento);
    dados->addRow(QStringLiteral("Bairro:"), edBairro);
    dados->addRow(QStringLiteral("Cidade:"), edCidade);
    dados->addRow(QStringLiteral("CEP:"), edCEP);
    dados->addRow(QStringLiteral("Ponto de referência:"), edReferencia);
    dados->addRow(QStringLiteral("CPF/CNPJ:"), edCPFCliente);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(venda);
    coluna->addWidget(grDadosCliente, 1);
    coluna->addLayout(botoes);
    setTabOrder(edCliente, edCPF);
    setTabOrder(edCPF, edNome);
    setTabOrder(edNome, btConfirma);
    setTabOrder(btConfirma, btCancelar);
    resize(520, 440);

    connect(btBuscaCliente, &QToolButton::clicked, this, &TfrmPDVCliente::BuscaCliente);
    connect(btCadastraCliente, &QPushButton::clicked, this, &TfrmPDVCliente::CadastraCliente);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmPDVCliente::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter and on loss of focus, but not from setText, so filling the
    // fields from code starts neither a lookup nor a CPF warning.
    connect(edCliente, &QLineEdit::editingFinished, this, &TfrmPDVCliente::SaiCliente);
    connect(edCPF, &QLineEdit::editingFinished, this, &TfrmPDVCliente::VerificaCPF);
    connect(edNome, &QLineEdit::editingFinished, this, &TfrmPDVCliente::VerificaCPF);
    // Enter moves to the next field.
    (new TeclasConsulta(this, nullptr, nullptr, {}, {}))->observaControles();
    // Qt calls the filter installed last first, so this form sees F2 on the field ahead of any
    // filter put on it earlier.
    edCliente->installEventFilter(this);

    // The CPF and name received go in before the customer is loaded, because CarregaCliente fills
    // the two from the customer's record when the CPF is blank. Loading first would let the
    // record's values be put in and then overwritten.
    edCPF->setText(cpfcliente);
    edNome->setText(nomecliente);
    if (idcliente > 0) {
        edCliente->setText(QString::number(idcliente));
        CarregaCliente(idcliente);
    }
}

bool TfrmPDVCliente::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edCliente && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // Returning true ends the key here, so the field does not handle F2 as well.
        BuscaCliente();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPDVCliente::BuscaCliente()
{
    const std::optional<int> cliente = BuscaClienteAtivo(this);
    // A cancelled picker leaves the fields and the loaded customer as they were.
    if (!cliente)
        return;
    edCliente->setText(QString::number(*cliente));
    CarregaCliente(*cliente);
}

void TfrmPDVCliente::CadastraCliente()
{
    int salvo = 0;
    // The callback writes to a local variable by reference, so it may run only while this method
    // has not returned. A screen without an "id" property gives 0, which counts as nothing saved.
    ScreenRegistry::instance().open(QStringLiteral("TfrmDetalheCliente"), this, {{QStringLiteral("id"), 0}},
                                    QStringLiteral("Cadastro de Clientes"),
                                    [&salvo](QDialog& tela) { salvo = tela.property("id").toInt(); });
    if (salvo <= 0)
        return;
    edCliente->setText(QString::number(salvo));
    CarregaCliente(salvo);
}

void TfrmPDVCliente::SaiCliente()
{
    // An emptied field means a sale without a customer: the remembered number and the panel are
    // cleared, while the CPF and name typed for the sale stay. id_cliente is left alone, since
    // Confirma sets it again from clienteCarregado_.
    if (edCliente->text().trimmed().isEmpty()) {
        clienteCarregado_.reset();
        mostraCliente({});
        return;
    }
    CarregaCliente(numeroDigitado(edCliente->text()));
}

void TfrmPDVCliente::CarregaCliente(int numero)
{
    const db::Result cliente =
        db::mainConnection().exec(kSqlCliente, {{QStringLiteral("cli"), numero}, {QStringLiteral("emp"), RecProj.iEmp}});
    // An unknown number undoes the whole choice, the CPF and name included, so no data stays
    // beside a customer that was not found.
    if (cliente.rowCount() == 0) {
        clienteCarregado_.reset();
        id_cliente = 0;
        edCPF->clear();
        edNome->clear();
        edCliente->clear();  // before the message, which takes the focus from the field
        mostraCliente({});
        avisar(QStringLiteral("Cliente não encontrado!"));
        return;
    }
    QStringList valores;
    for (int c = 0; c < cliente.columnCount(); ++c)
        valores << cliente.text(0, c);
    // The CPF alone decides for both fields. With it blank, the record's CPF and name replace
    // whatever name was typed; with it filled, both stay as they are, even if the name is empty.
    if (edCPF->text().trimmed().isEmpty()) {
        edCPF->setText(valores[kCpf]);
        edNome->setText(valores[kNome]);
    }
    // Set after the row was found, so clienteCarregado_ holds a number that exists in this company
    // or nothing.
    clienteCarregado_ = numero;
    id_cliente = numero;
    mostraCliente(valores);
}

void TfrmPDVCliente::mostraCliente(const QStringList& valores)
{
    // value gives an empty text past the end of the list, so passing an empty list clears the
    // whole panel.
    for (int i = 0; i < painel_.size(); ++i)
        painel_[i]->setText(valores.value(i));
}

void TfrmPDVCliente::VerificaCPF()
{
    const QString texto = edCPF->text();
    // Blank is accepted, since the CPF is optional, and either kind of document will do. The
    // method just warns: it leaves the text and the focus alone and does not stop the
    // confirmation.
    if (texto.trimmed().isEmpty() || Valida_CPF(texto) || Valida_CNPJ(texto))
        return;
    avisar(QStringLiteral("CPF/CNPJ inválido"));
}

void TfrmPDVCliente::Confirma()
{
    // The fields are filled before accept so that the caller can read them once the dialog closes.
    // After a cancel, cpf and nome_cliente are still empty but id_cliente may hold a customer
    // loaded meanwhile, so a caller must check Tag before using it.
    id_cliente = clienteCarregado_.value_or(0);
    cpf = edCPF->text();
    nome_cliente = edNome->text();
    accept();
}

}  // namespace qvx
