// A sale changed by one terminal at a time, on two real connections: while a closing holds the
// sale (its document waiting for the authority) every writer of another terminal is refused
// and writes nothing; a recorded closing kept for the next attempt refuses them too; writers
// do not exclude one another; the closing re-reads the advances and the cash session under
// its locks; one sale per quote or platform order.
#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "restaurant/itens/juncao_vendas.h"
#include "restaurant/mesas/envio_mesa.h"
#include "restaurant/mesas/pagamento_antecipado.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/restaurante_fixture.h"
#include "sales/caixa/sessao_caixa.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "support/emissor_falso.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using fechamento::test::EmissorRegistrado;
using fechamento::test::RegistroEmissor;
using test::execSql;
using test::inteiro;
using test::texto;

constexpr int kDinheiro = 11;
constexpr int kVenda = 60, kOutra = 61;

// What another terminal's writers leave of a sale: its items, add-ons, advances, table.
QString retrato(int venda)
{
    return texto(QStringLiteral(
                     "select concat_ws('|', (select count(*) from vendaitem where ven_001 = %1), "
                     "  (select round(coalesce(sum(ite_005), 0), 2) from vendaitem where ven_001 = %1 and sit_001 = 4), "
                     "  (select count(*) from venda_pag_antecipado where id_venda = %1), "
                     "  (select count(*) from caixaitem where id_venda = %1 and antecipado), "
                     "  (select coalesce(ven_025, 0) from venda where ven_001 = %1))")
                     .arg(venda));
}

class VendaUmaVez : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        execSql(QStringLiteral(
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (11, 1, 'DINHEIRO', 1);"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (6, 1, 'MESA 06', 6), (9, 1, 'MESA 09', 9);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025) values (61, 1, 'M', 8, 61, 6);"));
        RecProj.iIDCaixa = 1;
        venda(kVenda, QStringLiteral("M"));
        item(kVenda, 1, 2, 30);  // 2 x 30.00
        item(kVenda, 2, 2, 20);  // 2 x 20.00
        item(kOutra, 4, 1, 3.33);
        outro_.open(test::testDatabaseSettings());
    }

    static void item(int venda, int produto, double quantidade, double preco)
    {
        NovoItemVenda n;
        n.id_venda = venda;
        n.mat_001 = produto;
        n.quantidade = quantidade;
        n.valor_unitario = preco;
        n.valor_total = quantidade * preco;
        InsereItemVenda(n);
        AtualizaTotalVenda(venda);
    }

    FechamentoMesa fechamento(QChar tipo = QLatin1Char('M'), const QString& rota = kRotaNfce)
    {
        FechamentoMesa f;
        f.id_venda = kVenda;
        f.nro_venda = 12;
        f.tipo_venda = tipo;
        f.id_caixa = 1;
        f.valores.valor_venda = 100;
        f.itens = {2, 100};
        f.rota = rota;
        fechamento::ParcelasPagamentos p;
        p.insereParcela(kDinheiro, QStringLiteral("DINHEIRO"), 100, {}, true, false, false);
        f.parcelas = p.linhas();
        CalculaValorPago(f.valores, p);
        return f;
    }

    ResultadoFechamentoMesa fecha(const FechamentoMesa& f)
    {
        return GravaFechamentoMesa(
            f, [&](EmissorFiscal& e, const QString& rota) { return EmiteDocumentoMesa(e, rota, kVenda, false, false); });
    }

    // Runs `f` as the other terminal: its own connection is the program's for the while.
    void noOutroTerminal(const std::function<void()>& f) { comoOutroTerminal(outro_, f); }

    // Every writer of the other terminal into sale 60, each refused with the message and
    // nothing written. The texts each one showed or returned, in order.
    QStringList escritasRecusadas()
    {
        QStringList recusas;
        noOutroTerminal([&] {
            const QString antes = retrato(kVenda), antesOutra = retrato(kOutra);
            ItemPedidoMesa cafe;
            cafe.id_material = 4;
            cafe.quantidade = 1;
            cafe.valor_unit = cafe.valor_total = 3.33;
            EXPECT_FALSE(GravaItemMesa(kVenda, cafe, true, outro_));
            EXPECT_FALSE(GravaItemMesa(kVenda, cafe, false, outro_));
            LancamentoMesa lancamento;
            lancamento.carrega(kVenda, outro_);
            lancamento.adiciona(cafe, false, 2);
            recusas << GravaLancamentoMesa(kVenda, lancamento, true, outro_).erro;
            // the other table joined into this one, and this one into the other
            recusas << JuntaVendas({kVenda, QStringLiteral("MESA 05")}, {{kOutra, QStringLiteral("MESA 06")}},
                                   QStringLiteral("M"), outro_)
                           .mensagem;
            recusas << JuntaVendas({kOutra, QStringLiteral("MESA 06")}, {{kVenda, QStringLiteral("MESA 05")}},
                                   QStringLiteral("M"), outro_)
                           .mensagem;
            recusas << TransfereItens({kVenda, QStringLiteral("MESA 05")}, {kOutra, QStringLiteral("MESA 06")}, {1},
                                      outro_)
                           .mensagem;
            recusas << TransfereItens({kOutra, QStringLiteral("MESA 06")}, {kVenda, QStringLiteral("MESA 05")}, {1},
                                      outro_)
                           .mensagem;
            recusas << MoveVendaMesa(kVenda, 5, 9, outro_).mensagem;
            try {
                GravaPagamentoAntecipado({kVenda, kDinheiro, 10, {}, 7, 1});
                recusas << QStringLiteral("antecipado gravado");
            } catch (const RecusaPagamentoAntecipado& e) {
                recusas << e.mensagem();
            }
            EXPECT_EQ(retrato(kVenda), antes);
            EXPECT_EQ(retrato(kOutra), antesOutra);
        });
        return recusas;
    }

    db::Connection outro_;
};


TEST_F(VendaUmaVez, WhileTheDocumentWaitsForTheAuthorityEveryWriterIsRefusedAndTheClosingAddsUp)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    QStringList recusas;
    registro.aoAutorizar = [&] { recusas = escritasRecusadas(); };
    ASSERT_EQ(fecha(fechamento()).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(recusas, QStringList(7, kVendaSendoEncerrada));
    // the two launches through GravaItemMesa, then the list's, each said once
    EXPECT_EQ(mensagens(), QStringList(3, kVendaSendoEncerrada));
    // drawer = document = items
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', (select sum(valor) from caixaitem where id_venda = 60), "
                                   "  (select sum(i.ite_003) from encerravendaitem i join encerravenda e on "
                                   "     e.enc_001 = i.enc_001 where e.ven_001 = 60), "
                                   "  (select round(sum(ite_005), 2) from vendaitem where ven_001 = 60), "
                                   "  (select sit_001 from venda where ven_001 = 60))")),
              QStringLiteral("100.00|100.00|100.00|1"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 61")), 1);
}

TEST_F(VendaUmaVez, AClosingKeptForTheNextAttemptStillRefusesTheWriters)
{
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    registro.resposta = RegistroEmissor::Resposta::SemResposta;
    EXPECT_EQ(fecha(fechamento()).desfecho, DesfechoFechamentoMesa::Mantida);
    prompt_->clear();
    // no terminal holds the lock now, but the closing is recorded on the open sale: the
    // refusal says the closing waits, not that another terminal is closing it
    EXPECT_EQ(escritasRecusadas(), QStringList(7, kVendaFechamentoAguarda));
    // the terminal that takes the closing up again writes into its own sale
    const fechamento::TravaVenda trava(kVenda, 1);
    db::Transaction t(db::mainConnection());
    EXPECT_TRUE(TravaEscritaVenda(kVenda));
}

TEST_F(VendaUmaVez, ADeliverysItemsAreRefusedWhileItsFinishingWaits)
{
    execSql(QStringLiteral("update venda set ven_024 = 'D', ven_025 = null where ven_001 = 60"));
    RegistroEmissor registro;
    const EmissorRegistrado nfce(kRotaNfce, registro);
    registro.aoAutorizar = [&] {
        noOutroTerminal([&] {
            ItemPedidoEntrega i;
            i.mat_001 = 4;
            i.quantidade = 1;
            i.valor_unitario = 3.33;
            EXPECT_TRUE(InsereItemEntrega(kVenda, i).recusa.has_value());
            EXPECT_FALSE(ExcluiItemEntrega(kVenda, 1));
        });
    };
    ASSERT_EQ(fecha(fechamento(QLatin1Char('D'))).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(mensagens(), QStringList(2, kVendaSendoEncerrada));
    EXPECT_EQ(texto(QStringLiteral("select count(*) || '|' || round(sum(ite_005), 2) from vendaitem where ven_001 = 60")),
              QStringLiteral("2|100.00"));
}

TEST_F(VendaUmaVez, WritersShareTheLockAndTheFirstToLockWinsAgainstAClosing)
{
    // another terminal's writer is half-way through its transaction on sale 60
    db::Transaction escrita(outro_);
    ASSERT_TRUE(outro_.exec(QStringLiteral("select fn_trava_escrita_venda(60, 1)")).value(0, 0).toBool());
    // a second waiter is not held back by it
    ItemPedidoMesa cafe;
    cafe.id_material = 4;
    cafe.quantidade = 1;
    cafe.valor_unit = cafe.valor_total = 3.33;
    EXPECT_TRUE(GravaItemMesa(kVenda, cafe, false));
    // a closing is: it is told at once that the sale is being finished
    EXPECT_THROW(fechamento::TravaVenda(kVenda, 1), fechamento::VendaEmFinalizacao);
    escrita.commit();
    EXPECT_NO_THROW(fechamento::TravaVenda(kVenda, 1));
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = 60")), 3);
}

TEST_F(VendaUmaVez, TheTableClosingReadsTheAdvancesItself)
{
    // 30.00 taken in advance on another terminal after the screen loaded; the caller lists none
    noOutroTerminal([&] { GravaPagamentoAntecipado({kVenda, kDinheiro, 30, {}, 7, 1}); });
    FechamentoMesa f = fechamento(QLatin1Char('M'), kRotaNaoFiscal);
    f.antecipados.reset();
    EXPECT_THROW(fecha(f), fechamento::AntecipadosAlteradosNoFechamento);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from encerravenda")), 0);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from caixaitem where id_venda = 60 and not antecipado")), 0);
}

TEST_F(VendaUmaVez, AClosingAfterTheSessionWasClosedElsewhereWritesNothing)
{
    noOutroTerminal([&] {
        ASSERT_TRUE(caixa::FechaSessaoCaixa(outro_, {1, 1, 7, 0, {}, {}}));
    });
    struct Caso {
        const char* nome;
        std::function<void()> fecha;
    };
    const Caso casos[] = {
        {"mesa", [&] { fecha(fechamento(QLatin1Char('M'), kRotaNaoFiscal)); }},
        {"entrega",
         [&] {
             execSql(QStringLiteral("update venda set ven_024 = 'D', ven_025 = null where ven_001 = 60"));
             fecha(fechamento(QLatin1Char('D'), kRotaNaoFiscal));
         }},
        {"pdv",
         [&] {
             execSql(QStringLiteral("update venda set ven_024 = 'P', ven_025 = null, sit_001 = 0 where ven_001 = 60"));
             fechamento::DadosFechamento d;
             d.id_venda = kVenda;
             d.id_caixa = 1;
             d.valor_venda = 100;
             d.linhas[0] = {kDinheiro, 100, true, false};
             fechamento::GravaFechamento(d);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.fecha();
            ADD_FAILURE() << "gravado";
        } catch (const fechamento::CaixaFechadoNoFechamento& e) {
            EXPECT_STREQ(e.what(), "O caixa desta venda foi fechado em outro terminal.");
        }
        EXPECT_EQ(texto(QStringLiteral("select (select count(*) from encerravenda) || '|' || "
                                       "(select count(*) from caixaitem where id_caixa = 1)")),
                  QStringLiteral("0|0"));
    }
}

TEST_F(VendaUmaVez, OneQuoteOrPlatformOrderIsTakenByOneSale)
{
    execSql(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_situacao) values (30, 1, 11)"));
    NovaVenda v;
    v.id_orcamento = 30;
    const int primeira = InsereVenda(v);
    // the second till, at the same moment
    noOutroTerminal([&] {
        try {
            InsereVenda(v, outro_);
            ADD_FAILURE() << "duas vendas para um pedido";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation());
        }
    });
    ASSERT_EQ(VendaDoOrcamento(30), primeira);
    EXPECT_EQ(TextoOrcamentoEmOutraVenda(primeira, true),
              QStringLiteral("Este pedido já está na venda %1 e não pode ser importado em outra venda.").arg(primeira));
    // a cancelled sale lets it go
    execSql(QStringLiteral("update venda set sit_001 = 2 where id_orcamento = 30"));
    EXPECT_EQ(VendaDoOrcamento(30), std::nullopt);
    EXPECT_GT(InsereVenda(v), primeira);
}

}  // namespace
}  // namespace qvx::teste
