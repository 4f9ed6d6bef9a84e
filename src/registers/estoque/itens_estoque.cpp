/*
 * Builds the item entry that stock windows share and supplies the checks, lookups and prompts
 * around it. montaEntrada creates the widgets, poeNaGrade places them and mostraLinhas fills the
 * list; the pointers are null until montaEntrada has run, so it comes first. The list itself
 * belongs to the window: the checks receive it as ItemDaLista entries, and the grid is only a
 * drawing of it, redrawn from texts. Checks hand back a Recusa instead of showing it, whereas
 * recusaQuantidade and confirmaExclusaoLinha talk to the user themselves. Sectors and pickable
 * items are read for the company in RecProj.iEmp.
 */
#include "registers/estoque/itens_estoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "platform/prompt.h"
#include "registers/comum/campos_cadastro.h"
#include "registers/servicos_shell.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {

// Comparing with a single row is enough as long as every insertion passes this check, because the
// list then holds one kind only. An empty list accepts either kind, so its first item sets the
// kind for the rest.
Verificacao verificaTipoDaLista(const QList<ItemDaLista>& lista, int linhaAtual, const QString& tipo,
                                const QString& campoCodigo)
{
    if (lista.isEmpty())
        return std::nullopt;
    // A grid without a current row gives -1, which falls back to row 0, as does an index past the
    // end; the list is known not to be empty here.
    const int linha = linhaAtual >= 0 && linhaAtual < lista.size() ? linhaAtual : 0;
    if (lista[linha].tipo == tipo)
        return std::nullopt;
    return Recusa{QStringLiteral("O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ "
                                 "SELECIONADAS PARA TRANSFERÊNCIA\r\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL POR "
                                 "TRANSFERÊNCIA!"),
                  campoCodigo, kTituloAlerta};
}

// Id and kind are compared together because the ids come from two tables: product 7 and ingredient
// 7 are different items.
Verificacao verificaItemRepetido(const QList<ItemDaLista>& lista, const ItemDaLista& item,
                                 const QString& campoCodigo)
{
    for (const ItemDaLista& l : lista)
        if (l.id == item.id && l.tipo == item.tipo)
            return Recusa{kItemJaNaLista, campoCodigo, kTituloAlerta};
    return std::nullopt;
}

void editorQuantidade(CampoNumero* editor, int decimais, double minimo, double maximo)
{
    editor->setDecimals(decimais);
    editor->setRange(minimo, maximo);
    editor->setNomeCampo(QStringLiteral("Quantidade"));
}

// The refusal is tested before value() is read, so a refused text never passes as a number. A
// result of 0 does not say whether the text was empty or refused; recusaQuantidade tells the two
// apart.
double quantidadeDigitada(const CampoNumero* editor)
{
    if (editor->lineEdit()->text().trimmed().isEmpty() || !editor->motivoRecusa().isEmpty())
        return 0.0;
    return editor->value();
}

QDateEdit* criaEditData(const QString& nome, QWidget* pai)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(nome);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

QTableWidgetItem* celulaLista(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Any answer other than Sim keeps the row.
bool confirmaExclusaoLinha()
{
    return prompt().ask(QStringLiteral("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?"), kTituloAlerta, PromptButtons::SimNao,
                        PromptAnswer::Sim, PromptIcon::Pergunta) == PromptAnswer::Sim;
}

// Emptied first, so calling it again does not duplicate sectors. With no active sector the index
// stays at -1, which setorEscolhido turns into 0.
void preencheSetoresAtivos(QComboBox* combo)
{
    combo->clear();
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("SELECT id_setor, descricao from setor_estoque where id_empresa=:id_empresa and id_situacao=4 "
                       "order by id_setor"),
        {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    for (int i = 0; i < r.rowCount(); ++i)
        combo->addItem(r.value(i, 1).toString(), r.value(i, 0));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

int setorEscolhido(const QComboBox* combo) { return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0; }

// Both branches fill the same BuscaRegistro with their own query, captions and column positions,
// counted from 0 in the select list. Reordering a select therefore means revising visiveis,
// indiceRetorno and indiceFiltro too. `preco` matters for products only; ingredients show
// valor_custo either way. Leaving the picker without a choice gives nullopt.
std::optional<QString> buscaItemDoSetor(QWidget* owner, const QString& tipo, int idSetor, PrecoMostrado preco)
{
    // The sector and the company are numbers of the program, not typed text.
    const bool produto = tipo == kItemProduto;
    BuscaRegistro busca;
    if (produto) {
        // The join with the sector's stock is an inner one, so a product without a row there is
        // left out, while the left joins keep products that lack a unit or category.
        busca.sql = QStringLiteral(
                        "select mat.mat_001, mat.mat_004, mat.mat_003, cat.cat_002, uni.uni_002, mat.%1 "
                        "  from materiais mat "
                        "  join setor_estoque_material s on s.id_material = mat.mat_001 and s.id_empresa = mat.emp_001 "
                        "  left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
                        "  left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001")
                        .arg(preco == PrecoMostrado::Custo ? QStringLiteral("mat_012") : QStringLiteral("mat_008"));
        busca.filtro = QStringLiteral(" mat.sit_001=4 and mat.emp_001=%1 and s.id_setor=%2").arg(RecProj.iEmp).arg(idSetor);
        busca.descricoes = {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
                            QStringLiteral("Unidade"), QStringLiteral("Preço")};
        // Column 0, the internal mat_001, is fetched but not shown; the five captions belong to
        // columns 1 to 5, and column 1, mat_004, is what is returned.
        busca.visiveis = {1, 2, 3, 4, 5};
        busca.indiceRetorno = 1;
    } else {
        busca.sql = QStringLiteral(
            "select c.codigo_ref, c.descricao, c.valor_custo, sc.quantidade, se.descricao, u.uni_003 "
            "  from composicao c "
            "  join setor_estoque_composicao sc on sc.id_composicao = c.id_composicao and sc.id_empresa = c.id_empresa "
            "  join setor_estoque se on se.id_setor = sc.id_setor and se.id_empresa = sc.id_empresa "
            "  left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa");
        busca.filtro = QStringLiteral(" c.id_situacao=4 and c.id_empresa=%1 and se.id_setor=%2").arg(RecProj.iEmp).arg(idSetor);
        busca.descricoes = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Custo"),
                            QStringLiteral("Quantidade"), QStringLiteral("Setor")};
        // The sixth column, uni_003, is selected but has neither caption nor place among the
        // visible ones.
        busca.visiveis = {0, 1, 2, 3, 4};
        busca.indiceRetorno = 0;
    }
    // Position 1 is mat_004 for products but the description for ingredients.
    busca.indiceFiltro = 1;
    busca.largura = 800;
    busca.altura = 500;
    const auto codigo = buscaRegistro(owner, busca);
    if (!codigo)
        return std::nullopt;
    return codigo->toString();
}

QTableWidget* gradeLista(const QString& nome, const QStringList& titulos, QWidget* pai)
{
    auto* g = criaControle<QTableWidget>(nome, pai);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // the codes, quantities and buttons as wide as their titles and values, the description the rest
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

void EntradaListaEstoque::montaEntrada(QWidget* pai, int decimais, double maximo, const QStringList& titulos)
{
    edCodigo = criaControle<QLineEdit>(QStringLiteral("edCodigo"), pai);
    btPesquisar = criaBotao(QStringLiteral("btPesquisar"), QStringLiteral("..."), pai);
    lbDescricao = criaControle<QLabel>(QStringLiteral("lbDescricao"), pai);
    edQuantidade = criaControle<CampoNumero>(QStringLiteral("edQuantidade"), pai);
    editorQuantidade(edQuantidade, decimais, 1.0, maximo);
    btInserir = criaBotao(QStringLiteral("btInserir"), QStringLiteral("INSERIR"), pai);
    gdItens = gradeLista(QStringLiteral("gdItens"), titulos, pai);
}

// The || stops at a user with a role, so no password is asked and `usuario` stays 0. That 0 is a
// valid answer: callers must test whether the optional holds a value, not whether the number is
// nonzero.
std::optional<int> ResponsavelEstoque(QWidget* sender)
{
    int usuario = 0;
    if (!PapelUsuarioLogado().algum() &&
        !ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_estoque"), usuario, sender))
        return std::nullopt;
    return usuario;
}

// Defined here because excluiLinha, a template in the header, calls it where QLineEdit is only
// forward declared.
void EntradaListaEstoque::focaCodigo() const { edCodigo->setFocus(); }

bool EntradaListaEstoque::recusaQuantidade() const
{
    const QString motivo = edQuantidade->motivoRecusa();
    if (motivo.isEmpty())
        return false;
    prompt().show(motivo, kTituloAlerta, PromptIcon::Aviso);
    edQuantidade->setFocus();
    return true;
}

// Field i goes to row 1 + i / 2, its caption in column 0 or 2 and its widget just to the right:
// field 2 lands in row 2, columns 0 and 1.
void EntradaListaEstoque::poeNaGrade(QGridLayout* grade, QWidget* pai,
                                     const QList<QPair<QString, QWidget*>>& antes) const
{
    for (int i = 0; i < antes.size(); ++i) {
        grade->addWidget(new QLabel(antes[i].first, pai), 1 + i / 2, (i % 2) * 2);
        grade->addWidget(antes[i].second, 1 + i / 2, (i % 2) * 2 + 1);
    }
    // Rounds up so that an odd last field keeps its row: three or four fields put the code in row
    // 3, none puts it in row 1.
    const int linha = 1 + int(antes.size() + 1) / 2;
    grade->addWidget(new QLabel(QStringLiteral("CÓDIGO"), pai), linha, 0);
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(edCodigo);
    codigo->addWidget(btPesquisar);
    codigo->addWidget(lbDescricao, 1);
    grade->addLayout(codigo, linha, 1, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("QUANTIDADE"), pai), linha + 1, 0);
    grade->addWidget(edQuantidade, linha + 1, 1);
    grade->addWidget(btInserir, linha + 1, 3);
}

// Each button keeps the row number it was drawn with, so the list must be drawn again after a
// removal. Of rows 0 to 2, once row 1 is gone, the old button of row 2 would still send 2, which
// excluiLinha rejects as out of range.
void EntradaListaEstoque::mostraLinhas(const QList<QStringList>& linhas, const std::function<void(int)>& excluir) const
{
    gdItens->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const QStringList& textos = linhas[i];
        for (int c = 0; c < textos.size(); ++c)
            gdItens->setItem(i, c, celulaLista(textos[c]));
        auto* botao = criaBotao(QStringLiteral("btExcluirLinha"), QStringLiteral("Excluir"), gdItens);
        // `excluir` is captured by copy because the click comes after this call has returned and
        // the reference may be gone.
        QObject::connect(botao, &QPushButton::clicked, gdItens, [excluir, i] { excluir(i); });
        // The button takes the column after the texts: four texts fill columns 0 to 3 and it sits
        // in 4, so the grid needs one more caption than there are texts.
        gdItens->setCellWidget(i, int(textos.size()), botao);
    }
    if (!linhas.isEmpty())
        gdItens->setCurrentCell(int(linhas.size()) - 1, 0);
}

}  // namespace qvx::cadastros
