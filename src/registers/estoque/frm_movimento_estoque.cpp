/*
 * Takes one stock movement from the screen, checks it and posts it through postaMovimento. Codes
 * are resolved on leaving their edits or after a search, into idProduto_, idFornecedor_ and
 * idSetor_, where 0 means none; confirma posts these ids and not the typed text. Prices live in
 * precos_, with mostraPrecos writing them to the edits and valorDigitado bringing typed ones back.
 * When Create is given an item, movimentoUnico_ fixes the code and closes the dialog after a
 * successful post; otherwise the entry is reset for the next movement.
 */
#include "registers/estoque/frm_movimento_estoque.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/produtos/texto_utf8.h"
#include "registers/fornecedores/frm_busca_fornecedores.h"
#include "registers/servicos_shell.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

QLabel* rotuloNome(const char* nome, QWidget* pai)
{
    auto* l = criaControle<QLabel>(s(nome), pai);
    // Keeps room for the name while the label is still empty.
    l->setMinimumWidth(240);
    return l;
}

}  // namespace

// The permission and the item are both checked before the dialog is built, so a refusal leaves no
// dialog behind. An id_prod of 0 skips the item check and opens the screen empty.
TfrmMovimentoEstoque* TfrmMovimentoEstoque::Create(QWidget* sender, int id_prod, const QString& tipo)
{
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(s("b_alteracao_estoque"))))
        return nullptr;
    // Later comparisons with kItemProduto are case-sensitive, so the kind is put in upper case
    // once, here.
    const QString tipoItem = tipo.toUpper();
    std::optional<QString> codigo;
    if (id_prod != 0) {
        codigo = codigoDoItem(tipoItem, id_prod);
        if (!codigo) {
            avisar(s("Item não encontrado!"));
            return nullptr;
        }
    }
    auto* f = new TfrmMovimentoEstoque(sender, tipoItem);
    if (codigo) {
        f->movimentoUnico_ = true;
        // setText does not emit editingFinished, so localizaItem is called directly to load the
        // item. Disabling the edit afterwards also turns off the item search, F2 included, because
        // acPesquisarItem tests whether the edit is enabled.
        f->edCodProduto->setText(*codigo);
        f->localizaItem();
        f->edCodProduto->setEnabled(false);
    }
    return f;
}

TfrmMovimentoEstoque::TfrmMovimentoEstoque(QWidget* sender, const QString& tipo)
    : TfrmModelo(sender), tipo_(tipo), enterComoTab_(this)
{
    setObjectName(s("frmMovimentoEstoque"));
    setWindowTitle(s("Movimento de Estoque"));
    auto* titulo = criaControle<QLabel>(s("lbTitulo"), pnPrincipal);
    titulo->setText(s("MOVIMENTO DE ESTOQUE"));
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 4);
    titulo->setFont(fonte);

    edCodProduto = criaControle<QLineEdit>(s("edCodProduto"), pnPrincipal);
    btPesquisarItem = criaBotao(s("btPesquisarItem"), s("Inserir item [F2]"), pnPrincipal);
    lbProduto = rotuloNome("lbProduto", pnPrincipal);
    edQuantidade = criaControle<CampoNumero>(s("edQuantidade"), pnPrincipal);
    edQuantidade->setDecimals(3);
    // The range lets 0 be entered; confirma is where it is refused.
    edQuantidade->setRange(0.0, 9999999.999);
    edQuantidade->setValue(1.0);
    // The two radio buttons exclude each other by sharing this parent, without a QButtonGroup, so
    // both have to stay inside it. confirma reads rbSaida alone.
    auto* grupoTipo = new QGroupBox(pnPrincipal);
    rbEntrada = criaControle<QRadioButton>(s("rbEntrada"), grupoTipo);
    rbEntrada->setText(s("ENTRADA"));
    rbEntrada->setChecked(true);
    rbSaida = criaControle<QRadioButton>(s("rbSaida"), grupoTipo);
    rbSaida->setText(s("SAÍDA"));
    auto* tipos = new QHBoxLayout(grupoTipo);
    tipos->addWidget(rbEntrada);
    tipos->addWidget(rbSaida);
    edFornecedor = criaControle<QLineEdit>(s("edFornecedor"), pnPrincipal);
    btPesquisarFornecedor = criaBotao(s("btPesquisarFornecedor"), s("..."), pnPrincipal);
    lbFornecedor = rotuloNome("lbFornecedor", pnPrincipal);
    edSetor = criaControle<QLineEdit>(s("edSetor"), pnPrincipal);
    btPesquisarSetor = criaBotao(s("btPesquisarSetor"), s("..."), pnPrincipal);
    lbSetor = rotuloNome("lbSetor", pnPrincipal);
    edValorCusto = criaControle<QLineEdit>(s("edValorCusto"), pnPrincipal);
    editorValorPositivo(edValorCusto);
    edValorVenda = criaControle<QLineEdit>(s("edValorVenda"), pnPrincipal);
    editorValorPositivo(edValorVenda);
    edMargem = criaControle<QLineEdit>(s("edMargem"), pnPrincipal);
    // Accepts an optional minus, up to 15 digits or dots, then optionally a comma with at most two
    // digits: "-12,5" and "1.250,75" fit, "12,345" does not. This limits only the shape of the
    // text; valorDigitado decides whether it is a number.
    edMargem->setValidator(new QRegularExpressionValidator(
        QRegularExpression(s("-?[0-9.]{0,15}(,[0-9]{0,2})?")), edMargem));
    dtpData = criaEditData(s("dtpData"), pnPrincipal);
    edObservacao = criaControle<QLineEdit>(s("edObservacao"), pnPrincipal);
    ckAtualizaItensComposicao = criaMarca(
        s("ckAtualizaItensComposicao"), s("Atualizar também estoque dos ingredientes (itens de composição)"), pnPrincipal);
    ckAtualizaItensComposicao->setVisible(tipo_ == kItemProduto);

    auto* grade = new QGridLayout;
    int linha = 0;
    // linha is captured by reference and advances with each call, so the order of the calls is the
    // order on screen. After the nine calls below it is 9, the row where the composition check box
    // goes. Columns are label, field, button and name.
    const auto adiciona = [&](const char* rotulo, QWidget* campo, QWidget* botao = nullptr, QWidget* nome = nullptr) {
        grade->addWidget(new QLabel(s(rotulo), pnPrincipal), linha, 0);
        grade->addWidget(campo, linha, 1);
        if (botao)
            grade->addWidget(botao, linha, 2);
        if (nome)
            grade->addWidget(nome, linha, 3);
        ++linha;
    };
    adiciona(tipo_ == kItemProduto ? "Produto" : "Ingrediente", edCodProduto, btPesquisarItem, lbProduto);
    adiciona("Quantidade", edQuantidade, grupoTipo);
    adiciona("Fornecedor", edFornecedor, btPesquisarFornecedor, lbFornecedor);
    adiciona("Setor", edSetor, btPesquisarSetor, lbSetor);
    adiciona("Preço de custo", edValorCusto);
    adiciona("Cálculo venda %", edMargem);
    adiciona("Preco de venda", edValorVenda);
    adiciona("Data", dtpData);
    adiciona("Observações", edObservacao);
    grade->addWidget(ckAtualizaItensComposicao, linha, 1, 1, 3);
    auto* coluna = new QVBoxLayout(pnPrincipal);
    coluna->addWidget(titulo);
    coluna->addLayout(grade);
    coluna->addStretch();

    btnentradanota = criaBotao(s("btnentradanota"), s("NFE Entrada  varios itens"), pnBotoes);
    btnConfirma = criaBotao(s("btnConfirma"), s("Confirma"), pnBotoes);
    btnSair = criaBotao(s("btnSair"), s("Sair"), pnBotoes);
    for (QPushButton* b : {btnentradanota, btnConfirma, btnSair})
        pnBotoes->layout()->addWidget(b);

    connect(edCodProduto, &QLineEdit::editingFinished, this, &TfrmMovimentoEstoque::localizaItem);
    connect(edFornecedor, &QLineEdit::editingFinished, this, &TfrmMovimentoEstoque::localizaFornecedor);
    connect(edSetor, &QLineEdit::editingFinished, this, &TfrmMovimentoEstoque::localizaSetorDigitado);
    // Each price edit is bound to its own value and its own recalculation through member pointers,
    // which lets valorDigitado serve all three.
    connect(edValorCusto, &QLineEdit::editingFinished, this,
            [this] { valorDigitado(edValorCusto, &PrecosMovimento::custo, &PrecosMovimento::custoAlterado); });
    connect(edValorVenda, &QLineEdit::editingFinished, this,
            [this] { valorDigitado(edValorVenda, &PrecosMovimento::venda, &PrecosMovimento::vendaAlterada); });
    connect(edMargem, &QLineEdit::editingFinished, this,
            [this] { valorDigitado(edMargem, &PrecosMovimento::margem, &PrecosMovimento::margemAlterada); });
    connect(btPesquisarItem, &QPushButton::clicked, this, &TfrmMovimentoEstoque::acPesquisarItem);
    connect(btPesquisarFornecedor, &QPushButton::clicked, this, &TfrmMovimentoEstoque::acPesquisarFornecedor);
    connect(btPesquisarSetor, &QPushButton::clicked, this, &TfrmMovimentoEstoque::acPesquisarSetor);
    connect(btnConfirma, &QPushButton::clicked, this, &TfrmMovimentoEstoque::Confirma);
    connect(btnentradanota, &QPushButton::clicked, this, &TfrmMovimentoEstoque::EntradaNota);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    enterComoTab_.observaControles();
    mostraPrecos();
}

void TfrmMovimentoEstoque::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        acPesquisarItem();
        return;
    }
    TfrmModelo::keyPressEvent(event);
}

// Forgets only the id and the name. The code text and precos_ are left to the caller.
void TfrmMovimentoEstoque::limpaItem()
{
    idProduto_ = 0;
    lbProduto->clear();
}

void TfrmMovimentoEstoque::localizaItem()
{
    if (edCodProduto->text().trimmed().isEmpty()) {
        limpaItem();
        return;
    }
    const auto item = localizaItemMovimento(tipo_, edCodProduto->text());
    // While this is set, valorDigitado can store a typed value but does not recalculate the
    // others. Both ways out of this method below have to release it, or prices would stop
    // following each other.
    calculando_ = true;
    if (!item) {
        precos_ = {};
        mostraPrecos();
        calculando_ = false;
        avisar(s("Produto não encontrado!"));
        edCodProduto->setFocus();
        limpaItem();
        return;
    }
    idProduto_ = item->id;
    lbProduto->setText(item->descricao);
    precos_ = {item->custo, item->venda, item->margem};
    mostraPrecos();
    // Loading an item also proposes its own sector, replacing one typed earlier. An item without a
    // sector empties the edit, and the lookup that follows brings idSetor_ and the name into line
    // with the new text.
    edSetor->setText(item->idSetor > 0 ? QString::number(item->idSetor) : QString());
    localizaSetorDigitado();
    calculando_ = false;
}

void TfrmMovimentoEstoque::localizaFornecedor()
{
    const Consulta c = localizaFornecedorAtivo(edFornecedor->text());
    // Id and name are taken over for every outcome, so the previous supplier does not stay behind
    // a code that failed. Only a code that was not found sends the focus back.
    idFornecedor_ = c.id;
    lbFornecedor->setText(c.nome);
    if (c.resultado == Consulta::Resultado::Invalido) {
        avisar(s("Codigo de fornecedor inválido!"));
    } else if (c.resultado == Consulta::Resultado::NaoEncontrado) {
        avisar(s("Fornecedor não encontrado!"));
        edFornecedor->setFocus();
    }
}

// Also runs from localizaItem, while an item is being loaded. Unlike the supplier lookup, it
// leaves the focus where it is.
void TfrmMovimentoEstoque::localizaSetorDigitado()
{
    const Consulta c = localizaSetor(edSetor->text());
    idSetor_ = c.id;
    lbSetor->setText(c.nome);
    if (c.resultado == Consulta::Resultado::Invalido)
        avisar(s("Código inválido!"));
    else if (c.resultado == Consulta::Resultado::NaoEncontrado)
        avisar(s("Setor não encontrado!"));
}

// Brings a typed price into precos_. valor says which member receives it and recalcula which
// method then adjusts the prices that depend on it.
void TfrmMovimentoEstoque::valorDigitado(QLineEdit* edit, double PrecosMovimento::*valor,
                                         void (PrecosMovimento::*recalcula)())
{
    // Leaving an edit untouched keeps the value it holds, which the edit shows rounded.
    if (!edit->isModified())
        return;
    // Enter and the later loss of focus can both emit editingFinished. Clearing the flag before
    // anything else keeps the message below from causing a second pass over the same text.
    edit->setModified(false);
    // a text that is no number of the field ("2.50", too large) is refused by name and the value
    // shown again, never taken as 0; an emptied price is 0
    RegraNumero regra(edit == edValorCusto   ? s("Preço de custo")
                      : edit == edValorVenda ? s("Preco de venda")
                                             : s("Cálculo venda %"));
    // Only the percentage may carry a minus sign; the cost and sale prices may not.
    if (edit == edMargem)
        regra.negativos();
    const std::optional<double> lido = regra.vazioEZero().valor(edit->text());
    if (!lido) {
        avisar(regra.motivo(edit->text()));
        mostraPrecos();
        return;
    }
    precos_.*valor = *lido;
    // Without an item the typed value is only stored, and the other two prices stay as they are.
    if (idProduto_ != 0 && !calculando_) {
        calculando_ = true;
        (precos_.*recalcula)();
        calculando_ = false;
    }
    mostraPrecos();
}

// The edits show two decimals while precos_ keeps the full value: a cost of 2.347 is shown to two
// places but posted as 2.347. setText also clears the modified flag, so text written here does not
// count as typed.
void TfrmMovimentoEstoque::mostraPrecos()
{
    edValorCusto->setText(br::number(precos_.custo, 2));
    edValorVenda->setText(br::number(precos_.venda, 2));
    edMargem->setText(br::number(precos_.margem, 2));
}

// Runs the search dialog over any select and copies the chosen value into edit. visiveis and
// retorno are column positions in the select, counted from 0, and descricoes titles the visible
// columns in order. It returns false, with the text untouched, unless Tag() is 1. The caller has
// to run the lookup itself, as setText does not start it.
bool TfrmMovimentoEstoque::escolheNoFornecedores(QLineEdit* edit, const QString& sql, const QList<int>& visiveis,
                                                 const QStringList& descricoes, int retorno, const QString& filtro,
                                                 int largura, int altura)
{
    edit->setFocus();
    TfrmBuscafornecedores busca(this, sql, visiveis, descricoes, retorno, 1, filtro, largura, altura);
    executarModal(busca);
    if (busca.Tag() != 1)
        return false;
    edit->setText(busca.valor_retorno.toString());
    return true;
}

void TfrmMovimentoEstoque::acPesquisarItem()
{
    if (!edCodProduto->isEnabled())
        return;
    bool escolhido;
    if (tipo_ == kItemProduto) {
        // Position 0, mat_001, is fetched but not shown; the value returned is position 1,
        // mat_004, shown as "Código". The left joins keep products that have no category, unit or
        // stock row. For ingredients, position 0, id_composicao, is both shown and returned.
        escolhido = escolheNoFornecedores(
            edCodProduto,
            s("select mat.mat_001, mat.mat_004, mat.mat_003, cat.cat_002, s.quantidade, uni.uni_002, mat.mat_008 "
              "  from materiais mat "
              "  left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001 "
              "  left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
              "  left join setor_estoque_material s on s.id_material = mat.mat_001 "
              "    and s.id_setor = mat.id_setor and s.id_empresa = mat.emp_001"),
            {1, 2, 3, 4, 5, 6},
            {s("Código"), s("Produto"), s("Categoria"), s("Qtd. Estoque"), s("Unidade"), s("Preço")}, 1,
            s(" mat.sit_001=4 and MAT.emp_001=%1").arg(RecProj.iEmp), 800, 500);
    } else {
        escolhido = escolheNoFornecedores(
            edCodProduto,
            s(" select c.id_composicao,   c.descricao,     u.uni_003,   c.valor_custo,  c.estoque_minimo  "
              "from composicao c  join unidades u on u.uni_001=c.id_unidade and u.emp_001=c.id_empresa "),
            {0, 1, 2, 3, 4}, {s("Código"), s("Item"), s("Unidade"), s("Valor Custo"), s("Estoque Min.")}, 0,
            s(" c.id_situacao=4 and c.id_empresa=%1").arg(RecProj.iEmp), 0, 0);
    }
    if (!escolhido)
        return;
    localizaItem();
    edQuantidade->setFocus();
}

void TfrmMovimentoEstoque::acPesquisarFornecedor()
{
    // Five columns are selected but only four are shown: position 3, the raw id_situacao, is
    // skipped in favour of its text at position 4, so there are four titles.
    if (escolheNoFornecedores(edFornecedor,
                              s("select id_fornecedor, nome_fantasia, razao_social, id_situacao, "
                                "cast(fn_situacoes(id_situacao)as varchar(50)) as desc_status from fornecedor "),
                              {0, 1, 2, 4}, {s("Código"), s("Nome Fantasia"), s("Razão Social"), s("Status")}, 0,
                              s(" id_situacao=4 and id_empresa=%1").arg(RecProj.iEmp), 700, 550))
        localizaFornecedor();
}

void TfrmMovimentoEstoque::acPesquisarSetor()
{
    edSetor->setFocus();
    const auto setor = buscaRegistro(
        this, {s(" select id_setor, descricao, fn_situacoes(id_situacao) from setor_estoque "),
               s(" id_situacao=4 and id_empresa=%1").arg(RecProj.iEmp), {s("Código"), s("Setor"), s("Status")}, 0, 1});
    if (!setor)
        return;
    edSetor->setText(setor->toString());
    localizaSetorDigitado();
}

void TfrmMovimentoEstoque::Confirma()
{
    ComNumerosDigitados([this] { confirma(); });
}

// Stops at the first missing part, in the order item, quantity, sector. The supplier is optional:
// an idFornecedor_ of 0 is passed on as it is.
void TfrmMovimentoEstoque::confirma()
{
    if (idProduto_ == 0) {
        avisar(s("Não foi informado o produto!"));
        if (edCodProduto->isEnabled())
            edCodProduto->setFocus();
        return;
    }
    // Written as a negation so that a value that is not a number would be refused along with 0.
    if (!(edQuantidade->value() > 0)) {
        avisar(s("Quantidade inválida!"));
        edQuantidade->setFocus();
        return;
    }
    if (idSetor_ == 0) {
        avisar(s("Não foi informado o setor que receberá o movimento!"));
        if (edSetor->isEnabled() && edSetor->isVisible())
            edSetor->setFocus();
        return;
    }
    // the right as the user's row is now: the screen may have stayed open since another
    // terminal removed it
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(s("b_alteracao_estoque"))))
        return;
    try {
        // The prices come from precos_ and not from the rounded edits. If the write fails, the
        // screen keeps everything entered and the user can confirm again.
        postaMovimento({.idItem = idProduto_,
                        .tipoItem = tipo_,
                        .quantidade = edQuantidade->value(),
                        .saida = rbSaida->isChecked(),
                        .observacao = edObservacao->text(),
                        .movimentaComposicao = ckAtualizaItensComposicao->isChecked(),
                        .idFornecedor = idFornecedor_,
                        .custo = precos_.custo,
                        .venda = precos_.venda,
                        .data = dtpData->date(),
                        .idSetor = idSetor_});
    } catch (const db::DbError& e) {
        mostrarErro(
            db::MensagemFalhaGravacao(s("Não foi possível gravar o movimento de estoque; nada foi gravado."), e));
        return;
    }
    if (movimentoUnico_) {
        // The caller sees the post as an accepted dialog; the success message is shown only when
        // the screen stays open.
        accept();
        return;
    }
    informar(s("Movimento de estoque inserido com sucesso!"));
    // clear() does not emit editingFinished, so the ids have to be reset by hand below, or the
    // next movement would be posted with the previous supplier and sector. Date, note, direction
    // and the composition choice are kept for the next movement.
    for (QLineEdit* e : {edCodProduto, edFornecedor, edSetor})
        e->clear();
    limpaItem();
    idFornecedor_ = 0;
    idSetor_ = 0;
    lbFornecedor->clear();
    lbSetor->clear();
    precos_ = {};
    // The edits are left blank instead of going through mostraPrecos. They count as unmodified, so
    // passing through them does not start valorDigitado's work.
    for (QLineEdit* e : {edValorCusto, edValorVenda, edMargem})
        e->clear();
    edCodProduto->setFocus();
    edQuantidade->setValue(1.0);
}

void TfrmMovimentoEstoque::EntradaNota()
{
    // The screen is opened by its registered name, so this class needs no knowledge of its type. A
    // movement being typed is left as it is.
    ScreenRegistry::instance().open(s("TfrmControleNotaFiscalEntradaImportacao"), this,
                                    {{s("id_usuario"), RecProj.iUsuario}}, btnentradanota->text());
}

}  // namespace qvx::cadastros
