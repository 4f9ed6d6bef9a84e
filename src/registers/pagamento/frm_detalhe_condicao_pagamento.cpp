/*
 * Builds the edit form of a payment condition, binds it to qrCadastro and keeps the instalments
 * beside the record in two lists. State changes of qrCadastro run registroMudou, which loads both
 * lists while the record is not being edited. GerarParcelas replaces the working list from what is
 * typed, and validaCadastro hands the working list and the list as read to salvaCondicaoPagamento.
 * The grid has its own model, so mostraParcelas must follow a change of parcelas_.
 */
#include "registers/pagamento/frm_detalhe_condicao_pagamento.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "registers/comum/campos_cadastro.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

const QString kChave = QStringLiteral("id_condicaopagamento");

// A whole number of an edit's text or of a column; nothing when empty.
std::optional<int> inteiro(const QVariant& valor)
{
    if (valor.isNull())
        return std::nullopt;
    // A numeric column can arrive as a double: 29.9999 becomes 30 here, while toInt on its text
    // would fail at the decimal point.
    if (valor.typeId() == QMetaType::Double)
        return qRound(valor.toDouble());
    bool ok = false;
    const int n = valor.toString().trimmed().toInt(&ok);
    // Empty text or text such as "3x" gives nothing instead of 0, so a missing number stays
    // distinct from a typed zero.
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

TfrmDetalheCondicaoPagamento::TfrmDetalheCondicaoPagamento(QWidget* sender, int id_condicaopagamento)
    : TfrmCadastroCodigo(sender, kChave, QStringLiteral("id_situacao"), id_condicaopagamento,
                         valoresNovaCondicaoPagamento)
{
    setObjectName(QStringLiteral("frmDetalheCondicaoPagamento"));
    setWindowTitle(QStringLiteral("Condição de Pagamento"));

    edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), pnPrincipal);
    edDescricao->setMaxLength(100);
    edNumeroParcelas = criaControle<QLineEdit>(QStringLiteral("edNumeroParcelas"), pnPrincipal);
    editorInteiroPositivo(edNumeroParcelas, 999);
    edPeriodicidade = criaControle<QLineEdit>(QStringLiteral("edPeriodicidade"), pnPrincipal);
    editorInteiroPositivo(edPeriodicidade, 9999);
    ckPossuiEntrada = criaMarca(QStringLiteral("ckPossuiEntrada"), QStringLiteral("Parcelamento com entrada?"), pnPrincipal);
    btGerarParcelas = new QPushButton(QStringLiteral("Gerar parcelas"), pnPrincipal);
    btGerarParcelas->setObjectName(QStringLiteral("btGerarParcelas"));
    btGerarParcelas->setAutoDefault(false);
    grParcelas = new QTableView(pnPrincipal);
    grParcelas->setObjectName(QStringLiteral("grParcelas"));
    grParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grParcelas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grParcelas->verticalHeader()->hide();
    grParcelas->horizontalHeader()->setStretchLastSection(true);
    modeloParcelas_ = new QStandardItemModel(0, 1, this);
    modeloParcelas_->setHorizontalHeaderLabels({QStringLiteral("Dias de prazo")});
    grParcelas->setModel(modeloParcelas_);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campo(*campos, QStringLiteral("Número de parcelas"), edNumeroParcelas, QStringLiteral("numero_parcelas"));
    campo(*campos, QStringLiteral("Periodicidade em dias para venc."), edPeriodicidade, QStringLiteral("periodicidade"));
    campos->addRow(QString(), ckPossuiEntrada);
    campos->addRow(QString(), btGerarParcelas);
    auto* conteudo = new QVBoxLayout(pnPrincipal);
    conteudo->addLayout(campos);
    conteudo->addWidget(grParcelas, 1);

    // Both columns identify the row, and the select below filters by the same pair.
    qrCadastro.setTabela(QStringLiteral("condicaopagamento"), {kChave, QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral(
        "select id_condicaopagamento, id_empresa, descricao, numero_parcelas, periodicidade, periodicidade_inicio, "
        "  possui_entrada, id_situacao from condicaopagamento "
        "where id_condicaopagamento = :id_condicaopagamento and id_empresa = :id_empresa"));
    vincula(ckPossuiEntrada, QStringLiteral("possui_entrada"), QStringLiteral("Parcelamento com entrada?"));
    for (const QString& campo : {QStringLiteral("descricao"), QStringLiteral("numero_parcelas"),
                                 QStringLiteral("periodicidade")})
        campoObrigatorio(campo);

    // Connected before iniciaCadastro, so that state changes it causes already reach registroMudou
    // and fill the grid and the button state.
    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheCondicaoPagamento::registroMudou);
    connect(btGerarParcelas, &QPushButton::clicked, this, &TfrmDetalheCondicaoPagamento::GerarParcelas);
    iniciaCadastro();
    (new EnterComoTab(this))->observaControles();
}

void TfrmDetalheCondicaoPagamento::novoRegistro()
{
    // The base class starts the record first. The working list is then emptied here because
    // registroMudou does not reload it while inserting; without this the previous condition's
    // instalments would stay in the new one.
    TfrmCadastroCodigo::novoRegistro();
    parcelas_.clear();
    mostraParcelas();
}

void TfrmDetalheCondicaoPagamento::registroMudou()
{
    btGerarParcelas->setEnabled(qrCadastro.emEdicao());
    // While editing or inserting the lists are left alone, otherwise a state change could
    // overwrite instalments just generated.
    if (qrCadastro.estado() == RegistroCadastro::Estado::Navegando || qrCadastro.estado() == RegistroCadastro::Estado::Fechado) {
        // a record read again shows its stored instalments
        parcelas_ = qrCadastro.isEmpty() ? QList<ParcelaCondicao>{}
                                         : carregaParcelas(qrCadastro.valor(kChave).toInt(),
                                                           qrCadastro.valor(QStringLiteral("id_empresa")).toInt());
        // Kept as the baseline for the save. GerarParcelas changes parcelas_ and leaves this copy
        // as it was read.
        parcelasLidas_ = parcelas_;
        mostraParcelas();
    }
}

void TfrmDetalheCondicaoPagamento::mostraParcelas()
{
    modeloParcelas_->setRowCount(0);
    for (const ParcelaCondicao& p : parcelas_)
        modeloParcelas_->appendRow(new QStandardItem(QString::number(p.dias_prazo)));
}

void TfrmDetalheCondicaoPagamento::focaCampo(const QString& nome)
{
    // findChild with an empty name can return an arbitrary child, which would then take the focus.
    if (nome.isEmpty())
        return;
    // The name is an objectName set in the constructor, such as "edNumeroParcelas", not a column
    // name.
    if (auto* campo = findChild<QWidget*>(nome); campo && campo->isEnabled())
        campo->setFocus();
}

void TfrmDetalheCondicaoPagamento::GerarParcelas()
{
    // The method is public and can be called without a click, so the button's enabled state, set
    // from emEdicao, also guards the call.
    if (!btGerarParcelas->isEnabled())
        return;
    // Generation works on a local condition filled from the controls. A refusal returns before
    // parcelas_ is assigned, so the list shown before stays whole.
    CondicaoPagamento condicao;
    condicao.numero_parcelas = inteiro(edNumeroParcelas->text());
    condicao.periodicidade = inteiro(edPeriodicidade->text());
    condicao.possui_entrada = ckPossuiEntrada->isChecked();
    condicao.parcelas = parcelas_;
    if (const Verificacao recusa = geraParcelas(condicao)) {
        mostraRecusa(*recusa);
        focaCampo(recusa->campo);
        return;
    }
    parcelas_ = condicao.parcelas;
    mostraParcelas();
}

// Takes the values from the record, unlike GerarParcelas, which reads the edits' text. The
// instalments have no column in qrCadastro and come from memory.
CondicaoPagamento TfrmDetalheCondicaoPagamento::condicaoDoRegistro() const
{
    CondicaoPagamento c;
    c.id_condicaopagamento = qrCadastro.valor(kChave).toInt();
    c.id_empresa = qrCadastro.valor(QStringLiteral("id_empresa")).toInt();
    c.descricao = qrCadastro.valor(QStringLiteral("descricao")).toString();
    c.numero_parcelas = inteiro(qrCadastro.valor(QStringLiteral("numero_parcelas")));
    c.periodicidade = inteiro(qrCadastro.valor(QStringLiteral("periodicidade")));
    c.periodicidade_inicio = qrCadastro.valor(QStringLiteral("periodicidade_inicio")).toInt();
    c.possui_entrada = qrCadastro.valor(QStringLiteral("possui_entrada")).toBool();
    c.id_situacao = qrCadastro.valor(QStringLiteral("id_situacao")).toInt();
    c.parcelas = parcelas_;
    return c;
}

bool TfrmDetalheCondicaoPagamento::validaCadastro()
{
    CondicaoPagamento condicao = condicaoDoRegistro();
    // The insert flag, the values as read and the instalments as read go along, so the save has
    // both the old and the new state of the condition.
    if (const Verificacao recusa =
            salvaCondicaoPagamento(condicao, qrCadastro.estado() == RegistroCadastro::Estado::Inserindo,
                                   qrCadastro.lidos(), parcelasLidas_)) {
        mostraRecusa(*recusa);
        focaCampo(recusa->campo);
        return false;
    }
    // The key is taken from condicao after the save, not from the record, so the query reopens the
    // row that was saved.
    qrCadastro.params().set(kChave, condicao.id_condicaopagamento);
    // Reopening lets registroMudou read the stored instalments again and renew parcelasLidas_ for
    // the next save.
    qrCadastro.abrir();
    return false;
}

}  // namespace qvx::cadastros
