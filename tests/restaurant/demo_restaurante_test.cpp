// The demo data (db/demo, as the run script loads it) runs a restaurant: its tables on the
// touch map, a half-and-half of its two pizza flavours, its waiter, the demo customer's
// delivery fee, the payables account of imported invoices, the add-ons of the insertion
// screen, and the kitchen tickets, pre-bills and receipts printed into the files the run
// script sets the terminal up with. The README's first steps are followed on its screens
// key by key: the cash opening, the point of sale's receipt, the table, the touch counter's
// route and the supplier's invoice the run script signs for the demo.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "backoffice/contas/frm_contas_pagar_inclusao.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/fechamento/telas_fechamento.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/ribbon_commands.h"
#include "shell/printing/progresso_ao_lado.h"
#include "shell/screens/screen_registry.h"
#include "support/carga_na_tela.h"

#include "cozinha/passe_fila.h"
#include "platform/scope_guard.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "restaurant/toque/produtos_touch.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/toque/venda_touch.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/item_fracionado.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/configuracao/chaves_configuracao.h"
#include "shell/printing/configura_cozinha.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/impressao_ao_lado.h"
#include "support/impressoes_ao_lado.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/kit_touch.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

class DemoRestaurante : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Connection& banco = test::testConnection();
        // the demo's own company row, as the run script loads it over the schema
        test::empresasLimpas();
        test::execSql(QStringLiteral("truncate empresas restart identity cascade"));
        const QDir demo(QStringLiteral(QVX_SOURCE_DIR "/db/demo"));
        const QStringList arquivos = demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(arquivos.isEmpty());
        for (const QString& arquivo : arquivos)
            banco.execScript(QString::fromUtf8(test::readFile(demo.filePath(arquivo))));
    }

    // The file run.sh names after `opcao` ("$var/<name>"), as "var/<name>", which the README
    // must name too.
    static QString arquivoDoScript(const QString& opcao)
    {
        const QString script = QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/scripts/run.sh")));
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(opcao) + QStringLiteral(" --arquivo=\"\\$var/([^\"]+)\""))
                .match(script);
        EXPECT_TRUE(m.hasMatch()) << opcao.toStdString();
        const QString nome = QStringLiteral("var/") + m.captured(1);
        EXPECT_TRUE(QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/README.md")))
                        .contains(QLatin1Char('`') + nome + QLatin1Char('`')))
            << nome.toStdString();
        return nome;
    }

    // A table sale of the demo with its three items (2 X-SALADA, a cola, a large pizza), on table 1.
    static void vendaNaMesa(int id_venda)
    {
        test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, "
                                     "  dat_001_1) values (%1, 1, 'M', 8, 1, 1, localtimestamp(0))")
                          .arg(id_venda));
        LoteItens lote;
        lote.id_venda = id_venda;
        lote.id_garcom = test::inteiro(QStringLiteral("select usu_001 from usuarios where b_funcao_garcom"));
        ItemInserido lanche;
        lanche.nro_item = 1;
        lanche.id_material = 3;
        lanche.quantidade = 2;
        lanche.valor_unitario = 24.00;
        lanche.valor_total = 48.00;
        lanche.cod_impressora = 2;
        ItemInserido bebida;
        bebida.nro_item = 2;
        bebida.id_material = 1;
        bebida.quantidade = 1;
        bebida.valor_unitario = bebida.valor_total = 12.00;
        bebida.cod_impressora = 3;
        ItemInserido pizza;  // its size in its name: "PIZZA DE MUSSARELA (GRANDE)"
        pizza.nro_item = 3;
        pizza.id_material = 4;
        pizza.quantidade = 1;
        pizza.valor_unitario = pizza.valor_total = 52.00;
        pizza.tamanho = QStringLiteral("G");
        pizza.b_venda_tamanho = true;
        pizza.cod_impressora = 2;
        lote.itens = {lanche, bebida, pizza};
        ASSERT_TRUE(GravaLoteItens(lote));
    }

    // The run script's set-up of this terminal's cash desk printouts; the file's path.
    QString arquivoDoCaixa()
    {
        const QString nome = arquivoDoScript(kOpcaoConfigurarCaixa);
        EXPECT_TRUE(QDir(terminal_.base()).mkpath(QStringLiteral("var")));
        const QString arquivo = terminal_.path(nome);
        QString mensagens;
        QTextStream erros(&mensagens);
        EXPECT_EQ(configurarCaixa({QStringLiteral("quorvix"), kOpcaoConfigurarCaixa, QStringLiteral("--arquivo=") + arquivo},
                                  erros),
                  0)
            << mensagens.toStdString();
        return arquivo;
    }
    // The administrator the run script creates (every flag on), logged in.
    static void administradorLogado()
    {
        if (test::inteiro(QStringLiteral("select count(*) from usuarios where usu_003 = 'ADMIN'")) == 0)
            test::testConnection().execScript(
                QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/scripts/demo_administrador.sql")))
                    .replace(QStringLiteral(":'hash'"), QStringLiteral("'-'")));
        RecProj.iEmp = 1;
        RecProj.iUsuario = test::inteiro(QStringLiteral("select usu_001 from usuarios where usu_003 = 'ADMIN'"));
        RecProj.sUsuario = QStringLiteral("Administrador");
        RecProj.isUsuarioAdmin = true;  // its b_perfil_administrador
        RecProj.iIDCaixa = 0;
        RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;
    }
    static QString readme()
    {
        return QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/README.md"))).simplified();
    }
    static QString guia(const char* pagina)
    {
        return QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/docs/") + QLatin1String(pagina)))
            .simplified();
    }
    QString textos() { return prompt_->texts().join(QLatin1Char('|')); }
    // Whether `tecla` pressed in `campo` (the field with the cursor) reaches `acao` of the
    // screen `tela` rather than the field, which keeps its text; the action's work is held back.
    static void teclaChegaAAcao(QWidget& tela, QAction* acao, QLineEdit* campo, QKeyCombination tecla)
    {
        ASSERT_TRUE(acao);
        QObject::disconnect(acao, &QAction::triggered, &tela, nullptr);
        acao->setEnabled(true);  // as with an item or a closed table at hand
        campo->setFocus();
        campo->setCursorPosition(0);  // where a field's own Ctrl+D or Ctrl+K would change its text
        const QString antes = campo->text();
        QSignalSpy disparos(acao, &QAction::triggered);
        QTest::keyClick(campo, tecla.key(), tecla.keyboardModifiers());
        EXPECT_EQ(disparos.count(), 1) << acao->objectName().toStdString();
        EXPECT_EQ(campo->text(), antes) << acao->objectName().toStdString();
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
};

TEST_F(DemoRestaurante, TablesWaiterDeliveryFeeAndPayablesAccount)
{
    QStringList mesas;
    for (const LinhaMapaTouch& l : CarregaMapaTouch())
        if (l.id_mesa != 0)
            mesas << QStringLiteral("%1:%2").arg(l.nro_nome_mesa).arg(l.status);
    EXPECT_EQ(mesas.size(), 10);
    EXPECT_EQ(mesas.value(0), QStringLiteral("1:4"));
    EXPECT_EQ(test::texto(QStringLiteral("select ambiente1 from ambiente where id_empresa = 1 and id_ambiente is null")),
              QStringLiteral("SALÃO"));
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from mesa where emp_001 = 1 and ambiente = 1")), 10);
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from usuarios where b_funcao_garcom and sit_001 = 4")), 1);
    RecProj.iIDCaixa = 1;
    const PedidoEntrega entrega = CriaPedidoEntrega(1, false);
    EXPECT_EQ(test::texto(QStringLiteral("select concat_ws(':', cli_001, b_taxa_entrega, ven_008, ven_009) from venda "
                                         "where ven_001 = :v and emp_001 = 1"),
                          {{QStringLiteral("v"), entrega.id_venda}}),
              QStringLiteral("1:t:6.50:6.50"));
    EXPECT_EQ(test::texto(QStringLiteral("select c.descricao from empresas e join conta c "
                                         "  on c.id_conta = e.id_conta_padrao_cpagar_nfe and c.id_empresa = e.emp_001 "
                                         "where e.emp_001 = 1 and c.b_pagar")),
              QStringLiteral("FORNECEDORES"));
}

TEST_F(DemoRestaurante, AHalfAndHalfOfTheTwoPizzaFlavoursIsAccepted)
{
    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                 "values (1, 1, 'M', 8, 1, 1)"));
    QList<ParteItemFracionado> partes;
    const db::Result pizzas = test::testConnection().exec(QStringLiteral(
        "select m.mat_001, m.mat_003, m.valor_tam_g, m.cat_001, m.mat_021 from materiais m join categoria c "
        "  on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
        "where m.emp_001 = 1 and c.cat_002 = 'PIZZAS' and m.b_venda_tamanho order by m.mat_001"));
    ASSERT_EQ(pizzas.rowCount(), 2);
    for (int i = 0; i < pizzas.rowCount(); ++i) {
        const int id = pizzas.value(i, 0).toInt();
        ASSERT_EQ(RecusaNovaParte(partes, id), QString()) << id;
        ParteItemFracionado p;
        p.id_material = id;
        p.descricao = pizzas.text(i, 1);
        p.valor_unit = p.valor_unit_ref = pizzas.value(i, 2).toDouble();
        p.id_categoria = pizzas.value(i, 3).toInt();
        p.cod_impressora = pizzas.value(i, 4).toInt();
        partes << p;
    }
    // the mean of the two prices of the size, without the dearest-half setting
    EXPECT_DOUBLE_EQ(RecalculaItemFracionado(partes, QStringLiteral("G"), QStringLiteral("GRANDE"), {}), 54.00);
    const int grupo = InsereItemFracionado(1, partes, [](const ParteItemFracionado&) { return QString(); });
    EXPECT_GT(grupo, 0);
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(mat_001 || ':' || ite_002 || ':' || tamanho, ' ' "
                                         "  order by ite_001) from vendaitem where ven_001 = 1 and item_fracionado = :g"),
                          {{QStringLiteral("g"), grupo}}),
              QStringLiteral("4:0.500:G 10:0.500:G"));
}

// The set-up the run script gives the demo's terminal, its folder here: a touch launch at
// table 1 (a kitchen and a bar item) and the print station's pass append both tickets, as
// plain text, to the file the README names.
TEST_F(DemoRestaurante, AKitchenSendWritesItsTicketIntoTheFileTheReadmeNames)
{
    const QString nome = arquivoDoScript(kOpcaoConfigurarCozinha);
    ASSERT_TRUE(QDir(terminal_.base()).mkpath(QStringLiteral("var")));
    const QString arquivo = terminal_.path(nome);

    QString mensagens;
    QTextStream erros(&mensagens);
    const QString programa = QStringLiteral("quorvix");
    EXPECT_EQ(configurarCozinha({programa, kOpcaoConfigurarCozinha}, erros), 2);
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Informe o arquivo dos pedidos da cozinha"))) << mensagens.toStdString();
    EXPECT_FALSE(QFileInfo::exists(CaminhoPerfilImpressora(QStringLiteral("COZINHA"))));
    ASSERT_EQ(configurarCozinha({programa, kOpcaoConfigurarCozinha, QStringLiteral("--arquivo=") + arquivo}, erros), 0)
        << mensagens.toStdString();
    // run again (every start of the script), a profile set up meanwhile stays
    ASSERT_EQ(configurarCozinha({programa, kOpcaoConfigurarCozinha, QStringLiteral("--arquivo=/tmp/outro.txt")}, erros), 0);
    EXPECT_EQ(LerPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), QStringLiteral("COZINHA")).PORTA,
              arquivo);

    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                 "values (1, 1, 'M', 8, 1, 1)"));
    LoteItens lote;
    lote.id_venda = 1;
    lote.id_garcom = test::inteiro(QStringLiteral("select usu_001 from usuarios where b_funcao_garcom"));
    ItemInserido lanche;  // X-SALADA, to the kitchen
    lanche.nro_item = 1;
    lanche.id_material = 3;
    lanche.quantidade = 2;
    lanche.valor_unitario = 24.00;
    lanche.valor_total = 48.00;
    lanche.observacao = QStringLiteral("SEM CEBOLA");
    lanche.cod_impressora = 2;
    ItemInserido bebida;  // to the bar
    bebida.nro_item = 2;
    bebida.id_material = 1;
    bebida.quantidade = 1;
    bebida.valor_unitario = bebida.valor_total = 12.00;
    bebida.cod_impressora = 3;
    lote.itens = {lanche, bebida};
    ASSERT_TRUE(GravaLoteItens(lote));
    FilaCozinha fila;
    ASSERT_TRUE(passeAteOFim(fila));
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();

    const QString tickets = QString::fromUtf8(test::readFile(arquivo));
    for (const char* linha : {"MESA 01", "GARÇOM: GARÇOM DEMONSTRAÇÃO", "X-SALADA", "OBS.: SEM CEBOLA",
                              "REFRIGERANTE COLA 2L"})
        EXPECT_TRUE(tickets.contains(QString::fromUtf8(linha))) << linha << "\n" << tickets.toStdString();
    EXPECT_FALSE(tickets.contains(QLatin1String("</"))) << tickets.toStdString();  // the tags printed, not written
    EXPECT_EQ(tickets.count(QStringLiteral("MESA 01")), 2);  // one ticket a place
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 1 and ite_008 = 'S'")), 2);
}

// The insertion screen's "Opcionais e Sabores" on the demo: the burger's add-ons when its
// category is touched (its one product is touched with it), the crusts of both pizzas.
TEST_F(DemoRestaurante, TheInsertionScreenOffersTheDemosAddOns)
{
    test::execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                                 "values (1, 1, 'M', 8, 1, 1)"));
    const int garcom = test::inteiro(QStringLiteral("select usu_001 from usuarios where b_funcao_garcom"));
    std::unique_ptr<TfrmVendaTouchInsercao> tela(TfrmVendaTouchInsercao::Create(nullptr, 1, garcom));
    ASSERT_TRUE(tela);
    tela->show();
    int lanches = -1;
    for (int i = 0; i < tela->categorias().size(); ++i)
        if (tela->categorias()[i].descricao == QLatin1String("LANCHES"))
            lanches = i;
    ASSERT_GE(lanches, 0);
    tela->TocaCategoria(lanches);
    QApplication::processEvents();
    QStringList pads;
    for (const PadTouch& p : tela->findChild<GradePadsTouch*>(QStringLiteral("grOpcionais"))->pads())
        pads << p.texto;
    EXPECT_EQ(pads, (QStringList{"BACON (4,00)", "CHEDDAR (3,00)", "OVO (2,50)"}));

    for (const int pizza : {4, 10}) {
        QStringList opcionais;
        for (const OpcionalPadTouch& o : OpcionaisDoProdutoTouch(pizza))
            opcionais << o.descricao_valor;
        EXPECT_EQ(opcionais,
                  (QStringList{"BORDA DE CATUPIRY (8,00)", "BORDA DE CHEDDAR (8,00)", "MUSSARELA EXTRA (6,00)"}))
            << pizza;
    }
}

// The set-up the run script gives the demo's terminal for its cash desk: a table's pre-bill
// (F5 on the table screen) and its closing with the receipt (the closing screen in cash)
// append both, as plain text, to the file the README names.
TEST_F(DemoRestaurante, APreBillAndAClosingReceiptLandInTheFileTheReadmeNames)
{
    const QString nome = arquivoDoScript(kOpcaoConfigurarCaixa);
    ASSERT_TRUE(QDir(terminal_.base()).mkpath(QStringLiteral("var")));
    const QString arquivo = terminal_.path(nome);
    QString mensagens;
    QTextStream erros(&mensagens);
    const QString programa = QStringLiteral("quorvix");
    EXPECT_EQ(configurarCaixa({programa, kOpcaoConfigurarCaixa}, erros), 2);
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Informe o arquivo dos cupons do caixa"))) << mensagens.toStdString();
    ASSERT_EQ(configurarCaixa({programa, kOpcaoConfigurarCaixa, QStringLiteral("--arquivo=") + arquivo}, erros), 0)
        << mensagens.toStdString();
    ASSERT_EQ(configurarCaixa({programa, kOpcaoConfigurarCaixa, QStringLiteral("--arquivo=/tmp/outro.txt")}, erros), 0);
    for (const char* local : {"CAIXA", "DELIVERY"})
        EXPECT_EQ(LerPerfilImpressora(CaminhoPerfilImpressora(QLatin1String(local)), QLatin1String(local)).PORTA,
                  arquivo)
            << local;
    EXPECT_FALSE(QFileInfo::exists(CaminhoPerfilImpressora(QStringLiteral("COZINHA"))));

    administradorLogado();  // the demo's one login, who closes the table
    RecProj.iCupomNotaFiscal = kModoSemDocumentoFiscal;  // the demo's "SEM NOTA FISCAL"
    test::execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, "
                                 "  terminal) values (1, 1, 0, 7, 4, 'CAIXA01');"
                                 "update empresas set b_pdv_coletivo = true where emp_001 = 1"));
    vendaNaMesa(1);
    TfrmControleMesaRelatorios relatorios;
    ASSERT_TRUE(relatorios.ImprimeVenda(1, false));
    ASSERT_TRUE(AguardaImpressoesAoLado());  // the pre-bill goes out beside the window
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    const QString preConta = QString::fromUtf8(test::readFile(arquivo));
    for (const char* linha : {"CUPOM PARA SIMPLES CONFERENCIA", "MESA 01", "X-SALADA", "REFRIGERANTE COLA 2L", "112,00"})
        EXPECT_TRUE(preConta.contains(QString::fromUtf8(linha))) << linha << "\n" << preConta.toStdString();
    // the pizza's name broken between its words, its size whole on the next line
    EXPECT_TRUE(preConta.contains(QRegularExpression(QStringLiteral("PIZZA DE MUSSARELA +52,00.*\r\n\\(GRANDE\\) "))))
        << preConta.toStdString();
    EXPECT_FALSE(preConta.contains(QLatin1String("</"))) << preConta.toStdString();  // the tags printed, not written

    GravaBooelanConfig(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), true, settings::caminhoConfiguracaoTerminal());
    std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 1, false));
    ASSERT_TRUE(f) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    f->ckImprimirCupom->setChecked(true);
    f->edValorPagamento->setValue(150.00);
    f->btDinheiro->click();
    f->btConfirmaClick();
    ASSERT_EQ(f->Tag(), 1) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QString tudo = QString::fromUtf8(test::readFile(arquivo));
    ASSERT_TRUE(tudo.startsWith(preConta));
    const QString cupom = tudo.mid(preConta.size());
    for (const char* linha : {"CUPOM PARA SIMPLES CONFERENCIA", "MESA 01", "X-SALADA", "Dinheiro", "150,00", "TROCO"})
        EXPECT_TRUE(cupom.contains(QString::fromUtf8(linha))) << linha << "\n" << cupom.toStdString();
    EXPECT_FALSE(cupom.contains(QLatin1String("</"))) << cupom.toStdString();
    EXPECT_EQ(test::texto(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("1"));
}

// The README's first steps on the demo, key by key: the cash opening from the cash panel
// with 100,00 (no warning about a printer path: the slip goes to var/caixa.txt, and shows
// the amount), then "Mesas": table 5's number, Enter, "Sim", and the product's code typed
// next lands in the product field.
TEST_F(DemoRestaurante, TheReadmesFirstStepsKeyByKey)
{
    const QString readme =
        QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/README.md"))).simplified();
    for (const char* passo :
         {"opening amount (100,00, say)", "\"Mesas\" on the ribbon", "type `5` and press Enter",
          "answer \"Sim\"", "the cursor is then in the product's code field", "`XSAL`"})
        EXPECT_TRUE(readme.contains(QString::fromUtf8(passo))) << passo;

    const QString nome = arquivoDoScript(kOpcaoConfigurarCaixa);
    ASSERT_TRUE(QDir(terminal_.base()).mkpath(QStringLiteral("var")));
    const QString arquivo = terminal_.path(nome);
    QString mensagens;
    QTextStream erros(&mensagens);
    ASSERT_EQ(configurarCaixa({QStringLiteral("quorvix"), kOpcaoConfigurarCaixa, QStringLiteral("--arquivo=") + arquivo},
                              erros),
              0)
        << mensagens.toStdString();
    administradorLogado();

    // 2. the cash opening
    std::unique_ptr<caixa::TfrmCaixaAberturaFechamento> abertura(
        caixa::TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("A")));
    ASSERT_TRUE(abertura) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    abertura->show();
    abertura->edValorDinheiro->setFocus();
    abertura->edValorDinheiro->selectAll();
    QTest::keyClicks(abertura->edValorDinheiro, QStringLiteral("100,00"));
    abertura->btConfirmaClick();
    EXPECT_EQ(abertura->Tag, 1);
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(RecProj.iIDCaixa, 0);
    ASSERT_TRUE(AguardaImpressoesAoLado());  // the opening slip goes out beside the window
    const QString slip = QString::fromUtf8(test::readFile(arquivo));
    EXPECT_TRUE(slip.contains(QStringLiteral("ABERTURA DE CAIXA"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("DINHEIRO:             100,00"))) << slip.toStdString();

    // 4. a table
    std::unique_ptr<TfrmControleMesa> mesas(TfrmControleMesa::Create(nullptr, QStringLiteral("M")));
    ASSERT_TRUE(mesas) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    mesas->resize(1000, 720);
    mesas->show();
    QApplication::processEvents();
    EXPECT_EQ(mesas->vendaSelecionada(), 0);  // no table on the map until one is opened
    mesas->edNumero->setFocus();
    QTest::keyClicks(mesas->focusWidget(), QStringLiteral("5"));
    prompt_->answer(PromptAnswer::Sim);
    QTest::keyClick(mesas->focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("A mesa ainda não foi aberta, gostaria de abri-la?")});
    EXPECT_GT(mesas->vendaSelecionada(), 0);
    ASSERT_EQ(mesas->focusWidget(), mesas->entrada.edCodigo);
    QTest::keyClicks(mesas->focusWidget(), QStringLiteral("XSAL"));
    QTest::keyClick(mesas->focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(mesas->produto());
    EXPECT_EQ(mesas->produto()->descricao, QStringLiteral("X-SALADA"));
    EXPECT_TRUE(mesas->edNumero->text().isEmpty() || mesas->edNumero->text() == QStringLiteral("5"));

    // with the cursor in "Produto", the table's Ctrl keys are the table's (its editing keys
    // stay the field's: test_teclas_e_numeros)
    QTest::keyClicks(mesas->entrada.edCodigo, QStringLiteral("XS"));
    for (const auto& [acao, tecla] : {std::pair{"acDescontoItem", Qt::Key_E}, std::pair{"acMenu", Qt::Key_U}})
        teclaChegaAAcao(*mesas, mesas->acao(acao), mesas->entrada.edCodigo, QKeyCombination(Qt::ControlModifier, tecla));
}

// Step 3 on the demo, key by key: the point of sale after the cash opening, the three codes
// the README gives typed into its code field, F6, the closing as it opens ("IMPRIMIR CUPOM"
// unticked, as the README warns), ticked, paid in cash: the receipt with the three items and
// the change lands in var/caixa.txt, and the next closing opens with the box ticked.
TEST_F(DemoRestaurante, ThePointOfSalesReceiptLandsInTheFileWhenTheReadmesBoxIsTicked)
{
    const QString texto = readme();
    for (const char* passo : {"`7891000000038`", "`2*7891000000021`", "`0,450*2001`", "F6 \"Finalizar Venda\"",
                              "tick \"IMPRIMIR CUPOM\"", "\"Confirma\" closes the sale; its receipt is in `var/caixa.txt`"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(passo))) << passo;
    const QString arquivo = arquivoDoCaixa();
    administradorLogado();
    // the session the cash opening leaves on this terminal: the closing looks for it there
    test::testConnection().exec(QStringLiteral("insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, "
                                               "  id_situacao, terminal, data_abertura, hora_abertura) "
                                               "select coalesce(max(id_caixa), 0) + 1, 1, 100, :u, 4, :terminal, "
                                               "  localtimestamp, localtime from caixa"),
                                {{QStringLiteral("u"), RecProj.iUsuario}, {QStringLiteral("terminal"), NomeDoTerminal()}});
    RecProj.iIDCaixa = test::inteiro(QStringLiteral("select max(id_caixa) from caixa"));
    fechamento::registrarTelas(ScreenRegistry::instance());

    std::unique_ptr<pdv::TfrmPDV> tela(pdv::TfrmPDV::Create(nullptr));
    ASSERT_TRUE(tela) << textos().toStdString();
    tela->show();
    QApplication::processEvents();
    for (const char* codigo : {"7891000000038", "2*7891000000021", "0,450*2001"}) {
        tela->edCodigo->setFocus();
        QTest::keyClicks(tela->edCodigo, QString::fromUtf8(codigo));
        QTest::keyClick(tela->edCodigo, Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_TRUE(prompt_->texts().isEmpty()) << textos().toStdString();
    const int venda = tela->id_venda();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(mat_001 || ':' || ite_002::float8, ' ' order by ite_001) "
                                         "from vendaitem where ven_001 = :v and sit_001 = 4"),
                          {{QStringLiteral("v"), venda}}),
              QStringLiteral("7:1 6:2 9:0.45"));

    // the point of sale's Ctrl keys are its own with the cursor in the code field (Ctrl+D
    // would delete a character there)
    tela->edCodigo->setText(QStringLiteral("789"));
    teclaChegaAAcao(*tela, tela->findChild<QAction*>(QStringLiteral("acDescontoItem")), tela->edCodigo,
                    QKeyCombination(Qt::ControlModifier, Qt::Key_D));
    tela->edCodigo->clear();

    bool desmarcado = false;
    modal_.answerAs<fechamento::TfrmPDVFechamento>([&](fechamento::TfrmPDVFechamento& f) {
        desmarcado = !f.ckImprimirCupom->isChecked();
        f.ckImprimirCupom->setChecked(true);
        f.cbFormaPag[0]->setCurrentIndex(f.cbFormaPag[0]->findData(1));  // DINHEIRO
        f.edValorPag[0]->setValue(60.00);
        f.Confirma();
    });
    QTest::keyClick(tela->focusWidget() ? tela->focusWidget() : tela.get(), Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_EQ(modal_.pending(), 0);
    EXPECT_TRUE(desmarcado) << "the closing opens with IMPRIMIR CUPOM unticked";
    EXPECT_TRUE(prompt_->texts().isEmpty()) << textos().toStdString();
    EXPECT_EQ(test::texto(QStringLiteral("select sit_001 from venda where ven_001 = :v"), {{QStringLiteral("v"), venda}}),
              QStringLiteral("1"));
    ASSERT_TRUE(AguardaImpressoesAoLado());  // so does the receipt
    const QString cupom = QString::fromUtf8(test::readFile(arquivo));
    for (const char* linha : {"CUPOM PARA SIMPLES CONFERENCIA", "CAFÉ TORRADO", "BISCOITO RECHEADO", "QUEIJO MUSSARELA",
                              "51,34", "60,00", "TROCO"})
        EXPECT_TRUE(cupom.contains(QString::fromUtf8(linha))) << linha << "\n" << cupom.toStdString();
    EXPECT_FALSE(cupom.contains(QLatin1String("</"))) << cupom.toStdString();

    // the choice is kept for the next sale's closing
    std::unique_ptr<fechamento::TfrmPDVFechamento> proxima(
        fechamento::TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, true));
    ASSERT_TRUE(proxima);
    EXPECT_TRUE(proxima->ckImprimirCupom->isChecked());
}

// The touch screens' routes as the README and the guide tell them: the ribbon's "Touch" opens
// the touch ordering of the tables; the touch counter sale opens from "Balcão" once the
// settings' "Utilizar a venda em Balcão no modo Touch" is ticked, the keyboard counter before.
TEST_F(DemoRestaurante, TheTouchCounterOpensFromBalcaoOnceItsSettingIsTicked)
{
    const QString texto = readme() + QLatin1Char(' ') + guia("selling.md");
    for (const char* frase : {"\"Touch\" opens the touch ordering", "\"Utilizar a venda em Balcão no modo Touch\"",
                              "then \"Balcão\" opens the touch counter sale"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(frase))) << frase;
    EXPECT_FALSE(texto.contains(QStringLiteral("\"Touch\" opens the touch ordering (`TfrmVendaTouch`: waiter "
                                               "identification by password, product pads, observations and add-ons) and "
                                               "the touch counter")));

    // the route is the menu's, each screen answered by a stand-in naming it
    QStringList pedidas;
    ScreenRegistry& registro = ScreenRegistry::instance();
    for (const QString& nome : {kTelaVendaBalcao, kTelaVendaBalcaoTouch, QStringLiteral("TfrmVendaTouch")})
        registro.registerScreen(nome, [&pedidas, nome](QWidget* dono, const ScreenArgs&) -> QDialog* {
            pedidas << nome;
            return new QDialog(dono);
        });
    administradorLogado();
    TfrmMenu menu;
    menu.AbreXMLCFG();
    const auto clica = [&](const char* botao) {
        modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
        auto* b = menu.findChild<QAbstractButton*>(QString::fromLatin1(botao));
        ASSERT_TRUE(b) << botao;
        b->click();
    };
    clica("btVendaTouch");
    clica("btVendaBalcao");
    GravaBooelanConfig(QStringLiteral("CKBALCAOMODOTOUCH"), true, settings::caminhoConfiguracaoTerminal());
    clica("btVendaBalcao");
    for (const QString& nome : {kTelaVendaBalcao, kTelaVendaBalcaoTouch, QStringLiteral("TfrmVendaTouch")})
        registro.unregister(nome);
    EXPECT_EQ(pedidas, (QStringList{QStringLiteral("TfrmVendaTouch"), kTelaVendaBalcao, kTelaVendaBalcaoTouch}));
    // the box the guide names is the setting the menu reads, on the settings' "Balcão" page
    const configuracao::ChaveConfiguracao* chave = configuracao::chaveConfiguracao(QStringLiteral("CKBALCAOMODOTOUCH"));
    ASSERT_TRUE(chave);
    EXPECT_EQ(chave->pagina, QStringLiteral("pgBalcao"));
    EXPECT_EQ(chave->legenda, QStringLiteral("Utilizar a venda em Balcão no modo Touch"));
}

// The supplier step, as the README tells it: the run script's own signing of the demo
// supplier's NF-e (a certificate made on the spot, no key kept), its file opened in the
// import screen ("Selecionar"), "Verificar e Importar Cadastros" and "Importar NFe" answered
// as a new user would: the supplier is the demo's, the only questions are the one about its
// authenticity (the certificate was made on the spot, under no root the terminal trusts) and
// the confirmations, and the goods reach stock and the instalment the payables. Each button's work is waited for
// by what the screen shows, however it runs.
TEST_F(DemoRestaurante, TheDemoSuppliersSignedInvoiceIsImportedThroughTheScreen)
{
    const QString texto = readme();
    for (const char* passo : {"`var/nfe_fornecedor_demo.xml`", "\"NFE de entrada\"", "\"Importar XML\"",
                              "\"Selecionar\"", "\"Verificar e Importar Cadastros\"", "\"Categoria\"", "\"Importar NFe\"",
                              "\"Contas a pagar\""})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(passo))) << passo;
    const QString script = QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/scripts/run.sh")));
    EXPECT_TRUE(script.contains(QStringLiteral("scripts/nota_fornecedor_demo.sh\" \"$var/nfe_fornecedor_demo.xml\"")));

    const QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString nota = pasta.filePath(QStringLiteral("var/nfe_fornecedor_demo.xml"));
    QProcess assina;
    assina.start(QStringLiteral("bash"), {QStringLiteral(QVX_SOURCE_DIR "/scripts/nota_fornecedor_demo.sh"), nota});
    ASSERT_TRUE(assina.waitForFinished(60000));
    ASSERT_EQ(assina.exitCode(), 0) << assina.readAllStandardError().toStdString();
    // nothing of the signing is left beside the file: no key
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("var"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("nfe_fornecedor_demo.xml")});
    EXPECT_FALSE(QString::fromUtf8(test::readFile(nota)).contains(QStringLiteral("PRIVATE KEY")));

    administradorLogado();
    const int fornecedores = test::inteiro(QStringLiteral("select count(*) from fornecedor"));
    const int produtos = test::inteiro(QStringLiteral("select count(*) from materiais"));
    const double cola = test::testConnection()
                            .exec(QStringLiteral("select quantidade from setor_estoque_material where id_material = 1"))
                            .value(0, 0)
                            .toDouble();
    const auto espera = [&](const QString& mensagem) {
        return QTest::qWaitFor([&] { return prompt_->texts().contains(mensagem); }, 60000);
    };
    // On a loaded machine a step may outlast the moment before its progress dialog shows; the
    // dialog is not what this step follows (the screen's ends are waited for), so it waits.
    const auto esperaDoDialogo = EsperaSemDialogoRelatorio;
    EsperaSemDialogoRelatorio = std::chrono::minutes(5);
    const ScopeExit restaura([esperaDoDialogo] { EsperaSemDialogoRelatorio = esperaDoDialogo; });
    {
        backoffice::TfrmControleNotaFiscalEntradaImportacao tela(nullptr, RecProj.iUsuario, RecProj.iUsuario);
        tela.show();
        ASSERT_TRUE(test::carregaNaTela(tela, nota)) << textos().toStdString();
        ASSERT_TRUE(prompt_->texts().isEmpty()) << textos().toStdString();

        const QString cadastros = QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?");
        prompt_->answer(PromptAnswer::Sim);
        tela.btVerificarCadastros->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_->texts().size() >= 2 && !TrabalhoEmCursoNaJanela(tela); }, 60000))
            << textos().toStdString();
        EXPECT_TRUE(prompt_->texts().value(0).startsWith(QStringLiteral("A autenticidade desta nota não foi confirmada")))
            << textos().toStdString();
        EXPECT_TRUE(prompt_->texts().value(0).contains(QStringLiteral("\"DISTRIBUIDORA DEMONSTRACAO LTDA:22333444000181\"")))
            << textos().toStdString();
        // the cheese, the one product not registered, is put in no category the import guesses
        EXPECT_TRUE(prompt_->texts().value(1).startsWith(QStringLiteral("Informe a categoria dos produtos a cadastrar")))
            << textos().toStdString();
        EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from materiais")), produtos);
        prompt_->clear();

        // its category typed in its row ("2", LANCHES, as F2 lists them), the button again
        test::categoriaNosProdutosNovos(tela, 2);
        prompt_->answer(PromptAnswer::Sim);
        tela.btVerificarCadastros->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt_->texts().isEmpty() && tela.btImportarNFe->isEnabled(); }, 60000))
            << textos().toStdString();
        EXPECT_TRUE(prompt_->texts().value(0).startsWith(cadastros + QStringLiteral("\r\n\r\nProdutos a cadastrar:\r\n")))
            << textos().toStdString();
        EXPECT_TRUE(prompt_->texts().value(0).contains(QStringLiteral(": categoria 2 – LANCHES, margem 0,00 %")))
            << textos().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::inteiro(QStringLiteral("select count(*) from materiais")) == produtos + 1; }, 60000))
            << textos().toStdString();
        // the window takes one run at a time: the next button is pressed once this one's has ended
        ASSERT_TRUE(QTest::qWaitFor([&] { return !TrabalhoEmCursoNaJanela(tela); }, 60000));
        prompt_->clear();

        prompt_->answer(PromptAnswer::Sim);
        tela.btImportarNFe->click();
        ASSERT_TRUE(espera(QStringLiteral("Nota importada com sucesso!"))) << textos().toStdString();
        EXPECT_EQ(prompt_->texts(), (QStringList{QStringLiteral("Confirma a importação desta nota?"),
                                                 QStringLiteral("Nota importada com sucesso!")}));
    }
    // the supplier was the demo's, the cola found by its barcode, the cheese registered
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from fornecedor")), fornecedores);
    EXPECT_EQ(test::texto(QStringLiteral("select f.nome_fantasia || ':' || n.numero || ':' || n.valor_total::float8 "
                                         "from nota_entrada n join fornecedor f on f.id_fornecedor = n.id_fornecedor")),
              QStringLiteral("DISTRIBUIDORA DEMONSTRAÇÃO:101:355.5"));
    EXPECT_DOUBLE_EQ(test::testConnection()
                         .exec(QStringLiteral("select quantidade from setor_estoque_material where id_material = 1"))
                         .value(0, 0)
                         .toDouble(),
                     cola + 24);
    // bought at the 6,50 it costs, the cola keeps its 12,00: not 6,50 times its 84,62 % margin
    EXPECT_EQ(test::texto(QStringLiteral("select mat_008::numeric(15,4)::text from materiais where mat_001 = 1")),
              QStringLiteral("12.0000"));
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(valor::float8 || ':' || data_vencimento, ' ') from cpagar "
                                         "where id_fornecedor = (select id_fornecedor from fornecedor where cnpj = "
                                         "'22333444000181')")),
              QStringLiteral("355.5:2027-01-10"));

    // "Contas a pagar", "Incluir": the demo's supplier is there to be named
    backoffice::TfrmContasPagarInclusao inclusao(nullptr, RecProj.iUsuario);
    inclusao.show();
    inclusao.edFornecedor->setFocus();
    QTest::keyClicks(inclusao.edFornecedor, QString::number(test::inteiro(
                                                QStringLiteral("select id_fornecedor from fornecedor where cnpj = "
                                                               "'22333444000181'"))));
    Q_EMIT inclusao.edFornecedor->editingFinished();  // the cursor leaving the field
    EXPECT_TRUE(inclusao.lbFornecedor->text().contains(QStringLiteral("DISTRIBUIDORA DEMONSTRAÇÃO")))
        << inclusao.lbFornecedor->text().toStdString() << " " << textos().toStdString();
}

}  // namespace
}  // namespace qvx::teste
