/*
 * Lets the user change the items of one sale in the mode the dialog was opened with: notes,
 * discount, quantity, add-ons or cancellation. The constructor reads the sale, builds the editors
 * of that mode alone and selects the first row. The selected grid row ties the parts together: an
 * edit goes into that item, or into the add-on list, and grid and editors are then redrawn from
 * memory, with two flags keeping a redraw from being taken for an edit. Confirma applies pending
 * input first, then writes to the database or, in temporary mode, leaves the changes in memory and
 * closes.
 */
#include "restaurant/itens/frm_controle_mesa_itens_acoes.h"

#include "sales/venda.h"

#include "restaurant/config_mesa.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "registers/comum/campos_cadastro.h"
#include "restaurant/config_mesa.h"
#include "restaurant/itens/rep_item_cancelado.h"
#include "sales/venda.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_numero.h"
#include "shell/db/recusa_banco.h"

namespace qvx::restaurante {
namespace {

using cadastros::criaControle;

constexpr int kTamanhoTexto = 200;  // ite_006 and justificativa_cancelamento

// The order must match both the header labels in the constructor and the list of values in
// mostraItens. kObservacao has to stay last, since the column count is taken as kObservacao + 1,
// now 7.
enum ColunaGrade { kItem, kProduto, kQtde, kValor, kDescPerc, kTotal, kObservacao };

// The counter sale and the point of sale have a reason key of their own and print no
// ticket; tables and tabs read their pairs; a delivery asks nothing.
struct ConfiguracaoCancelamento {
    const char* tipo;
    const char* justificativa;
};
constexpr ConfiguracaoCancelamento kConfiguracoesItensAcoes[] = {
    {"B", "CKEXIGEJUSTIFICATIVACANCITEMBALCAO"},
    {"P", "CKEXIGEJUSTIFICATIVACANCITEMPDV"},
};

// A null key gives false without reading the terminal's settings.
bool leChave(const char* chave)
{
    return chave && LerBooleanConfig(QString::fromLatin1(chave), settings::caminhoConfiguracaoTerminal(), false);
}

QString tituloPagina(int modo)
{
    switch (modo) {
    case kModoObservacao: return QStringLiteral("Observações");
    case kModoDesconto: return QStringLiteral("Desconto");
    case kModoCancelamento: return QStringLiteral("Cancelamento");
    case kModoOpcionais: return QStringLiteral("Opcionais");
    case kModoQuantidade: return QStringLiteral("Quantidade");
    default: return {};
    }
}

QLabel* rotulo(const QString& texto, QWidget* parent) { return new QLabel(texto, parent); }

}  // namespace

// The sale is read before any widget exists, because the cancellation settings depend on its type
// and the grid is filled from its items. Rows are filled before one is selected, so that the first
// selection finds an item to show.
TfrmControleMesaItensAcoes::TfrmControleMesaItensAcoes(QWidget* owner, int id_venda, int id_usuario, int modoTela,
                                                       bool ModoTouch, bool ModoTemporario)
    : TfrmModelo(owner),
      idVenda_(id_venda),
      idUsuario_(id_usuario),
      modo_(modoTela),
      modoTouch_(ModoTouch),
      modoTemporario_(ModoTemporario)
{
    setObjectName(QStringLiteral("frmControleMesaItensAcoes"));
    setWindowTitle(QStringLiteral("RESTAURANTE"));
    // imprimeCancelamento prints through this callable, so assigning another one changes where the
    // ticket goes without touching the cancellation itself.
    imprimeRelatorio = [](const report::ReportJob& job, const report::PrintSettings& impressora) {
        job.print(impressora);
    };

    cdsVendaItem = CarregaItensVenda(id_venda);
    // In temporary mode the add-ons are not read from the sale; PreencheOpcionais can supply them.
    if (modo_ == kModoOpcionais && !modoTemporario_)
        cdsVendaItemOpcional = CarregaOpcionaisVenda(id_venda);
    // The type comes from the first item. When the sale has no items, or that item carries no
    // type, it is read from the sale's own row, limited to the current company.
    QString tipo = cdsVendaItem.isEmpty() ? QString() : cdsVendaItem.first().tipo_venda;
    if (tipo.isEmpty())
        BuscaCampo(tipo, QStringLiteral("select ven_024 from venda where ven_001 = :venda and emp_001 = :emp"), {},
                   false, {{QStringLiteral("venda"), id_venda}, {QStringLiteral("emp"), RecProj.iEmp}});
    carregaConfiguracao(tipo);
    BuscaCampo(nomeUsuario_, QStringLiteral("select usu_002 from usuarios where usu_001 = :usuario"), {}, false,
               {{QStringLiteral("usuario"), id_usuario}});
    impressoraCaixa_ = LerStringConfig(QStringLiteral("CAMIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), {});

    auto* coluna = new QVBoxLayout(pnPrincipal);
    grItens = criaControle<QTableWidget>(QStringLiteral("grItens"), pnPrincipal);
    grItens->setColumnCount(kObservacao + 1);
    grItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."),
                                        QStringLiteral("Valor"), QStringLiteral("Desc.(%)"), QStringLiteral("Total"),
                                        QStringLiteral("Observação")});
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->setSelectionMode(QAbstractItemView::SingleSelection);
    // the numbers take the width they need and the product's name the rest, so a long name
    // is not cut in a column as narrow as the item number's
    grItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grItens->horizontalHeader()->setSectionResizeMode(kProduto, QHeaderView::Stretch);
    grItens->horizontalHeader()->setSectionResizeMode(kObservacao, QHeaderView::Interactive);
    grItens->setColumnWidth(kObservacao, 160);
    coluna->addWidget(grItens, 1);
    pnAcao = criaControle<QGroupBox>(QStringLiteral("pnAcao"), pnPrincipal);
    pnAcao->setTitle(tituloPagina(modo_));
    coluna->addWidget(pnAcao);
    // Needs pnAcao in place, as the page's layout and widgets are created inside it.
    criaPagina();
    // a touch screen types no reason: the grid takes the page's place
    pnAcao->setVisible(!(modoTouch_ && modo_ == kModoCancelamento));

    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), pnBotoes);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), pnBotoes);
    pnBotoes->layout()->addWidget(btConfirma);
    pnBotoes->layout()->addWidget(btCancelar);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleMesaItensAcoes::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Also fires when setRowCount moves the current row halfway through a redraw, when the cells
    // are not yet filled; the flag skips that case and mostraItens refreshes the editors itself at
    // the end.
    connect(grItens, &QTableWidget::currentCellChanged, this, [this] {
        if (!atualizandoGrade_)
            mostraItemAtual();
    });

    // Has to run after the page and the buttons are built: a widget created later would not pass
    // its Enter key through eventFilter. The search is recursive, so the viewports of the grid and
    // lists are included.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    mostraItens();
    if (!cdsVendaItem.isEmpty())
        grItens->setCurrentCell(0, kProduto);
    resize(760, 520);
}

// Creates the editors of the current mode only. The methods shared between modes therefore test an
// editor's pointer before using it.
void TfrmControleMesaItensAcoes::criaPagina()
{
    auto* pagina = new QVBoxLayout(pnAcao);
    switch (modo_) {
    case kModoObservacao:
        edObservacao = criaControle<QPlainTextEdit>(QStringLiteral("edObservacao"), pnAcao);
        edObservacao->setMaximumHeight(80);
        pagina->addWidget(edObservacao);
        // Each keystroke goes straight into the item, so this mode has nothing pending when
        // Confirma runs. With mostrando_ set the text came from the item itself and must not be
        // written back.
        connect(edObservacao, &QPlainTextEdit::textChanged, this, [this] {
            ItemVendaAcao* item = itemAtual();
            if (mostrando_ || !item)
                return;
            QString texto = edObservacao->toPlainText();
            // QPlainTextEdit has no maximum length of its own, so the limit is kept here: a pasted
            // text of 203 characters loses its last three. setPlainText emits textChanged again at
            // once, which the flag absorbs, and it puts the cursor at the start, hence the move to
            // the end.
            if (texto.size() > kTamanhoTexto) {
                texto.truncate(kTamanhoTexto);
                mostrando_ = true;
                edObservacao->setPlainText(texto);
                edObservacao->moveCursor(QTextCursor::End);
                mostrando_ = false;
            }
            item->observacao = texto;
            mostraItens();
        });
        break;
    case kModoDesconto:
    case kModoQuantidade: {
        auto* linha = new QHBoxLayout;
        if (modo_ == kModoQuantidade) {
            linha->addWidget(rotulo(QStringLiteral("Quantidade"), pnAcao));
            edQuantidade = criaControle<QLineEdit>(QStringLiteral("edQuantidade"), pnAcao);
            linha->addWidget(edQuantidade);
            // editingFinished also comes when the field merely loses focus. isModified is true
            // only after typing, because setText clears it, so passing through the field does not
            // apply the rounded text shown as a new quantity.
            connect(edQuantidade, &QLineEdit::editingFinished, this, [this] {
                if (edQuantidade->isModified())
                    QuantidadeExit();
            });
        } else {
            linha->addWidget(rotulo(QStringLiteral("Desconto (%)"), pnAcao));
            edDescontoPerc = criaControle<CampoNumero>(QStringLiteral("edDescontoPerc"), pnAcao);
            edDescontoPerc->setRange(0.0, 100.0);
            edDescontoPerc->setNomeCampo(QStringLiteral("Desconto (%)"));
            linha->addWidget(edDescontoPerc);
            linha->addWidget(rotulo(QStringLiteral("Desconto (R$)"), pnAcao));
            edDescontoValor = criaControle<QLineEdit>(QStringLiteral("edDescontoValor"), pnAcao);
            linha->addWidget(edDescontoValor);
            // The percent is applied while it is typed, unlike the amount beside it, which waits
            // for the field to be left. mostraItemAtual then rewrites both fields from the item,
            // and mostrando_ stops that rewrite from coming back here.
            connect(edDescontoPerc, &CampoNumero::valueChanged, this, [this](double percentual) {
                ItemVendaAcao* item = itemAtual();
                if (mostrando_ || !item || !edDescontoPerc->valor())
                    return;
                item->desconto_perc = percentual;
                CalculaDescontoTotal(*item);
                mostraItemAtual();
            });
            // Same rule as for the quantity: only typed text counts, so an amount filled in by
            // mostraItemAtual is not applied again as if the user had entered it.
            connect(edDescontoValor, &QLineEdit::editingFinished, this, [this] {
                if (edDescontoValor->isModified())
                    DescontoValorExit();
            });
        }
        linha->addWidget(rotulo(QStringLiteral("Total"), pnAcao));
        lbTotalItem = criaControle<QLabel>(QStringLiteral("lbTotalItem"), pnAcao);
        linha->addWidget(lbTotalItem);
        linha->addStretch();
        pagina->addLayout(linha);
        break;
    }
    case kModoCancelamento:
        pagina->addWidget(rotulo(QStringLiteral("Motivo do cancelamento:"), pnAcao));
        edJustificativa = criaControle<QLineEdit>(QStringLiteral("edJustificativa"), pnAcao);
        edJustificativa->setMaxLength(kTamanhoTexto);
        pagina->addWidget(edJustificativa);
        break;
    case kModoOpcionais: {
        edFiltro = criaControle<QLineEdit>(QStringLiteral("edFiltro"), pnAcao);
        edFiltro->setPlaceholderText(QStringLiteral("Filtrar opcionais"));
        pagina->addWidget(edFiltro);
        auto* listas = new QHBoxLayout;
        lsOpcionais = criaControle<QListWidget>(QStringLiteral("lsOpcionais"), pnAcao);
        listas->addWidget(lsOpcionais);
        auto* botoes = new QVBoxLayout;
        btAdicionar = criaBotao(QStringLiteral("btAdicionar"), QStringLiteral("Adicionar"), pnAcao);
        btRemover = criaBotao(QStringLiteral("btRemover"), QStringLiteral("Remover"), pnAcao);
        botoes->addWidget(btAdicionar);
        botoes->addWidget(btRemover);
        botoes->addStretch();
        listas->addLayout(botoes);
        lsOpcionaisItem = criaControle<QListWidget>(QStringLiteral("lsOpcionaisItem"), pnAcao);
        listas->addWidget(lsOpcionaisItem);
        pagina->addLayout(listas);
        auto* totais = new QHBoxLayout;
        lbTotalOpcionais = criaControle<QLabel>(QStringLiteral("lbTotalOpcionais"), pnAcao);
        lbQtdOpcionais = criaControle<QLabel>(QStringLiteral("lbQtdOpcionais"), pnAcao);
        totais->addStretch();
        totais->addWidget(lbQtdOpcionais);
        totais->addWidget(lbTotalOpcionais);
        pagina->addLayout(totais);
        connect(btAdicionar, &QPushButton::clicked, this, &TfrmControleMesaItensAcoes::Adicionar);
        connect(btRemover, &QPushButton::clicked, this, &TfrmControleMesaItensAcoes::Remover);
        // The filter is still empty here, so this only prepares the list and leaves the focus
        // alone. The add-ons themselves arrive when ofereceOpcionaisDoItem runs for the selected
        // item.
        Filtra();
        break;
    }
    default:
        break;
    }
}

// Both flags are cleared first, so a list bound later does not inherit the settings of the
// previous sale type. For "P" the loop reads only the reason key and no ticket is printed; a type
// that is neither "M" nor "C" nor in the table leaves both flags false.
void TfrmControleMesaItensAcoes::carregaConfiguracao(const QString& tipo_venda)
{
    imprimeCancelamento_ = false;
    exigeJustificativa_ = false;
    if (tipo_venda == QLatin1String("M") || tipo_venda == QLatin1String("C")) {
        imprimeCancelamento_ = LerConfigMesaBool(ConfigMesa::ImprimirCupomCancItem, tipo_venda);
        exigeJustificativa_ = LerConfigMesaBool(ConfigMesa::JustificativaCancItem, tipo_venda);
        return;
    }
    for (const ConfiguracaoCancelamento& c : kConfiguracoesItensAcoes)
        if (tipo_venda == QLatin1String(c.tipo))
            exigeJustificativa_ = leChave(c.justificativa);
}

// Replaces the items read by the constructor. If the first item carries no type, the settings
// already loaded stay in force.
void TfrmControleMesaItensAcoes::VinculaCDSVendaItem(const QList<ItemVendaAcao>& itens)
{
    cdsVendaItem = itens;
    for (ItemVendaAcao& i : cdsVendaItem)
        i.fracionado = i.item_fracionado ? QStringLiteral("SIM") : QString();
    if (!cdsVendaItem.isEmpty() && !cdsVendaItem.first().tipo_venda.isEmpty())
        carregaConfiguracao(cdsVendaItem.first().tipo_venda);
    mostraItens();
    // Row -1 clears the selection when the list is empty. The explicit refresh that follows is
    // needed because currentCellChanged stays silent when row 0 was already the current one,
    // although the item behind it is new.
    grItens->setCurrentCell(cdsVendaItem.isEmpty() ? -1 : 0, kProduto);
    mostraItemAtual();
}

// Takes the add-ons of the whole sale, not of one item; mostraOpcionaisItem picks those of the
// current row, and does nothing outside the add-ons mode.
void TfrmControleMesaItensAcoes::PreencheOpcionais(const QList<OpcionalItemVenda>& opcionais)
{
    cdsVendaItemOpcional = opcionais;
    mostraOpcionaisItem();
}

// The grid row is used directly as the index into cdsVendaItem, so the grid must never be sorted
// or filtered on its own. The pointer refers into the list and must not be kept once the list is
// reassigned. Null means no row is selected, and callers have to allow for it.
ItemVendaAcao* TfrmControleMesaItensAcoes::itemAtual()
{
    const int linha = grItens ? grItens->currentRow() : -1;
    return linha >= 0 && linha < cdsVendaItem.size() ? &cdsVendaItem[linha] : nullptr;
}

// Redraws the grid from cdsVendaItem, touching only cells whose text differs, so it is cheap
// enough to run on every keystroke of a note and does not disturb the selection.
void TfrmControleMesaItensAcoes::mostraItens()
{
    if (atualizandoGrade_)
        return;
    // rows removed move the current row: the editors follow once the grid is whole again
    atualizandoGrade_ = true;
    // Remembered before the resize, since afterwards the counts are equal and the change could no
    // longer be told.
    const bool outrasLinhas = grItens->rowCount() != cdsVendaItem.size();
    if (outrasLinhas)
        grItens->setRowCount(int(cdsVendaItem.size()));
    for (int r = 0; r < cdsVendaItem.size(); ++r) {
        const ItemVendaAcao& i = cdsVendaItem.at(r);
        // One value per column, in the order of ColunaGrade.
        const QStringList valores{QString::number(i.nro_item),   i.descricao_item, br::number(i.qtdevenda, 3),
                                  br::number(i.vlrvenda, 2),     br::number(i.desconto_perc, 2),
                                  br::number(i.valor_total, 2), i.observacao};
        for (int c = 0; c < valores.size(); ++c) {
            QTableWidgetItem* celula = grItens->item(r, c);
            if (!celula)
                grItens->setItem(r, c, new QTableWidgetItem(valores.at(c)));
            else if (celula->text() != valores.at(c))
                celula->setText(valores.at(c));
        }
    }
    // Must be cleared before mostraItemAtual, which calls mostraItens again. That second pass
    // finds the row count already right, so the two methods do not keep calling each other.
    atualizandoGrade_ = false;
    if (outrasLinhas)
        mostraItemAtual();
}

// Brings the editors, the grid and the add-on lists in line with the current item, or empties the
// editors when there is none. Anything typed but not yet applied in the discount or quantity
// fields is overwritten, so apply it first.
void TfrmControleMesaItensAcoes::mostraItemAtual()
{
    const ItemVendaAcao* item = itemAtual();
    mostrando_ = true;
    // The text is set only when it differs, because setPlainText would send the cursor back to the
    // start while the user is typing.
    if (edObservacao && edObservacao->toPlainText() != (item ? item->observacao : QString()))
        edObservacao->setPlainText(item ? item->observacao : QString());
    if (edDescontoPerc)
        edDescontoPerc->setValue(item ? item->desconto_perc : 0.0);
    if (edDescontoValor)
        edDescontoValor->setText(item ? br::number(item->desconto, 2) : QString());
    if (edQuantidade)
        edQuantidade->setText(item ? br::number(item->qtdevenda, 3) : QString());
    if (lbTotalItem)
        lbTotalItem->setText(br::money(item ? item->valor_total_calc : 0.0));
    mostrando_ = false;
    mostraItens();
    ofereceOpcionaisDoItem();
    mostraOpcionaisItem();
}

void TfrmControleMesaItensAcoes::ofereceOpcionaisDoItem()
{
    if (!lsOpcionais)
        return;
    // the add-ons offered are those of the item in the current row: another product may
    // have a list of its own, or none
    const ItemVendaAcao* item = itemAtual();
    const int material = item ? item->id_material : 0;
    // Going to another row of the same product keeps the list as it is, filter and selection
    // included, and saves a query. The cached value starts out unset, so even material 0, used
    // when no row is selected, is loaded the first time.
    if (materialDosOpcionais_ && *materialDosOpcionais_ == material)
        return;
    materialDosOpcionais_ = material;
    qrOpcional = CarregaOpcionaisDisponiveis(material);
    mostraOferecidos();
}

void TfrmControleMesaItensAcoes::mostraOpcionaisItem()
{
    if (!lsOpcionaisItem)
        return;
    const ItemVendaAcao* item = itemAtual();
    const QList<OpcionalItemVenda> doItem = item ? OpcionaisDoItem(cdsVendaItemOpcional, item->nro_item)
                                                 : QList<OpcionalItemVenda>{};
    lsOpcionaisItem->clear();
    double total = 0.0;
    for (const OpcionalItemVenda& o : doItem) {
        lsOpcionaisItem->addItem(o.descricao);
        total += o.valor;
    }
    if (!doItem.isEmpty())
        lsOpcionaisItem->setCurrentRow(0);
    lbTotalOpcionais->setText(QStringLiteral("Total: R$ ") + br::number(total, 2));
    lbQtdOpcionais->setText(QStringLiteral("Itens: %1 ").arg(doItem.size()));
}

// Returns false only for a refused amount. The text then keeps its modified mark, so postaEdicao
// tries it again and holds back the saving. On success mostraItemAtual rewrites the field, which
// clears the mark.
bool TfrmControleMesaItensAcoes::DescontoValorExit()
{
    ItemVendaAcao* item = itemAtual();
    if (!item)
        return true;
    // a refused discount stays as typed, the item as it was, until it is mended
    if (const std::optional<QString> recusa = AplicaDescontoValor(*item, edDescontoValor->text())) {
        avisar(*recusa);
        edDescontoValor->setFocus();
        return false;
    }
    mostraItemAtual();
    return true;
}

bool TfrmControleMesaItensAcoes::QuantidadeExit()
{
    ItemVendaAcao* item = itemAtual();
    if (!item)
        return true;
    // Unlike a refused discount, a refused quantity is not left in the field: the redraw comes
    // before the message, so the user reads it with the item's own quantity already back on
    // screen.
    const std::optional<QString> recusa = AplicaQuantidade(*item, edQuantidade->text());
    mostraItemAtual();
    if (recusa) {
        informar(*recusa);
        return false;
    }
    return true;
}

// The focus moves to the list only when a typed filter found something, so a second Enter adds the
// first match. With no match, or an empty filter, the user stays in the field.
void TfrmControleMesaItensAcoes::Filtra()
{
    mostraOferecidos();
    if (!edFiltro->text().trimmed().isEmpty() && !filtrados_.isEmpty())
        lsOpcionais->setFocus();
}

// Rebuilds filtrados_ and the visible list together, row for row, because Adicionar uses the row
// as an index into filtrados_. qrOpcional is left whole, so clearing the filter brings every
// add-on back. Case is ignored: "bac" finds "Bacon".
void TfrmControleMesaItensAcoes::mostraOferecidos()
{
    const QString texto = edFiltro->text().trimmed();
    filtrados_.clear();
    for (const OpcionalDisponivel& o : qrOpcional)
        if (texto.isEmpty() || o.descricao.contains(texto, Qt::CaseInsensitive))
            filtrados_ << o;
    lsOpcionais->clear();
    for (const OpcionalDisponivel& o : filtrados_)
        lsOpcionais->addItem(o.descricao + QStringLiteral(" - ") + br::money(o.valor));
    if (!filtrados_.isEmpty())
        lsOpcionais->setCurrentRow(0);
}

// The row refers to the filtered list, not to qrOpcional. The focus returns to the filter even
// when nothing was added, ready for the next search.
void TfrmControleMesaItensAcoes::Adicionar()
{
    const ItemVendaAcao* item = itemAtual();
    const int linha = lsOpcionais->currentRow();
    if (item && linha >= 0 && linha < filtrados_.size()) {
        AdicionaOpcional(cdsVendaItemOpcional, cdsVendaItem, *item, filtrados_.at(linha));
        mostraOpcionaisItem();
    }
    edFiltro->setFocus();
}

void TfrmControleMesaItensAcoes::Remover()
{
    const ItemVendaAcao* item = itemAtual();
    if (!item)
        return;
    // Built the same way as the list on screen, so the selected row points at the same add-on; its
    // id_opcional then says what to remove.
    const QList<OpcionalItemVenda> doItem = OpcionaisDoItem(cdsVendaItemOpcional, item->nro_item);
    const int linha = lsOpcionaisItem->currentRow();
    if (linha < 0 || linha >= doItem.size())
        return;
    RemoveOpcional(cdsVendaItemOpcional, cdsVendaItem, *item, doItem.at(linha).id_opcional);
    mostraOpcionaisItem();
}

// Applies input that is still pending before Confirma saves; false keeps the dialog open. The
// amount goes first, since its redraw also sets the percent field from the item, and only then is
// that field checked.
bool TfrmControleMesaItensAcoes::postaEdicao()
{
    if (edDescontoValor && edDescontoValor->isModified() && !DescontoValorExit())
        return false;
    // a refused percent writes nothing
    if (edDescontoPerc && !edDescontoPerc->valor()) {
        avisar(edDescontoPerc->motivoRecusa());
        edDescontoPerc->setFocus();
        return false;
    }
    if (edQuantidade && edQuantidade->isModified())
        return QuantidadeExit();
    return true;
}

// Cancellation takes a path of its own because cancelaItem handles its own messages and errors. In
// the other modes a failed write leaves the dialog open with the edits still in memory, so the
// user can try again. accept is reached only after success or in temporary mode.
void TfrmControleMesaItensAcoes::Confirma()
{
    if (!postaEdicao())
        return;
    if (modo_ == kModoCancelamento) {
        if (!cancelaItem()) {
            grItens->setFocus();  // the cashier picks another item or fixes the reason
            return;
        }
    } else if (!modoTemporario_) {
        try {
            // Writes only what the mode edits, but for the whole list: changes made on several
            // rows are saved by a single Confirma.
            switch (modo_) {
            case kModoObservacao: GravaObservacoes(cdsVendaItem); break;
            case kModoDesconto: GravaDescontos(cdsVendaItem); break;
            case kModoOpcionais: GravaOpcionais(idVenda_, cdsVendaItemOpcional); break;
            case kModoQuantidade: GravaQuantidades(cdsVendaItem); break;
            default: break;
            }
        } catch (const EscritaVendaRecusada& e) {
            avisar(e.texto());
            return;
        } catch (const db::DbError& e) {
            mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível gravar os itens; nada foi alterado."), e));
            return;
        }
    }
    accept();
}

// Cancels the selected item together with its group when it is part of a composition. False means
// nothing was cancelled: no selection, a declined question, a missing reason or a refused write.
bool TfrmControleMesaItensAcoes::cancelaItem()
{
    ItemVendaAcao* item = itemAtual();
    if (!item)
        return false;
    if (item->item_fracionado
        && !perguntarSimNao(QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens "
                                           "serão removidos. Deseja continuar?")))
        return false;
    // In touch mode the reason field is hidden, so the reason is empty and is not demanded even
    // when the settings require one.
    const QString justificativa = modoTouch_ ? QString() : edJustificativa->text().trimmed();
    if (exigeJustificativa_ && !modoTouch_ && justificativa.isEmpty()) {
        informar(QStringLiteral("Informe o motivo do cancelamento para continuar!"));
        return false;
    }
    // A fractional item is identified by its group's number, any other by its own. Item 5 with
    // item_fracionado 4 gives 4 and a true flag; item 7 without one gives 7 and false.
    item_exclusao = item->item_fracionado.value_or(item->nro_item);
    flag_exclusao_fracionado = item->item_fracionado.has_value();
    const QList<int> grupo = ItensDoGrupo(cdsVendaItem, *item);
    // Copies are taken after the reason is set, so the ticket can show it, and they outlive the
    // reload of cdsVendaItem below.
    QList<ItemVendaAcao> cancelados;
    for (ItemVendaAcao& i : cdsVendaItem)
        if (grupo.contains(i.nro_item)) {
            i.justificativa_cancelamento = justificativa;
            cancelados << i;
        }
    // Nothing is written or printed in temporary mode; item_exclusao, the flag and the reason on
    // the items record what was chosen.
    if (modoTemporario_)
        return true;
    try {
        // The first item of the group in list order is passed, which need not be the selected one.
        // The list must not be empty here, so ItensDoGrupo has to include the selected item's own
        // number.
        CancelaItens(idVenda_, cancelados.first(), idUsuario_, justificativa);
    } catch (const EscritaVendaRecusada& e) {
        avisar(e.texto());
        return false;
    } catch (const db::DbError& e) {
        mostrarErro(db::MensagemFalhaGravacao(QStringLiteral("Não foi possível cancelar o item; nada foi alterado."), e));
        return false;
    }
    if (imprimeCancelamento_)
        imprimeCancelamento(cancelados);
    // Reassigning the list invalidates item, which must not be used from here on. The reload comes
    // after the ticket, which works from the copies.
    cdsVendaItem = CarregaItensVenda(idVenda_);
    mostraItens();
    return true;
}

// Prints on the printer read from CAMIMPCAIXA. A ReportError is handled here and not passed on, so
// cancelaItem still reloads the items and reports success.
void TfrmControleMesaItensAcoes::imprimeCancelamento(const QList<ItemVendaAcao>& cancelados)
{
    try {
        report::ReportJob job(QStringLiteral("Cancelamento de item"));
        job.add(RepItemCancelado(cancelados, environment::now(), nomeUsuario_));
        report::PrintSettings impressora;
        impressora.printerName = impressoraCaixa_;
        imprimeRelatorio(job, impressora);
    } catch (const report::ReportError& e) {
        // the item stays cancelled: only its ticket is missing
        mostrarErro(QStringLiteral("Erro ao imprimir o cancelamento do item! Detalhes:\r\n") + e.message());
    }
}

// Makes Enter work as the key that moves the user through the form. Returning true consumes the
// key, so neither the field nor the dialog's default button acts on it as well.
bool TfrmControleMesaItensAcoes::eventFilter(QObject* watched, QEvent* event)
{
    // In the cancel mode, leaving "Confirma" goes back to the items, not on to "Cancelar".
    if (event->type() == QEvent::FocusOut && watched == btConfirma && modo_ == kModoCancelamento) {
        // Only keyboard and programmatic focus changes are turned back to the grid. A mouse click
        // has another reason, so "Cancelar" can still be clicked.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // after Qt has finished moving the focus to the next control
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::OtherFocusReason)
            QTimer::singleShot(0, grItens, [grade = grItens] { grade->setFocus(Qt::OtherFocusReason); });
        return TfrmModelo::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TfrmModelo::eventFilter(watched, event);
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    auto* w = qobject_cast<QWidget*>(watched);
    if ((tecla != Qt::Key_Return && tecla != Qt::Key_Enter) || !w || w->window() != this)
        return TfrmModelo::eventFilter(watched, event);
    // The key may arrive at the grid or at its viewport, so both are tested. Modes without an
    // entry here, and a cancellation whose page is hidden, simply go on to the next control.
    if (w == grItens || w == grItens->viewport()) {
        QWidget* editor = modo_ == kModoObservacao    ? static_cast<QWidget*>(edObservacao)
                          : modo_ == kModoDesconto    ? static_cast<QWidget*>(edDescontoPerc)
                          : modo_ == kModoCancelamento && pnAcao->isVisible() ? static_cast<QWidget*>(edJustificativa)
                                                                            : nullptr;
        if (editor)
            editor->setFocus();
        else
            moveFocoProximo(w);
        return true;
    }
    if (w == edFiltro) {
        Filtra();
        return true;
    }
    // The pointer is tested first because the list exists only in the add-ons mode and viewport()
    // would be called on null in the others.
    if (lsOpcionais && (w == lsOpcionais || w == lsOpcionais->viewport())) {
        Adicionar();
        return true;
    }
    if (auto* botao = qobject_cast<QPushButton*>(w)) {
        botao->click();
        return true;
    }
    // This covers the note editor too, where Enter moves on and does not start a new line. For the
    // discount and quantity fields, losing the focus is what fires editingFinished and applies the
    // typed value.
    moveFocoProximo(w);
    return true;
}

// The focus is set after the base handler so that this choice comes last. The two editors belong
// to different modes, so at most one of them exists.
void TfrmControleMesaItensAcoes::showEvent(QShowEvent* event)
{
    TfrmModelo::showEvent(event);
    if (edDescontoPerc)
        edDescontoPerc->setFocus();
    if (edQuantidade)
        edQuantidade->setFocus();
}

}  // namespace qvx::restaurante
