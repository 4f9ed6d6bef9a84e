/*
 * Supplies the product picking and filtering pieces that several windows share.
 * PainelFiltroProdutos::Monta creates the controls, linhaProduto lays out the first three and liga
 * connects them, so a window calls Monta before the other two. A picked or typed code goes through
 * descricaoDoCodigo to fill the description, while the category combo is filled by
 * preencheCategorias and read back by categoriaEscolhida. The queries are limited to the login
 * company.
 */
#include "registers/produtos/busca_produto_ativo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "registers/comum/campos_cadastro.h"
#include "registers/servicos_shell.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

std::optional<QString> buscaProdutoAtivo(QWidget* owner)
{
    // mat_004 stands first in the select, so the value handed back is the code the user knows and
    // not the internal id mat_001.
    const auto codigo = buscaRegistro(
        owner, {QStringLiteral("select m.mat_004, m.mat_003, c.cat_002, s.quantidade, u.uni_003, m.mat_008 "
                               "  from materiais m "
                               "  left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
                               "  left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
                               "  left join setor_estoque_material s on s.id_material = m.mat_001 "
                               "    and s.id_setor = m.id_setor and s.id_empresa = m.emp_001"),
                QStringLiteral("m.sit_001 = 4 and m.emp_001 = %1").arg(RecProj.iEmp),
                {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                 QStringLiteral("Qtd. Estoque"), QStringLiteral("Unidade"), QStringLiteral("Preço")},
                0, 1, 800, 500});
    if (!codigo)
        return std::nullopt;
    return codigo->toString();
}

QString descricaoDoCodigo(const QString& codigo)
{
    QString descricao;
    // An empty code skips the query, so clearing the edit clears the description without a
    // warning.
    if (!codigo.trimmed().isEmpty())
        BuscaCampo(descricao, QStringLiteral("select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"),
                   QStringLiteral("Produto"), true,
                   {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("codigo"), codigo.trimmed()}});
    return descricao;
}

void preencheCategorias(QComboBox* combo)
{
    combo->clear();
    // This entry carries no data and must stay at index 0, because categoriaEscolhida recognises
    // it by position.
    combo->addItem(QStringLiteral("(TODAS)"));
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_002"),
        {{QStringLiteral("emp"), RecProj.iEmp}});
    for (int i = 0; i < r.rowCount(); ++i)
        combo->addItem(r.value(i, 1).toString(), r.value(i, 0));
}

std::optional<int> categoriaEscolhida(const QComboBox* combo)
{
    // Index 0 is "(TODAS)" and -1 is a combo without a selection; both mean no category filter.
    if (combo->currentIndex() <= 0)
        return std::nullopt;
    return combo->currentData().toInt();
}

PainelFiltroProdutos PainelFiltroProdutos::Monta(QWidget* painel)
{
    PainelFiltroProdutos f;
    f.edCodigo = criaControle<QLineEdit>(QStringLiteral("edCodigo"), painel);
    f.btBuscaProduto = criaBotao(QStringLiteral("btBuscaProduto"), QStringLiteral("..."), painel);
    f.edDescricao = criaControle<QLineEdit>(QStringLiteral("edDescricao"), painel);
    f.edDescricao->setReadOnly(true);
    f.edDescricao->setFocusPolicy(Qt::NoFocus);
    f.cbCategoria = criaControle<QComboBox>(QStringLiteral("cbCategoria"), painel);
    preencheCategorias(f.cbCategoria);
    f.ckSomenteAtivos = criaMarca(QStringLiteral("ckSomenteAtivos"), QStringLiteral("Somente Ativos"), painel);
    // The initial state is set before the caller can connect to the mark, so it starts no reaction
    // there.
    f.ckSomenteAtivos->setChecked(true);
    return f;
}

QHBoxLayout* PainelFiltroProdutos::linhaProduto() const
{
    auto* linha = new QHBoxLayout;
    linha->addWidget(edCodigo);
    linha->addWidget(btBuscaProduto);
    linha->addWidget(edDescricao, 1);
    return linha;
}

void PainelFiltroProdutos::liga(QWidget* dono) const
{
    // The lambdas capture copies of the control pointers instead of `this`: the struct is a plain
    // value that may be gone when a signal arrives, while the controls live on with their panel.
    // Using dono as context ends the connections with it.
    QLineEdit* codigo = edCodigo;
    QLineEdit* descricao = edDescricao;
    QObject::connect(btBuscaProduto, &QPushButton::clicked, dono, [dono, codigo, descricao] {
        if (const auto escolhido = buscaProdutoAtivo(dono)) {
            codigo->setText(*escolhido);
            // setText does not emit editingFinished, so the description is filled here as well as
            // in the connection below.
            descricao->setText(descricaoDoCodigo(*escolhido));
        }
    });
    QObject::connect(codigo, &QLineEdit::editingFinished, dono,
                     [codigo, descricao] { descricao->setText(descricaoDoCodigo(codigo->text())); });
}

QTableWidget* GradeProdutos(QWidget* painel, const QStringList& titulos)
{
    auto* grade = criaControle<QTableWidget>(QStringLiteral("gdProdutos"), painel);
    grade->setColumnCount(int(titulos.size()));
    grade->setHorizontalHeaderLabels(titulos);
    grade->verticalHeader()->hide();
    // each column as wide as its title and values ("Novo Valor Custo", a long description)
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grade;
}

QTableWidgetItem* celulaFixa(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    // Only the editable flag is removed; the cell can still be selected and copied from.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem* celulaMarca(bool marcado, bool selecionavel)
{
    auto* marca = new QTableWidgetItem;
    // Without the selectable flag the box can still be ticked, but clicking the cell does not
    // select it.
    const Qt::ItemFlags escolha = selecionavel ? Qt::ItemIsSelectable : Qt::NoItemFlags;
    marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | escolha);
    marca->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    return marca;
}

}  // namespace qvx::cadastros
