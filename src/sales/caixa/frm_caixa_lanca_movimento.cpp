/*
 * Posts one manual movement, money in or money out, to the cash session the terminal has open.
 * Cria identifies the user, checks the session, builds the form and loads the payment forms, and
 * hands out a form only when all of that succeeds. The direction is fixed at construction: the
 * title, radio buttons, categories and payment forms offered follow retirada_. On confirmation the
 * amount and the password are checked first, then a CaixaItem is filled from the widgets and
 * written by the insert routine of its direction. A refused amount or a failed write leaves the
 * form open, except when the session is no longer open.
 */
#include "sales/caixa/frm_caixa_lanca_movimento.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "sales/caixa/campo_valor.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/postings/caixa_item.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/situacoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/db/recusa_banco.h"

namespace qvx::caixa {

// Only "S" makes a withdrawal; a tipomovimento with any other text builds the supply form.
std::unique_ptr<TfrmCaixaLancaMovimento> TfrmCaixaLancaMovimento::Cria(QWidget* sender, const QString& tipomovimento)
{
    const std::optional<int> autorizou = AutorizaFormularioCaixa(QStringLiteral("b_acesso_mov_caixa"), sender);
    if (!autorizou || !VerificaCaixaAberto())
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it and the pointer is wrapped
    // by hand.
    std::unique_ptr<TfrmCaixaLancaMovimento> form(
        new TfrmCaixaLancaMovimento(sender, tipomovimento == QLatin1String("S")));
    form->id_usuario_caixa = *autorizou;
    // Needs retirada_ and cbFormapgto, both set by the constructor. On false the unique_ptr
    // destroys the form, which was never shown.
    if (!form->carregaFormas())
        return nullptr;
    const QString configuracao = settings::caminhoConfiguracaoTerminal();
    form->sCamImpCaixa = LeImpressoraCaixa();
    // With false as the default, a terminal that has no such setting gets no drawer button.
    form->btAbrirGaveta->setVisible(LerBooleanConfig(QStringLiteral("CKUTILIZAGAVETA"), configuracao, false));
    return form;
}

TfrmCaixaLancaMovimento::TfrmCaixaLancaMovimento(QWidget* sender, bool retirada)
    : FormularioCaixa(sender), retirada_(retirada)
{
    setObjectName(QStringLiteral("frmCaixaLancaMovimento"));
    // Must come before the lines below, which fill widgets that montaTela creates.
    montaTela();
    primeiroValor(edValor, true);
    const QString titulo =
        retirada ? QStringLiteral("MOVIMENTO DE CAIXA - RETIRADA") : QStringLiteral("MOVIMENTO DE CAIXA - SUPRIMENTO");
    lbTitulo->setText(titulo);
    setWindowTitle(titulo);
    (retirada ? rbSaida : rbEntrada)->setChecked(true);
    // The order of the two entries matters: confirma looks at the index, not the text, and takes
    // index 1 as the "other" category in both directions.
    cbCategoria->addItems(retirada ? QStringList{QStringLiteral("Retirada/Sangria"), QStringLiteral("Outro débito")}
                                   : QStringList{QStringLiteral("Suprimento"), QStringLiteral("Outro crédito")});
    cbCategoria->setCurrentIndex(0);
    lbUsuario->setText(RecProj.sUsuario);
    // Set once, when the form is built. It is for display only: confirma puts no date in the line
    // it writes.
    lbData->setText(br::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), environment::now()));
}

void TfrmCaixaLancaMovimento::montaTela()
{
    // Returns the same pointer type it was given, so a widget can be created, named and assigned
    // in one expression.
    const auto nomeado = [](auto* w, const char* nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };
    montaTitulo(3);
    lbUsuario = nomeado(new QLabel, "lbUsuario");
    lbData = nomeado(new QLabel, "lbData");
    edValor = CriaCampoValor("edValor", this);
    montaObservacao();
    cbFormapgto = nomeado(new QComboBox, "cbFormapgto");
    cbCategoria = nomeado(new QComboBox, "cbCategoria");
    auto* rgTipoMovimento = nomeado(new QGroupBox(QStringLiteral("Tipo de movimento")), "rgTipoMovimento");
    rbSaida = nomeado(new QRadioButton(QStringLiteral("SAÍDA")), "rbSaida");
    rbEntrada = nomeado(new QRadioButton(QStringLiteral("ENTRADA")), "rbEntrada");
    auto* tipos = new QHBoxLayout(rgTipoMovimento);
    tipos->addWidget(rbSaida);
    tipos->addWidget(rbEntrada);
    // Disabling the group disables both radio buttons, so the user cannot turn a supply into a
    // withdrawal whose category and payment lists were loaded for the other direction.
    rgTipoMovimento->setEnabled(false);
    montaBotoes();
    connect(btConfirma, &QPushButton::clicked, this, &TfrmCaixaLancaMovimento::btConfirmaClick);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário:"), lbUsuario);
    campos->addRow(QStringLiteral("Data/Hora:"), lbData);
    campos->addRow(QStringLiteral("Valor"), edValor);
    campos->addRow(QStringLiteral("Forma de pagamento"), cbFormapgto);
    campos->addRow(QStringLiteral("Categoria"), cbCategoria);
    campos->addRow(QStringLiteral("Observações"), edObservacao);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitulo, 0, Qt::AlignHCenter);
    layout->addLayout(campos);
    layout->addWidget(rgTipoMovimento);
    layout->addLayout(linhaBotoes());
}

// Fills the combo with the form's name as text and its id as item data, which confirma stores. A
// form without a sfi_codigo counts as 0, so it is not cash and is left out of a withdrawal.
bool TfrmCaixaLancaMovimento::carregaFormas()
{
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select for_001, coalesce(for_002, ''), coalesce(sfi_codigo, 0) = 1 as dinheiro "
                       "  from formapgto where emp_001 = :emp and sit_001 = :ativo "
                       " order by for_001"),
        {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("ativo"), situacao::kAtivo}});
    // The query brings all active forms and the cash filter is applied here: with one cash form
    // and two others, a supply offers three and a withdrawal one.
    for (int l = 0; l < r.rowCount(); ++l)
        if (!retirada_ || r.value(l, 2).toBool())
            cbFormapgto->addItem(r.text(l, 1), r.value(l, 0).toInt());
    if (cbFormapgto->count() > 0) {
        cbFormapgto->setCurrentIndex(0);
        return true;
    }
    // a line without its form would count as no money at all
    avisar(retirada_ ? QStringLiteral("Não existe forma de pagamento em dinheiro ativa para a retirada!")
                     : QStringLiteral("Não existe forma de pagamento ativa para o suprimento!"));
    return false;
}

void TfrmCaixaLancaMovimento::btConfirmaClick()
{
    ComNumerosDigitados([this] { confirma(); });
}

void TfrmCaixaLancaMovimento::confirma()
{
    // Zero is refused as well as a negative amount. This comes before the password, so nobody
    // identifies themselves for an amount that cannot be posted.
    if (edValor->value() <= 0) {
        avisar(QStringLiteral("Valor inválido!"));
        edValor->setFocus();
        return;
    }
    if (!ConfirmacaoSenhaSimples(this))
        return;
    const bool saida = rbSaida->isChecked();
    const bool outro = cbCategoria->currentIndex() == 1;
    CaixaItem linha;
    linha.id_caixa = RecProj.iIDCaixa;
    linha.id_formapgto = cbFormapgto->currentData().toInt();
    linha.valor = edValor->value();
    linha.tipo_mov = saida ? QStringLiteral("S") : QStringLiteral("E");
    linha.obs = edObservacao->text();
    // Direction and category index pick one of four classes: an exit with index 1 is kOutroDebito,
    // an entry with index 0 is kSuprimento.
    linha.classificacao_mov = saida ? (outro ? classificacao_caixa::kOutroDebito : classificacao_caixa::kRetirada)
                                    : (outro ? classificacao_caixa::kOutroCredito : classificacao_caixa::kSuprimento);
    linha.id_usuario = RecProj.iUsuario;
    try {
        // money out only of a drawer that holds it, checked as it is written
        if (saida)
            InserirSaidaDinheiroCaixa(linha);
        else
            InserirCaixaItem(linha);
    } catch (const DinheiroInsuficiente& e) {
        avisar(QStringLiteral("O caixa não tem dinheiro suficiente para esta retirada!\r\nDinheiro no caixa: %1\r\n"
                              "Valor da retirada: %2")
                   .arg(br::money(e.disponivel()), br::money(linha.valor)));
        // The form stays open with its other fields intact, so the amount can be lowered and
        // confirmed again.
        edValor->setFocus();
        return;
    } catch (const CaixaNaoAberto& e) {
        // Unlike the other failures, this one closes the form, because there is no open session
        // left to post to; the terminal's session data is reloaded first.
        avisar(QString::fromUtf8(e.what()));
        carregaCaixaUsuario();
        reject();
        return;
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("O movimento de caixa não foi gravado."), e));
        return;
    }
    informar(QStringLiteral("Movimento de caixa inserido com sucessso!"));
    // Reached only when the insert threw nothing, so Tag 1 tells the caller that the line was
    // stored.
    Tag = 1;
    accept();
}

}  // namespace qvx::caixa
