/*
 * Gathers stock adjustment lines in lista_ and writes them in one call, switching between an idle
 * state and an editing state. Novo starts editing; a typed or searched code is resolved by
 * localizaCodigo into idItem_, Inserir checks the entry and appends it, and mostraLista redraws
 * the grid from lista_. Salvar passes the list to gravaAjuste and, like Cancelar, goes back to
 * idle through ociosa. idItem_ links lookup and insertion, with 0 meaning that no item is
 * resolved.
 */
#include "registers/estoque/frm_ajuste_estoque.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/produtos/texto_utf8.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

// The id given here is what checkedId() later returns, so tipoMaterial() and tipoMovimento()
// depend on the 0 and 1 passed by the constructor. The group must already have its layout, which
// grupoOpcoes installs.
QRadioButton* opcao(const char* nome, const char* texto, QGroupBox* grupo, QButtonGroup* botoes, int id)
{
    auto* r = criaControle<QRadioButton>(s(nome), grupo);
    r->setText(s(texto));
    botoes->addButton(r, id);
    grupo->layout()->addWidget(r);
    return r;
}

QGroupBox* grupoOpcoes(const char* nome, const char* titulo, QWidget* pai)
{
    auto* g = criaControle<QGroupBox>(s(nome), pai);
    g->setTitle(s(titulo));
    new QHBoxLayout(g);
    return g;
}

}  // namespace

TfrmAjusteestoque* TfrmAjusteestoque::create(QWidget* sender)
{
    const std::optional<int> usuario = ResponsavelEstoque(sender);
    if (!usuario)
        return nullptr;
    // Built only once a responsible user is known. idUsuario_ is set after construction, so the
    // constructor must not read it.
    auto* f = new TfrmAjusteestoque(sender);
    f->idUsuario_ = *usuario;
    return f;
}

TfrmAjusteestoque::TfrmAjusteestoque(QWidget* sender) : TfrmModelo(sender), enterComoTab_(this)
{
    setObjectName(s("frmAjusteestoque"));
    setWindowTitle(s("AJUSTE DE ESTOQUE"));
    rgTipoEstoque = grupoOpcoes("rgTipoEstoque", "TIPO ESTOQUE", pnPrincipal);
    tiposEstoque_ = new QButtonGroup(this);
    rbProdutos = opcao("rbProdutos", "PRODUTOS", rgTipoEstoque, tiposEstoque_, 0);
    rbIngredientes = opcao("rbIngredientes", "INGREDIENTES", rgTipoEstoque, tiposEstoque_, 1);
    rgTipoMovimento = grupoOpcoes("rgTipoMovimento", "TIPO DE MOVIMENTO", pnPrincipal);
    tiposMovimento_ = new QButtonGroup(this);
    rbEntrada = opcao("rbEntrada", "ENTRADA", rgTipoMovimento, tiposMovimento_, 0);
    rbSaida = opcao("rbSaida", "SAÍDA", rgTipoMovimento, tiposMovimento_, 1);
    cbSetor = criaControle<QComboBox>(s("cbSetor"), pnPrincipal);
    dtpData = criaEditData(s("dtpData"), pnPrincipal);
    // The entry edits, their buttons and gdItens are not created anywhere else in this
    // constructor, so this call has to stay ahead of the layout and the connects that use them.
    montaEntrada(pnPrincipal, 2, 9999999.0, {s("CÓDIGO"), s("DESCRIÇÃO"), s("QUANTIDADE"), s("SETOR"), QString()});

    auto* grade = new QGridLayout;
    grade->addWidget(rgTipoEstoque, 0, 0, 1, 2);
    grade->addWidget(rgTipoMovimento, 0, 2, 1, 2);
    poeNaGrade(grade, pnPrincipal, {{s("SETOR"), cbSetor}, {s("DATA"), dtpData}});
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addLayout(grade);
    coluna->addWidget(gdItens, 1);

    btNovo = criaBotao(s("btNovo"), s("NOVO (F2)"), pnBotoes);
    btCancelar = criaBotao(s("btCancelar"), s("CANCELAR (F3)"), pnBotoes);
    btSalvar = criaBotao(s("btSalvar"), s("SALVAR (F5)"), pnBotoes);
    btSair = criaBotao(s("btSair"), s("SAIR (F9)"), pnBotoes);
    for (QPushButton* b : {btNovo, btCancelar, btSalvar, btSair})
        pnBotoes->layout()->addWidget(b);

    connect(btNovo, &QPushButton::clicked, this, &TfrmAjusteestoque::Novo);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmAjusteestoque::Cancelar);
    connect(btSalvar, &QPushButton::clicked, this, &TfrmAjusteestoque::Salvar);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btInserir, &QPushButton::clicked, this, &TfrmAjusteestoque::Inserir);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmAjusteestoque::PesquisarCodigo);
    connect(edCodigo, &QLineEdit::editingFinished, this, &TfrmAjusteestoque::localizaCodigo);
    // textEdited comes from the user's typing and not from setText, so the code written by
    // localizaCodigo does not pass here. Forgetting the id on each change keeps a new code from
    // being paired with the previous item: with 10 resolved, typing on to 105 leaves idItem_ at 0
    // until the next lookup.
    connect(edCodigo, &QLineEdit::textEdited, this, [this] {
        idItem_ = 0;
        lbDescricao->clear();
    });
    // idClicked answers clicks only, so the setChecked calls in Novo do not run tipoAlterado.
    connect(tiposEstoque_, &QButtonGroup::idClicked, this, &TfrmAjusteestoque::tipoAlterado);
    enterComoTab_.observaControles();
    ociosa();
}

void TfrmAjusteestoque::keyPressEvent(QKeyEvent* event)
{
    const auto aciona = [](QPushButton* b) {
        if (b->isEnabled())
            b->click();
    };
    switch (event->key()) {
    case Qt::Key_F2: aciona(btNovo); return;
    case Qt::Key_F3: aciona(btCancelar); return;
    case Qt::Key_F5: aciona(btSalvar); return;
    default: TfrmModelo::keyPressEvent(event);
    }
}

// With no button checked, checkedId() is -1 and the kind is an empty string.
QString TfrmAjusteestoque::tipoMaterial() const
{
    switch (tiposEstoque_->checkedId()) {
    case 0: return kItemProduto;
    case 1: return kItemIngrediente;
    default: return {};
    }
}

QString TfrmAjusteestoque::tipoMovimento() const
{
    switch (tiposMovimento_->checkedId()) {
    case 0: return s("E");
    case 1: return s("S");
    default: return {};
    }
}

// Disables the same controls that Novo enables, so a control added to one list belongs in the
// other too. It leaves lista_ alone; Salvar and Cancelar empty it before coming here.
void TfrmAjusteestoque::ociosa()
{
    for (QWidget* w : std::initializer_list<QWidget*>{rgTipoEstoque, rgTipoMovimento, cbSetor, dtpData, edCodigo,
                                                      btPesquisar, edQuantidade, btInserir, btCancelar, btSalvar})
        w->setEnabled(false);
    btNovo->setEnabled(true);
    btSair->setEnabled(true);
}

void TfrmAjusteestoque::Novo()
{
    if (!btNovo->isEnabled())
        return;
    preencheSetoresAtivos(cbSetor);
    rbProdutos->setChecked(true);
    rbEntrada->setChecked(true);
    dtpData->setDate(QDate::currentDate());
    // Enabling has to precede the setFocus below, because Qt gives no focus to a disabled widget.
    for (QWidget* w : std::initializer_list<QWidget*>{rgTipoEstoque, rgTipoMovimento, cbSetor, dtpData, edCodigo,
                                                      btPesquisar, edQuantidade, btInserir, btCancelar, btSalvar})
        w->setEnabled(true);
    btNovo->setEnabled(false);
    btSair->setEnabled(false);
    lista_.clear();
    mostraLista();
    edCodigo->setFocus();
}

// An id resolved under one kind does not hold under the other, so the entry is dropped. Lines
// already in lista_ keep the kind they were added with.
void TfrmAjusteestoque::tipoAlterado()
{
    edCodigo->clear();
    edQuantidade->clear();
    idItem_ = 0;
    lbDescricao->clear();
    edCodigo->setFocus();
}

void TfrmAjusteestoque::localizaCodigo()
{
    if (edCodigo->text().trimmed().isEmpty() || !edCodigo->isEnabled())
        return;
    const auto item = localizaItemAjuste(tipoMaterial(), edCodigo->text());
    if (!item) {
        prompt().show(mensagemItemAjusteNaoEncontrado(tipoMaterial()), kTituloAlerta, PromptIcon::Aviso);
        // Erasing the code along with the id leaves nothing unresolved behind; Inserir sees
        // idItem_ still at 0 and stops.
        edCodigo->clear();
        idItem_ = 0;
        lbDescricao->clear();
        edCodigo->setFocus();
        return;
    }
    edCodigo->setText(item->codigo);
    lbDescricao->setText(item->descricao);
    idItem_ = item->id;
}

void TfrmAjusteestoque::PesquisarCodigo()
{
    if (!btPesquisar->isEnabled())
        return;
    const auto codigo = buscaItemDoSetor(this, tipoMaterial(), setorEscolhido(cbSetor), PrecoMostrado::Venda);
    if (!codigo)
        return;
    // setText does not emit editingFinished, so the lookup has to be called by hand.
    edCodigo->setText(*codigo);
    localizaCodigo();
    edQuantidade->setFocus();
}

// Refusals name the control by its object name, so renaming a control breaks this link: an unknown
// name is ignored and the focus stays where it was.
void TfrmAjusteestoque::focaCampo(const QString& nome)
{
    if (auto* w = findChild<QWidget*>(nome))
        w->setFocus();
}

void TfrmAjusteestoque::limpaEntrada()
{
    edCodigo->clear();
    edQuantidade->clear();
    lbDescricao->clear();
    idItem_ = 0;
}

void TfrmAjusteestoque::Inserir()
{
    if (!btInserir->isEnabled())
        return;
    // a code typed without leaving its edit is looked up now
    if (idItem_ == 0 && !edCodigo->text().trimmed().isEmpty()) {
        localizaCodigo();
        if (idItem_ == 0)
            return;
    }
    if (recusaQuantidade())
        return;
    const InsercaoAjuste insercao{edCodigo->text(), quantidadeDigitada(edQuantidade), tipoMaterial(), tipoMovimento(),
                                  idItem_, gdItens->currentRow()};
    if (const auto recusa = verificaInsercaoAjuste(lista_, insercao)) {
        mostraRecusa(*recusa);
        // A duplicate clears the whole entry, while the other refusals keep what was typed so that
        // it can be corrected.
        if (recusa->mensagem == kItemJaNaLista)
            limpaEntrada();
        focaCampo(recusa->campo);
        return;
    }
    // Each line stores its own sector, kind and movement, so changing a choice on screen affects
    // only later lines: one added under ENTRADA stays an entry after SAÍDA is chosen.
    lista_.append({edCodigo->text().trimmed(), lbDescricao->text(), insercao.quantidade, cbSetor->currentText(),
                   idItem_, setorEscolhido(cbSetor), insercao.tipo_material, insercao.tipo_movimento});
    mostraLista();
    limpaEntrada();
    edCodigo->setFocus();
}

// Row n of the grid is index n of lista_, which ExcluirLinha relies on. Redraw after every change
// to the list, or the rows point at the wrong lines.
void TfrmAjusteestoque::mostraLista()
{
    QList<QStringList> linhas;
    for (const LinhaAjuste& l : lista_)
        linhas.append({l.codigo, l.descricao, br::number(l.quantidade, 2), l.setor});
    mostraLinhas(linhas, [this](int linha) { ExcluirLinha(linha); });
}

void TfrmAjusteestoque::ExcluirLinha(int linha)
{
    if (excluiLinha(lista_, linha))
        mostraLista();
}

void TfrmAjusteestoque::Salvar()
{
    if (!btSalvar->isEnabled() || lista_.isEmpty())
        return;
    try {
        // The date is read at this point and applies to the whole list. On failure lista_ and the
        // editing state are kept, so the user can save again without retyping.
        gravaAjuste(lista_, idUsuario_, dtpData->date());
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(
            s("Não foi possível gravar o ajuste de estoque; nenhum item foi movimentado."), e));
        return;
    }
    prompt().show(s("PRODUTO ATUALIZADO COM SUCESSO!"), kTituloAlerta, PromptIcon::Informacao);
    lista_.clear();
    mostraLista();
    ociosa();
}

void TfrmAjusteestoque::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    cbSetor->setCurrentIndex(-1);
    limpaEntrada();
    lista_.clear();
    mostraLista();
    ociosa();
}

}  // namespace qvx::cadastros
