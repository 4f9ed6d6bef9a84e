/*
 * Gathers the items of several tabs on one screen, where they can be added to, removed,
 * transferred, billed, closed or joined into one sale. The state is venda_principal, the sale the
 * actions work on, and cdsVendaitem, the lines of that tab followed by those of the tabs added to
 * it. CarregaComanda starts the buffer, JuntaComanda appends to it in memory only, and GravarVenda
 * has the join written to the database. Whatever changes the buffer ends in Mostra, which derives
 * buttons, list and totals from it. Actions that change the sale's items in the database finish
 * with RecarregaVenda, which rebuilds the buffer from the main tab.
 */
#include "restaurant/fechamento/frm_juncaoefechamentocomanda.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/brformat.h"
#include "platform/prompt.h"
#include "restaurant/itens/juncao_vendas.h"
#include "restaurant/itens/lote_itens.h"
#include "sales/servicos_restaurante.h"
#include "sales/venda.h"
#include "shell/db/connection.h"
#include "shell/modal_dialog.h"
#include "shell/printing/empresa_cupom_pos.h"
#include "shell/printing/frm_visualiza_relatorio_texto.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/permissoes.h"

namespace qvx::restaurante {
namespace {

const QString kSemItens = QStringLiteral("Esta venda não possui itens!");
const QString kLugarCaixaJuncao = QStringLiteral("CAIXA");

QString reais(double valor) { return QStringLiteral("R$ ") + br::formatFloat(QStringLiteral("0.00"), valor); }

// Used for the group rows of the list and also for the descriptions passed to JuntaVendas, so both
// name a tab alike.
QString rotuloComanda(int numero) { return QStringLiteral("COMANDA %1").arg(numero); }

}  // namespace

ConfigJuncao ConfigJuncao::doTerminal()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    ConfigJuncao c;
    c.b_taxa_adicional_comanda = LerBooleanConfig(QStringLiteral("TAXAADICIONALCOMANDA"), arquivo, false);
    c.b_agrupar_itens_iguais = LerBooleanConfig(QStringLiteral("CKAGRUPARITENSIGUAISCOMANDA"), arquivo, false);
    c.b_exige_senha_cancelamento_item_comanda =
        LerBooleanConfig(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENSCOMANDA"), arquivo, false);
    c.mensagem_taxa_cupom = LerStringConfig(QStringLiteral("EDMENSAGEMTXSERVICOCOMANDA"), arquivo, {});
    // The bill's width comes from the printer profile of the same place the bill is later shown
    // for, passed through ColunasConta.
    c.numero_colunas_impressora = ColunasConta(ColunasPerfilImpressora(kLugarCaixaJuncao));
    return c;
}

// Gives nullptr when the user lacks the permission or the cash desk check fails, so the caller has
// to test the result. The cash desk is checked only once the permission has passed.
TfrmJuncaoefechamentocomanda* TfrmJuncaoefechamentocomanda::Create(QWidget* owner)
{
    if (!VerificaPermissaoAcesso(PermissaoUsuarioLogado(QStringLiteral("b_acesso_venda_comanda"))) ||
        !VerificaCaixaAberto())
        return nullptr;
    return new TfrmJuncaoefechamentocomanda(owner, ConfigJuncao::doTerminal());
}

TfrmJuncaoefechamentocomanda::TfrmJuncaoefechamentocomanda(QWidget* owner, const ConfigJuncao& cfg)
    : TfrmModelo(owner), config(cfg)
{
    setObjectName(QStringLiteral("frmJuncaoefechamentocomanda"));
    setWindowTitle(QStringLiteral("JUNÇÃO DE COMANDAS"));
    resize(1000, 700);

    auto* principal = new QVBoxLayout(pnPrincipal);
    auto* numeros = new QGridLayout;
    const auto edicao = [&](const QString& nome, const QString& rotulo, int linha) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        // The upper limit of nine digits stays below the largest int, so the later toInt cannot
        // overflow.
        e->setValidator(new QIntValidator(1, 999999999, e));
        // The filter is what makes Enter load or join a tab; the edits have no signal connected.
        e->installEventFilter(this);
        auto* l = new QLabel(rotulo, pnPrincipal);
        l->setBuddy(e);
        numeros->addWidget(l, linha, 0);
        numeros->addWidget(e, linha, 1);
        return e;
    };
    edComanda = edicao(QStringLiteral("edComanda"), QStringLiteral("Comanda:"), 0);
    edComandaJuntar = edicao(QStringLiteral("edComandaJuntar"), QStringLiteral("Juntar comanda:"), 1);
    numeros->setColumnStretch(2, 1);
    principal->addLayout(numeros);

    grItens = new QTreeWidget(pnPrincipal);
    grItens->setObjectName(QStringLiteral("grItens"));
    grItens->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                              QStringLiteral("Qtde."), QStringLiteral("Valor"), QStringLiteral("Desconto"),
                              QStringLiteral("Total"), QStringLiteral("Garçom")});
    grItens->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    grItens->setRootIsDecorated(false);
    principal->addWidget(grItens, 1);

    auto* totais = new QHBoxLayout;
    const auto total = [&](const QString& nome, const QString& rotulo) {
        totais->addWidget(new QLabel(rotulo, pnPrincipal));
        auto* l = new QLabel(reais(0), pnPrincipal);
        l->setObjectName(nome);
        totais->addWidget(l);
        totais->addSpacing(20);
        return l;
    };
    lbProdutos = total(QStringLiteral("lbProdutos"), QStringLiteral("PRODUTOS:"));
    lbServicos = total(QStringLiteral("lbServicos"), QStringLiteral("SERVIÇOS:"));
    lbDescontos = total(QStringLiteral("lbDescontos"), QStringLiteral("DESCONTOS:"));
    lbTotal = total(QStringLiteral("lbTotal"), QStringLiteral("TOTAL:"));
    totais->addStretch();
    principal->addLayout(totais);

    auto* botoes = new QGridLayout;
    int n = 0;
    // Creates a button, connects its action and enters its key in teclas_, where keyPressEvent
    // looks it up. The counter n places the buttons four to a row: the seventh has n = 6 and lands
    // in row 1, column 2.
    const auto botao = [&](const QString& nome, const QString& texto, Qt::Key tecla, void (TfrmJuncaoefechamentocomanda::*acao)()) {
        auto* b = new QPushButton(texto, pnPrincipal);
        b->setObjectName(nome);
        // Keeps Enter from pressing a button of the dialog while the operator types a tab number.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, acao);
        // Qt::Key_unknown stands for a button without a shortcut, as SAIR is. It must stay out of
        // the map, or a key Qt cannot identify would press it.
        if (tecla != Qt::Key_unknown)
            teclas_.insert(tecla, b);
        botoes->addWidget(b, n / 4, n % 4);
        ++n;
        return b;
    };
    btPesquisaproduto = botao(QStringLiteral("AcPesquisaproduto"), QStringLiteral("PESQUISAR PRODUTO (F2)"), Qt::Key_F2,
                              &TfrmJuncaoefechamentocomanda::PesquisaProduto);
    btExcluiritem = botao(QStringLiteral("acExcluiritem"), QStringLiteral("EXCLUIR PRODUTOS (F3)"), Qt::Key_F3,
                          &TfrmJuncaoefechamentocomanda::ExcluirItem);
    btTransferenciaproduto = botao(QStringLiteral("AcTransferenciaproduto"),
                                   QStringLiteral("TRANSFERÊNCIA DE PRODUTOS (F4)"), Qt::Key_F4,
                                   &TfrmJuncaoefechamentocomanda::Transferencia);
    btSolicitacaoconta = botao(QStringLiteral("acSolicitacaoconta"), QStringLiteral("SOLICITAÇÃO DE CONTA (F5)"),
                               Qt::Key_F5, &TfrmJuncaoefechamentocomanda::SolicitacaoConta);
    btFecharconta = botao(QStringLiteral("acFecharconta"), QStringLiteral("FECHAR CONTA (F6)"), Qt::Key_F6,
                          &TfrmJuncaoefechamentocomanda::FecharConta);
    btGravarVenda = botao(QStringLiteral("acGravarVenda"), QStringLiteral("SALVAR VENDA (F7)"), Qt::Key_F7,
                          &TfrmJuncaoefechamentocomanda::GravarVenda);
    btSair = botao(QStringLiteral("acSair"), QStringLiteral("SAIR"), Qt::Key_unknown,
                   &TfrmJuncaoefechamentocomanda::reject);
    principal->addLayout(botoes);
    pnBotoes->hide();

    // Run with an empty buffer to set the first button states and totals. It needs all the
    // buttons, labels and the list, so it comes last.
    Mostra();
    edComanda->setFocus();
}

void TfrmJuncaoefechamentocomanda::keyPressEvent(QKeyEvent* event)
{
    // The key of a disabled button is swallowed without effect, so shortcuts obey the states set
    // by Mostra just as the mouse does.
    if (QPushButton* b = teclas_.value(event->key())) {
        if (b->isEnabled())
            b->click();
        return;
    }
    TfrmModelo::keyPressEvent(event);
}

bool TfrmJuncaoefechamentocomanda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == edComanda) {
                CarregaComanda();
                // Returning true stops Enter here; otherwise it would go on to the edit and
                // perhaps to the dialog.
                return true;
            }
            if (watched == edComandaJuntar) {
                JuntaComanda();
                return true;
            }
        }
    }
    return TfrmModelo::eventFilter(watched, event);
}

void TfrmJuncaoefechamentocomanda::CarregaComanda()
{
    if (edComanda->text().trimmed().isEmpty())
        return;
    // Queried before any question is asked, so a tab without lines leaves the loaded sale
    // untouched.
    const QList<LinhaComanda> linhas = qrConsultacomanda(edComanda->text().toInt());
    if (linhas.isEmpty()) {
        informar(QStringLiteral("Essa comanda não possui consumo!"), kTituloAtencao);
        edComanda->clear();
        edComanda->setFocus();
        return;
    }
    if (venda_principal > 0) {
        // Compares sale ids and not the typed number. Only the main sale is tested, so typing a
        // tab that was merely joined leads to the question below.
        if (linhas.first().id_venda == venda_principal) {
            avisar(QStringLiteral("Comanda já informada!"), QStringLiteral("Alerta"));
            return;
        }
        if (!perguntarSimNao(
                QStringLiteral("Já existe uma venda ativa! Gostaria de de carregar a comanda informada?")))
            return;
    }
    // The sale id and the lines are replaced together. Agreeing to the question therefore also
    // drops the tabs that had been joined to the former sale.
    venda_principal = linhas.first().id_venda;
    cdsVendaitem = linhas;
    Mostra();
}

void TfrmJuncaoefechamentocomanda::JuntaComanda()
{
    if (edComandaJuntar->text().trimmed().isEmpty())
        return;
    if (venda_principal <= 0) {
        prompt().show(QStringLiteral("POR FAVOR INFORME A COMANDA ANTES DE JUNTAR ,"), QStringLiteral("ALERTA"),
                      PromptIcon::Pergunta);
        edComanda->clear();
        edComanda->setFocus();
        return;
    }
    const QList<LinhaComanda> linhas = qrConsultacomanda(edComandaJuntar->text().toInt());
    if (linhas.isEmpty()) {
        avisar(QStringLiteral("ESSA COMANDA NÃO POSSUI CONSUMO!"), QStringLiteral("ALERTA"));
        edComandaJuntar->clear();
        edComandaJuntar->setFocus();
        return;
    }
    // Looks through every sale in the buffer, main and joined, so the same tab cannot be added and
    // totalled twice.
    if (VendasDoBuffer(cdsVendaitem).contains(linhas.first().id_venda)) {
        avisar(QStringLiteral("COMANDA JÁ SELECIONADA"), QStringLiteral("ALERTA"));
        edComandaJuntar->clear();
        edComandaJuntar->setFocus();
        return;
    }
    // Changes the memory buffer only. The joined tab keeps its own sale in the database until
    // GravarVenda, and venda_principal stays the same.
    cdsVendaitem.append(linhas);
    edComandaJuntar->clear();
    Mostra();
}

void TfrmJuncaoefechamentocomanda::LimpaTela()
{
    venda_principal = 0;
    cdsVendaitem.clear();
    edComanda->clear();
    edComandaJuntar->clear();
    Mostra();
}

// Rebuilds the screen from the database through the main sale's tab number. Only that tab is
// loaded again, so joined tabs that were not saved leave the buffer.
void TfrmJuncaoefechamentocomanda::RecarregaVenda()
{
    int comanda = 0;
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select ven_026 from venda where ven_001 = :venda and emp_001 = :emp"),
        {{QStringLiteral("venda"), venda_principal}, {QStringLiteral("emp"), RecProj.iEmp}});
    if (r.rowCount())
        comanda = r.value(0, 0).toInt();
    // A missing row and a tab number of 0 both end here, with the screen left as it was.
    if (comanda <= 0) {
        avisar(QStringLiteral("Não foi possível carregar essa venda!"));
        return;
    }
    // The number was read first because this sets venda_principal to 0. That zero also lets
    // CarregaComanda load without its "already loaded" and "replace" questions. If the tab has no
    // lines left, the screen stays empty after the message.
    LimpaTela();
    edComanda->setText(QString::number(comanda));
    CarregaComanda();
}

// Redraws everything from venda_principal and cdsVendaitem and keeps nothing of the former list,
// so it can be called after any change of the two.
void TfrmJuncaoefechamentocomanda::Mostra()
{
    const EstadoAcoesJuncao e = EstadoAcoes(venda_principal, cdsVendaitem);
    btPesquisaproduto->setEnabled(e.pesquisaProduto);
    btExcluiritem->setEnabled(e.excluirItem);
    btTransferenciaproduto->setEnabled(e.transferencia);
    btSolicitacaoconta->setEnabled(e.solicitacaoConta);
    btFecharconta->setEnabled(e.fecharConta);
    btGravarVenda->setEnabled(e.gravarVenda);

    grItens->clear();
    const QList<LinhaComanda> linhas = LinhasVisiveis(cdsVendaitem);
    QTreeWidgetItem* grupo = nullptr;
    double soma = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaComanda& l = linhas[i];
        // `!grupo` is tested first and is true on the first pass, which keeps linhas[i - 1] from
        // being read at i = 0. A group starts whenever the tab number changes, so the lines of one
        // tab have to stand together.
        if (!grupo || linhas[i - 1].numero_comanda != l.numero_comanda) {
            grupo = new QTreeWidgetItem(grItens, {rotuloComanda(l.numero_comanda)});
            grupo->setFirstColumnSpanned(false);
            grupo->setExpanded(true);
            soma = 0;
        }
        soma += l.valor_total;
        // The group total is rewritten with every line: lines of 10 and 5 show 10 and then 15, and
        // the last value remains.
        grupo->setText(6, reais(soma));
        // The parent given in the constructor owns the row, and grItens->clear() deletes it at the
        // next redraw.
        new QTreeWidgetItem(grupo, {QString::number(l.id_vendaitem), l.codigo_material, l.descricao_produto,
                                    br::formatFloat(QStringLiteral("0.000"), l.quantidade),
                                    br::formatFloat(QStringLiteral("0.00"), l.valor_unitario),
                                    br::formatFloat(QStringLiteral("0.00"), l.desconto),
                                    br::formatFloat(QStringLiteral("0.00"), l.valor_total), l.nome_garcom});
    }
    grItens->expandAll();

    // Worked out from the whole buffer and not from the visible lines, with the service charge
    // setting of the terminal.
    const TotaisJuncao t = TotaisComandas(cdsVendaitem, config.b_taxa_adicional_comanda);
    lbProdutos->setText(reais(t.produtos));
    lbServicos->setText(reais(t.servicos));
    lbDescontos->setText(reais(t.descontos));
    lbTotal->setText(reais(t.total));
}

// True means the operator has already been warned, so the actions simply return. Lines that
// LinhasVisiveis leaves out do not count as items.
bool TfrmJuncaoefechamentocomanda::semItens()
{
    if (!LinhasVisiveis(cdsVendaitem).isEmpty())
        return false;
    avisar(kSemItens);
    return true;
}

void TfrmJuncaoefechamentocomanda::PesquisaProduto()
{
    if (venda_principal <= 0) {
        avisar(QStringLiteral("Venda não carregada!"));
        return;
    }
    LoteItens lote;
    lote.id_venda = venda_principal;
    lote.id_garcom = RecProj.iUsuario;
    lote.agrupar_itens_iguais = config.b_agrupar_itens_iguais;
    // The screen is opened by its registered name, so its class is not known here. The callback
    // asks whether the dialog offers ItensInseridos and takes the items and options from it; if it
    // does not, the batch stays empty and nothing is written.
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmVendaTouchInsercao"), this,
        {{QStringLiteral("id_venda"), venda_principal}, {QStringLiteral("id_garcom"), RecProj.iUsuario}}, {},
        [&](QDialog& d) {
            if (const auto* inseridos = dynamic_cast<const ItensInseridos*>(&d)) {
                lote.itens = inseridos->cdsItensInseridos();
                lote.opcionais = inseridos->cdsOpcionaisInseridos();
            }
        });
    const bool confirmado = r && *r == QDialog::Accepted;
    // An empty result, a cancelled screen and a confirmed one without items all leave the sale as
    // it is.
    if (!confirmado || lote.itens.isEmpty())
        return;
    // Written first and then reloaded, so the list shows the lines as the database holds them.
    GravaLoteItens(lote);
    RecarregaVenda();
}

void TfrmJuncaoefechamentocomanda::ExcluirItem()
{
    if (semItens())
        return;
    // Starts as the logged-in user, and is the user the items dialog receives. The password step
    // runs only when the terminal's setting asks for it.
    int usuario = RecProj.iUsuario;
    if (config.b_exige_senha_cancelamento_item_comanda &&
        !ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario, this))
        return;
    AbreItensAcoes(this, {venda_principal, usuario, 3, false, false});
    // The total is updated and the list reloaded however the dialog ended. Only the main sale is
    // opened there, not the joined ones.
    AtualizaTotalVenda(venda_principal);
    RecarregaVenda();
}

void TfrmJuncaoefechamentocomanda::Transferencia()
{
    if (semItens())
        return;
    int usuario = 0;
    // A transfer asks for the password every time, whereas removing items depends on a setting.
    if (!ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_item"), usuario, this))
        return;
    int destino = 0;
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmTransferenciaitem"), this, {{QStringLiteral("id_venda"), venda_principal}}, {},
        [&](QDialog& d) { destino = d.property("id_venda_destino").toInt(); });
    if (!r || *r != QDialog::Accepted)
        return;
    // Items leave one sale and enter another, so both totals are brought up to date before the
    // reload.
    AtualizaTotalVenda(venda_principal);
    if (destino > 0)
        AtualizaTotalVenda(destino);
    RecarregaVenda();
}

QString TfrmJuncaoefechamentocomanda::TextoConta() const
{
    // Covers the whole buffer, so tabs joined on screen but not yet saved are part of the text.
    return TextoContaComandas(cdsVendaitem, TotaisComandas(cdsVendaitem, config.b_taxa_adicional_comanda),
                              CarregaEmpresaCupomPOS(db::mainConnection(), RecProj.iEmp),
                              config.numero_colunas_impressora, config.mensagem_taxa_cupom, AmbienteCupomPOS().versao);
}

void TfrmJuncaoefechamentocomanda::SolicitacaoConta()
{
    if (semItens())
        return;
    // Shows the text for the place CAIXA. Nothing is written to the sales here.
    TfrmVisualizaRelatorioTexto visualizacao(this, kLugarCaixaJuncao, TextoConta());
    executarModal(visualizacao);
}

void TfrmJuncaoefechamentocomanda::FecharConta()
{
    if (semItens())
        return;
    // The sale's total is updated first, so the closing screen opens on current figures. That
    // screen receives the id of the main sale only.
    AtualizaTotalVenda(venda_principal);
    const std::optional<int> r = ScreenRegistry::instance().open(
        QStringLiteral("TfrmControleMesaFechamento"), this,
        {{QStringLiteral("id_venda"), venda_principal}, {QStringLiteral("touch"), true}});
    // Only an accepted closing empties the screen; after a cancelled one the buffer stays and the
    // operator can go on.
    if (r && *r == QDialog::Accepted)
        LimpaTela();
}

// Takes the tab number from the first line of that sale and gives an empty text when the buffer
// has none.
QString TfrmJuncaoefechamentocomanda::descricaoComanda(int id_venda) const
{
    for (const LinhaComanda& l : cdsVendaitem)
        if (l.id_venda == id_venda)
            return rotuloComanda(l.numero_comanda);
    return {};
}

void TfrmJuncaoefechamentocomanda::GravarVenda()
{
    if (venda_principal <= 0 || !perguntarSimNao(QStringLiteral("Deseja gravar esta venda?")))
        return;
    QList<VendaJuncao> juntadas;
    // Leaves the main sale out, because it is the target of the join. With sales 10, 12 and 15 in
    // the buffer and 10 as the main one, 12 and 15 are handed over.
    for (int venda : VendasDoBuffer(cdsVendaitem))
        if (venda != venda_principal)
            juntadas.append({venda, descricaoComanda(venda)});
    const ResultadoJuncao r =
        JuntaVendas({venda_principal, descricaoComanda(venda_principal)}, juntadas, QStringLiteral("C"));
    // A refused join is told to the operator, and the reload follows in either case, so the screen
    // returns to what the database holds for the main tab.
    if (!r.gravada)
        avisar(r.mensagem);
    RecarregaVenda();
}

void TfrmJuncaoefechamentocomanda::reject()
{
    // Asks whenever a sale is loaded, even if nothing was changed, because no record of changes is
    // kept. With no sale loaded it closes at once.
    if (venda_principal > 0 &&
        !perguntarSimNao(QStringLiteral("Deseja mesmo sair? Todas as alterações não salvas serão perdidas!")))
        return;
    TfrmModelo::reject();
}

}  // namespace qvx::restaurante
