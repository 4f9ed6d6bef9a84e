// The dining room's hot statements as the screens and the print pass prepare them: each one,
// taken from the server's own list of the session's prepared statements, gives the same rows
// and the same errors prepared as unprepared for a table of bound values, and its plan made
// for any value still reaches its rows through an index. And the table map's refresh: an
// unchanged map re-creates no panel and moves none; a change touches only its panel.

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <memory>

#include "controle_mesa_fixture.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/cozinha/frm_monitor_preparo.h"
#include "restaurant/fechamento/frm_controle_mesa_fechamento.h"
#include "restaurant/mesas/mapa_mesas.h"
#include "sales/fila_producao.h"
#include "shell/db/db_error.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"

namespace qvx::teste {
namespace {

using namespace restaurante;
using test::execSql;

// What a statement gave back, cell by cell, or the error it raised.
QString salaoDesfecho(const std::function<db::Result()>& roda)
{
    try {
        const db::Result r = roda();
        QString s = QStringLiteral("linhas=%1 afetadas=%2").arg(r.rowCount()).arg(r.rowsAffected());
        for (int i = 0; i < r.rowCount(); ++i)
            for (int j = 0; j < r.columnCount(); ++j)
                s += QLatin1Char('|') + (r.isNull(i, j) ? QStringLiteral("<null>") : r.text(i, j));
        return s;
    } catch (const db::DbError& e) {
        return QStringLiteral("erro %1: %2").arg(e.sqlstate(), e.message());
    }
}

class SalaoRapido : public ControleMesa {
protected:
    void SetUp() override
    {
        ControleMesa::SetUp();
        // 30 tables, 20 of them open, two tabs, one table awaiting cleaning; years of closed
        // sales beside them, so that a plan that reads every sale shows.
        execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) "
            "  select n, 1, 'MESA ' || n, n, 4 from generate_series(10, 39) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  select n, 1, 'M', case when n % 5 = 0 then 21 else 8 end, n, n, null, 10 * n, 0 "
            "    from generate_series(10, 29) n;"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  values (30, 1, 'M', 1, 30, 30, null, 55, 1), (31, 1, 'C', 8, 31, null, 7, 20, 0),"
            "         (32, 1, 'C', 21, 32, null, 8, 25, 0);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026, ven_009, ven_015) "
            "  select n, 1, case when n % 3 = 0 then 'C' else 'M' end, 1, n, 10 + n % 30, n % 90, 30, 0 "
            "    from generate_series(1000, 9000) n;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_013, "
            "  ite_006, b_producao, gar_001) "
            "  select 1, v, i, 1 + (v + i) % 4, 1, 20, 20, 4, 2, case when i = 1 then 'SEM CEBOLA' end, i % 2 = 0, 8 "
            "    from generate_series(10, 32) v, generate_series(1, 3) i;"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_013) "
            "  select 1, v, i, 1 + i % 4, 1, 20, 20, 4, 2 from generate_series(1000, 9000) v, generate_series(1, 3) i;"
            "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
            "  values (11, 1, 2, 1), (11, 1, 2, 3);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao, id_formapgto) "
            "  values (11, 1, 15, 4, 11), (11, 1, 5, 2, 11);"
            "insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao, id_formapgto) "
            "  select n, 1, 10, 4, 11 from generate_series(1000, 9000, 3) n;"
            "update empresas set b_pdv_coletivo = true where emp_001 = 1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, id_conta, "
            "  bandeira_cartao) values (11, 1, 'DINHEIRO', 1, false, false, null, 'O');"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
            "  values (1, 1, 0, 7, 4, 'CAIXA01') on conflict do nothing;"
            "analyze mesa; analyze venda; analyze vendaitem; analyze venda_pag_antecipado;"));
    }

    static db::Connection& c() { return test::testConnection(); }

    // The session's prepared statement whose text holds `marca`, with its server name, in
    // the ":pN" form the program writes (so that preparing it again finds the same statement).
    struct Preparada {
        QByteArray nome;
        QString sql;
    };
    static Preparada preparada(const QString& marca)
    {
        const db::Result r = c().exec(
            QStringLiteral("select name, statement from pg_prepared_statements where strpos(statement, :marca) > 0"),
            {{QStringLiteral("marca"), marca}});
        EXPECT_EQ(r.rowCount(), 1) << "preparada: " << marca.toStdString();
        if (r.rowCount() != 1)
            return {};
        QString sql = r.text(0, 1);
        sql.replace(QRegularExpression(QStringLiteral("\\$(\\d+)")), QStringLiteral(":p\\1"));
        return {r.text(0, 0).toLatin1(), sql};
    }

    static db::Params posicionais(const QVariantList& valores)
    {
        db::Params p;
        for (int i = 0; i < valores.size(); ++i)
            p.set(QStringLiteral("p%1").arg(i + 1), valores[i]);
        return p;
    }

    // Every value set runs unprepared and then on the statement the program prepared, inside a
    // transaction rolled back after each, so that a writing statement meets the same rows.
    static void comparaDesfechos(const Preparada& p, const QList<QVariantList>& casos, const QString& erroEsperado = {})
    {
        const quint64 preparacoes = c().preparations();
        bool houveErro = erroEsperado.isEmpty();
        bool houveLinhas = false;
        for (const QVariantList& valores : casos) {
            QString semPreparar, preparado;
            {
                db::Transaction t(c());
                semPreparar = salaoDesfecho([&] { return c().exec(p.sql, posicionais(valores)); });
            }
            {
                db::Transaction t(c());
                preparado = salaoDesfecho([&] { return c().execPrepared(p.sql, posicionais(valores)); });
            }
            EXPECT_EQ(preparado, semPreparar) << p.sql.left(80).toStdString();
            houveErro = houveErro || preparado.startsWith(QStringLiteral("erro ") + erroEsperado);
            houveLinhas = houveLinhas || (preparado.startsWith(QStringLiteral("linhas=")) &&
                                          !preparado.startsWith(QStringLiteral("linhas=0 afetadas=0")));
        }
        EXPECT_TRUE(houveErro) << "nenhum caso deu " << erroEsperado.toStdString();
        EXPECT_TRUE(houveLinhas) << "nenhum caso achou linhas: " << p.sql.left(80).toStdString();
        EXPECT_EQ(c().preparations(), preparacoes) << "o programa não preparou " << p.sql.left(80).toStdString();
    }

    // The plan for any value (the one a statement prepared once keeps) of the statement.
    static QString planoGenerico(const Preparada& p, const QString& argumentos)
    {
        c().exec(QStringLiteral("set plan_cache_mode = force_generic_plan"));
        const db::Result r =
            c().exec(QStringLiteral("explain execute %1(%2)").arg(QString::fromLatin1(p.nome), argumentos));
        c().exec(QStringLiteral("reset plan_cache_mode"));
        QString plano;
        for (int i = 0; i < r.rowCount(); ++i)
            plano += r.text(i, 0) + QLatin1Char('\n');
        return plano;
    }
};

TEST_F(SalaoRapido, TheDiningRoomsPreparedStatementsGiveTheSameRowsAndErrorsAndUseTheirIndexes)
{
    // The map, the selected table's items, the closing's reads, the monitor and the queue's
    // marks, each run once the way the program runs them.
    ASSERT_EQ(CarregaMapa().size(), 23u);
    {
        auto t = tela();
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->SelecionaLinha(11, QStringLiteral("M")));
    }
    {
        std::unique_ptr<TfrmControleMesaFechamento> f(TfrmControleMesaFechamento::Cria(nullptr, 11, false));
        ASSERT_TRUE(f) << mensagens().join(QLatin1Char('/')).toStdString();
    }
    CartoesPreparo(1, 0);
    EXPECT_EQ(EnfileiraVendaProducao(11), 3);
    EXPECT_EQ(EnfileiraItensProducao(12, {1, 2}), 2);
    {
        // the kitchen prints to a file; the "Salao" sector has no place and goes back to the queue
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 1, settings::caminhoConfiguracaoTerminal());
        PerfilImpressora perfil;
        perfil.MODELO = 0;
        perfil.CONTROLEPORTA = true;
        perfil.PORTA = terminal_.path(QStringLiteral("cozinha.prn"));
        perfil.COLUNAS = 40;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), perfil);
        execSql(QStringLiteral("update vendaitem set ite_013 = 4 where ven_001 = 12 and ite_001 = 2"));
        FilaCozinha(c()).ImprimePedidoProducao();
        EXPECT_EQ(test::texto(QStringLiteral("select string_agg(ite_001 || ite_011 || ite_008, ' ' order by ite_001) "
                                             "from vendaitem where ven_001 = 12")),
                  QStringLiteral("1NS 2SN 3NS"));
    }

    const Preparada mapa = preparada(QStringLiteral("from mesa m"));
    comparaDesfechos(mapa, {{1}, {2}, {QVariant()}, {QStringLiteral("1")}, {QStringLiteral("um")}}, QStringLiteral("22P02"));
    const QString planoMapa = planoGenerico(mapa, QStringLiteral("1"));
    EXPECT_TRUE(planoMapa.contains(QStringLiteral("venda_mapa_mesas"))) << planoMapa.toStdString();
    EXPECT_FALSE(planoMapa.contains(QStringLiteral("Seq Scan on venda "))) << planoMapa.toStdString();

    const Preparada itens = preparada(QStringLiteral("'Opc: '"));
    comparaDesfechos(itens, {{11, 1}, {12, 1}, {99, 1}, {11, 2}, {QVariant(), 1}, {11, QStringLiteral("2147483648")}},
                     QStringLiteral("22003"));
    const QString planoItens = planoGenerico(itens, QStringLiteral("11, 1"));
    EXPECT_TRUE(planoItens.contains(QStringLiteral("vendaitem_pkey"))) << planoItens.toStdString();
    EXPECT_FALSE(planoItens.contains(QStringLiteral("Seq Scan on vendaitem "))) << planoItens.toStdString();

    // ativo, caixa, venda, empresa
    const Preparada fechamento = preparada(QStringLiteral("b_permite_troco_todas_formas"));
    comparaDesfechos(fechamento, {{4, 1, 11, 1}, {4, 1, 30, 1}, {4, 2, 11, 1}, {4, 1, 11, 2}, {4, 1, QStringLiteral("x"), 1}},
                     QStringLiteral("22P02"));
    const QString planoFechamento = planoGenerico(fechamento, QStringLiteral("4, 1, 11, 1"));
    EXPECT_TRUE(planoFechamento.contains(QStringLiteral("venda_pkey"))) << planoFechamento.toStdString();
    EXPECT_TRUE(planoFechamento.contains(QStringLiteral("vendaitem_pkey"))) << planoFechamento.toStdString();

    const Preparada antecipados = preparada(QStringLiteral("from venda_pag_antecipado p"));
    comparaDesfechos(antecipados, {{11, 1, 4}, {11, 1, 2}, {12, 1, 4}, {11, 1, QStringLiteral("quatro")}},
                     QStringLiteral("22P02"));
    const QString planoAntecipados = planoGenerico(antecipados, QStringLiteral("11, 1, 4"));
    EXPECT_TRUE(planoAntecipados.contains(QStringLiteral("venda_pag_antecipado_venda"))) << planoAntecipados.toStdString();

    // empresa, setor, tipo
    const Preparada monitor = preparada(QStringLiteral("tempo_producao"));
    comparaDesfechos(monitor, {{1, 0, 1}, {1, 0, 2}, {1, 2, 1}, {1, 3, 2}, {1, QVariant(), 1}, {1, 0, QStringLiteral("1,5")}},
                     QStringLiteral("22P02"));

    // venda, empresa
    const Preparada naFila = preparada(QStringLiteral("set ite_011 = 'S' where ven_001"));
    comparaDesfechos(naFila, {{11, 1}, {12, 1}, {99, 1}, {QStringLiteral("11.5"), 1}}, QStringLiteral("22P02"));
    EXPECT_TRUE(planoGenerico(naFila, QStringLiteral("11, 1")).contains(QStringLiteral("vendaitem_pkey")));

    // empresa, venda, itens, token, quantidades / empresa, venda, itens, token; the rows of a
    // claim of that token
    const QString token = QStringLiteral("0b7c2f5e-1d8a-4c55-9e65-3a0d0c4f1b22");
    execSql(QStringLiteral("update vendaitem set fila_reserva = '%1', fila_reserva_ate = now() + interval '1 minute', "
                           "  quantidade_impressao = 2 where ven_001 = 12")
                .arg(token));
    const Preparada impresso = preparada(QStringLiteral("unnest("));
    comparaDesfechos(impresso,
                     {{1, 12, QStringLiteral("{1,3}"), token, QStringLiteral("{1,2}")},
                      {1, 12, QStringLiteral("{1,3}"), QStringLiteral("9b7c2f5e-1d8a-4c55-9e65-3a0d0c4f1b22"), QStringLiteral("{1,2}")},
                      {1, 12, QStringLiteral("{1,x}"), token, QStringLiteral("{1,1}")},
                      {1, 12, QStringLiteral("{1}"), QStringLiteral("nao-e-uuid"), QStringLiteral("{1}")}},
                     QStringLiteral("22P02"));
    const QString planoImpresso = planoGenerico(impresso, QStringLiteral("1, 12, '{1}', '%1', '{1}'").arg(token));
    EXPECT_TRUE(planoImpresso.contains(QStringLiteral("vendaitem_pkey"))) << planoImpresso.toStdString();
    const Preparada devolvido = preparada(QStringLiteral("fila_reserva_ate = null   from nossas"));
    comparaDesfechos(devolvido,
                     {{1, 12, QStringLiteral("{2}"), token}, {1, 12, QStringLiteral("{2,3}"), token},
                      {1, 12, QStringLiteral("2"), token}},
                     QStringLiteral("22P02"));
}

// The panels of the map, by name, and the moves they received while the map was shown.
class ContaMovimentos : public QObject {
public:
    int movimentos = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move)
            ++movimentos;
        return false;
    }
};

QHash<QString, QPushButton*> paineis(const TfrmControleMesa& t)
{
    QHash<QString, QPushButton*> p;
    for (QPushButton* b : t.findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("pnMesa")) && !b->isHidden())
            p.insert(b->objectName(), b);
    return p;
}

TEST_F(SalaoRapido, ARefreshOfAnUnchangedMapRecreatesAndMovesNoPanel)
{
    auto t = tela();
    ASSERT_TRUE(t);
    t->resize(1000, 720);
    t->show();
    QApplication::processEvents();
    const QHash<QString, QPushButton*> antes = paineis(*t);
    ASSERT_EQ(antes.size(), 21);  // 20 open tables and the one awaiting cleaning
    QHash<QString, QString> textos;
    ContaMovimentos movimentos;
    for (QPushButton* b : antes) {
        textos.insert(b->objectName(), b->text());
        b->installEventFilter(&movimentos);
    }

    for (int vez = 0; vez < 3; ++vez) {
        ASSERT_TRUE(t->AtualizaMapa());
        QApplication::processEvents();
    }
    EXPECT_EQ(paineis(*t), antes);
    EXPECT_EQ(movimentos.movimentos, 0);
    for (QPushButton* b : antes)
        EXPECT_EQ(b->text(), textos.value(b->objectName()));

    // another terminal adds to table 12 and asks for the bill of table 13: only their panels change
    execSql(QStringLiteral("update venda set ven_009 = 999 where ven_001 = 12; "
                           "update venda set sit_001 = 21 where ven_001 = 13"));
    const QIcon iconeAntes = antes.value(QStringLiteral("pnMesa3"))->icon();
    ASSERT_TRUE(t->AtualizaMapa());
    QApplication::processEvents();
    EXPECT_EQ(paineis(*t), antes);
    EXPECT_EQ(movimentos.movimentos, 0);
    QStringList mudaram;
    for (QPushButton* b : antes)
        if (b->text() != textos.value(b->objectName()))
            mudaram << b->objectName();
    EXPECT_EQ(mudaram, QStringList{QStringLiteral("pnMesa2")});
    EXPECT_TRUE(antes.value(QStringLiteral("pnMesa2"))->text().contains(QStringLiteral("999,00")));
    EXPECT_NE(antes.value(QStringLiteral("pnMesa3"))->icon().cacheKey(), iconeAntes.cacheKey());

    // a table opened after the last one adds one panel; one released drops the last panel
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                           "values (40, 1, 'M', 8, 40, 39, 5)"));
    ASSERT_TRUE(t->AtualizaMapa());
    QApplication::processEvents();
    QHash<QString, QPushButton*> depois = paineis(*t);
    ASSERT_EQ(depois.size(), 22);
    for (auto it = antes.begin(); it != antes.end(); ++it)
        EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(movimentos.movimentos, 0);
    EXPECT_TRUE(depois.value(QStringLiteral("pnMesa21"))->text().startsWith(QStringLiteral("39\n")));
    execSql(QStringLiteral("update venda set sit_001 = 1, ven_015 = 0 where ven_001 = 40"));
    ASSERT_TRUE(t->AtualizaMapa());
    QApplication::processEvents();
    EXPECT_EQ(paineis(*t), antes);
}

}  // namespace
}  // namespace qvx::teste
