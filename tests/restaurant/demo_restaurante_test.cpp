// The demo data (db/demo, as the run script loads it) runs a restaurant: its tables on the
// touch map, a half-and-half of its two pizza flavours, its waiter, the demo customer's
// delivery fee, the payables account of imported invoices, and the kitchen tickets printed
// into the file the run script sets the terminal up with.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/toque/venda_touch.h"
#include "sales/item_fracionado.h"
#include "shell/printing/configura_cozinha.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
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

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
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
    const QString script = QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/scripts/run.sh")));
    const QRegularExpressionMatch opcao =
        QRegularExpression(QStringLiteral("--configurar-cozinha --arquivo=\"\\$var/([^\"]+)\"")).match(script);
    ASSERT_TRUE(opcao.hasMatch());
    const QString nome = QStringLiteral("var/") + opcao.captured(1);
    EXPECT_TRUE(QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/README.md")))
                    .contains(QLatin1Char('`') + nome + QLatin1Char('`')))
        << nome.toStdString();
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
    fila.TmImpMobileTimer(nullptr);
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QLatin1Char('|')).toStdString();

    const QString tickets = QString::fromUtf8(test::readFile(arquivo));
    for (const char* linha : {"MESA 01", "GARÇOM: GARÇOM DEMONSTRAÇÃO", "X-SALADA", "OBS.: SEM CEBOLA",
                              "REFRIGERANTE COLA 2L"})
        EXPECT_TRUE(tickets.contains(QString::fromUtf8(linha))) << linha << "\n" << tickets.toStdString();
    EXPECT_FALSE(tickets.contains(QLatin1String("</"))) << tickets.toStdString();  // the tags printed, not written
    EXPECT_EQ(tickets.count(QStringLiteral("MESA 01")), 2);  // one ticket a place
    EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 1 and ite_008 = 'S'")), 2);
}

}  // namespace
}  // namespace qvx::teste
