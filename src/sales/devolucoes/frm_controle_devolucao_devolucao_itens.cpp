/*
 * Builds the list of items being returned from one sale and records the return. The sale's items
 * sit in itens_ and the upper grid; Selecionar copies a row into lista_, whose lines, quantities
 * and total the lower grid shows. Changes go to lista_ first and mostraLista then redraws from it,
 * so the table is a view and not the source of the data. Confirma checks the list, asks in the
 * closing dialog how to refund, and calls EfetuaDevolucao. If that refuses, the items are read
 * again and the list is fitted to what is left.
 */
#include "sales/devolucoes/frm_controle_devolucao_devolucao_itens.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "sales/devolucoes/frm_controle_devolucao_fechamento.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_model.h"
#include "shell/login/carrega_caixa_usuario.h"
#include "shell/modal_dialog.h"
#include "shell/postings/caixa_item.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/db/recusa_banco.h"

namespace qvx::devolucoes {

namespace {

// Column positions in grDevolucao. The header labels and the valores list in mostraLista follow
// this same order.
enum ColunaLista { kItem, kProduto, kQtdeDevolucao, kTotalItem };

QString dinheiro(double v) { return br::formatFloat(QStringLiteral("0.00"), v); }

}  // namespace

// Checks what a return needs before any window exists, and stops at the first thing missing. The
// items read here are handed to the constructor, so the sale isn't queried twice on opening.
std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> TfrmControleDevolucaoDevolucaoItens::Cria(QWidget* sender,
                                                                                               int id_usuario_dev,
                                                                                               int id_venda)
{
    if (!VerificaCaixaAberto())
        return nullptr;
    const std::optional<int> forma = FormaPagamentoDevolucao(RecProj.iEmp);
    if (!forma) {
        avisar(QStringLiteral("Forma de pagamento devolução não encontrada(o)!"));
        return nullptr;
    }
    const db::Result itens = ItensVendaDevolucao(RecProj.iEmp, id_venda);
    if (itens.rowCount() == 0) {
        avisar(QStringLiteral("Não foram encontrados itens nesta venda!"));
        return nullptr;
    }
    return std::unique_ptr<TfrmControleDevolucaoDevolucaoItens>(
        new TfrmControleDevolucaoDevolucaoItens(sender, id_usuario_dev, id_venda, *forma, itens));
}

TfrmControleDevolucaoDevolucaoItens::TfrmControleDevolucaoDevolucaoItens(QWidget* sender, int id_usuario_dev,
                                                                         int id_venda, int id_formapgto,
                                                                         const db::Result& itens)
    : TfrmPadrao(sender), idUsuario_(id_usuario_dev), idVenda_(id_venda), idFormapgto_(id_formapgto), itens_(itens)
{
    setObjectName(QStringLiteral("frmControleDevolucaoDevolucaoItens"));
    setWindowTitle(QStringLiteral("Seleção de itens - Devolução"));
    // the sale's items: item, product, returnable quantity and item total
    dsItens = new GradeModel(this);
    dsItens->mostra(itens_);
    grItens = new QTableView;
    grItens->setObjectName(QStringLiteral("grItens"));
    grItens->setModel(dsItens);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList captions;
    // Every column gets a caption, the raw name when there is no better one, so that captions stay
    // aligned with column positions. Columns off the short list are hidden but remain in itens_,
    // where Confirma reads cli_001.
    for (int c = 0; c < itens_.columnCount(); ++c) {
        const QString nome = itens_.columnName(c);
        captions << (nome == QLatin1String("ite_001")                  ? QStringLiteral("Item")
                     : nome == QLatin1String("mat_003")                ? QStringLiteral("Produto")
                     : nome == QLatin1String("quantidade_disponivel") ? QStringLiteral("Quantidade")
                     : nome == QLatin1String("ite_005")                ? QStringLiteral("Total Item")
                                                                        : nome);
        grItens->setColumnHidden(c, !QStringList{"ite_001", "mat_003", "quantidade_disponivel", "ite_005"}.contains(nome));
    }
    dsItens->setCaptions(captions);
    if (itens_.rowCount())
        grItens->setCurrentIndex(dsItens->index(0, 0));

    grDevolucao = new QTableWidget(0, 4);
    VirgulaNoTecladoNumericoDaColuna(grDevolucao, kQtdeDevolucao);
    grDevolucao->setObjectName(QStringLiteral("grDevolucao"));
    grDevolucao->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"),
                                            QStringLiteral("Qtde. Devolução"), QStringLiteral("Total Item")});
    lbTotal = new QLabel;
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    btSelecionar = new QPushButton(QStringLiteral("Selecionar"));
    btRemover = new QPushButton(QStringLiteral("Remover"));
    btConfirma = new QPushButton(QStringLiteral("Confirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btSelecionar->setObjectName(QStringLiteral("btSelecionar"));
    btRemover->setObjectName(QStringLiteral("btRemover"));
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));

    auto* meio = new QHBoxLayout;
    meio->addWidget(btSelecionar);
    meio->addWidget(btRemover);
    meio->addStretch();
    // the current row of the return list, field by field
    auto* atual = new QHBoxLayout;
    // Each entry holds the address of a member pointer, so the loop can create the field and store
    // it back: the first pass sets edItemAtual, the last edQtdeDevAtual. A new field needs just
    // one more entry here.
    const struct {
        QLineEdit** edit;
        const char* nome;
        const char* legenda;
    } campos[] = {
        {&edItemAtual, "edItemAtual", "Item"},
        {&edQtdeVendaAtual, "edQtdeVendaAtual", "Qtde. Venda"},
        {&edValorUnitAtual, "edValorUnitAtual", "Valor Unit. "},
        {&edValorDevAtual, "edValorDevAtual", "Valor Dev. "},
        {&edQtdeDevAtual, "edQtdeDevAtual", "Qtde. Dev."},
    };
    for (const auto& c : campos) {
        auto* legenda = new QLabel(QString::fromUtf8(c.legenda));
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(c.nome));
        edit->setReadOnly(true);
        // These fields only display, so they are kept out of the tab order.
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setAlignment(Qt::AlignRight);
        legenda->setBuddy(edit);
        atual->addWidget(legenda);
        atual->addWidget(edit);
        *c.edit = edit;
    }
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbTotal);
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(grItens, 1);
    layout->addLayout(meio);
    layout->addWidget(grDevolucao, 1);
    layout->addLayout(atual);
    layout->addLayout(botoes);

    connect(btSelecionar, &QPushButton::clicked, this, &TfrmControleDevolucaoDevolucaoItens::Selecionar);
    connect(btRemover, &QPushButton::clicked, this, &TfrmControleDevolucaoDevolucaoItens::Remover);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDevolucaoDevolucaoItens::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleDevolucaoDevolucaoItens::Cancelar);
    connect(grDevolucao, &QTableWidget::currentCellChanged, this, [this] { mostraLinhaAtual(); });
    // Reacts to quantities typed by the user. mostraLista also changes cells, and mostrando_ keeps
    // those changes from being taken for typing.
    connect(grDevolucao, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (mostrando_ || coluna != kQtdeDevolucao)
            return;
        // a refused quantity stays in its cell as typed, the line keeping its own, until mended
        const RegraNumero regra(QStringLiteral("Qtde. Devolução"), 3);
        const QString texto = grDevolucao->item(linha, coluna)->text();
        if (const std::optional<double> quantidade = regra.valor(texto)) {
            recusas_.remove(linha);
            // Goes through lista_ and back to the table, so the line total, the grand total and
            // the fields below all follow the new quantity.
            EditaQuantidade(linha, *quantidade);
        } else {
            // The refusal is held by row until Confirma, which won't go on while one is pending.
            // Until then lista_ and lbTotal still count the previous quantity.
            recusas_.insert(linha, QStringLiteral("Item %1: ").arg(grDevolucao->item(linha, kItem)->text()) +
                                       regra.motivo(texto));
        }
    });
    mostraLista();
}

// Redraws the return list, its total and the current-row fields from lista_. Table row i is line i
// of lista_, which Remover, EditaQuantidade and mostraLinhaAtual depend on.
void TfrmControleDevolucaoDevolucaoItens::mostraLista()
{
    // Without this flag each setText below would fire cellChanged, which would call
    // EditaQuantidade and so this method again, in the middle of the redraw.
    mostrando_ = true;
    recusas_.clear();  // every cell shows its line's quantity again
    const QList<LinhaDevolucao>& linhas = lista_.linhas();
    grDevolucao->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaDevolucao& l = linhas[i];
        const QStringList valores{QString::number(l.id_vendaitem), l.descricao,
                                  br::formatFloat(QStringLiteral("0.000"), l.quantidade_devolucao), dinheiro(l.valor_total)};
        for (int c = 0; c < valores.size(); ++c) {
            // cells are kept and rewritten: the one being edited may be the sender of this change
            QTableWidgetItem* celula = grDevolucao->item(i, c);
            if (!celula) {
                celula = new QTableWidgetItem;
                // Only the quantity can be typed; the other cells come from the sale or are
                // calculated.
                if (c != kQtdeDevolucao)
                    celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
                grDevolucao->setItem(i, c, celula);
            }
            celula->setText(valores[c]);
        }
    }
    lbTotal->setText(QStringLiteral("Total Devolução: ") + dinheiro(lista_.total()));
    // Gives the fields below a row to show once the first item enters the list; a row already
    // current is left alone.
    if (grDevolucao->currentRow() < 0 && !linhas.isEmpty())
        grDevolucao->setCurrentCell(0, kProduto);
    mostrando_ = false;
    // Called directly because a new quantity changes the values of the current row without
    // changing which row is current, so currentCellChanged wouldn't fire.
    mostraLinhaAtual();
}

void TfrmControleDevolucaoDevolucaoItens::mostraLinhaAtual()
{
    const QList<LinhaDevolucao>& linhas = lista_.linhas();
    const int linha = grDevolucao->currentRow();
    // The current row is -1 in an empty table, and the signal can arrive during a redraw, so the
    // row is checked against lista_ itself. Out of range, the fields are blanked.
    const bool ha = linha >= 0 && linha < linhas.size();
    const LinhaDevolucao l = ha ? linhas[linha] : LinhaDevolucao{};
    edItemAtual->setText(ha ? QString::number(l.id_vendaitem) : QString());
    edQtdeVendaAtual->setText(ha ? br::formatFloat(QStringLiteral("0.000"), l.quantidade) : QString());
    edValorUnitAtual->setText(ha ? dinheiro(l.valor_unitario) : QString());
    edValorDevAtual->setText(ha ? dinheiro(l.valor_total) : QString());
    edQtdeDevAtual->setText(ha ? br::formatFloat(QStringLiteral("0.000"), l.quantidade_devolucao) : QString());
}

void TfrmControleDevolucaoDevolucaoItens::Selecionar()
{
    const int linha = grItens->currentIndex().row();
    if (linha < 0 || linha >= itens_.rowCount())
        return;
    // When seleciona returns false there is no redraw, so a quantity refused in some cell stays
    // there as typed.
    if (lista_.seleciona(itens_, linha))
        mostraLista();
}

// The lines after the removed one move up, so the whole list is drawn again; that also drops the
// refusals, which are held by row number.
void TfrmControleDevolucaoDevolucaoItens::Remover()
{
    lista_.remove(grDevolucao->currentRow());
    mostraLista();
}

void TfrmControleDevolucaoDevolucaoItens::EditaQuantidade(int linha, double quantidade)
{
    lista_.setQuantidade(linha, quantidade);
    mostraLista();
}

// Every early return leaves the form open with the list in place, so the user can correct it and
// confirm again. accept is reached only after EfetuaDevolucao has returned normally.
void TfrmControleDevolucaoDevolucaoItens::Confirma()
{
    // Checked before the list, which still holds the last accepted quantity and could pass
    // although the cell shows something else. With several refusals the message is that of the
    // lowest row.
    if (!recusas_.isEmpty()) {
        avisar(recusas_.first());
        return;
    }
    if (const auto recusa = lista_.confere()) {
        avisar(*recusa);
        return;
    }
    // Taken once, so that the figure shown in the closing dialog is the same one sent as
    // valor_mostrado.
    const double total = lista_.total();
    // All rows belong to the same sale, so the first one gives its customer. It only prefills the
    // dialog, where another can be chosen.
    const int clienteVenda = itens_.value(0, itens_.columnIndex(QStringLiteral("cli_001"))).toInt();
    TfrmControleDevolucaoFechamento fechamento(this, total, clienteVenda);
    executarModal(fechamento);
    if (fechamento.Tag() != 1)
        return;
    Devolucao d;
    d.id_empresa = RecProj.iEmp;
    d.id_venda = idVenda_;
    d.id_usuario = idUsuario_;
    d.id_caixa = RecProj.iIDCaixa;
    d.credito_cliente = fechamento.credito();
    d.id_cliente = fechamento.id_cliente();
    d.id_formapgto_devolucao = idFormapgto_;
    d.observacao = fechamento.observacao();
    d.linhas = lista_.linhas();
    d.valor_mostrado = total;
    double devolvido = 0;
    try {
        devolvido = EfetuaDevolucao(d);
    } catch (const DevolucaoRecusada& e) {
        // the list as the sale now stands, so that the confirmation the message asks for is
        // made on it and not refused again on the old figures
        recarregaItens();
        avisar(e.mensagem());
        return;
    } catch (const CaixaNaoAberto& e) {
        avisar(QString::fromUtf8(e.what()));
        carregaCaixaUsuario();
        return;
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("A devolução não foi gravada; nada foi alterado."), e));
        return;
    }
    // The results for the caller are set only after success and before accept. valor is the amount
    // EfetuaDevolucao returned, not the total shown, and id_cliente is 0 when the refund is in
    // cash.
    credito = d.credito_cliente;
    valor = devolvido;
    id_cliente = d.credito_cliente ? d.id_cliente : 0;
    informar(QStringLiteral("Devolução efetuada com sucesso!"));
    accept();
}

// Rebuilds lista_ on fresh figures, matching old lines to items by the id in column 0. With 3
// chosen and 2 left the line becomes 2; with 5 left it stays 3; with 0 left it is dropped.
void TfrmControleDevolucaoDevolucaoItens::recarregaItens()
{
    const db::Result itens = ItensVendaDevolucao(RecProj.iEmp, idVenda_);
    // Copied before lista_ is emptied below, as it is the only record of the quantities the user
    // chose.
    const QList<LinhaDevolucao> antes = lista_.linhas();
    itens_ = itens;
    dsItens->mostra(itens_);
    lista_ = ListaDevolucao();
    const int disponivel = itens_.columnIndex(QStringLiteral("quantidade_disponivel"));
    for (const LinhaDevolucao& l : antes) {
        for (int i = 0; i < itens_.rowCount(); ++i) {
            if (itens_.value(i, 0).toInt() != l.id_vendaitem || itens_.value(i, disponivel).toDouble() <= 0)
                continue;
            lista_.seleciona(itens_, i);
            const double resta = itens_.value(i, disponivel).toDouble();
            // The line just selected is taken to be the last one, hence size minus 1. Its quantity
            // is set afterwards, to replace the one seleciona gave it.
            lista_.setQuantidade(int(lista_.linhas().size()) - 1, std::min(l.quantidade_devolucao, resta));
        }
    }
    mostraLista();
}

void TfrmControleDevolucaoDevolucaoItens::Cancelar() { reject(); }

}  // namespace qvx::devolucoes
