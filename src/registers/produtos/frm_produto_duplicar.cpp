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

namespace qvx::cadastros {
namespace {

double valor(const QLineEdit* e) { return br::parseNumber(e->text()).value_or(0.0); }
void mostra(QLineEdit* e, double v) { e->setText(br::number(v, 2)); }

}  // namespace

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

    const db::Result origem = db::mainConnection().exec(
        QStringLiteral("select mat_003, coalesce(mat_012, 0), coalesce(mat_008, 0), coalesce(valor_tabela2, 0) "
                       "  from materiais where mat_001 = :id and emp_001 = :emp"),
        {{QStringLiteral("id"), id_material}, {QStringLiteral("emp"), RecProj.iEmp}});
    edCodigo->setText(QString::number(
        NovoId(QStringLiteral("materiais"), QStringLiteral("mat_001"), RecProj.iEmp, QStringLiteral("emp_001"))));
    if (origem.rowCount() > 0) {
        edDescricao->setText(origem.value(0, 0).toString());
        mostra(edValorCusto, origem.value(0, 1).toDouble());
        mostra(edValorVenda, origem.value(0, 2).toDouble());
        mostra(edValorPrazo, origem.value(0, 3).toDouble());
    }
    mostra(edLucro, 0);
    precoMudou();
    if (valor(edValorCusto) == 0)
        custoOuMargemMudou();

    connect(edValorCusto, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::custoOuMargemMudou);
    connect(edLucro, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::custoOuMargemMudou);
    connect(edValorVenda, &QLineEdit::textChanged, this, &TfrmProdutoDuplicar::precoMudou);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmProdutoDuplicar::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    enterComoTab_.observaControles();
}

void TfrmProdutoDuplicar::custoOuMargemMudou()
{
    if (recalculando_)
        return;
    recalculando_ = true;
    const ComposicaoPreco c{.custo = valor(edValorCusto), .preco = valor(edValorVenda), .margem = valor(edLucro)};
    if (c.custo == 0)
        mostra(edLucro, 0);
    else if (const auto preco = precoPelaMargem(c))
        mostra(edValorVenda, *preco);
    recalculando_ = false;
}

void TfrmProdutoDuplicar::precoMudou()
{
    if (recalculando_)
        return;
    recalculando_ = true;
    const ComposicaoPreco c{.custo = valor(edValorCusto), .preco = valor(edValorVenda), .margem = valor(edLucro)};
    if (const auto margem = margemPeloPreco(c))
        mostra(edLucro, *margem);
    recalculando_ = false;
}

bool TfrmProdutoDuplicar::recusa(const QString& mensagem, QLineEdit* foco)
{
    prompt().show(mensagem, kTituloAtencao, PromptIcon::Informacao);
    foco->setFocus();
    return false;
}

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
    // a figure that is no number is refused, never taken as 0 ("2.50" is no 2,50)
    const std::pair<QLineEdit*, const char*> numeros[] = {
        {edQtdeEstoque, "Qtde. Estoque"}, {edValorCusto, "Valor de Custo"}, {edLucro, "Lucro (%)"},
        {edValorVenda, "Valor de Venda"}, {edValorPrazo, "Valor a prazo"}, {edValorAtacado, "Valor atacado"}};
    for (const auto& [edit, rotulo] : numeros)
        if (!edit->text().trimmed().isEmpty() && !br::parseNumber(edit->text())) {
            recusa(QStringLiteral("O campo \"%1\" não tem um número: a vírgula separa os decimais (2,50) e o ponto só os "
                                  "milhares (1.234,56).")
                       .arg(QString::fromUtf8(rotulo)),
                   edit);
            return;
        }
    if (valor(edValorVenda) < 0.01) {
        recusa(QStringLiteral("Valor de venda não informado!"), edValorVenda);
        return;
    }
    QString outro;
    if (BuscaCampo(outro, QStringLiteral("select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"),
                   {}, false, {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("codigo"), codigo}})) {
        recusa(QStringLiteral("Este código já foi cadastrado para o produto: \n") + outro, edCodigo);
        return;
    }
    const DadosDuplicacao dados{.codigo = edCodigo->text(),
                                .descricao = edDescricao->text(),
                                .estoque = valor(edQtdeEstoque),
                                .custo = valor(edValorCusto),
                                .preco = valor(edValorVenda),
                                .margem = valor(edLucro),
                                .prazo = valor(edValorPrazo),
                                .atacado = valor(edValorAtacado)};
    if (!permiteCadastroProdutos())  // the right as the user's row is now
        return;
    try {
        duplicaProduto(idOrigem_, dados);
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível duplicar o produto."), e));
        return;
    }
    accept();
}

}  // namespace qvx::cadastros
