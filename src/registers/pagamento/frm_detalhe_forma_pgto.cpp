/*
 * Builds the edit form of a payment form and keeps the account part consistent with the
 * store-credit mark. A state change of qrCadastro runs registroMudou, which refreshes the
 * registration date, the enabled state of the account controls and the account's name. A typed
 * number and a picked one both end in confereConta, which remembers the last number checked in
 * contaConferida_. At saving, validaCadastro adds the one rule that depends on two columns
 * together.
 */
#include "registers/pagamento/frm_detalhe_forma_pgto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "platform/brformat.h"
#include "registers/comum/campos_cadastro.h"
#include "registers/contas/conta.h"
#include "registers/pagamento/forma_pagamento.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

TfrmDetalheFormaPgto::TfrmDetalheFormaPgto(QWidget* sender, int id_formapgto)
    : TfrmCadastroCodigo(sender, QStringLiteral("for_001"), QStringLiteral("sit_001"), id_formapgto,
                         valoresNovaFormaPagamento)
{
    setObjectName(QStringLiteral("frmDetalheFormaPgto"));
    setWindowTitle(QStringLiteral("Cadastro de Forma de Pagamento"));

    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    editorMaiusculas(edDescricao, 40);
    cbTipoSAT = criaControle<QComboBox>(QStringLiteral("cbTipoSAT"), pnPrincipal);
    // The code travels as the item's data and the text is what the user sees; the card brands
    // below are filled the same way.
    for (const OpcaoCodigo& tipo : tiposPagamentoFiscal())
        cbTipoSAT->addItem(tipo.descricao, tipo.codigo);
    ckFiado = criaMarca(QStringLiteral("ckFiado"), QStringLiteral("Tipo Fiado"), pnPrincipal);
    edCodConta = criaControle<QLineEdit>(QStringLiteral("edCodConta"), pnPrincipal);
    editorDigitos(edCodConta, 9);
    btBuscaConta = criaControle<QPushButton>(QStringLiteral("btBuscaConta"), pnPrincipal);
    btBuscaConta->setText(QStringLiteral("..."));
    btBuscaConta->setAutoDefault(false);
    lbConta = criaControle<QLabel>(QStringLiteral("lbConta"), pnPrincipal);
    ckDevolucao = criaMarca(QStringLiteral("ckDevolucao"), QStringLiteral("Tipo Devolução"), pnPrincipal);
    cbBandeira = criaControle<QComboBox>(QStringLiteral("cbBandeira"), pnPrincipal);
    for (const OpcaoCodigo& bandeira : bandeirasCartao())
        cbBandeira->addItem(bandeira.descricao, bandeira.codigo);
    edCodigoECF = criaControle<QLineEdit>(QStringLiteral("edCodigoECF"), pnPrincipal);
    editorInteiroPositivo(edCodigoECF, 999);
    ckTEF = criaMarca(QStringLiteral("ckTEF"), QStringLiteral("Utiliza TEF"), pnPrincipal);
    edDataCadastro = criaControle<QLineEdit>(QStringLiteral("edDataCadastro"), pnPrincipal);
    // The date is shown, not edited: mostraDataCadastro writes it, and without focus the Tab order
    // passes it by.
    edDataCadastro->setReadOnly(true);
    edDataCadastro->setFocusPolicy(Qt::NoFocus);

    auto* conta = new QHBoxLayout;
    conta->addWidget(edCodConta);
    conta->addWidget(btBuscaConta);
    conta->addWidget(lbConta, 1);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("for_002"));
    campo(*campos, QStringLiteral("Tipo de forma de pagamento (SAT)"), cbTipoSAT, QStringLiteral("sfi_codigo"));
    campos->addRow(QString(), ckFiado);
    campos->addRow(QStringLiteral("Conta"), conta);
    campos->addRow(QString(), ckDevolucao);
    campo(*campos, QStringLiteral("Bandeira do cartão"), cbBandeira, QStringLiteral("bandeira_cartao"));
    campo(*campos, QStringLiteral("Código ECF"), edCodigoECF, QStringLiteral("codigo_ecf"));
    campos->addRow(QString(), ckTEF);
    campos->addRow(QStringLiteral("Data Cadastro"), edDataCadastro);

    qrCadastro.setTabela(QStringLiteral("formapgto"), {QStringLiteral("for_001"), QStringLiteral("emp_001")});
    qrCadastro.setSql(QStringLiteral(
        "select for_001, emp_001, for_002, sfi_codigo, b_fiado, id_conta, b_devolucao, bandeira_cartao, codigo_ecf, "
        "  b_tef, sit_001, dat_001_1, usu_001_1, dat_001_2, usu_001_2 "
        "from formapgto where for_001 = :for_001 and emp_001 = :id_empresa"));
    // These controls were placed in the layout by hand, without the campo helper that takes a
    // column name, so their columns are bound here.
    vincula(ckFiado, QStringLiteral("b_fiado"), QStringLiteral("Tipo Fiado"));
    vincula(edCodConta, QStringLiteral("id_conta"), QStringLiteral("Conta"));
    vincula(ckDevolucao, QStringLiteral("b_devolucao"), QStringLiteral("Tipo Devolução"));
    vincula(ckTEF, QStringLiteral("b_tef"), QStringLiteral("Utiliza TEF"));
    // id_conta is left out on purpose: it is required only together with b_fiado, which
    // validaCadastro checks.
    for (const QString& campo : {QStringLiteral("for_002"), QStringLiteral("sfi_codigo"), QStringLiteral("b_fiado"),
                                 QStringLiteral("b_devolucao"), QStringLiteral("codigo_ecf"), QStringLiteral("b_tef"),
                                 QStringLiteral("sit_001")})
        campoObrigatorio(campo);

    // The connections come before iniciaCadastro so that the first state change already sets the
    // date, the account controls and the account name.
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheFormaPgto::registroMudou);
    connect(ckFiado, &QCheckBox::toggled, this, &TfrmDetalheFormaPgto::habilitaConta);
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { confereConta(false); });
    connect(btBuscaConta, &QPushButton::clicked, this, &TfrmDetalheFormaPgto::BuscaConta);
    iniciaCadastro();
}

void TfrmDetalheFormaPgto::novoRegistro()
{
    // The base class must start the record first, because the date shown next is read from the
    // record's dat_001_1.
    TfrmCadastroCodigo::novoRegistro();
    mostraDataCadastro();
}

bool TfrmDetalheFormaPgto::validaCadastro()
{
    // The values come from the record, not from the controls. Returning true leaves the writing to
    // the base class; false stops it after the message.
    const Verificacao recusa = verificaContaFiado(qrCadastro.valor(QStringLiteral("b_fiado")).toBool(),
                                                  qrCadastro.valor(QStringLiteral("id_conta")));
    if (!recusa)
        return true;
    mostraRecusa(*recusa);
    // A disabled or hidden edit cannot usefully take the focus, so the refusal is then shown
    // without moving it.
    if (edCodConta->isEnabled() && edCodConta->isVisible())
        edCodConta->setFocus();
    return false;
}

void TfrmDetalheFormaPgto::mostraDataCadastro()
{
    const QDateTime cadastro = qrCadastro.valor(QStringLiteral("dat_001_1")).toDateTime();
    // A record without a valid date shows an empty field.
    edDataCadastro->setText(cadastro.isValid() ? br::dateTime(cadastro) : QString());
}

void TfrmDetalheFormaPgto::registroMudou()
{
    mostraDataCadastro();
    // Needed besides the toggled connection, since entering or leaving edit state changes the
    // result even when the mark stays the same.
    habilitaConta();
    // A record read (or started) names its account again; an edit keeps what is shown.
    if (qrCadastro.estado() != RegistroCadastro::Estado::Editando)
        confereConta(true);
}

void TfrmDetalheFormaPgto::habilitaConta()
{
    // Both conditions are needed: with the mark checked but the record only being viewed, the
    // account stays locked.
    const bool habilitada = qrCadastro.emEdicao() && ckFiado->isChecked();
    edCodConta->setEnabled(habilitada);
    btBuscaConta->setEnabled(habilitada);
}

void TfrmDetalheFormaPgto::confereConta(bool semprePergunta)
{
    const QString texto = edCodConta->text().trimmed();
    // editingFinished also fires when the user leaves the edit without changing it. Comparing with
    // the last number checked avoids another query and another warning for it.
    if (texto == contaConferida_ && !semprePergunta)
        return;
    contaConferida_ = texto;
    if (texto.isEmpty()) {
        lbConta->clear();
        return;
    }
    // The edit accepts up to 9 digits, so the largest number, 999999999, still fits in an int.
    const auto nome = nomeContaAtiva(texto.toInt(), RecProj.iEmp, true);
    lbConta->setText(nome.value_or(QString()));
    // Outside editing an unnamed account keeps its number on screen with an empty label, so
    // viewing an old record does not alter it.
    if (!nome && qrCadastro.emEdicao()) {
        edCodConta->clear();
        // Forgetting the number makes a repeat count as new: if 57 is refused and typed again, it
        // differs from the empty text and is looked up once more.
        contaConferida_.clear();
    }
}

void TfrmDetalheFormaPgto::BuscaConta()
{
    // BuscaConta is public, so the button's state also keeps a direct call from changing the
    // account outside editing or without the store-credit mark.
    if (!btBuscaConta->isEnabled())
        return;
    auto busca = std::make_unique<TfrmBuscaRegistro>(
        this,
        QStringLiteral(" select id_conta, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao "
                       "from conta "),
        QList<int>{0, 1, 2}, QStringList{QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("Status")}, 0,
        1, QStringLiteral(" id_situacao=4 and id_empresa=%1").arg(RecProj.iEmp));
    executarModal(*busca);
    // A Tag other than 1 means nothing was chosen, and the account stays as it was.
    if (busca->Tag() != 1)
        return;
    edCodConta->setText(busca->valor_retorno.toString());
    // setText does not emit editingFinished, so the name has to be looked up here.
    confereConta(false);
}

}  // namespace qvx::cadastros
