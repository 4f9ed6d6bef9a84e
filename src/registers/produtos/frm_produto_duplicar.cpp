/*
 * Asks for the code, description, stock and prices of a copy of one product and hands them to
 * duplicaProduto(). The constructor fills the boxes from the source product before it connects any
 * signal. From then on cost and margin recompute the price, and the price recomputes the margin,
 * with recalculando_ keeping the two handlers from calling each other. Both handlers and
 * Confirma() read the boxes through regra(), so they agree on what counts as a number. Nothing is
 * written to the database before Confirma() has passed all its checks.
 */
#include "registers/produtos/frm_produto_duplicar.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/produtos/duplicacao_produto.h"
#include "registers/produtos/preco_produto.h"
#include "registers/servicos_shell.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

// The figures' rules: an empty figure is 0; the stock and the margin may be negative.
RegraNumero regraDuplicacao(const char* rotulo, int decimais = 2)
{
    return RegraNumero(QString::fromUtf8(rotulo), decimais).vazioEZero();
}
// Writing a box fires textChanged when its text changes, which is why the handlers raise
// recalculando_ around it. Later calculations read the text back, so they work with the figure
// rounded to two decimals.
void mostra(QLineEdit* e, double v) { e->setText(br::number(v, 2)); }

}  // namespace

// The permission is tested before the window exists; the caller must be ready for a null pointer.
TfrmProdutoDuplicar* TfrmProdutoDuplicar::Create(QWidget* sender, int id_material)
{
    if (!permiteCadastroProdutos())
        return nullptr;
    return new TfrmProdutoDuplicar(sender, id_material);
}

TfrmProdutoDuplicar::TfrmProdutoDuplicar(QWidget* sender, int id_material)
    : TfrmModelo(sender), idOrigem_(id_material), enterComoTab_(this)
{
    setObjectName(QStringLiteral("frmProdutoDuplicar"));
    setWindowTitle(QStringLiteral("Duplicar Produto"));
    auto edit = [this](const char* nome) { return criaControle<QLineEdit>(QLatin1String(nome), pnPrincipal); };
    edCodigo = edit("edCodigo");
    edCodigo->setMaxLength(50);
    edDescricao = edit("edDescricao");
    edDescricao->setMaxLength(100);
    edQtdeEstoque = edit("edQtdeEstoque");
    // Limits what can be typed to digits and points, then a comma with up to three decimals. It
    // does not judge the grouping: "2.50" fits the pattern and is left to regra() to refuse.
    edQtdeEstoque->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,15}(,[0-9]{0,3})?")), edQtdeEstoque));
    edValorCusto = edit("edValorCusto");
    edValorVenda = edit("edValorVenda");
    edLucro = edit("edLucro");
    edValorPrazo = edit("edValorPrazo");
    edValorAtacado = edit("edValorAtacado");
    for (QLineEdit* e : {edValorCusto, edValorVenda, edLucro, edValorPrazo, edValorAtacado})
        editorValorPositivo(e);

    auto* campos = new QFormLayout(pnPrincipal);
    campos->addRow(QStringLiteral("Código"), edCodigo);
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Qtde. Estoque"), edQtdeEstoque);
    campos->addRow(QStringLiteral("Valor de Custo"), edValorCusto);
    campos->addRow(QStringLiteral("Lucro (%)"), edLucro);
    campos->addRow(QStringLiteral("Valor de Venda"), edValorVenda);
    campos->addRow(QStringLiteral("Valor a prazo"), edValorPrazo);
    campos->addRow(QStringLiteral("Valor atacado"), edValorAtacado);
    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), pnBotoes);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btConfirma);
    pnBotoes->layout()->addWidget(btCancelar);

    // Null prices come as 0. Stock and wholesale price are not read from the source, so those
    // boxes start empty and count as 0 unless filled in. If the product is not found in this
    // company, the description and the prices stay unfilled too.
    const db::Result origem = db::mainConnection().exec(
        QStringLiteral("select mat_003, coalesce(mat_012, 0), coalesce(mat_008, 0), coalesce(valor_tabela2, 0) "
                       "  from materiais where mat_001 = :id and emp_001 = :emp"),
        {{QStringLiteral("id"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    // Only a suggestion, taken from the next mat_001 number: the user may type over it, and
    // Confirma() looks for the final text in mat_004.
    edCodigo->setText(QString::number(
        NovoId(QStringLiteral("materiais"), QStringLiteral("mat_001"), RecProj.iEmp, QStringLiteral("emp_001"))));
    if (origem.rowCount() > 0) {
        edDescricao->setText(origem.value(0, 0).toString());
        mostra(edValorCusto, origem.value(0, 1).toDouble());
        mostra(edValorVenda, origem.value(0, 2).toDouble());
        mostra(edValorPrazo, origem.value(0, 3).toDouble());
    }
    mostra(edLucro, 0);
    // The margin is not stored with the figures read above, so it is worked out from cost and
    // price. With a cost of 0 the second call sets it to 0 whatever the first one gave. A refused
    // cost is an empty optional, which does not equal 0.0, and skips that call.
    precoMudou();
    if (numero(edValorCusto) == 0.0)
        custoOuMargemMudou();

    // Connected after the boxes are filled, so opening the window sets off no recalculation. The
    // term and wholesale prices are tied to nothing and keep what is typed.
    connect(edValorCusto, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::custoOuMargemMudou);
    connect(edLucro, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::custoOuMargemMudou);
    connect(edValorVenda, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::precoMudou);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmProdutoDuplicar::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    enterComoTab_.observaControles();
}

// Keeps the margin and moves the price, except at cost 0, where a margin has no base: with cost 0,
// price 50 and a typed margin of 30, the margin goes back to 0 and the price stays 50. When
// precoPelaMargem() gives no result the price is left alone.
void TfrmProdutoDuplicar::custoOuMargemMudou()
{
    if (recalculando_)
        return;
    const auto custo = numero(edValorCusto), preco = numero(edValorVenda), margem = numero(edLucro);
    if (!custo || !preco || !margem)
        return;  // a refused figure recomputes nothing: "Confirma" refuses it by name
    // Without the flag, writing the price would run precoMudou(), which would rewrite the margin
    // while the user is still typing it.
    recalculando_ = true;
    const ComposicaoPreco c{.custo = *custo, .preco = *preco, .margem = *margem};
    if (c.custo == 0)
        mostra(edLucro, 0);
    else if (const auto preco = precoPelaMargem(c))
        mostra(edValorVenda, *preco);
    recalculando_ = false;
}

// The opposite direction: cost and price stay and the margin follows. The same flag keeps the new
// margin from running custoOuMargemMudou() and changing the price just typed.
void TfrmProdutoDuplicar::precoMudou()
{
    if (recalculando_)
        return;
    const auto custo = numero(edValorCusto), preco = numero(edValorVenda), margem = numero(edLucro);
    if (!custo || !preco || !margem)
        return;
    recalculando_ = true;
    const ComposicaoPreco c{.custo = *custo, .preco = *preco, .margem = *margem};
    if (const auto margem = margemPeloPreco(c))
        mostra(edLucro, *margem);
    recalculando_ = false;
}

// One rule for each box, with its name in messages, its decimals and whether it may be negative. A
// box not tested here gets the rule and the name of "Valor atacado", so a new one needs its own
// branch.
RegraNumero TfrmProdutoDuplicar::regra(const QLineEdit* edit) const
{
    if (edit == edQtdeEstoque)
        return regraDuplicacao("Qtde. Estoque", 3).negativos();
    if (edit == edLucro)
        return regraDuplicacao("Lucro (%)").negativos();
    if (edit == edValorCusto)
        return regraDuplicacao("Valor de Custo");
    if (edit == edValorVenda)
        return regraDuplicacao("Valor de Venda");
    if (edit == edValorPrazo)
        return regraDuplicacao("Valor a prazo");
    return regraDuplicacao("Valor atacado");
}

// Empty optional for text the rule refuses; an empty box gives 0.
std::optional<double> TfrmProdutoDuplicar::numero(const QLineEdit* edit) const
{
    return regra(edit).valor(edit->text());
}

bool TfrmProdutoDuplicar::recusa(const QString& mensagem, QLineEdit* foco)
{
    prompt().show(mensagem, kTituloAtencao, PromptIcon::Informacao);
    foco->setFocus();
    return false;
}

// Stops at the first refusal and puts the focus on that box. The number test must come before the
// first dereference of numero(), since refused text gives an empty optional.
void TfrmProdutoDuplicar::Confirma()
{
    const QString codigo = edCodigo->text().trimmed();
    if (codigo.isEmpty()) {
        recusa(QStringLiteral("Código não informado!"), edCodigo);
        return;
    }
    if (edDescricao->text().trimmed().isEmpty()) {
        recusa(QStringLiteral("Descrição não informada!"), edDescricao);
        return;
    }
    // a figure that is no number is refused by name, never taken as 0 ("2.50" is no 2,50)
    for (QLineEdit* edit : {edQtdeEstoque, edValorCusto, edLucro, edValorVenda, edValorPrazo, edValorAtacado})
        if (const QString motivo = regra(edit).motivo(edit->text()); !motivo.isEmpty()) {
            recusa(motivo, edit);
            return;
        }
    // An empty price passes the loop as 0 and is caught here; 0,01 is the lowest price accepted.
    if (*numero(edValorVenda) < 0.01) {
        recusa(QStringLiteral("Valor de venda não informado!"), edValorVenda);
        return;
    }
    QString outro;
    // Looks only within the company, so the same code in another company is no conflict. The
    // description found is shown to tell the user which product holds the code.
    if (BuscaCampo(outro, QStringLiteral("select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"),
                   {}, false, {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("codigo"), codigo}})) {
        recusa(QStringLiteral("Este código já foi cadastrado para o produto: \n") + outro, edCodigo);
        return;
    }
    const DadosDuplicacao dados{.codigo = edCodigo->text(),
                                .descricao = edDescricao->text(),
                                .estoque = *numero(edQtdeEstoque),
                                .custo = *numero(edValorCusto),
                                .preco = *numero(edValorVenda),
                                .margem = *numero(edLucro),
                                .prazo = *numero(edValorPrazo),
                                .atacado = *numero(edValorAtacado)};
    if (!permiteCadastroProdutos())  // the right as the user's row is now
        return;
    // A database failure leaves the window open with everything typed; accept() is reached only
    // once the copy has been made.
    try {
        duplicaProduto(idOrigem_, dados);
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível duplicar o produto."), e));
        return;
    }
    accept();
}

}  // namespace qvx::cadastros
