// The table and tab map on a real database, the action rules by map state, the tab number
// range and the scale's line settings.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "restaurant/config_mesa.h"
#include "restaurant/controle_mesa_fixture.h"
#include "restaurant/mesas/mapa_mesas.h"
#include "restaurant/mesas/regras_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/pdv/balanca_pdv.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

// Checks the table and tab map from the query up to the screen. The first tests load the map from
// seeded tables, sales and advances and look rows up in it. The action rules and the pairs of
// setting keys are then tested as plain functions, and the scale through the terminal's settings
// file. The last tests open the table screen itself to see what a refresh, a typed number, a
// refused mode and a bad scale setting do to it.
class MapaMesas : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // Table 8 has the number 3, so id and number differ: sale 11 points to 8 and must be
        // listed as table 3. Of the advances on sale 10 only the 20 in state 4 counts, not the 5
        // in state 2, while the two on sale 12 add up to 40.
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001, nome_reserva, hora_reserva) values "
            "  (6, 1, 'MESA 06', 6, 4, null, null), (7, 1, 'MESA 07', 7, 19, 'JOAO', '19:30'),"
            "  (8, 1, 'MESA 03', 3, 4, null, null), (9, 1, 'MESA 09', 9, 3, null, null);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015, "
            "  ven_027) values "
            "  (10, 1, 'M', 8, 12, 5, null, 50, 0, 'ANIVERSARIO'),"
            "  (11, 1, 'M', 1, 13, 8, null, 30, 1, null),"
            "  (12, 1, 'C', 21, 14, null, 5, 80, 0, null),"
            "  (13, 1, 'M', 1, 15, 6, null, 10, 0, null),"   // closed and released: off the map
            "  (14, 1, 'C', 2, 16, null, 6, 10, 0, null),"   // cancelled tab
            "  (1, 2, 'C', 8, 1, null, 9, 10, 0, null);"      // another company's tab
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) values "
            "  (10, 1, 20, 4), (10, 1, 5, 2), (12, 1, 30, 4), (12, 1, 10, 4);"));
    }
};

// Puts a map row on one line so that a whole map can be compared at once. The order is type,
// number, sale, state, description, number with name, value, advance and amount pending.
QString linhaTexto(const LinhaMapa& l)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(l.tipo_venda)
        .arg(l.nro_mesa)
        .arg(l.id_venda)
        .arg(l.status)
        .arg(l.descricao_mesa, l.nro_nome_mesa)
        .arg(l.valor_venda)
        .arg(l.valor_antecipado)
        .arg(l.valor_pendente);
}

TEST_F(MapaMesas, OneQueryListsLiveTablesReservedTablesAndTabsInOrder)
{
    // Sales 11 and 13 are both stored in state 1. Sale 11 has ven_015 at 1 and is listed with
    // state 15, while sale 13 has 0 and is left out. The amount pending is value less advances, 50
    // - 20 = 30 for sale 10.
    const std::vector<LinhaMapa> mapa = CarregaMapa();
    QStringList linhas;
    for (const LinhaMapa& l : mapa)
        linhas << linhaTexto(l);
    // The free table 6 (its sale released) and the inactive 9 are not listed; the tab 5
    // comes after the table 5; a reserved table without sale shows its reservation.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("M|3|11|15|MESA 03|3|30|0|30"),
                                   QStringLiteral("M|5|10|8|MESA 05|5 ANIVERSARIO|50|20|30"),
                                   QStringLiteral("C|5|12|21|COMANDA 5|5|80|40|40"),
                                   QStringLiteral("M|7|0|19|MESA 07 19:30|7 JOAO|0|0|0")}));
    // The description belongs to the map's state 15, not to the 1 stored in the sale.
    EXPECT_EQ(mapa[0].desc_status, test::texto(QStringLiteral("select fn_situacoes(15)")));
    // A reserved table has no sale: its id_venda is 0, but its cod_venda is -1.
    EXPECT_EQ(mapa[3].cod_venda, -1);
    EXPECT_EQ(mapa[3].hora_reserva, QStringLiteral("19:30"));

    const std::vector<LinhaMapa> comandas = FiltraMapa(mapa, QStringLiteral("C"));
    ASSERT_EQ(comandas.size(), 1u);
    EXPECT_EQ(comandas[0].id_venda, 12);
    EXPECT_EQ(FiltraMapa(mapa, QStringLiteral("M")).size(), 3u);
    // Table 5 and tab 5 are both on the map, so the number alone is not enough; the type picks
    // index 2 and not 1.
    EXPECT_EQ(LocalizaLinhaMapa(mapa, 5, QStringLiteral("C")), std::optional<size_t>(2));
    EXPECT_EQ(LocalizaLinhaMapa(mapa, 6, QStringLiteral("M")), std::nullopt);
    EXPECT_EQ(LocalizaVendaMapa(mapa, 10), std::optional<size_t>(1));
}

// The search goes by the table's own state and not by the map: table 6 is found although it is
// free and has no row there.
TEST_F(MapaMesas, ATypedNumberFindsOnlyAnActiveTable)
{
    EXPECT_EQ(MesaAtivaPorNumero(6), std::optional<int>(6));
    EXPECT_EQ(MesaAtivaPorNumero(9), std::nullopt);   // inactive: "Mesa inexistente!"
    EXPECT_EQ(MesaAtivaPorNumero(99), std::nullopt);
}

TEST_F(MapaMesas, TabBoundsAreIncluded)
{
    execSql(QStringLiteral("update empresas set numero_comanda_inicio = 10, numero_comanda_fim = 50 where emp_001 = 1"));
    const IntervaloComandas i = LeIntervaloComandas();
    EXPECT_EQ(i.inicio, 10);
    EXPECT_EQ(i.fim, 50);
    // Each bound is tried together with the number just outside it, so a comparison that leaves
    // out 10 or 50 fails here.
    const struct {
        int numero;
        bool aceita;
    } casos[] = {{9, false}, {10, true}, {30, true}, {50, true}, {51, false}};
    for (const auto& c : casos)
        EXPECT_EQ(ComandaNoIntervalo(c.numero, i.inicio, i.fim), c.aceita) << c.numero;
}

TEST(RegrasMapa, ActionsByMapState)
{
    // Columns: open, pre-close/close, send/advance/join, reopen, cancel sale, insert,
    // reserve, title, customers, release, item actions, move item, move table.
    const auto codigo = [](const AcoesMapa& a) {
        QString s;
        for (bool b : {a.abrir, a.preFechar && a.fechar, a.enviarProducao && a.pagamentoAntecipado && a.juntar,
                       a.reabrir, a.cancelarVenda, a.inserirItem, a.reservar, a.titulo, a.clientes, a.liberar,
                       a.acoesItem, a.transferirItem, a.transferirMesa})
            s += b ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // A table in state 8 without items gives 0110111110001: it can be moved, but item actions and
    // item transfer are off. Once it has items both turn on, and a pending launch turns only the
    // item transfer off again. State 15 allows nothing but release.
    const struct {
        EstadoLinhaMapa linha;
        const char* esperado;
    } casos[] = {
        {{true, 0, true, false, false}, "0000000000000"},
        {{false, 19, true, false, false}, "1100001000000"},
        {{false, 8, true, false, false}, "0110111110001"},
        {{false, 8, true, true, false}, "0110111110111"},
        {{false, 8, true, true, true}, "0110111110101"},   // a pending launch: no item move
        {{false, 8, false, true, false}, "0110111110100"}, // tabs: no moves
        {{false, 21, true, true, false}, "0101100100000"},
        {{false, 15, true, false, false}, "0000000001000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codigo(RegrasAcoesMapa(c.linha)), QString::fromLatin1(c.esperado))
            << c.linha.situacao << " mesa " << c.linha.mesa << " itens " << c.linha.itensPresentes;
}

TEST(ConfigMesaPares, EveryPairTakesTheKeyOfTheSaleType)
{
    // ParConfig must return the pair whose own config is the value asked for, which catches a
    // table out of step with the enum. The loop ends at AgruparItensImpressao, so a value added
    // after it is not covered until this bound changes.
    for (int i = 0; i <= static_cast<int>(ConfigMesa::AgruparItensImpressao); ++i) {
        const auto c = static_cast<ConfigMesa>(i);
        EXPECT_EQ(static_cast<int>(ParConfig(c).config), i);
        EXPECT_EQ(ChaveConfig(c, QStringLiteral("M")), QString::fromLatin1(ParConfig(c).chaveMesa));
        EXPECT_EQ(ChaveConfig(c, QStringLiteral("C")), QString::fromLatin1(ParConfig(c).chaveComanda));
        // Type "D" has no key of its own and uses the tab's key.
        EXPECT_EQ(ChaveConfig(c, QStringLiteral("D")), QString::fromLatin1(ParConfig(c).chaveComanda));
    }
}

TEST_F(MapaMesas, ConfigPairReadsTheTerminalKeyOfTheType)
{
    // Only the tab key is set. The table type still reads false, so neither type falls back on the
    // other's key.
    configura(QStringLiteral("CKAGRUPARITENSIGUAISCOMANDA"), true);
    EXPECT_FALSE(LerConfigMesaBool(ConfigMesa::AgruparItensIguais, QStringLiteral("M")));
    EXPECT_TRUE(LerConfigMesaBool(ConfigMesa::AgruparItensIguais, QStringLiteral("C")));
}

TEST_F(MapaMesas, ScaleLineSettingsThatAreNotNumbersAreReported)
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("x"), arquivo);
    // A valid number here keeps the list at one warning, the one about the baud rate.
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("7"), arquivo);
    {
        pdv::BalancaPdv b;
        EXPECT_EQ(b.avisosConfiguracao(),
                  QStringList{QStringLiteral("A configuração da balança CBBALANCABAUD está com o valor \"x\", que não "
                                             "é um número; será usado o valor 9600.")});
        // The fallback to 9600 does not make the settings count as valid; the caller can still
        // tell that something was wrong.
        EXPECT_FALSE(b.configuracaoValida());
    }
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("4800"), arquivo);
    // An empty value gets its own wording and its own fallback, 8. The baud rate has been put
    // right, so it must no longer be reported.
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QString(), arquivo);
    pdv::BalancaPdv b;
    EXPECT_EQ(b.avisosConfiguracao(),
              QStringList{QStringLiteral("A configuração da balança CBBALANCADATABITS está vazia; será usado o valor 8.")});
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), arquivo);
    EXPECT_TRUE(pdv::BalancaPdv().configuracaoValida());
}

// Opens the real screen on a small map: sales on tables 5 and 6, table 3 free, so that it can be
// opened during a test, and table 9 inactive.
class MapaNaTela : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6), (3, 1, 'MESA 03', 3),"
            "  (9, 1, 'MESA 09', 9);"
            "update mesa set sit_001 = 3 where mes_001 = 9;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) values "
            "  (10, 1, 'M', 8, 1, 5), (11, 1, 'M', 8, 2, 6)"));
    }
};

TEST_F(MapaNaTela, TheRefreshFindsTheRowAgainAndWaitsForAPendingLaunch)
{
    auto t = tela();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->SelecionaLinha(6, QStringLiteral("M")));
    // another terminal opens table 3, which comes first on the map
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) "
                           "values (12, 1, 'M', 8, 3, 3)"));
    // Table 6 was the second row and becomes the third. The selection has to follow the table,
    // since keeping the row index would leave the user on table 5.
    EXPECT_TRUE(t->AtualizaMapa());
    ASSERT_EQ(t->linhas().size(), 3u);
    EXPECT_EQ(t->linhaAtual()->nro_mesa, 6);
    EXPECT_EQ(t->vendaSelecionada(), 11);

    ItemPedidoMesa i;
    i.id_material = 1;
    i.quantidade = 1;
    // An item launched but not yet saved is enough to hold the refresh back.
    t->lancamento().adiciona(i, false, 0);
    // A change from another terminal that a refresh would show, so the old state 8 below proves
    // that the rows were not reloaded.
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 11"));
    EXPECT_FALSE(t->AtualizaMapa());
    EXPECT_EQ(t->linhaAtual()->status, 8);  // as shown before: nothing refreshed
}

TEST_F(MapaNaTela, ATypedNumberOfNoActiveTableIsRefused)
{
    auto t = tela();
    ASSERT_TRUE(t);
    t->edNumero->setText(QStringLiteral("9"));  // inactive
    t->NumeroExit();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Mesa inexistente!")});
    // Sale 10 is the first row, selected when the screen opened. The refused number is also
    // cleared from the field.
    EXPECT_EQ(t->vendaSelecionada(), 10);  // the map did not jump
    EXPECT_TRUE(t->edNumero->text().isEmpty());
}

TEST_F(MapaNaTela, AModeTheUserMayNotUseKeepsTheMap)
{
    // Has to be set before the mode is changed, since the refusal depends on this user's
    // permission.
    execSql(QStringLiteral("update usuarios set b_acesso_venda_comanda = false where usu_001 = 7"));
    auto t = tela();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->MudaModo(QStringLiteral("C")));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Acesso negado para o usuário ") + RecProj.sUsuario +
                                       QStringLiteral("!")});
    // Mode, radio button and rows are checked apart, because a refusal that came too late could
    // leave one of them already switched to tabs.
    EXPECT_EQ(t->modo(), QStringLiteral("M"));
    EXPECT_TRUE(t->rbMesa->isChecked());
    EXPECT_EQ(t->linhas().size(), 2u);
}

TEST_F(MapaNaTela, ABadBaudRateIsToldAndTheScreenStillOpens)
{
    configura(QStringLiteral("CKUTILIZABALANCA"), true);
    // The data bits are given a valid value so that the baud rate is the only thing to report.
    GravaStringConfig(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), settings::caminhoConfiguracaoTerminal());
    GravaStringConfig(QStringLiteral("CBBALANCABAUD"), QStringLiteral("x"), settings::caminhoConfiguracaoTerminal());
    auto t = tela();
    // The bad setting gives a message but does not stop the screen from being created.
    ASSERT_TRUE(t);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("CBBALANCABAUD")));
    // The message has to name the value used instead, not just the setting at fault.
    EXPECT_TRUE(m[0].contains(QStringLiteral("9600")));
}

}  // namespace
}  // namespace qvx::teste
