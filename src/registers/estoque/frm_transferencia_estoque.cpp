/*
 * Moves stock between two sectors on one tab and lists past transfers on the other. Novo loads the
 * source sector into itensOrigem_; Inserir checks the entry against it and appends the resulting
 * line to lista_; Confirmar writes that list in one call, shows a text receipt and returns to idle
 * through ociosa. On the history tab PesquisarHistorico fills historico_, and the current row
 * decides which items mostraItensHistorico loads. Each main grid follows its list by index, so a
 * list and its grid have to be changed together.
 */
#include "registers/estoque/frm_transferencia_estoque.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "registers/estoque/itens_estoque.h"
#include "registers/produtos/texto_utf8.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/forms/grade_consulta.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::cadastros {
namespace {

QTableWidget* grade(const char* nome, const QStringList& titulos, QWidget* pai)
{
    return gradeLista(s(nome), titulos, pai);
}

// Both tabs use this pair of choices, so the buttons are handed back through the reference
// parameters to the members of each tab. The suffix keeps the object names apart, "rbProdutos" and
// "rbProdutosHistorico", since findChild searches the whole dialog by name. The ids 0 and 1 are
// the ones tipoDoBotao reads.
QGroupBox* escolhaTipo(const char* nome, QWidget* pai, QButtonGroup* botoes, QRadioButton*& produtos,
                       QRadioButton*& ingredientes, const char* sufixo)
{
    auto* g = criaControle<QGroupBox>(s(nome), pai);
    auto* linha = new QHBoxLayout(g);
    produtos = criaControle<QRadioButton>(s("rbProdutos") + s(sufixo), g);
    produtos->setText(s("PRODUTOS"));
    ingredientes = criaControle<QRadioButton>(s("rbIngredientes") + s(sufixo), g);
    ingredientes->setText(s("INGREDIENTES"));
    botoes->addButton(produtos, 0);
    botoes->addButton(ingredientes, 1);
    linha->addWidget(produtos);
    linha->addWidget(ingredientes);
    return g;
}

// When neither button is checked, checkedId() is -1 and the result is empty.
QString tipoDoBotao(const QButtonGroup* botoes)
{
    switch (botoes->checkedId()) {
    case 0: return kItemProduto;
    case 1: return kItemIngrediente;
    default: return {};
    }
}

QString quantidade3(double q) { return br::number(q, 3); }

}  // namespace

TfrmTransferenciaestoque* TfrmTransferenciaestoque::create(QWidget* sender)
{
    const std::optional<int> usuario = ResponsavelEstoque(sender);
    if (!usuario)
        return nullptr;
    // A responsible user of 0 is replaced by the logged-in one: 7 stays 7, 0 becomes
    // RecProj.iUsuario, and no value at all has already ended the method above.
    return new TfrmTransferenciaestoque(sender, *usuario != 0 ? *usuario : RecProj.iUsuario);
}

// The receipt settings are read once, on opening: colunas_ from the CAIXA profile and the
// responsible user's name from the database. A change to either shows only the next time the
// screen is opened.
TfrmTransferenciaestoque::TfrmTransferenciaestoque(QWidget* sender, int idResponsavel)
    : TfrmModelo(sender), idResponsavel_(idResponsavel),
      colunas_(LerIntegerConfig(s("COLUNAS"), CaminhoPerfilImpressora(s("CAIXA")), 48)), enterComoTab_(this)
{
    setObjectName(s("frmTransferenciaestoque"));
    setWindowTitle(s("TRANSFERÊNCIA DE ESTOQUE"));
    BuscaCampo(nomeResponsavel_, s("select usu_002 from usuarios where usu_001 = :id"), s("Usuário"), false,
               {{s("id"), idResponsavel_}});

    pcTransferencia = criaControle<QTabWidget>(s("pcTransferencia"), pnPrincipal);
    auto* abaTransferencia = new QWidget(pcTransferencia);
    auto* abaHistorico = new QWidget(pcTransferencia);
    pcTransferencia->addTab(abaTransferencia, s("TRANSFERÊNCIA"));
    pcTransferencia->addTab(abaHistorico, s("ITENS TRANSFERIDOS"));
    (new QVBoxLayout(pnPrincipal))->addWidget(pcTransferencia);
    // The button groups must exist before the tabs are built, because escolhaTipo adds the radio
    // buttons to them.
    tipos_ = new QButtonGroup(this);
    tiposHistorico_ = new QButtonGroup(this);
    criaAbaTransferencia(abaTransferencia);
    criaAbaHistorico(abaHistorico);

    btNovo = criaBotao(s("btNovo"), s("NOVO"), pnBotoes);
    btConfirmar = criaBotao(s("btConfirmar"), s("CONFIRMAR TRANSFERÊNCIA"), pnBotoes);
    btCancelar = criaBotao(s("btCancelar"), s("CANCELAR TRANSFERÊNCIA"), pnBotoes);
    auto* btSair = criaBotao(s("btSair"), s("SAIR"), pnBotoes);
    for (QPushButton* b : {btNovo, btConfirmar, btCancelar, btSair})
        pnBotoes->layout()->addWidget(b);

    connect(btNovo, &QPushButton::clicked, this, &TfrmTransferenciaestoque::Novo);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmTransferenciaestoque::Confirmar);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmTransferenciaestoque::Cancelar);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btInserir, &QPushButton::clicked, this, &TfrmTransferenciaestoque::Inserir);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmTransferenciaestoque::PesquisarCodigo);
    connect(btPesquisarHistorico, &QPushButton::clicked, this, &TfrmTransferenciaestoque::PesquisarHistorico);
    // textChanged is needed here, not textEdited: the code set by PesquisarCodigo and the clearing
    // in limpaEntrada must refilter the source grid as well.
    connect(edCodigo, &QLineEdit::textChanged, this, &TfrmTransferenciaestoque::filtraCodigo);
    // activated and idClicked answer only the user's own choice. Code that sets the sector or the
    // kind has to call carregaItensOrigem itself, as Novo does.
    connect(cbEstoqueOrigem, &QComboBox::activated, this, &TfrmTransferenciaestoque::carregaItensOrigem);
    connect(tipos_, &QButtonGroup::idClicked, this, &TfrmTransferenciaestoque::carregaItensOrigem);
    connect(gdHistorico, &QTableWidget::currentCellChanged, this, &TfrmTransferenciaestoque::mostraItensHistorico);
    edQuantidade->installEventFilter(this);
    enterComoTab_.observaControles();

    pcTransferencia->setCurrentIndex(0);
    dtpHora->setTime(QTime::currentTime());
    dtpData->setDate(QDate::currentDate());
    dtpDataHistorico->setDate(QDate::currentDate());
    rbProdutos->setChecked(true);
    rbProdutosHistorico->setChecked(true);
    preencheSetoresAtivos(cbEstoqueOrigem);
    preencheSetoresAtivos(cbEstoqueDestino);
    preencheSetoresAtivos(cbSetorHistorico);
    // The history starts with no sector chosen, so that the user picks one before searching.
    cbSetorHistorico->setCurrentIndex(-1);
    ociosa();
}

void TfrmTransferenciaestoque::criaAbaTransferencia(QWidget* aba)
{
    rgTipoEstoque = escolhaTipo("rgTipoEstoque", aba, tipos_, rbProdutos, rbIngredientes, "");
    cbEstoqueOrigem = criaControle<QComboBox>(s("cbEstoqueOrigem"), aba);
    cbEstoqueDestino = criaControle<QComboBox>(s("cbEstoqueDestino"), aba);
    dtpData = criaEditData(s("dtpData"), aba);
    dtpHora = criaControle<QTimeEdit>(s("dtpHora"), aba);
    dtpHora->setDisplayFormat(s("HH:mm:ss"));
    auto* grupoProdutos = new QGroupBox(s("PRODUTOS"), aba);
    gdProdutosOrigem = grade("gdProdutosOrigem", {s("CÓDIGO"), s("DESCRIÇÃO"), s("QUANTIDADE")}, grupoProdutos);
    (new QVBoxLayout(grupoProdutos))->addWidget(gdProdutosOrigem);
    // Has to run before edCodigo and gdItens are used below, as neither is created elsewhere in
    // this method.
    montaEntrada(aba, 3, 9999.0,
                 {s("CÓDIGO"), s("DESCRIÇÃO"), s("ESTQ ORIGEM"), s("ESTQ DESTINO"), s("QTDE TRANSFERIDA"),
                  s("VALOR TOTAL"), QString()});
    edCodigo->setMaxLength(40);

    auto* campos = new QGridLayout;
    campos->addWidget(rgTipoEstoque, 0, 0, 1, 4);
    poeNaGrade(campos, aba,
               {{s("ESTOQUE ORIGEM"), cbEstoqueOrigem},
                {s("ESTOQUE DESTINO"), cbEstoqueDestino},
                {s("DATA"), dtpData},
                {s("HORÁRIO"), dtpHora}});
    auto* coluna = new QVBoxLayout(aba);
    coluna->addLayout(campos);
    coluna->addWidget(grupoProdutos, 1);
    coluna->addWidget(gdItens, 1);
}

void TfrmTransferenciaestoque::criaAbaHistorico(QWidget* aba)
{
    cbSetorHistorico = criaControle<QComboBox>(s("cbSetorHistorico"), aba);
    dtpDataHistorico = criaEditData(s("dtpDataHistorico"), aba);
    rgTipoHistorico =
        escolhaTipo("rgTipoHistorico", aba, tiposHistorico_, rbProdutosHistorico, rbIngredientesHistorico, "Historico");
    btPesquisarHistorico = criaBotao(s("btPesquisarHistorico"), s("Pesquisar"), aba);
    gdHistorico = grade("gdHistorico",
                        {s("DATA"), s("HORÁRIO"), s("ESTOQUE ORIGEM"), s("ESTOQUE DESTINO"),
                         s("USUÁRIO RESPONSÁVEL PELA TRANSFERÊNCIA")},
                        aba);
    gdHistoricoItens =
        grade("gdHistoricoItens", {s("CÓDIGO"), s("DESCRIÇÃO"), s("QUANTIDADE"), s("VALOR TOTAL")}, aba);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(s("SETOR DE ORIGEM"), aba));
    filtro->addWidget(cbSetorHistorico, 1);
    filtro->addWidget(new QLabel(s("DATA"), aba));
    filtro->addWidget(dtpDataHistorico);
    filtro->addWidget(rgTipoHistorico);
    filtro->addWidget(btPesquisarHistorico);
    auto* coluna = new QVBoxLayout(aba);
    coluna->addLayout(filtro);
    coluna->addWidget(gdHistorico, 1);
    coluna->addWidget(gdHistoricoItens, 1);
}

// The quantity goes back to 1 each time its edit receives the focus, so returning to correct a
// typed 5 starts again from 1. The event still goes on to the base class, which the edit needs to
// take the focus normally.
bool TfrmTransferenciaestoque::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edQuantidade && event->type() == QEvent::FocusIn)
        edQuantidade->setValue(1.0);
    return TfrmModelo::eventFilter(watched, event);
}

QString TfrmTransferenciaestoque::tipoEscolhido() const { return tipoDoBotao(tipos_); }

// btConfirmar is switched off here but not switched on by Novo; that waits for the first line
// added by Inserir.
void TfrmTransferenciaestoque::ociosa()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbEstoqueOrigem, cbEstoqueDestino, rgTipoEstoque, dtpData, dtpHora,
                                                      edCodigo, btPesquisar, edQuantidade, btInserir, btConfirmar,
                                                      btCancelar})
        w->setEnabled(false);
    btNovo->setEnabled(true);
}

void TfrmTransferenciaestoque::Novo()
{
    if (!btNovo->isEnabled())
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{btInserir, btCancelar, dtpHora, dtpData, cbEstoqueOrigem,
                                                      cbEstoqueDestino, rgTipoEstoque, edCodigo, btPesquisar,
                                                      edQuantidade})
        w->setEnabled(true);
    dtpHora->setTime(QTime::currentTime());
    dtpData->setDate(QDate::currentDate());
    // An empty sector list gives -1, which leaves nothing selected.
    cbEstoqueOrigem->setCurrentIndex(cbEstoqueOrigem->count() > 0 ? 0 : -1);
    cbEstoqueDestino->setCurrentIndex(cbEstoqueDestino->count() > 0 ? 0 : -1);
    btNovo->setEnabled(false);
    btConfirmar->setEnabled(false);
    // Runs after the source sector is set, because it reads that combo, and setCurrentIndex does
    // not emit activated.
    carregaItensOrigem();
    edCodigo->setFocus();
}

// Row i of the grid shows itensOrigem_[i], the match that filtraCodigo uses to hide rows. setItem
// replaces and frees the cell that was there before.
void TfrmTransferenciaestoque::carregaItensOrigem()
{
    itensOrigem_ = itensDoSetor(tipoEscolhido(), setorEscolhido(cbEstoqueOrigem));
    gdProdutosOrigem->setRowCount(int(itensOrigem_.size()));
    for (int i = 0; i < itensOrigem_.size(); ++i) {
        gdProdutosOrigem->setItem(i, 0, celulaLista(itensOrigem_[i].codigo_material));
        gdProdutosOrigem->setItem(i, 1, celulaLista(itensOrigem_[i].descricao_material));
        gdProdutosOrigem->setItem(i, 2, celulaLista(quantidade3(itensOrigem_[i].quantidade)));
    }
    // Rows keep their hidden state when the grid is refilled, so the filter has to be applied
    // again to the new items.
    filtraCodigo();
}

// Matches the whole code, case included, and not its beginning: typing "10" hides "100", and on
// the way there "1" hides both. An empty code shows every row and leaves the description blank.
void TfrmTransferenciaestoque::filtraCodigo()
{
    const QString codigo = edCodigo->text().trimmed();
    lbDescricao->clear();
    for (int i = 0; i < itensOrigem_.size(); ++i) {
        const bool igual = itensOrigem_[i].codigo_material == codigo;
        gdProdutosOrigem->setRowHidden(i, !codigo.isEmpty() && !igual);
        if (!codigo.isEmpty() && igual)
            lbDescricao->setText(itensOrigem_[i].descricao_material);
    }
}

void TfrmTransferenciaestoque::PesquisarCodigo()
{
    if (!btPesquisar->isEnabled())
        return;
    const auto codigo =
        buscaItemDoSetor(this, tipoEscolhido(), setorEscolhido(cbEstoqueOrigem), PrecoMostrado::Custo);
    if (!codigo)
        return;
    // Setting the text runs filtraCodigo through textChanged, which fills in the description, so
    // no separate lookup is needed. Moving the focus then puts the quantity at 1.
    edCodigo->setText(*codigo);
    edQuantidade->setFocus();
}

// Emptying the code also brings back the source rows hidden by the filter.
void TfrmTransferenciaestoque::limpaEntrada()
{
    edCodigo->clear();
    edQuantidade->clear();
    lbDescricao->clear();
}

void TfrmTransferenciaestoque::Inserir()
{
    // The order of the test matters: with the button disabled, recusaQuantidade is not called and
    // shows no message.
    if (!btInserir->isEnabled() || recusaQuantidade())
        return;
    const InsercaoTransferencia insercao{tipoEscolhido(),
                                         setorEscolhido(cbEstoqueOrigem),
                                         cbEstoqueOrigem->currentText(),
                                         setorEscolhido(cbEstoqueDestino),
                                         cbEstoqueDestino->currentText(),
                                         quantidadeDigitada(edQuantidade),
                                         edCodigo->text(),
                                         gdItens->currentRow()};
    // The check works on itensOrigem_ as last loaded, not on a fresh read of the stock; a later
    // refusal can still come from confirmaTransferencia. r.linha is used only when there is no
    // refusal.
    const ResultadoInsercao r = verificaInsercaoTransferencia(lista_, itensOrigem_, insercao);
    if (r.recusa) {
        mostraRecusa(*r.recusa);
        if (r.recusa->mensagem == kItemJaNaLista)
            limpaEntrada();
        if (auto* w = findChild<QWidget*>(r.recusa->campo))
            w->setFocus();
        return;
    }
    lista_.append(r.linha);
    mostraLista();
    limpaEntrada();
    edCodigo->setFocus();
    // Stays enabled even if every line is then deleted, which is why Confirmar tests for an empty
    // list itself.
    btConfirmar->setEnabled(true);
}

// The position in lista_ is what the delete callback receives, so the grid is rebuilt in full
// after each change.
void TfrmTransferenciaestoque::mostraLista()
{
    QList<QStringList> linhas;
    for (const LinhaTransferencia& l : lista_)
        linhas.append({l.codigo, l.descricao, l.estoque_origem, l.estoque_destino,
                       quantidade3(l.qtd_estoque_transferido), br::number(l.valor_total_produto, 2)});
    mostraLinhas(linhas, [this](int linha) { ExcluirLinha(linha); });
}

void TfrmTransferenciaestoque::ExcluirLinha(int linha)
{
    if (excluiLinha(lista_, linha))
        mostraLista();
}

void TfrmTransferenciaestoque::Confirmar()
{
    if (!btConfirmar->isEnabled())
        return;
    // Built once so that the stored transfer and the receipt carry the same date and time.
    const QDateTime momento(dtpData->date(), dtpHora->time());
    if (lista_.isEmpty()) {
        prompt().show(s("NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS"), QString(), PromptIcon::Informacao);
        return;
    }
    // Exactly 00:00:00 counts as not filled in, so a transfer at midnight has to be entered as
    // 00:00:01 or later.
    if (dtpHora->time() == QTime(0, 0)) {
        prompt().show(s("O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO DA TRANSFERÊNCIA"),
                      kTituloAlerta, PromptIcon::Aviso);
        dtpHora->setFocus();
        return;
    }
    // A refused transfer shows its own message and a database failure a general one. Either way
    // the method returns with lista_ and the screen as they were, ready to be corrected or
    // confirmed again.
    try {
        confirmaTransferencia(lista_, idResponsavel_, momento);
    } catch (const TransferenciaRecusada& e) {
        prompt().show(e.mensagem(), kTituloAlerta, PromptIcon::Aviso);
        return;
    } catch (const db::DbError& e) {
        mostrarErro(
            db::MensagemFalhaGravacao(s("Não foi possível gravar a transferência; nenhum item foi movimentado."), e));
        return;
    }
    // The receipt reads lista_ and the current grid row, so it has to be made before the list is
    // cleared below.
    TfrmVisualizaRelatorioTexto recibo(
        this, s("CAIXA"), textoTransferencia(lista_, gdItens->currentRow(), nomeResponsavel_, momento, colunas_));
    executarModal(recibo);
    prompt().show(s("PRODUTOS TRANSFERIDOS COM SUCESSO!"), kTituloAlerta, PromptIcon::Informacao);
    // The source grid still shows the quantities from before the transfer, so it is read again.
    carregaItensOrigem();
    lista_.clear();
    mostraLista();
    // An empty tipoHistorico_ means no history search has been made yet; otherwise the search is
    // repeated so that it can include the new transfer.
    if (!tipoHistorico_.isEmpty())
        PesquisarHistorico();
    ociosa();
}

void TfrmTransferenciaestoque::Cancelar()
{
    if (!btCancelar->isEnabled())
        return;
    if (!lista_.isEmpty() && prompt().ask(s("DESEJA DESCARTAR A TRANSFERÊNCIA DOS ITENS SELECIONADOS?"),
                                          s("ATENÇÃO"), PromptButtons::SimNao, PromptAnswer::Sim,
                                          PromptIcon::Pergunta) == PromptAnswer::Sim) {
        lista_.clear();
        mostraLista();
    }
    dtpData->setDate(QDate::currentDate());
    rbProdutos->setChecked(true);
    limpaEntrada();
    ociosa();
}

void TfrmTransferenciaestoque::PesquisarHistorico()
{
    const int setor = setorEscolhido(cbSetorHistorico);
    if (setor == 0) {
        prompt().show(s("SETOR NÃO INFORMADO!"), kTituloAlerta, PromptIcon::Aviso);
        cbSetorHistorico->setFocus();
        return;
    }
    // The kind is fixed at the time of the search. Changing the radio button afterwards does not
    // affect the items of the transfers already listed, which are still read with this kind.
    tipoHistorico_ = tipoDoBotao(tiposHistorico_);
    historico_ = historicoTransferencias(tipoHistorico_, setor, dtpDataHistorico->date());
    // Filling the grid and moving its current cell would emit currentCellChanged and query items
    // too early. With signals blocked, the items are loaded once, by the direct call at the end.
    const QSignalBlocker bloqueio(gdHistorico);
    gdHistorico->setRowCount(int(historico_.size()));
    for (int i = 0; i < historico_.size(); ++i) {
        const TransferenciaHistorico& h = historico_[i];
        const QString textos[] = {br::date(h.momento.date()), h.momento.time().toString(s("HH:mm:ss")), h.origem,
                                  h.destino, h.usuario};
        for (int c = 0; c < 5; ++c)
            gdHistorico->setItem(i, c, celulaLista(textos[c]));
    }
    if (!historico_.isEmpty())
        gdHistorico->setCurrentCell(0, 0);
    mostraItensHistorico();
}

// The items are found by the kind searched and the moment of the transfer. With no current row, as
// after a search without results, the list is empty and the rows of the previous transfer are
// removed.
void TfrmTransferenciaestoque::mostraItensHistorico()
{
    const int linha = gdHistorico->currentRow();
    const QList<ItemTransferido> itens = linha >= 0 && linha < historico_.size()
                                             ? itensTransferidos(tipoHistorico_, historico_[linha].momento)
                                             : QList<ItemTransferido>();
    gdHistoricoItens->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const QString textos[] = {itens[i].codigo, itens[i].descricao, quantidade3(itens[i].quantidade),
                                  br::number(itens[i].valorTotal, 2)};
        for (int c = 0; c < 4; ++c)
            gdHistoricoItens->setItem(i, c, celulaLista(textos[c]));
    }
}

}  // namespace qvx::cadastros
