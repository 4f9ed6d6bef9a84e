/*
 * Describes the ribbon as data: a list of tabs, and a flat list of commands that each carry a tab,
 * a group, a caption, a name of their own and what to open with which arguments. buildCommands
 * fills the command list with the help of the caption constants and the small argument helpers,
 * and ribbonCommands keeps the result, so that work is done once. ribbonTabs keeps the tab list in
 * the same way. The lists are tied by the tab caption alone, which both take from the same
 * constants. Nothing is drawn or opened here.
 */
#include "shell/mainwindow/ribbon_commands.h"

namespace qvx {
namespace {

using K = RibbonCommand::Kind;

// A tab caption doubles as the key between a command and its tab, so each is written once and used
// in both lists; a caption typed again by hand could differ by a space and leave its commands
// without a tab. These strings are built during static initialisation, so the two public functions
// must not be called from another file's static initialiser: they could copy strings that do not
// exist yet and keep them for good.
const QString kVendas = kAbaVendas;
const QString kCadastros = QStringLiteral("2 - Cadastros");
const QString kEstoque = QStringLiteral("3 - Estoque");
const QString kCaixa = QStringLiteral("4 - Caixa Atual");
const QString kFinanceiro = QStringLiteral("5 - Financeiro");
const QString kRelatorios = kAbaRelatorios;
// The accented captions become UTF-16 at compile time, so the compiler must read this source in
// the encoding it is saved in, or the ribbon shows garbled text.
const QString kParametros = QStringLiteral("7 - Parâmetros");

// Builds a one-entry argument set: relatorio(6) gives the key "relatorio" with the value 6. The
// number has meaning only together with the screen it is sent to: 0 is the best-selling products
// in TfrmRelatorioVendas but the current stock in TfrmRelatorioEstoque.
ScreenArgs relatorio(int numero) { return {{QStringLiteral("relatorio"), numero}}; }
ScreenArgs modo(const QString& m) { return {{QStringLiteral("modo"), m}}; }

// Returns the whole command list by value; ribbonCommands calls it once and stores the result. A
// new command needs only a new entry here, placed among those of its tab and group, with a name no
// other entry uses. Captions cannot serve as that identity: "Mesas" appears both as btVendaMesas
// and as btCadMesas.
QList<RibbonCommand> buildCommands()
{
    // Group captions are held in locals so that all the entries of a group carry the identical
    // text. Copying a QString shares its data, so repeating one across many entries does not
    // duplicate the characters.
    const QString venda = QStringLiteral("Venda");
    const QString cupons = QStringLiteral("Cupons / Cancelamentos");
    const QString produtos = QStringLiteral("Produtos / Complementos");
    const QString pagamento = QStringLiteral("Pagamento / Contas");
    const QString geral = QStringLiteral("Geral");
    const QString ajustes = QStringLiteral("Ajustes de estoque");
    const QString situacao = QStringLiteral("Situação do caixa");
    const QString contas = QStringLiteral("Contas");
    // The trailing underscore matters: a local called relatorio would hide the relatorio() helper,
    // and the calls to it in the list below would no longer compile.
    const QString relatorio_ = QStringLiteral("Relatório");
    // Like financeiro and cadastros below, this is a group inside the reports tab, not the tab of
    // similar name; kVendas, kFinanceiro and kCadastros are the tabs.
    const QString vendas = QStringLiteral("Vendas");
    const QString financeiro = QStringLiteral("Financeiro");
    const QString diversos = QStringLiteral("Diversos");
    const QString cadastros = QStringLiteral("Cadastros");
    const QString configuracoes = QStringLiteral("CONFIGURAÇÕES");
    // A second level of caption, given as the last field of an entry. Four report commands of the
    // financeiro group share this one, while the other three in that group leave the field out.
    const QString maisRelatorios = QStringLiteral("Mais relatórios");
    // Shared by the two scale exports, which also have the same target and differ only in the
    // "fabricante" argument, T or F.
    const QString balancas = QStringLiteral("Exportação para balanças");
    const QString tfrmRelatorioVendas = QStringLiteral("TfrmRelatorioVendas");
    const QString tfrmRelatorioEstoque = QStringLiteral("TfrmRelatorioEstoque");

    // Fields go by position: tab, group, caption, name, screen, arguments, kind, second-level
    // caption. The leading ones are all strings, so swapping two still compiles, and a misspelt
    // screen name is not caught by the compiler either. Trailing fields may be left out, but one
    // in the middle may not: the counter sale writes empty arguments to reach its kind, and the
    // report commands with a second-level caption spell out K::Screen to reach that. The exit
    // command has neither screen nor arguments, so its kind must be checked before its screen is
    // used.
    return {
        {kVendas, venda, QStringLiteral("PDV"), QStringLiteral("btVendaPDV"), QStringLiteral("TfrmPDV")},
        {kVendas, venda, QStringLiteral("Mesas"), QStringLiteral("btVendaMesas"), QStringLiteral("TfrmControleMesa"),
         {{QStringLiteral("tipo"), QStringLiteral("M")}}},
        {kVendas, venda, QStringLiteral("Comanda"), QStringLiteral("btVendaComanda"),
         QStringLiteral("TfrmControleMesa"), {{QStringLiteral("tipo"), QStringLiteral("C")}}},
        {kVendas, venda, QStringLiteral("Delivery"), QStringLiteral("btVendaDelivery"),
         QStringLiteral("TfrmControleDelivery")},
        {kVendas, venda, QStringLiteral("NFe"), QStringLiteral("btVendaNFe"),
         QStringLiteral("TfrmControleNotaFiscalSaida")},
        {kVendas, venda, QStringLiteral("Balcão"), QStringLiteral("btVendaBalcao"), kTelaVendaBalcao, {},
         K::CounterSale},
        {kVendas, venda, QStringLiteral("Orçamento"), QStringLiteral("btVendaOrcamento"),
         QStringLiteral("TfrmOrcamento"), {{QStringLiteral("id_orcamento"), 0}}},
        {kVendas, venda, QStringLiteral("Touch"), QStringLiteral("btVendaTouch"), QStringLiteral("TfrmVendaTouch")},
        {kVendas, venda, QStringLiteral("Fechamento contas"), QStringLiteral("btVendaFechamentoContas"),
         QStringLiteral("TfrmJuncaoefechamentocomanda")},
        {kVendas, venda, QStringLiteral("Monitor de preparo"), QStringLiteral("btVendaMonitorPreparo"),
         QStringLiteral("TfrmMonitorpreparo"), {{QStringLiteral("tipo_exibicao"), 1}}},
        {kVendas, venda, QStringLiteral("Monitor de entrega"), QStringLiteral("btVendaMonitorEntrega"),
         QStringLiteral("TfrmMonitorpreparo"), {{QStringLiteral("tipo_exibicao"), 2}}},
        {kVendas, cupons, QStringLiteral("Notas Emitidas"), QStringLiteral("btNotasEmitidas"),
         QStringLiteral("TfrmConsVendaSAT")},
        {kVendas, cupons, QStringLiteral("Cancelar cupom"), QStringLiteral("btCancelarCupom"),
         QStringLiteral("TfrmReimpressaoCupom"), modo(QStringLiteral("C"))},
        {kVendas, cupons, QStringLiteral("Devolução de venda"), QStringLiteral("btDevolucaoVenda"),
         QStringLiteral("TfrmControleDevolucaoConsultaVenda"), {{QStringLiteral("devolucao_na_venda"), false}}},
        {kVendas, cupons, QStringLiteral("Reimprimir cupom"), QStringLiteral("btReimprimirCupom"),
         QStringLiteral("TfrmReimpressaoCupom"), modo(QStringLiteral("I"))},

        {kCadastros, produtos, QStringLiteral("Produtos"), QStringLiteral("btCadProdutos"),
         QStringLiteral("TfrmConsProduto")},
        {kCadastros, produtos, QStringLiteral("Categorias"), QStringLiteral("btCadCategorias"),
         QStringLiteral("TfrmConsCategoria")},
        {kCadastros, produtos, QStringLiteral("Ingredientes"), QStringLiteral("btCadIngredientes"),
         QStringLiteral("TfrmConsComposicao")},
        {kCadastros, produtos, QStringLiteral("Opcionais"), QStringLiteral("btCadOpcionais"),
         QStringLiteral("TfrmConsOpcionais")},
        {kCadastros, produtos, QStringLiteral("Mesas"), QStringLiteral("btCadMesas"), QStringLiteral("TfrmDetalhemesa")},
        {kCadastros, produtos, QStringLiteral("NCM"), QStringLiteral("btCadNCM"), QStringLiteral("TfrmDetalhencm")},
        {kCadastros, produtos, QStringLiteral("Unidades"), QStringLiteral("btCadUnidades"),
         QStringLiteral("TfrmConsUnidade")},
        {kCadastros, pagamento, QStringLiteral("Formas de pagamentos"), QStringLiteral("btCadFormasPagamento"),
         QStringLiteral("TfrmConsFormaPgto")},
        {kCadastros, pagamento, QStringLiteral("Condições de pagamentos"), QStringLiteral("btCadCondicoesPagamento"),
         QStringLiteral("TfrmConsCondicaoPagamento")},
        {kCadastros, pagamento, QStringLiteral("Conta corrente"), QStringLiteral("btCadContaCorrente"),
         QStringLiteral("TfrmConsContaCorrente")},
        {kCadastros, pagamento, QStringLiteral("Contas"), QStringLiteral("btCadContas"), QStringLiteral("TfrmConsConta")},
        {kCadastros, geral, QStringLiteral("Clientes"), QStringLiteral("btCadClientes"),
         QStringLiteral("TfrmConsCliente")},
        {kCadastros, geral, QStringLiteral("Usuários"), QStringLiteral("btCadUsuarios"),
         QStringLiteral("TfrmConsUsuarios")},
        {kCadastros, geral, QStringLiteral("Fornecedores"), QStringLiteral("btCadFornecedores"),
         QStringLiteral("TfrmConsFornecedor")},
        {kCadastros, geral, QStringLiteral("Bairros"), QStringLiteral("btCadBairros"), QStringLiteral("TfrmConsBairro")},
        {kCadastros, geral, QStringLiteral("Cidades"), QStringLiteral("btCadCidades"), QStringLiteral("TfrmConsCidade")},
        {kCadastros, geral, QStringLiteral("Setor de estoque"), QStringLiteral("btCadSetorEstoque"),
         QStringLiteral("TfrmConsSetor")},

        {kEstoque, ajustes, QStringLiteral("Estoque atual"), QStringLiteral("btEstoqueAtual"), tfrmRelatorioEstoque,
         relatorio(0)},
        {kEstoque, ajustes, QStringLiteral("Movimentação Estoque  "), QStringLiteral("btMovimentacaoEstoque"),
         QStringLiteral("TfrmMovimentoEstoque"), {{QStringLiteral("id_item"), 0}, {QStringLiteral("tipo"), QStringLiteral("M")}}},
        {kEstoque, ajustes, QStringLiteral("Estoque Mínimo"), QStringLiteral("btEstoqueMinimo"), tfrmRelatorioEstoque,
         relatorio(6)},
        {kEstoque, ajustes, QStringLiteral("Reajuste Preços"), QStringLiteral("btReajustePrecos"),
         QStringLiteral("TfrmProdutoReajustePreco")},
        {kEstoque, ajustes, QStringLiteral("NFE de entrada"), QStringLiteral("btNFeEntrada"),
         QStringLiteral("TfrmControleNotaFiscalEntrada")},
        {kEstoque, ajustes, QStringLiteral("Transferência de estoque"), QStringLiteral("btTransferenciaEstoque"),
         QStringLiteral("TfrmTransferenciaestoque")},
        {kEstoque, ajustes, QStringLiteral("Ajuste de estoque"), QStringLiteral("btAjusteEstoque"),
         QStringLiteral("TfrmAjusteestoque")},

        {kCaixa, situacao, QStringLiteral("Caixa atual"), QStringLiteral("btCaixaAtual"), kTelaCaixaStatus},
        {kCaixa, situacao, QStringLiteral("Abertura de caixa"), QStringLiteral("btAberturaCaixa"),
         kTelaCaixaAberturaFechamento, modo(QStringLiteral("A"))},
        {kCaixa, situacao, QStringLiteral("Fechamento de caixa"), QStringLiteral("btFechamentoCaixa"),
         kTelaCaixaAberturaFechamento, modo(QStringLiteral("F"))},
        {kCaixa, situacao, QStringLiteral("Suprimento (Entrada)"), QStringLiteral("btSuprimentoCaixa"),
         QStringLiteral("TfrmCaixaLancaMovimento"), modo(QStringLiteral("E"))},
        {kCaixa, situacao, QStringLiteral("Sangria (Saída)"), QStringLiteral("btSangriaCaixa"),
         QStringLiteral("TfrmCaixaLancaMovimento"), modo(QStringLiteral("S"))},

        {kFinanceiro, contas, QStringLiteral("Contas a pagar"), QStringLiteral("btContasPagar"),
         QStringLiteral("TfrmControleContasPagar")},
        {kFinanceiro, contas, QStringLiteral("Contas a receber"), QStringLiteral("btContasReceber"),
         QStringLiteral("TfrmControleContasReceberFiado")},
        {kFinanceiro, relatorio_, QStringLiteral("Relatório de contas a pagar"),
         QStringLiteral("btRelatorioContasPagar"), QStringLiteral("TfrmControleContasPagar")},

        {kRelatorios, vendas, QStringLiteral("Produtos cancelados"), QStringLiteral("btRelProdutosCancelados"),
         tfrmRelatorioVendas, relatorio(2)},
        {kRelatorios, vendas, QStringLiteral("Produtos mais vendidos"), QStringLiteral("btRelProdutosMaisVendidos"),
         tfrmRelatorioVendas, relatorio(0)},
        {kRelatorios, vendas, QStringLiteral("Cupons fiscais emitidos"), QStringLiteral("btRelCuponsFiscais"),
         tfrmRelatorioVendas, relatorio(8)},
        {kRelatorios, vendas, QStringLiteral("Resumo financeiro"), QStringLiteral("btRelResumoFinanceiro"),
         tfrmRelatorioVendas, relatorio(19)},
        {kRelatorios, vendas, QStringLiteral("Resumo de vendas"), QStringLiteral("btRelResumoVendas"),
         tfrmRelatorioVendas, relatorio(1)},
        {kRelatorios, vendas, QStringLiteral("Sangria e suprimentos"), QStringLiteral("btRelSangriaSuprimentos"),
         tfrmRelatorioVendas, relatorio(21)},
        {kRelatorios, financeiro, QStringLiteral("Comissão dos garçons"), QStringLiteral("btRelComissaoGarcons"),
         tfrmRelatorioVendas, relatorio(12), K::Screen, maisRelatorios},
        {kRelatorios, financeiro, QStringLiteral("Comissão dos vendedores"), QStringLiteral("btRelComissaoVendedores"),
         tfrmRelatorioVendas, relatorio(13), K::Screen, maisRelatorios},
        {kRelatorios, financeiro, QStringLiteral("Histórico de pedidos"), QStringLiteral("btRelHistoricoPedidos"),
         QStringLiteral("TfrmRelatorioHistoricoVendasCliente"), {}, K::Screen, maisRelatorios},
        {kRelatorios, financeiro, QStringLiteral("Taxas e serviços"), QStringLiteral("btRelTaxasServicos"),
         tfrmRelatorioVendas, relatorio(4), K::Screen, maisRelatorios},
        {kRelatorios, financeiro, QStringLiteral("Curva ABC"), QStringLiteral("btRelCurvaABC"),
         QStringLiteral("TfrmRelatorioABC")},
        {kRelatorios, financeiro, QStringLiteral("Curva ABC de pagamentos"), QStringLiteral("btRelCurvaABCPagamentos"),
         QStringLiteral("TfrmRelatorioABCPagamentos")},
        {kRelatorios, financeiro, QStringLiteral("Movimentação de créditos de clientes"),
         QStringLiteral("btRelMovimentoContaCliente"), QStringLiteral("TfrmRelatorioMovimentoContaCliente")},
        {kRelatorios, diversos, QStringLiteral("Aniversariantes"), QStringLiteral("btRelAniversariantes"),
         QStringLiteral("TfrmRelatorioAniversariantes")},
        {kRelatorios, cadastros, QStringLiteral("Listagem Estoque"), QStringLiteral("btRelListagemEstoque"),
         tfrmRelatorioEstoque, relatorio(0)},

        {kParametros, configuracoes, QStringLiteral("Configurações gerais"), QStringLiteral("btConfiguracoesGerais"),
         QStringLiteral("TfrmConfiguracao"), {{QStringLiteral("empresa"), -1}}, K::Settings},
        {kParametros, configuracoes, QStringLiteral("Promoções de vendas"), QStringLiteral("btPromocoesVendas"),
         QStringLiteral("TfrmConsPromocao")},
        {kParametros, configuracoes, QStringLiteral("Toledo MGV6"), QStringLiteral("btExportarArquivoBalancaMGV6"),
         QStringLiteral("ExportaArquivoBalanca"), {{QStringLiteral("fabricante"), QStringLiteral("T")}}, K::Screen,
         balancas},
        {kParametros, configuracoes, QStringLiteral("Filizola Smart"), QStringLiteral("btExportarArquivoBalancaSmart"),
         QStringLiteral("ExportaArquivoBalanca"), {{QStringLiteral("fabricante"), QStringLiteral("F")}}, K::Screen,
         balancas},
        {kParametros, configuracoes, QStringLiteral("Realizar backup"), QStringLiteral("btRealizarBackup"),
         QStringLiteral("RealizarBackup")},
        {kParametros, configuracoes, QStringLiteral("Envio de documentos fiscais"),
         QStringLiteral("btEnvioDocumentosFiscais"), QStringLiteral("TfrmEnvioCFe")},
        {kParametros, configuracoes, QStringLiteral("Sair do sistema"), QStringLiteral("btSairSistema"), {}, {},
         K::Exit},
    };
}

}  // namespace

// Returns the tabs in ribbon order, each as an internal name and a caption. The reference stays
// valid until the program's static objects are destroyed, and the list is const, so callers cannot
// hide or rename a tab by changing it.
const QList<RibbonTab>& ribbonTabs()
{
    // The order written here is the order of the list; the digits in the captions are plain text
    // and sort nothing. The kAbaGraficos tab has no entry in buildCommands, so code that walks the
    // tabs must accept one without commands.
    static const QList<RibbonTab> tabs = {
        {QStringLiteral("tabVendas"), kVendas},
        {QStringLiteral("tabCadastros"), kCadastros},
        {QStringLiteral("tabEstoque"), kEstoque},
        {QStringLiteral("tabCaixaAtual"), kCaixa},
        {QStringLiteral("tabFinanceiro"), kFinanceiro},
        {QStringLiteral("tabRelatorios"), kRelatorios},
        {QStringLiteral("tabGraficos"), kAbaGraficos},
        {QStringLiteral("tabParametros"), kParametros},
    };
    return tabs;
}

// Returns the commands of all tabs in one list, in the order buildCommands writes them. To get the
// commands of one tab, compare their tab caption with that of the RibbonTab. Since the list never
// changes after it is built, a reference to one of its elements stays good as long as the list
// itself.
const QList<RibbonCommand>& ribbonCommands()
{
    // The static is initialised on the first call, and the language guarantees that this happens
    // once even if two threads arrive together. Later calls reuse the same list without building
    // any entry again.
    static const QList<RibbonCommand> commands = buildCommands();
    return commands;
}

}  // namespace qvx
