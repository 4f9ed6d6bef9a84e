/*
 * Lets the user type a range of table numbers and creates those tables, or deletes the company's
 * free ones. Novo loads the environments and puts faixa_ into insertion; Salvar checks the input,
 * hands it to criaMesas and leaves faixa_ browsing; Cancelar closes it. faixa_ is never stored
 * itself: its state changes drive habilitaBotoes, and the methods read the button states back as
 * their guards.
 */
#include "registers/mesas/frm_detalhe_mesa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/prompt.h"
#include "registers/mesas/mesas.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

const QString kTitulo = QStringLiteral("ALERTA");

}  // namespace

// The bases and members depend on their order: pnBotoes comes from TfrmModelo, built before
// BotoesCadastro, and vinculo_ refers to faixa_, which the header declares before it.
TfrmDetalhemesa::TfrmDetalhemesa(QWidget* sender)
    : TfrmModelo(sender), BotoesCadastro(criaBotoesCadastro(pnBotoes)), vinculo_(faixa_), enterComoTab_(this)
{
    setObjectName(QStringLiteral("frmDetalhemesa"));
    setWindowTitle(QStringLiteral("CADASTRO DE MESAS"));
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btSalvar, btCancelar})
        pnBotoes->layout()->addWidget(b);

    edPrefixo = criaControle<QLineEdit>(QStringLiteral("edPrefixo"), pnPrincipal);
    editorMaiusculas(edPrefixo, 30);
    edNumeroInicial = criaControle<QSpinBox>(QStringLiteral("edNumeroInicial"), pnPrincipal);
    edNumeroFinal = criaControle<QSpinBox>(QStringLiteral("edNumeroFinal"), pnPrincipal);
    // A QSpinBox stops at 99 by default, which would cap the table numbers.
    for (QSpinBox* numero : {edNumeroInicial, edNumeroFinal})
        numero->setRange(0, 99999);
    cbAmbiente = criaControle<QComboBox>(QStringLiteral("cbAmbiente"), pnPrincipal);
    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Descrição"), edPrefixo);
    campos->addRow(QStringLiteral("Numero da inicial"), edNumeroInicial);
    campos->addRow(QStringLiteral("Numero da final"), edNumeroFinal);
    campos->addRow(QStringLiteral("Ambiente"), cbAmbiente);

    connect(btNovo, &QPushButton::clicked, this, &TfrmDetalhemesa::Novo);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalhemesa::Salvar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmDetalhemesa::Cancelar);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmDetalhemesa::Excluir);
    // Called once the fields and buttons exist, so that they are there to be observed.
    enterComoTab_.observaControles();

    for (QWidget* w : std::initializer_list<QWidget*>{edPrefixo, edNumeroInicial, edNumeroFinal, cbAmbiente})
        vinculo_.habilitaEmEdicao(w);
    connect(&faixa_, &Registro::estadoAlterado, this, &TfrmDetalhemesa::habilitaBotoes);
    limpaCampos();
    // No state change has been signalled yet, so the first button states are set by hand.
    habilitaBotoes();
}

void TfrmDetalhemesa::habilitaBotoes()
{
    const bool digitando = faixa_.emEdicao();
    btNovo->setEnabled(!digitando);
    btEditar->setEnabled(!iniciado_);
    btExcluir->setEnabled(faixa_.estado() == EstadoRegistro::Navegando);
    btSalvar->setEnabled(digitando);
    btCancelar->setEnabled(digitando);
}

void TfrmDetalhemesa::limpaCampos()
{
    cbAmbiente->clear();
    edPrefixo->clear();
    edNumeroInicial->setValue(0);
    edNumeroFinal->setValue(0);
}

void TfrmDetalhemesa::Novo()
{
    // Reads only rows with an id_ambiente; the row without one holds the four environment names
    // that mesas.cpp keeps.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select id_ambiente, id_empresa, descricao from ambiente "
                       " where id_empresa = :emp and id_situacao = 4 and id_ambiente is not null order by id_ambiente"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    cbAmbiente->clear();
    // The description is shown and the id travels as item data, which Salvar passes on as the
    // environment of the new tables.
    for (int i = 0; i < r.rowCount(); ++i)
        cbAmbiente->addItem(r.value(i, 2).toString(), r.value(i, 0));
    cbAmbiente->setCurrentIndex(r.rowCount() > 0 ? 0 : -1);
    // Set before insere, whose state change runs habilitaBotoes, which reads this flag to turn
    // Editar off.
    iniciado_ = true;
    faixa_.insere({});
    edPrefixo->setFocus();
}

bool TfrmDetalhemesa::recusa(const QString& mensagem, QWidget* foco)
{
    prompt().show(mensagem, kTitulo, PromptIcon::Aviso);
    foco->setFocus();
    return false;
}

void TfrmDetalhemesa::Salvar()
{
    if (!btSalvar->isEnabled())
        return;
    // The checks run from the cheapest to the one that queries the database, and the first refusal
    // ends the save with the typing intact.
    const FaixaMesas faixa{edNumeroInicial->value(), edNumeroFinal->value()};
    if (edPrefixo->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("CAMPO DESCRIÇÃO NÃO PODE SER VAZIO"), edPrefixo);
        return;
    }
    // Refused only when both ends are 0: a range of 0 to 5 passes here, and 5 to 0 is caught by
    // the next check.
    if (faixa.inicial <= 0 && faixa.final <= 0) {
        recusa(QStringLiteral("FAIXA DE MESAS NÃO PODE SER 0"), edNumeroInicial);
        return;
    }
    if (faixa.final < faixa.inicial) {
        recusa(QStringLiteral("NÚMERO INICIAL DA MESA NÃO PODE SER MENOR QUE O NÚMERO FINAL,POR FAVOR UM VALOR "
                              "INVÁLIDO! "),
               edNumeroFinal);
        return;
    }
    if (mesaLivreNaFaixa(faixa)) {
        recusa(QStringLiteral("ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO"), edNumeroInicial);
        return;
    }
    try {
        // With no environment in the list the tables are created with environment 0.
        criaMesas(edPrefixo->text(), faixa, cbAmbiente->count() > 0 ? cbAmbiente->currentData().toInt() : 0);
    } catch (const db::DbError& e) {
        mostrarErro(
            db::MensagemFalhaGravacao(QStringLiteral("Não foi possível cadastrar as mesas; nenhuma foi gravada."), e),
            kTitulo);
        // The record stays in insertion and the fields keep their values, so the user can try
        // again.
        return;
    }
    prompt().show(QStringLiteral("MESAS CADASTRADAS COM SUCESSO!"), kTitulo, PromptIcon::Informacao);
    limpaCampos();
    // An empty result moves the record from insertion to browsing, which enables Excluir and Novo
    // and turns Salvar off.
    faixa_.carrega(db::Result());
}

void TfrmDetalhemesa::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    limpaCampos();
    // Closed rather than browsing, so Excluir is not offered after a cancelled range.
    faixa_.fecha();
}

void TfrmDetalhemesa::Excluir()
{
    if (!btExcluir->isEnabled())
        return;
    // The delete reaches all free tables of the company, not just the range created here, so the
    // preselected answer is No.
    if (prompt().ask(QStringLiteral("DESEJA REALMENTE EXCLUIR TODAS AS MESAS ?"), kTitulo, PromptButtons::SimNao,
                     PromptAnswer::Nao, PromptIcon::Aviso) != PromptAnswer::Sim)
        return;
    try {
        excluiMesasLivres();
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível excluir as mesas."), e), kTitulo);
        return;
    }
    prompt().show(QStringLiteral("MESAS EXCLUIDAS COM SUCESSO"), kTitulo, PromptIcon::Informacao);
    // The window closes only after a successful delete; a refusal or an error leaves it open.
    accept();
}

}  // namespace qvx::cadastros
