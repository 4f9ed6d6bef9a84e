/*
 * Runs the point-of-sale window from opening a sale to handing it to the closing screen. A typed
 * code is interpreted, looked up, weighed if needed, priced and stored as an item; then the grid
 * and the total are refreshed. The current sale is id_venda_, 0 for none, which abreVenda and
 * abreVendaNova set and fechaVenda resets. A product whose price may be typed stops halfway:
 * produto_, quantidadeEntrada_ and precoEntrada_ hold it while aguardaPreco_ is true. The value
 * and customer of a return also wait in fields, until the sale is closed.
 */
#include "sales/pdv/frm_pdv.h"

#include <cmath>

#include <QAction>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "platform/brformat.h"
#include "platform/dispositivo_erro.h"
#include "platform/dispositivos/qvx_instore.h"
#include "platform/prompt.h"
#include "sales/devolucoes/frm_controle_devolucao_consulta_venda.h"
#include "sales/orcamentos/frm_consulta_orcamento.h"
#include "sales/orcamentos/orcamento.h"
#include "sales/pdv/balanca_pdv.h"
#include "sales/pdv/item_pdv.h"
#include "sales/pdv/regras_item_pdv.h"
#include "sales/servicos_restaurante.h"
#include "sales/tela_venda/config_tela_venda.h"
#include "sales/tela_venda/grade_itens.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "sales/tela_venda/passos_venda.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/forms/grade_model.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/postings/aviso_estoque_minimo.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/preco_item.h"
#include "shell/printing/impressora_pos.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/situacoes.h"
#include "shell/tipo_venda.h"
#include "shell/ufuncoes.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_numero.h"
#include "shell/users/acesso_no_ato.h"

namespace qvx::pdv {
namespace {

const QString kVendaAberta = QStringLiteral("Venda já encontra-se aberta!");
const QString kSemItens = QStringLiteral("Esta venda não possui itens!");
const QString kPermissaoCancelamento = QStringLiteral("b_cancelamento_pdv");
const QString kJustificativaCancelamento = QStringLiteral("CANCELAMENTO PDV");

QString tipoPdv() { return CodigoTipoVenda(TipoVenda::Pdv); }

}  // namespace

ConfigPdv ConfigPdv::doTerminal()
{
    ConfigPdv c;
    // The cast assigns the base part alone, filling the inherited settings from the "PDV" ones.
    // The fields that ConfigPdv adds are set after it and are not touched by this assignment.
    static_cast<tela_venda::ConfigTelaVenda&>(c) = tela_venda::ConfigTelaVenda::doTerminal(QStringLiteral("PDV"));
    c.tresDecimaisBalanca = flag(QStringLiteral("CKPERMITEALTERARQUANTIDADEBALANCAPDV"));
    c.etiqueta = ConfigEtiqueta::doTerminal();
    return c;
}

TfrmPDV* TfrmPDV::Create(QWidget* owner)
{
    return Cria<TfrmPDV, ConfigPdv>(owner, QStringLiteral("b_acesso_venda_pdv"));
}

TfrmPDV::TfrmPDV(QWidget* owner, const ConfigPdv& config)
    : TelaVenda(owner, "frmPDV", QStringLiteral("SISTEMA DE GERENCIAMENTO "), config),
      config_(config)
{
    // The widgets come first, because abreVenda and atualizaEstado write to labels and actions
    // created here. Without a configured scale balanca_ stays null, which lancaCodigo tests before
    // weighing.
    montaTela();
    retomaVenda();
    if (config_.utilizaBalanca)
        balanca_ = std::make_unique<BalancaPdv>();
    atualizaEstado();
}

TfrmPDV::~TfrmPDV() = default;

void TfrmPDV::montaTela()
{
    const auto acao = [this](const char* nome, const QString& texto, const QKeySequence& tecla, auto metodo) {
        return tela_venda::NovaAcao(this, nome, texto, tecla, metodo);
    };
    acNovaVenda = acao("acNovaVenda", QStringLiteral("Abertura [F1]"), Qt::Key_F1, &TfrmPDV::NovaVenda);
    acPesquisaProduto = acao("acPesquisaProduto", QStringLiteral("[F2] Pesquisar Produto"), Qt::Key_F2,
                             &TfrmPDV::PesquisaProduto);
    acCancelaItem = acao("acCancelaItem", QStringLiteral("[F3] Cancelar Produto"), Qt::Key_F3, &TfrmPDV::CancelaItem);
    acCliente = acao("acCliente", QStringLiteral("[F4] Informar Cliente / CPF"), Qt::Key_F4, &TfrmPDV::Cliente);
    acImportaOrcamento = acao("acImportaOrcamento", QStringLiteral("[F5] Importar Orçamento "), Qt::Key_F5,
                              &TfrmPDV::ImportaOrcamento);
    acFechamento = acao("acFechamento", QStringLiteral("[F6] Finalizar Venda"), Qt::Key_F6, &TfrmPDV::Fechamento);
    acConsultaProduto = acao("acConsultaProduto", QStringLiteral("[F7] Consultar Produto"), Qt::Key_F7,
                             &TfrmPDV::ConsultaProduto);
    acCancelaVenda = acao("acCancelaVenda", QStringLiteral("[F8] Cancela Venda"), Qt::Key_F8,
                          &TfrmPDV::CancelaVendaAtual);
    acDevolucao = acao("acDevolucao", QStringLiteral("[F9] Devolução de venda"), Qt::Key_F9, &TfrmPDV::Devolucao);
    acRecebimento = acao("acRecebimento", QStringLiteral("[F10] Recebimento de Clientes"), Qt::Key_F10,
                         &TfrmPDV::RecebimentoClientes);
    acQuantidade = acao("acQuantidade", QStringLiteral("[F12] Inserir Quantidade"), Qt::Key_F12,
                        &TfrmPDV::QuantidadePrimeiro);
    acDescontoItem = acao("acDescontoItem", QStringLiteral("[Ctrl+D] Desconto no Item "), QKeySequence(Qt::CTRL | Qt::Key_D),
                          &TfrmPDV::DescontoItem);
    acGaveta = acao("acGaveta", QStringLiteral("[Ctrl+G] Abre a Gaveta"), QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmPDV::AbreGaveta);
    acMenuFiscal = acao("acMenuFiscal", QStringLiteral("[Ctrl+F] Menu Fiscal ECF"), QKeySequence(Qt::CTRL | Qt::Key_F),
                        &TfrmPDV::MenuFiscal);
    acCancelaCupomFiscal = acao("acCancelaCupomFiscal", QStringLiteral("[Ctrl+W] Cancelar cupom SAT/  ECF/  NFC-E"),
                                QKeySequence(Qt::CTRL | Qt::Key_W), &TfrmPDV::CancelaCupomFiscal);
    acCancelaCupomNaoFiscal = acao("acCancelaCupomNaoFiscal", QStringLiteral("[Ctrl+Q] Cancela Cupom não fiscal"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Q), &TfrmPDV::CancelaCupomNaoFiscal);
    acImportaIfood = acao("acImportaIfood", QStringLiteral("[Ctrl+I] Importar Ifood"), QKeySequence(Qt::CTRL | Qt::Key_I),
                          &TfrmPDV::ImportaIfood);
    acJuncaoComanda = acao("acJuncaoComanda", QString(), QKeySequence(Qt::CTRL | Qt::Key_C), &TfrmPDV::JuntaComandas);

    auto* layout = new QGridLayout(this);
    const QFont grande = tela_venda::FonteDestaque(this, 24);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->setFont(grande);
    layout->addWidget(lbStatus, 0, 0, 1, 2);

    // montaEntrada and montaGrade run before the layout takes the code, quantity and price fields,
    // the description and the grid, since this method does not create those itself.
    montaEntrada({2, kQuantidadeMaxima, kValorDigitadoMaximo, true});
    lbDescricao->setFont(grande);
    layout->addWidget(lbDescricao, 1, 0, 1, 2);

    montaGrade();
    layout->addWidget(grItens, 2, 0, 1, 1);

    tela_venda::ColunaCampos entrada(this);
    entrada.campo(QStringLiteral("Código"), edCodigo);
    entrada.campo(QStringLiteral("Quantidade"), edQuantidade);
    entrada.campo(QStringLiteral("Valor unitário"), edValorUnitario);
    entrada.campo(QStringLiteral("Valor total"), lbValorTotal);
    montaTotais(entrada, {"lbTotalVenda", 24, false});
    // A second pointer to the label that totais_ fills; mostraTotal goes through totais_.
    lbTotalVenda = totais_.lbTotal;
    entrada.layout()->addStretch();
    layout->addLayout(entrada.layout(), 2, 1);
    // The keys under the items, three to a row, so that the screen fits 1024x768.
    layout->addLayout(tela_venda::PainelAjuda(this, 3), 3, 0, 1, 2);
    // Spare width is shared three to one between the items and the entry fields.
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 1);
}

// ---- sale ---------------------------------------------------------------------------

void TfrmPDV::abreVenda(int id)
{
    // The name typed on the sale wins over the registered one, and an empty typed name counts as
    // none. The left joins keep the row of a sale that has no customer or seller.
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select v.ven_009, v.ven_007, coalesce(v.cli_001, 0), "
                       "       coalesce(nullif(v.nome_cliente, ''), c.cli_002), u.usu_002 "
                       "  from venda v "
                       "  left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001 "
                       "  left join usuarios u on u.usu_001 = v.id_vendedor "
                       " where v.ven_001 = :venda and v.emp_001 = :emp"),
        {{QStringLiteral("venda"), id}, {QStringLiteral("emp"), RecProj.iEmp}});
    // A sale that is not in the company leaves the window with no sale open, instead of keeping
    // the previous one on show.
    if (r.rowCount() == 0) {
        fechaVenda();
        return;
    }
    // The fields change only once the row is known to exist. The discount kept here is what
    // Fechamento hands to the closing screen.
    id_venda_ = id;
    desconto_venda_ = r.value(0, 1).toDouble();
    cli_001_ = r.value(0, 2).toInt();
    lbCliente->setText(r.value(0, 3).toString().left(90));
    lbVendedor->setText(r.value(0, 4).toString());
    mostraTotal(r.value(0, 0).toDouble());
    atualizaItens();
    atualizaEstado();
}

// A sale this screen has just drawn holds only what it was given, and no other terminal knows it
// yet: with no customer, seller or quote (whose items it copies) nothing is read back, and its
// empty grid is filled by the first item's reading.
void TfrmPDV::abreVendaNova(int id, const qvx::NovaVenda& v)
{
    // An id of 0 or less goes this way too: when abreVenda finds no row for it, it ends in
    // fechaVenda.
    if (id <= 0 || v.cli_001 > 0 || v.id_vendedor > 0 || v.id_orcamento > 0) {
        abreVenda(id);
        return;
    }
    id_venda_ = id;
    desconto_venda_ = 0;
    cli_001_ = 0;
    lbCliente->clear();
    lbVendedor->clear();
    mostraTotal(0);
    grade_->limpa();
    atualizaEstado();
}

// Resets the sale together with the entry in progress and the pending return, so that a return's
// value is not carried into the next sale. abreVenda leaves the return fields alone, which is why
// a return recorded before the sale opens is still there at its closing.
void TfrmPDV::fechaVenda()
{
    id_venda_ = 0;
    cli_001_ = 0;
    desconto_venda_ = 0;
    possui_devolucao_pdv = false;
    valor_ultima_devolucao = 0;
    id_cliente_devolucao = 0;
    produto_.reset();
    aguardaPreco_ = false;
    grade_->limpa();
    totais_.limpa();
    limpaEntrada();
    atualizaEstado();
}

void TfrmPDV::atualizaItens()
{
    grade_->mostra(db::mainConnection().execPrepared(SqlItensGradePdv(), {{QStringLiteral("emp"), RecProj.iEmp},
                                                                          {QStringLiteral("venda"), id_venda_}}),
                   {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                    QStringLiteral("Unitário"), QStringLiteral("Total")});
}

void TfrmPDV::mostraTotal(double total) { totais_.mostraTotal(total); }

void TfrmPDV::atualizaEstado()
{
    const bool aberta = id_venda_ > 0;
    lbStatus->setText(aberta ? QStringLiteral("CAIXA OCUPADO") : QStringLiteral("CAIXA LIVRE"));
    acNovaVenda->setEnabled(!aberta);
    for (QAction* a : {acFechamento, acCancelaVenda, acCancelaItem, acDescontoItem, acCliente})
        a->setEnabled(aberta);
    // These two are switched on with a sale but not switched off without one. Devolucao works with
    // no sale open: it keeps the value for the sale that follows.
    if (aberta) {
        acPesquisaProduto->setEnabled(true);
        acDevolucao->setEnabled(true);
    }
}

void TfrmPDV::limpaEntrada()
{
    entrada_.limpa();
    // The quantity typed with F12 goes with the entry it was meant for.
    quantidadeF12_ = 0;
}

void TfrmPDV::NovaVenda()
{
    if (id_venda_ > 0) {
        avisar(kVendaAberta);
        return;
    }
    // opened before its first item: the empty grid shows its titles
    if (NovoRegistro(0, 0, 0))
        atualizaItens();
}

bool TfrmPDV::NovoRegistro(int id_cliente, int id_orcamento, int id_vendedor)
{
    // the right as it is now: another terminal may have taken it, or the user, since the screen opened
    if (!AcessoNoAto({QStringLiteral("b_acesso_venda_pdv")}))
        return false;
    // Asked for only when the caller brings no seller; a quote that has one passes it. Giving up
    // the choice returns before anything is inserted.
    if (config_.exigeVendedor && id_vendedor == 0 && !tela_venda::EscolheVendedor(this, id_vendedor))
        return false;
    qvx::NovaVenda v;
    v.tipo = TipoVenda::Pdv;
    // The customer of a pending return comes before the one passed in: a quote of customer 7
    // imported after a return of customer 12 opens the sale for 12.
    v.cli_001 = possui_devolucao_pdv && id_cliente_devolucao > 0 ? id_cliente_devolucao : id_cliente;
    v.id_vendedor = id_vendedor;
    v.id_orcamento = id_orcamento;
    // The same v goes to both calls, as abreVendaNova decides from it whether the new row must be
    // read back. A database error of the insertion passes through to the caller; importa relies on
    // that to notice a quote already taken.
    abreVendaNova(InsereVenda(v), v);
    // Comes after the insertion because the customer is stored by the sale's id. Dismissing the
    // question leaves the sale open without changing its customer.
    if (config_.solicitaClienteVenda)
        Cliente();
    return id_venda_ > 0;
}

void TfrmPDV::Cliente()
{
    if (id_venda_ == 0)
        return;
    const std::optional<tela_venda::ClienteVenda> escolhido = tela_venda::PerguntaCliente(this, id_venda_, true);
    if (!escolhido)
        return;
    tela_venda::GravaClienteVenda(id_venda_, *escolhido);
    // Read back so that the labels and cli_001_ show what was stored.
    abreVenda(id_venda_);
}

void TfrmPDV::CancelaVendaAtual()
{
    if (id_venda_ == 0 || !perguntarSimNao(QStringLiteral("Confirma o cancelamento da venda atual?")))
        return;
    cancelaVendaConfirmada();
}

// Ends the sale by one of two routes. One without items is deleted at once, with no authorisation;
// one with items needs the authorisation and is then cancelled with the user it returned. The
// result is false when the sale stays open, which is what keeps SaiDaVendaAberta's callers from
// going on.
bool TfrmPDV::cancelaVendaConfirmada()
{
    if (ExcluiVendaSemItens(id_venda_)) {
        b_flag_venda_cancelada = true;
        fechaVenda();
        informar(QStringLiteral("Venda cancelada com sucesso!"));
        return true;
    }
    int usuario = 0;
    if (!tela_venda::AutorizaCancelamentoVenda(this, config_.exigeSenhaCancelamentoVenda, kPermissaoCancelamento,
                                               usuario))
        return false;
    // On failure the sale is read again, so the window shows what is stored and not what it held
    // before the attempt.
    if (!CancelaVenda(id_venda_, usuario, kJustificativaCancelamento, true, true, true)) {
        abreVenda(id_venda_);
        return false;
    }
    b_flag_venda_cancelada = true;
    fechaVenda();
    return true;
}

// Clears the way for closing the window or importing a quote. True means that no sale is open any
// more. An empty sale is deleted without a question; one with items is cancelled only if the
// cashier agrees, and refusing returns false.
bool TfrmPDV::SaiDaVendaAberta()
{
    if (id_venda_ == 0)
        return true;
    if (ExcluiVendaSemItens(id_venda_)) {
        fechaVenda();
        return true;
    }
    if (!perguntarSimNao(QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")))
        return false;
    return cancelaVendaConfirmada();
}

// QDialog brings accept, reject, Esc and the close button here, so not calling the base method is
// what keeps the window open while a sale is pending.
void TfrmPDV::done(int result)
{
    if (!SaiDaVendaAberta())
        return;
    QDialog::done(result);
}

void TfrmPDV::Fechamento()
{
    if (id_venda_ == 0 || !AcessoNoAto({QStringLiteral("b_acesso_venda_pdv")}))
        return;
    bool confirmado = false;
    // The result is read inside the callback, where the closing dialog is at hand. If the callback
    // does not run, confirmado stays false and the sale remains open.
    ScreenRegistry::instance().open(
        QStringLiteral("TfrmPDVFechamento"), this,
        {{QStringLiteral("id_venda"), id_venda_},
         {QStringLiteral("modo_devolucao_pdv"), possui_devolucao_pdv},
         {QStringLiteral("valor_devolucao"), valor_ultima_devolucao},
         {QStringLiteral("valor_desconto_atacado"), desconto_venda_},
         {QStringLiteral("bAtingiuQtdeAtacado"), b_venda_atacado_ultimo_},
         {QStringLiteral("bReemprimirCupom"), false}},
        QStringLiteral("Finalizar Venda"), [&](QDialog& tela) { confirmado = tela.result() == QDialog::Accepted; });
    // An unconfirmed closing may still have changed the sale, so it is read again instead of
    // trusting the fields.
    if (confirmado)
        fechaVenda();
    else
        abreVenda(id_venda_);
}

void TfrmPDV::Devolucao()
{
    bool confirmado = false;
    double valor = 0;
    int cliente = 0;
    ScreenRegistry::instance().open(
        QStringLiteral("TfrmControleDevolucaoConsultaVenda"), this, {{QStringLiteral("devolucao_na_venda"), true}},
        QStringLiteral("Devolução de venda"), [&](QDialog& tela) {
            auto* busca = qobject_cast<devolucoes::TfrmControleDevolucaoConsultaVenda*>(&tela);
            // The cast gives null for a dialog of another type, which then counts as not
            // confirmed.
            confirmado = busca && tela.result() == QDialog::Accepted;
            if (confirmado) {
                valor = busca->valor_devolucao_cliente;
                cliente = busca->id_cliente_devolucao;
            }
        });
    if (!confirmado)
        return;
    // Returns add up: 30.00 followed by 12.50 leaves 42.50 for the closing. The customer is that
    // of the last return.
    valor_ultima_devolucao += valor;
    id_cliente_devolucao = cliente;
    possui_devolucao_pdv = valor_ultima_devolucao > 0;
    // A sale that already has a customer keeps it. With no sale open nothing is written here, and
    // NovoRegistro gives the customer to the next sale.
    if (id_venda_ > 0 && cli_001_ == 0 && cliente > 0) {
        db::mainConnection().exec(QStringLiteral("update venda set cli_001 = :cliente where ven_001 = :venda and emp_001 = :emp"),
                                  {{QStringLiteral("cliente"), cliente},
                                   {QStringLiteral("venda"), id_venda_},
                                   {QStringLiteral("emp"), RecProj.iEmp}});
        abreVenda(id_venda_);
    }
}

void TfrmPDV::ImportaOrcamento() { importa(false); }
void TfrmPDV::ImportaIfood() { importa(true); }

// Turns a closed quote, or an order of the platform, into a sale in two passes over the same rows.
// The first checks every product and writes nothing, so a refused item leaves no half-imported
// sale; the second inserts. The current sale must be out of the way first, because the import
// opens its own.
void TfrmPDV::importa(bool plataforma)
{
    if (!SaiDaVendaAberta())
        return;
    int id = 0;
    ScreenRegistry::instance().open(
        QStringLiteral("TfrmConsultaorcamento"), this,
        {{QStringLiteral("situacao"), orcamentos::kFechadoComoVenda},
         {QStringLiteral("tipo_finalizacao"), orcamentos::kParaPdv},
         {QStringLiteral("vendedorIfood"), plataforma ? orcamentos::kVendedorPlataforma : 0}},
        plataforma ? QStringLiteral("Importar Ifood") : QStringLiteral("Importar Orçamento"), [&](QDialog& tela) {
            auto* lista = qobject_cast<orcamentos::TfrmConsultaorcamento*>(&tela);
            if (lista && tela.result() == QDialog::Accepted)
                id = lista->id_orcamentoretorno;
        });
    if (id <= 0)
        return;
    // One row per item, with the quote's own values repeated in columns 0 to 3 and read from row
    // 0. Columns 4 to 10 are product, quantity, unit price, discount, total, item number and
    // category; the code below reads them by these positions. The inner join gives no rows for a
    // quote without items, and the import then ends without a message.
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select coalesce(o.valor_desconto, 0), coalesce(o.valor_acrescimo, 0), "
                       "       coalesce(o.id_cliente, 0), coalesce(o.id_usuario, 0), "
                       "       i.id_material, coalesce(i.quantidade, 0), coalesce(i.valor_unitario, 0), "
                       "       coalesce(i.valor_desconto, 0), coalesce(i.valor_total, 0), i.item, "
                       "       coalesce(m.cat_001, 0) "
                       "  from orcamento o "
                       "  join orcamento_item i on i.id_orcamento = o.id_orcamento and i.id_empresa = o.id_empresa "
                       "  left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                       " where o.id_orcamento = :orcamento and o.id_empresa = :emp "
                       " order by i.item"),
        {{QStringLiteral("orcamento"), id}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount() == 0)
        return;
    // Covers the common case before any product is checked. The catch around NovoRegistro covers a
    // sale made on another terminal in the meantime.
    if (const std::optional<int> dona = VendaDoOrcamento(id)) {
        avisar(TextoOrcamentoEmOutraVenda(*dona, plataforma));
        return;
    }
    // every item's product meets the checks of typing its code before anything is written:
    // one refused refuses the import, naming it (a quantity or price out of range is said and
    // its item left out, as the insertion below does)
    QHash<int, double> quantidades;  // per product, what the quote sells of it
    for (int linha = 0; linha < r.rowCount(); ++linha) {
        const double quantidade = r.value(linha, 5).toDouble();
        // The same condition skips the line in the second pass. The two must stay alike, or a line
        // that is not going to be inserted could refuse the import.
        if (plataforma && (quantidade <= 0 || r.value(linha, 8).toDouble() <= 0))
            continue;
        const std::optional<ProdutoPdv> p = BuscaProdutoPdvPorId(r.value(linha, 4).toInt(), 0);
        // The stock is tested against the running sum of the product and not against the line
        // alone: two lines of 3 and 4 units are tested as 3 and then as 7.
        quantidades[r.value(linha, 4).toInt()] += quantidade;
        QString motivo;
        if (!p)
            motivo = kProdutoNaoEncontrado;
        else if (p->id_situacao == situacao::kInativo)
            motivo = kProdutoInativo;
        else if (!EstoquePermite(*p, quantidades.value(p->id_material)))
            motivo = kEstoqueNegativo;
        if (!motivo.isEmpty()) {
            // A product that was not found has no description, so the message shows its id
            // instead.
            avisar(QStringLiteral("O orçamento não foi importado. Item %1 - %2: %3")
                       .arg(r.value(linha, 9).toString(), p ? p->descricao : r.value(linha, 4).toString(), motivo));
            return;
        }
    }
    try {
        if (!NovoRegistro(r.value(0, 2).toInt(), id, r.value(0, 3).toInt()))
            return;
    } catch (const db::DbError& e) {
        // another till took it between the look above and this sale (one sale per quote)
        if (!e.isUniqueViolation())
            throw;
        // Asked again to name the sale that won. It may be gone by now, hence the 0 when none is
        // found.
        const std::optional<int> dona = VendaDoOrcamento(id);
        avisar(TextoOrcamentoEmOutraVenda(dona.value_or(0), plataforma));
        return;
    }
    // The discount and surcharge of the quote go in before AtualizaTotalVenda and abreVenda at the
    // end, which work from the stored sale.
    db::mainConnection().exec(
        QStringLiteral("update venda set ven_007 = :desconto, ven_008 = :acrescimo where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("desconto"), r.value(0, 0).toDouble()},
         {QStringLiteral("acrescimo"), r.value(0, 1).toDouble()},
         {QStringLiteral("venda"), id_venda_},
         {QStringLiteral("emp"), RecProj.iEmp}});
    for (int linha = 0; linha < r.rowCount(); ++linha) {
        const double quantidade = r.value(linha, 5).toDouble();
        const double total = r.value(linha, 8).toDouble();
        if (plataforma && (quantidade <= 0 || total <= 0))
            continue;
        const double unitario = r.value(linha, 6).toDouble();
        // An item out of range is reported and left out while the others go on, unlike the
        // refusals of the first pass, which stop the whole import.
        if (!QuantidadeValida(quantidade)) {
            avisar(kQuantidadeInvalida);
            continue;
        }
        if (!ValorUnitarioValido(unitario)) {
            avisar(kValorUnitarioInvalido);
            continue;
        }
        ItemPdv item;
        item.id_venda = id_venda_;
        item.id_material = r.value(linha, 4).toInt();
        // Keeps the quote's item number, so a skipped line leaves a gap: items 1, 2 and 3 with the
        // second left out are stored as 1 and 3.
        item.ite_001 = r.value(linha, 9).toInt();
        item.quantidade = quantidade;
        item.valor_unit = unitario;
        item.desconto = r.value(linha, 7).toDouble();
        item.valor_total = total;
        double promocao = 0;
        // A promotion for the product's category replaces the quote's item discount. The 0 passed
        // as the typed discount keeps the two from being added together, and the total is computed
        // again to match.
        if (BuscaPromocao(tipoPdv(), r.value(linha, 10).toInt(), promocao)) {
            const ValoresItem v = ValoresDoItem(quantidade, unitario, 0, promocao);
            item.desconto = v.desconto;
            item.valor_total = v.total;
        }
        InsereItemPdv(item);
        AvisaEsoqueMinimo(item.id_material, tipoPdv(), quantidade);
    }
    // Done once after the last item, when the header's discount and surcharge and all accepted
    // items are stored.
    AtualizaTotalVenda(id_venda_);
    abreVenda(id_venda_);
}

// ---- items ----------------------------------------------------------------------------

void TfrmPDV::EntraCodigo()
{
    // Wrapped in ComNumerosDigitados because the work reads the value of the quantity field, which
    // may hold a text that is refused.
    ComNumerosDigitados([this] { entraCodigo(); });
}

void TfrmPDV::entraCodigo()
{
    const QString texto = edCodigo->text().trimmed();
    // Tested before the sale is opened, so that Enter on an empty field does not create one. A
    // code refused further down does leave a new, empty sale open; SaiDaVendaAberta deletes such a
    // sale without asking.
    if (texto.isEmpty())
        return;
    if (id_venda_ == 0 && !NovoRegistro(0, 0, 0))
        return;
    // A writable field means that F12 was pressed. The value is read here as well because the
    // cashier may have left the field with the mouse, without the Enter or Tab that eventFilter
    // catches.
    if (!edQuantidade->isReadOnly())
        quantidadeF12_ = int(edQuantidade->value());
    const Interpretacao i = InterpretaCodigo(texto, config_.etiqueta, quantidadeF12_);
    if (!i.erro.isEmpty()) {
        avisar(i.erro);
        return;
    }
    // Without an error a non-empty text gives a code, so the dereference needs no test.
    lancaCodigo(*i.codigo);
}

// Takes an interpreted code through lookup, weighing, stock and price. It ends in one of three
// ways: refused with a message, stored at once, or waiting for the price to be typed. Quantity and
// price stay in quantidadeEntrada_ and precoEntrada_ for insereEmEntrada.
void TfrmPDV::lancaCodigo(const CodigoDigitado& codigo)
{
    // A product still waiting for its price is dropped when another code arrives; it was not
    // stored yet.
    aguardaPreco_ = false;
    produto_.reset();
    double quantidade = codigo.quantidade;
    const bool etiqueta = codigo.tipo == CodigoDigitado::Tipo::Etiqueta;
    if (etiqueta) {
        dispositivos::TQvxInStore separador;
        separador.Codificacao = MascaraEtiqueta(config_.etiqueta);
        // The label's separator asks for the unit price by product code. The lookup made to answer
        // also leaves the product in produto_, which saves a second one below.
        separador.OnPrecoUnitario = [this](const QString& codigoProduto) {
            produto_ = BuscaProdutoPdv(CodigoSemZeros(codigoProduto), id_venda_);
            return produto_ ? produto_->valor_unit : 0.0;
        };
        try {
            separador.Desmembrar(codigo.codigo);
        } catch (const EDispositivoErro& e) {
            mostrarErro(e.mensagem());
            return;
        }
        // Looks the product up when the price callback has not already found it.
        if (!produto_)
            produto_ = BuscaProdutoPdv(CodigoSemZeros(separador.Codigo()), id_venda_);
        quantidade = separador.Peso();
    } else {
        produto_ = BuscaProdutoPdv(CodigoSemZeros(codigo.codigo), id_venda_);
    }
    if (!produto_) {
        avisar(kProdutoNaoEncontrado);
        return;
    }
    // A reference into produto_: after a reset it no longer refers to anything, so a branch that
    // resets must return without using p again.
    const ProdutoPdv& p = *produto_;
    // Remembered beyond this entry, because Fechamento passes it to the closing screen.
    b_venda_atacado_ultimo_ = p.b_venda_atacado;
    if (p.id_situacao == situacao::kInativo) {
        avisar(kProdutoInativo);
        edCodigo->clear();
        produto_.reset();
        return;
    }
    // A label keeps the price field closed, whatever the product or the user's right allows.
    bool precoAberto = !etiqueta && (p.b_exige_alterar_preco_venda || alteraPreco());
    double preco = p.valor_unit;
    // The cashier chooses between prices only when the instalment price is set and differs from
    // the normal one.
    if (config_.utilizaPrecoPrazo && p.valor_unit_prazo > 0 && p.valor_unit_prazo != p.valor_unit) {
        preco = tela_venda::PrecoEscolhido(this, p.id_material, preco);
    }
    // The scale's weight replaces the quantity of the code, even one typed before "*". A label
    // already carries its weight and is not weighed again. A net quantity of 0 ends the entry
    // here, before stock and price are looked at.
    if (p.b_peso_balanca && balanca_ && !etiqueta) {
        const LeituraBalanca leitura = balanca_->Le(p.tara_balanca);
        if (!leitura.erro.isEmpty())
            mostrarErro(leitura.erro);
        quantidade = leitura.quantidade;
        if (quantidade <= 0) {
            edCodigo->clear();
            return;
        }
    }
    if (!EstoquePermite(p, quantidade)) {
        avisar(kEstoqueNegativo);
        return;
    }
    // The price of other codes may depend on the quantity, so it is settled after the weighing.
    if (!etiqueta)
        preco = PrecoUnitario(p, preco, quantidade);
    // a fractional quantity is a weight or a measure ("0,450*2001"): shown with its three
    // decimals, as the scale's are, never cut to 0,45
    const bool fracionada = quantidade != std::floor(quantidade);
    edQuantidade->setDecimals(etiqueta || fracionada || (p.b_peso_balanca && config_.tresDecimaisBalanca) ? 3 : 2);
    lbDescricao->setText(p.descricao);
    edQuantidade->setValue(quantidade);
    edValorUnitario->setEnabled(precoAberto);
    edValorUnitario->setValue(preco);
    entrada_.mostraValor(quantidade, preco);
    // The item is stored from these two and not from the fields, so the number of decimals on show
    // does not change the quantity.
    quantidadeEntrada_ = quantidade;
    precoEntrada_ = preco;
    // "3*2001" is stored at once even when the price is open to change; so is a label, and so is
    // any code while the price field is hidden. Otherwise the entry waits for Enter in the price
    // field.
    const bool imediato = !precoAberto || codigo.tipo == CodigoDigitado::Tipo::Multiplicado || etiqueta ||
                          !edValorUnitario->isVisibleTo(this);
    if (imediato) {
        insereEmEntrada(true);
        return;
    }
    aguardaPreco_ = true;
    edValorUnitario->setFocus();
    edValorUnitario->selectAll();
}

void TfrmPDV::EntraValorUnitario()
{
    ComNumerosDigitados([this] { entraValorUnitario(); });
}

void TfrmPDV::entraValorUnitario()
{
    // After the item is stored produto_ still holds the product, so aguardaPreco_ is what stops a
    // second Enter from storing it twice.
    if (!aguardaPreco_ || !produto_)
        return;
    // Without permission the looked-up price returns to the field and the wait ends. Nothing is
    // stored, and the code has to be entered again.
    if (!precoDigitadoPermitido(produto_->b_exige_alterar_preco_venda)) {
        aguardaPreco_ = false;
        edValorUnitario->setValue(precoEntrada_);
        edCodigo->setFocus();
        return;
    }
    precoEntrada_ = edValorUnitario->value();
    // False leaves out the wholesale repricing, which would otherwise run over the price just
    // typed.
    insereEmEntrada(false);
}

// Stores the entry held in produto_, quantidadeEntrada_ and precoEntrada_, then refreshes the
// window. produto_ must be set, as it is dereferenced without a test. False means that the item
// was not stored.
bool TfrmPDV::insereEmEntrada(bool repreficaAtacado)
{
    const ProdutoPdv& p = *produto_;
    if (!QuantidadeValida(quantidadeEntrada_)) {
        avisar(kQuantidadeInvalida);
        edCodigo->setFocus();
        return false;
    }
    if (!ValorUnitarioValido(precoEntrada_)) {
        avisar(kValorUnitarioInvalido);
        (edValorUnitario->isEnabled() ? static_cast<QWidget*>(edValorUnitario) : edCodigo)->setFocus();
        return false;
    }
    const ValoresItem valores = ValoresDoItem(quantidadeEntrada_, precoEntrada_, 0, p.desconto_promocao);
    ItemPdv item;
    item.id_venda = id_venda_;
    item.id_material = p.id_material;
    // Follows the last item number that came with the product's lookup: after item 4 this one is
    // 5. The number is as old as that lookup, so storing another item needs a new one.
    item.ite_001 = p.ultimo_item + 1;
    item.quantidade = quantidadeEntrada_;
    item.valor_unit = precoEntrada_;
    item.valor_total = valores.total;
    item.desconto = valores.desconto;
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    double total = 0;
    try {
        total = InsereItemPdv(item);
    } catch (const EscritaVendaRecusada& e) {
        // the sale's closing is recorded and its document unsettled: nothing changes in it
        avisar(QString::fromStdString(e.what()));
        aguardaPreco_ = false;
        edCodigo->clear();
        edCodigo->setFocus();
        return false;
    }
    AvisaEsoqueMinimo(p.id_material, tipoPdv(), quantidadeEntrada_);
    // Repricing may change items already in the sale, so its total replaces the one from the
    // insertion. The grid is refreshed after it, to show the new prices.
    if (repreficaAtacado && p.b_venda_atacado)
        total = RepreficaAtacado(id_venda_);
    aguardaPreco_ = false;
    atualizaItens();
    mostraTotal(total);
    // A product that demands a price may have opened the field for itself; it goes back to what
    // the user's right allows.
    edValorUnitario->setEnabled(alteraPreco());
    edCodigo->clear();
    edCodigo->setFocus();
    // The F12 quantity serves one item. Locking the field again also stops entraCodigo from
    // reading it for the next code.
    quantidadeF12_ = 0;
    edQuantidade->setReadOnly(true);
    return true;
}

// Starts an entry by its quantity. The pending product is dropped and the field is unlocked with
// no decimals, since the quantity is kept as an int. Leaving it at 0 is the same as not using F12:
// InterpretaCodigo then takes 1.
void TfrmPDV::QuantidadePrimeiro()
{
    produto_.reset();
    aguardaPreco_ = false;
    edValorUnitario->setValue(0);
    entrada_.mostraValor(0, 0);
    edCodigo->clear();
    edQuantidade->setDecimals(0);
    edQuantidade->setValue(0);
    edQuantidade->setReadOnly(false);
    edQuantidade->setFocus();
    quantidadeF12_ = 0;
}

int TfrmPDV::itemSelecionado() const
{
    return grade_->doItemAtual(QStringLiteral("ite_001")).toInt();
}

void TfrmPDV::CancelaItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        avisar(kSemItens);
        return;
    }
    // The logged-in user is recorded for the cancellation unless the password step puts another in
    // its place.
    int usuario = RecProj.iUsuario;
    if (config_.exigeSenhaCancelamentoItens && !ConfirmacaoSenha(kPermissaoCancelamento, usuario, this))
        return;
    if (!perguntarSimNao(QStringLiteral("Confirma a exclusão do item?"), QStringLiteral("ATENÇÃO")))
        return;
    const int item = itemSelecionado();
    // Read before the cancellation, because the query needs the item's row in the sale. It decides
    // below whether the remaining items return to their list prices.
    bool atacado = false;
    BuscaCampo(atacado,
               QStringLiteral("select m.b_venda_atacado from vendaitem i "
                              "  join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001 "
                              " where i.emp_001 = :emp and i.ven_001 = :venda and i.ite_001 = :item"),
               {}, false,
               {{QStringLiteral("emp"), RecProj.iEmp}, {QStringLiteral("venda"), id_venda_}, {QStringLiteral("item"), item}});
    try {
        CancelaItemVenda(id_venda_, item, usuario);
    } catch (const EscritaVendaRecusada& e) {
        // A refused cancellation changes nothing here: the grid, the total and the entry fields
        // stay as they were.
        avisar(QString::fromStdString(e.what()));
        return;
    }
    // Both calls give the sale's new total; a wholesale item also needs the prices of the others
    // worked out again without it.
    const double total = atacado ? RestauraPrecoLista(id_venda_) : AtualizaTotalVenda(id_venda_);
    mostraTotal(total);
    atualizaItens();
    lbDescricao->clear();
    edValorUnitario->setValue(0);
    edQuantidade->setValue(0);
    lbValorTotal->clear();
}

void TfrmPDV::DescontoItem()
{
    if (id_venda_ == 0)
        return;
    if (qrVendaItem->rowCount() == 0) {
        avisar(kSemItens);
        return;
    }
    if (!config_.permiteDescontoItem) {
        avisar(QStringLiteral("Ação não permitida!"));
        return;
    }
    AbreItensAcoes(this, {id_venda_, RecProj.iUsuario, 2, false, false});
    // Recalculated whatever was done in the discount screen, whose result is not consulted.
    mostraTotal(AtualizaTotalVenda(id_venda_));
    atualizaItens();
}

// ---- searches and other screens ---------------------------------------------------------

void TfrmPDV::PesquisaProduto() { buscaProduto(true); }
void TfrmPDV::ConsultaProduto() { buscaProduto(false); }

// When the search returns true the entry goes on through EntraCodigo, just as after Enter in the
// code field. F2 passes true and F7 false.
void TfrmPDV::buscaProduto(bool entraCodigo)
{
    if (pesquisaCodigo(entraCodigo, true))
        EntraCodigo();
}

// For screens whose result is not needed; Fechamento, Devolucao and importa open theirs directly
// because they read the dialog.
void TfrmPDV::abreTela(const QString& nome, const QString& caption, const QVariantMap& args)
{
    ScreenRegistry::instance().open(nome, this, args, caption);
}

void TfrmPDV::RecebimentoClientes()
{
    abreTela(QStringLiteral("TfrmControleContasReceberFiado"), QStringLiteral("Recebimento de Clientes"));
}

void TfrmPDV::MenuFiscal() { abreTela(QStringLiteral("TfrmPDVMenuFiscalECF"), QStringLiteral("Menu Fiscal ECF")); }

void TfrmPDV::CancelaCupomFiscal()
{
    abreTela(QStringLiteral("TfrmConsVendaSAT"), QStringLiteral("Cancelar cupom SAT/ ECF/ NFC-E"));
}

void TfrmPDV::CancelaCupomNaoFiscal()
{
    abreTela(QStringLiteral("TfrmReimpressaoCupom"), QStringLiteral("Cancela Cupom não fiscal"),
             {{QStringLiteral("modo"), QStringLiteral("C")}});
}

void TfrmPDV::JuntaComandas()
{
    abreTela(QStringLiteral("TfrmJuncaoefechamentocomanda"), QStringLiteral("Junção e fechamento de comandas"));
}

// ---- keyboard and layout ------------------------------------------------------------------

bool TfrmPDV::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the one on the numeric keypad. Returning true for a handled key keeps it
        // from QDialog, which would otherwise press a default button with it.
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (watched == edCodigo && enter) {
            EntraCodigo();
            return true;
        }
        if (watched == edValorUnitario && enter) {
            EntraValorUnitario();
            return true;
        }
        // Tab is taken over only while F12 has the field unlocked; at other times it moves the
        // focus as usual.
        if (watched == edQuantidade && !edQuantidade->isReadOnly() && (enter || tecla == Qt::Key_Tab)) {
            // a refused quantity keeps the cursor in its field, with the reason
            if (ComNumerosDigitados([this] { quantidadeF12_ = int(edQuantidade->value()); }))
                edCodigo->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPDV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts with an empty entry, the quantity locked until F12 and the cursor in the
    // code field, where reading a code can begin at once.
    limpaEntrada();
    edQuantidade->setReadOnly(true);
    edCodigo->setFocus();
}

}  // namespace qvx::pdv
