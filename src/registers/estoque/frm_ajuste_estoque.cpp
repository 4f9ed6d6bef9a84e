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
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"

namespace qvx::cadastros {
namespace {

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
    int usuario = 0;
    if (!RecProj.isUsuarioMaster && !RecProj.isUsuarioAdmin &&
        !ConfirmacaoSenha(s("b_permite_transferencia_estoque"), usuario, sender))
        return nullptr;
    auto* f = new TfrmAjusteestoque(sender);
    f->idUsuario_ = usuario;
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
    edCodigo = criaControle<QLineEdit>(s("edCodigo"), pnPrincipal);
    btPesquisar = criaBotao(s("btPesquisar"), s("..."), pnPrincipal);
    lbDescricao = criaControle<QLabel>(s("lbDescricao"), pnPrincipal);
    edQuantidade = criaControle<QLineEdit>(s("edQuantidade"), pnPrincipal);
    editorQuantidade(edQuantidade, 2, 1.0, 9999999.0);
    btInserir = criaBotao(s("btInserir"), s("INSERIR"), pnPrincipal);
    gdItens = criaControle<QTableWidget>(s("gdItens"), pnPrincipal);
    gdItens->setColumnCount(5);
    gdItens->setHorizontalHeaderLabels({s("CÓDIGO"), s("DESCRIÇÃO"), s("QUANTIDADE"), s("SETOR"), QString()});
    gdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    gdItens->verticalHeader()->hide();
    gdItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* grade = new QGridLayout;
    grade->addWidget(rgTipoEstoque, 0, 0, 1, 2);
    grade->addWidget(rgTipoMovimento, 0, 2, 1, 2);
    grade->addWidget(new QLabel(s("SETOR"), pnPrincipal), 1, 0);
    grade->addWidget(cbSetor, 1, 1);
    grade->addWidget(new QLabel(s("DATA"), pnPrincipal), 1, 2);
    grade->addWidget(dtpData, 1, 3);
    grade->addWidget(new QLabel(s("CÓDIGO"), pnPrincipal), 2, 0);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(edCodigo);
    codigo->addWidget(btPesquisar);
    codigo->addWidget(lbDescricao, 1);
    grade->addLayout(codigo, 2, 1, 1, 3);
    grade->addWidget(new QLabel(s("QUANTIDADE"), pnPrincipal), 3, 0);
    grade->addWidget(edQuantidade, 3, 1);
    grade->addWidget(btInserir, 3, 3);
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
    connect(edCodigo, &QLineEdit::textEdited, this, [this] {
        idItem_ = 0;
        lbDescricao->clear();
    });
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
    for (QWidget* w : std::initializer_list<QWidget*>{rgTipoEstoque, rgTipoMovimento, cbSetor, dtpData, edCodigo,
                                                      btPesquisar, edQuantidade, btInserir, btCancelar, btSalvar})
        w->setEnabled(true);
    btNovo->setEnabled(false);
    btSair->setEnabled(false);
    lista_.clear();
    mostraLista();
    edCodigo->setFocus();
}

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
    edCodigo->setText(*codigo);
    localizaCodigo();
    edQuantidade->setFocus();
}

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
    const InsercaoAjuste insercao{edCodigo->text(), quantidadeDigitada(edQuantidade), tipoMaterial(), tipoMovimento(),
                                  idItem_, gdItens->currentRow()};
    if (const auto recusa = verificaInsercaoAjuste(lista_, insercao)) {
        mostraRecusa(*recusa);
        if (recusa->mensagem == kItemJaNaLista)
            limpaEntrada();
        focaCampo(recusa->campo);
        return;
    }
    lista_.append({edCodigo->text().trimmed(), lbDescricao->text(), insercao.quantidade, cbSetor->currentText(),
                   idItem_, setorEscolhido(cbSetor), insercao.tipo_material, insercao.tipo_movimento});
    mostraLista();
    limpaEntrada();
    edCodigo->setFocus();
}

void TfrmAjusteestoque::mostraLista()
{
    gdItens->setRowCount(int(lista_.size()));
    for (int i = 0; i < lista_.size(); ++i) {
        const LinhaAjuste& l = lista_[i];
        gdItens->setItem(i, 0, celulaLista(l.codigo));
        gdItens->setItem(i, 1, celulaLista(l.descricao));
        gdItens->setItem(i, 2, celulaLista(br::number(l.quantidade, 2)));
        gdItens->setItem(i, 3, celulaLista(l.setor));
        auto* excluir = criaBotao(s("btExcluirLinha"), s("Excluir"), gdItens);
        connect(excluir, &QPushButton::clicked, this, [this, i] { ExcluirLinha(i); });
        gdItens->setCellWidget(i, 4, excluir);
    }
    if (!lista_.isEmpty())
        gdItens->setCurrentCell(int(lista_.size()) - 1, 0);
}

void TfrmAjusteestoque::ExcluirLinha(int linha)
{
    if (linha < 0 || linha >= lista_.size())
        return;
    if (confirmaExclusaoLinha()) {
        lista_.removeAt(linha);
        mostraLista();
    }
    edCodigo->setFocus();
}

void TfrmAjusteestoque::Salvar()
{
    if (!btSalvar->isEnabled() || lista_.isEmpty())
        return;
    try {
        gravaAjuste(lista_, idUsuario_, dtpData->date());
    } catch (const db::DbError& e) {
        mostrarErro(s("Não foi possível gravar o ajuste de estoque; nenhum item foi movimentado: %1").arg(e.message()));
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
