/*
 * Edits one ingredient through qrCadastro, the record held by the base form, and shows its balance
 * in the chosen sector. The balance is no field of the record: mostraEstoque asks for it when the
 * record's state or the sector changes. A save passes through two steps, validaCadastro raising
 * salvando_ and aposSalvar checking the outcome, before AposSalvarComposicao runs. Stock is
 * changed in a separate screen, reached by btMovEstoque.
 */
#include "registers/produtos/frm_detalhe_composicao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/brformat.h"
#include "registers/produtos/listas_cadastro.h"
#include "registers/produtos/regras_cadastros.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

QLineEdit* edicao(QWidget* parent, const char* nome)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

// A number edit that takes no minus sign.
QLineEdit* edicaoNumero(QWidget* parent, const char* nome)
{
    QLineEdit* e = edicao(parent, nome);
    // The pattern limits the characters, not the form of the number: "1.234,56" and an empty text
    // are accepted, "-5" is not. The edit owns the validator and destroys it with itself.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), e));
    VirgulaNoTecladoNumerico(e);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Shows each item's text and keeps its code as the item's data, which mostraEstoque reads back.
// Starts with nothing selected, so that the first item does not pass for a choice; currentData is
// then an invalid QVariant.
QComboBox* lista(QWidget* parent, const char* nome, const Lista& itens)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    for (const ItemLista& item : itens)
        c->addItem(item.texto, item.codigo);
    c->setCurrentIndex(-1);
    return c;
}

}  // namespace

TfrmDetalheComposicao::TfrmDetalheComposicao(QWidget* sender, int id_composicao)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("id_composicao"), QStringLiteral("id_situacao"), id_composicao,
                                true, true, true)
{
    setObjectName(QStringLiteral("frmDetalheComposicao"));
    setWindowTitle(QStringLiteral("Cadastro de Ingrediente/Item de Composição"));
    // The key is the ingredient's number together with the company, since NovoId counts within the
    // company.
    qrCadastro.setTabela(QStringLiteral("composicao"), {QStringLiteral("id_composicao"), QStringLiteral("id_empresa")});
    qrCadastro.setSql(QStringLiteral("select * from composicao where id_composicao = :id_composicao "
                                     "   and id_empresa = :id_empresa"));

    edCodigo = edicao(pnPrincipal, "edCodigo");
    edCodigo->setEnabled(false);
    edDescricao = edicao(pnPrincipal, "edDescricao");
    edDescricao->setMaxLength(100);
    edValorCusto = edicaoNumero(pnPrincipal, "edValorCusto");
    edEstoqueMinimo = edicaoNumero(pnPrincipal, "edEstoqueMinimo");
    edRendimento = edicaoNumero(pnPrincipal, "edRendimento");
    edCodigoRef = edicao(pnPrincipal, "edCodigoRef");
    edCodigoRef->setMaxLength(50);
    cbUnidade = lista(pnPrincipal, "cbUnidade", listaUnidades());
    cbSetor = lista(pnPrincipal, "cbSetor", listaSetores());
    edEstoque = edicao(pnPrincipal, "edEstoque");
    // Display only: the balance has no column in this record and is added to the form without
    // campo.
    edEstoque->setReadOnly(true);
    edEstoque->setFocusPolicy(Qt::NoFocus);
    edEstoque->setAlignment(Qt::AlignRight);
    btMovEstoque = criaBotao(QStringLiteral("btMovEstoque"), QStringLiteral("Mov. Estoque"), pnBotoes);
    pnBotoes->layout()->addWidget(btMovEstoque);

    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campo(*campos, QStringLiteral("Descrição"), edDescricao, QStringLiteral("descricao"));
    campo(*campos, QStringLiteral("Valor Custo"), edValorCusto, QStringLiteral("valor_custo"));
    campo(*campos, QStringLiteral("Estoque Mínimo"), edEstoqueMinimo, QStringLiteral("estoque_minimo"));
    campo(*campos, QStringLiteral("Unidade de Medida"), cbUnidade, QStringLiteral("id_unidade"));
    campo(*campos, QStringLiteral("Rendimento %"), edRendimento, QStringLiteral("rendimento"));
    campo(*campos, QStringLiteral("Código de Referência"), edCodigoRef, QStringLiteral("codigo_ref"));
    campo(*campos, QStringLiteral("Setor de estoque"), cbSetor, QStringLiteral("id_setor"));
    campos->addRow(QStringLiteral("Estoque no setor"), edEstoque);
    // The balance is looked up by sector, so an ingredient needs one.
    campoObrigatorio(QStringLiteral("id_unidade"));
    campoObrigatorio(QStringLiteral("id_setor"));

    connect(&qrCadastro, &RegistroCadastro::estadoMudou, this, &TfrmDetalheComposicao::mostraRegistro);
    // Picking another sector shows the balance there at once, before the record is saved.
    connect(cbSetor, &QComboBox::currentIndexChanged, this, &TfrmDetalheComposicao::mostraEstoque);
    // Runs after the register's own save, connected before.
    connect(btSalvar, &QPushButton::clicked, this, &TfrmDetalheComposicao::aposSalvar);
    connect(btMovEstoque, &QPushButton::clicked, this, &TfrmDetalheComposicao::btMovEstoqueClick);
    // Started after the connections, so that state changes during the start reach mostraRegistro;
    // the call that follows shows the record in the other case.
    iniciaCadastro();
    mostraRegistro();
}

// Gives a new ingredient its number, company, active status and a starting yield of 100 percent.
// edCodigo is not tied to a column, so the number is shown by the closing mostraRegistro.
void TfrmDetalheComposicao::novoRegistro()
{
    qrCadastro.setValor(QStringLiteral("id_composicao"),
                        NovoId(QStringLiteral("composicao"), QStringLiteral("id_composicao"), RecProj.iEmp,
                               QStringLiteral("id_empresa")));
    qrCadastro.setValor(QStringLiteral("id_empresa"), RecProj.iEmp);
    qrCadastro.setValor(QStringLiteral("rendimento"), 100);
    qrCadastro.setValor(QStringLiteral("id_situacao"), situacao::kAtivo);
    mostraRegistro();
}

// Refuses nothing itself; it is used as the sign that a save is being attempted.
bool TfrmDetalheComposicao::validaCadastro()
{
    // The save follows at once; aposSalvar sees whether it went through.
    salvando_ = true;
    return true;
}

// Tells a completed save from a click that stored nothing. If the save fails and the record stays
// in edit, the state is not Navegando and salvou is false; if validaCadastro was never reached,
// salvando_ is false. The flag is cleared before AposSalvarComposicao, so an exception there
// cannot leave it set for the next click.
void TfrmDetalheComposicao::aposSalvar()
{
    const bool salvou = salvando_ && qrCadastro.estado() == RegistroCadastro::Estado::Navegando && !qrCadastro.isEmpty();
    salvando_ = false;
    if (salvou)
        AposSalvarComposicao(qrCadastro.valor(QStringLiteral("id_composicao")).toInt());
}

void TfrmDetalheComposicao::mostraRegistro()
{
    edCodigo->setText(qrCadastro.valor(QStringLiteral("id_composicao")).toString());
    // Movements need a stored ingredient, so the button is off while a record is being edited or
    // when there is none.
    btMovEstoque->setEnabled(qrCadastro.estado() == RegistroCadastro::Estado::Navegando && !qrCadastro.isEmpty());
    mostraEstoque();
}

// With no sector chosen the field is left blank instead of showing a zero balance; otherwise the
// balance has three decimals.
void TfrmDetalheComposicao::mostraEstoque()
{
    const QVariant setor = cbSetor->currentData();
    const int id = qrCadastro.valor(QStringLiteral("id_composicao")).toInt();
    edEstoque->setText(setor.isValid() ? br::number(EstoqueComposicao(id, setor.toInt()), 3) : QString());
}

void TfrmDetalheComposicao::btMovEstoqueClick()
{
    // The method is public and can be called without a click, so the button's state is checked
    // here as well.
    if (!btMovEstoque->isEnabled())
        return;
    // The item number goes with the type "C", which accompanies it as a separate parameter.
    ScreenRegistry::instance().open(
        QStringLiteral("TfrmMovimentoEstoque"), this,
        {{QStringLiteral("id_item"), qrCadastro.valor(QStringLiteral("id_composicao"))}, {QStringLiteral("tipo"), QStringLiteral("C")}},
        QStringLiteral("Movimentação de estoque"));
    // The record is opened again after the movement screen, which may have changed data while this
    // form was waiting.
    qrCadastro.abrir();
}

}  // namespace qvx::cadastros
