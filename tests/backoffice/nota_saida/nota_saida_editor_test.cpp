// The outgoing invoice editor's rules and writes: the freight and insurance spread and the
// totals by tables, the header's checks, and the header, its children and its number on the
// real database, two terminals at once included.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Exercises the outgoing invoice's rules at two levels: plain functions fed with tables of values,
// then writes to the database read back with SQL rather than through the functions that made them.
// The database tests share a fixture that sets company 1's counter to 40, so the first invoice
// saved there gets 41. They follow one order: the header is saved first because the items need its
// id, the items go in by SQL, and a recalculation then stores spread and totals. Authorising the
// invoice closes it to later saves, removals and recalculation.
TEST(RateioNotaSaida, FreightByWeightElseValueInsuranceByValueRoundedWithTheRestOnItemOne)
{
    struct Caso {
        const char* nome;
        std::vector<ItemRateio> itens;
        double frete, seguro, produtos;
        std::vector<CotaRateio> esperado;
    };
    // Items read {item, weight, value} and shares {item, freight, insurance}. In the first case
    // freight is 10 × 3/4 = 7.50 and insurance 5 × 60/100 = 3.00. With three equal items 10/3
    // gives 3.33 each, 9.99 in all, and the missing cent makes item 1's share 3.34. In the last
    // case both halves of 0.25 round to 0.12 and item 1 takes the cent left; rounding halves up
    // would give the 0.13 to item 2 instead.
    const Caso casos[] = {
        {"by weight 3 and 1", {{1, 3, 60}, {2, 1, 40}}, 10.00, 5.00, 100, {{1, 7.50, 3.00}, {2, 2.50, 2.00}}},
        {"no weight: by value 60/40", {{1, 0, 60}, {2, 0, 40}}, 10.00, 0, 100, {{1, 6.00, 0}, {2, 4.00, 0}}},
        {"three equal items", {{1, 0, 10}, {2, 0, 10}, {3, 0, 10}}, 10.00, 10.00, 30,
         {{1, 3.34, 3.34}, {2, 3.33, 3.33}, {3, 3.33, 3.33}}},
        {"remainder to item 1 even when it is not first", {{2, 1, 10}, {1, 1, 10}, {3, 1, 10}}, 1.00, 0, 30,
         {{2, 0.33, 0}, {1, 0.34, 0}, {3, 0.33, 0}}},
        {"products 0 read as 0.01", {{1, 0, 0}}, 5.00, 2.00, 0, {{1, 5.00, 2.00}}},
        {"half to even: 0.125 -> 0.12", {{1, 1, 50}, {2, 1, 50}}, 0.25, 0, 100, {{1, 0.13, 0}, {2, 0.12, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto cotas = RateiaFreteSeguro(c.itens, c.frete, c.seguro, c.produtos);
        // Stops the case on a size mismatch, since the loop below indexes the expected list with
        // the result's positions. The shares come back in the order the items went in, not sorted
        // by item.
        ASSERT_EQ(cotas.size(), c.esperado.size());
        double f = 0, s = 0;
        for (std::size_t k = 0; k < cotas.size(); ++k) {
            EXPECT_EQ(cotas[k].item, c.esperado[k].item);
            EXPECT_DOUBLE_EQ(cotas[k].frete, c.esperado[k].frete) << "item " << cotas[k].item;
            EXPECT_DOUBLE_EQ(cotas[k].seguro, c.esperado[k].seguro) << "item " << cotas[k].item;
            f += cotas[k].frete;
            s += cotas[k].seguro;
        }
        // A tolerance is used because the shares are added up as binary doubles, where 3.34 + 3.33
        // + 3.33 need not be exactly 10.
        EXPECT_NEAR(f, c.frete, 1e-9) << "the shares add up to the header";
        EXPECT_NEAR(s, c.seguro, 1e-9);
    }
    // With no items there is nobody to take the remainder, so the header's 10 and 10 are left
    // unspread instead of failing.
    EXPECT_TRUE(RateiaFreteSeguro({}, 10, 10, 100).empty());
}

TEST(TotaisNotaSaida, SumsOfTheItemsAndATotalThatCarriesStAndIpi)
{
    ItemTotal a;
    a.quantidade = 3;
    a.valor_unitario = 3.333;  // 9.999 -> 10.00
    a.valor_total = 10.00;
    a.valor_icms = 1.80;
    a.valor_base_icms = 10.00;
    ItemTotal b;
    b.quantidade = 1;
    b.valor_unitario = 20;
    // The item's total is already net of its discount: 1 × 20 less 1.00.
    b.valor_total = 19.00;
    b.valor_desconto = 1.00;
    b.valor_icms_sub = 1.30;
    b.valor_base_icms_sub = 13.00;
    b.valor_ipi = 2.50;
    // PIS and COFINS are set to prove they stay out of the invoice total: adding their 0.69 would
    // turn the expected 35.80 into 36.49.
    b.valor_pis = 0.12;
    b.valor_cofins = 0.57;

    const TotaisNotaSaida sem = AtualizaTotalNota({a, b}, 2.00, 1.00);
    // Products are gross, quantity × price rounded item by item: 10.00 + 20.00. The discount shows
    // only in the invoice total, which adds the items' net 10.00 + 19.00.
    EXPECT_DOUBLE_EQ(sem.valor_produtos, 30.00);
    EXPECT_DOUBLE_EQ(sem.valor_icms, 1.80);
    EXPECT_DOUBLE_EQ(sem.valor_base_icms, 10.00);
    EXPECT_DOUBLE_EQ(sem.valor_icms_sub, 1.30);
    EXPECT_DOUBLE_EQ(sem.valor_ipi, 2.50);
    EXPECT_DOUBLE_EQ(sem.valor_desconto, 1.00);
    EXPECT_DOUBLE_EQ(sem.valor_icms_retido, 0);
    // freight 2 + items 29 + insurance 1, and ST 1.30 + IPI 2.50 = 3.80 more
    EXPECT_DOUBLE_EQ(sem.valor_total, 35.80);
    // Clearing both amounts takes exactly their 3.80 off the total, 35.80 to 32.00.
    b.valor_icms_sub = b.valor_ipi = 0;
    EXPECT_DOUBLE_EQ(AtualizaTotalNota({a, b}, 2.00, 1.00).valor_total, 32.00);
    // Without items the total is still freight plus insurance.
    EXPECT_DOUBLE_EQ(AtualizaTotalNota({}, 2.00, 1.00).valor_total, 3.00);
}

TEST(ChecagensNotaSaida, CfopPurposePlateStateDocumentsAndComplementaryText)
{
    struct CasoCfop {
        const char* cfop;
        int finalidade;
        bool aceito;
    };
    // CFOPs starting with 1 or 2 are refused under purposes 0, 3 and 9 but pass under 7 and 8, so
    // the purpose decides and not the CFOP alone.
    for (const CasoCfop& c : {CasoCfop{"5102", 0, true}, CasoCfop{"6108", 3, true}, CasoCfop{"1102", 0, false},
                              CasoCfop{"1102", 9, false}, CasoCfop{"2202", 3, false}, CasoCfop{"1102", 8, true},
                              CasoCfop{"1202", 7, true}}) {
        SCOPED_TRACE(std::string(c.cfop) + " / " + std::to_string(c.finalidade));
        // The refusal functions return the text to show the user, and an empty text means
        // accepted.
        EXPECT_EQ(RecusaCfopFinalidade(QLatin1String(c.cfop), c.finalidade).isEmpty(), c.aceito);
    }
    EXPECT_EQ(RecusaCfopFinalidade(QStringLiteral("1102"), 0), QStringLiteral("O CFOP informado não é de saída!"));

    EXPECT_TRUE(CfopExigeDocReferenciado(QStringLiteral("5202")));
    EXPECT_TRUE(CfopExigeDocReferenciado(QStringLiteral("6556")));
    EXPECT_FALSE(CfopExigeDocReferenciado(QStringLiteral("5102")));
    EXPECT_FALSE(CfopExigeDocReferenciado(QStringLiteral("6411")));  // not on the list
    EXPECT_EQ(MensagemCfopExigeDocReferenciado(QStringLiteral("5202")),
              QStringLiteral("O CFOP 5202 exige que seja informadas as chaves dos documentos fiscais referenciados!"));

    for (const char* uf : {"", "SP", "TO", "EX"})
        EXPECT_TRUE(UfPlacaValida(QLatin1String(uf))) << uf;
    // The state is compared as it stands: no trimming and no change of case, so the caller has to
    // pass it in capitals.
    for (const char* uf : {"ex", "sp", "XX", "S", " SP"})
        EXPECT_FALSE(UfPlacaValida(QLatin1String(uf))) << uf;

    // Regime 3 is the one tried here that leaves the user's text alone; the loop below expects the
    // others to begin with the fixed notice, whose line break is a bare carriage return.
    EXPECT_EQ(InfoComplementarNota(3, QStringLiteral("PEDIDO 12")), QStringLiteral("PEDIDO 12"));
    for (int regime : {0, 1, 2, 4})
        EXPECT_TRUE(InfoComplementarNota(regime, QStringLiteral("PEDIDO 12"))
                        .startsWith(QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES\rNACIONAL")))
            << regime;

    // A key of one repeated digit is accepted, so the two NFE cases differ in length alone: 44
    // passes and 43 does not.
    const QString chave44(44, QLatin1Char('3'));
    EXPECT_EQ(RecusaDocReferenciado(QStringLiteral("NFE"), chave44, 0, 0), QString());
    EXPECT_EQ(RecusaDocReferenciado(QStringLiteral("NFE"), chave44.left(43), 0, 0),
              QStringLiteral("A chave da NFe/SAT é inválida!"));
    // For an ECF the key is left empty and both numbers are needed; each call zeroes one of them
    // to get its own message.
    EXPECT_EQ(RecusaDocReferenciado(QStringLiteral("ECF"), {}, 0, 5), QStringLiteral("Informe o número do ECF!"));
    EXPECT_EQ(RecusaDocReferenciado(QStringLiteral("ECF"), {}, 1, 0), QStringLiteral("Informe o número do cupom!"));
    EXPECT_EQ(RecusaDocReferenciado(QStringLiteral("ECF"), {}, 1, 5), QString());
    // The limit lies between zero and one cent.
    EXPECT_EQ(RecusaDuplicata(0), QStringLiteral("Valor inválido"));
    EXPECT_EQ(RecusaDuplicata(0.01), QString());
}

// ---- on the database -------------------------------------------------------------------

class NotaSaidaEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // User 7 may already be there, hence the conflict clause on that insert alone. Company 1
        // is only updated, so it must exist before this runs; otherwise the counter would silently
        // not be set.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0), (2, 1, 'PRODUTO DOIS', 'P2', 1, '22021000', 0);"
            "update empresas set numero_nfe = 40 where emp_001 = 1;"));
        // A global that outlives the test, so it is set again before each one.
        RecProj.iEmp = 1;
    }

    // The smallest header the tests save: keys are column names, the client and user are those
    // SetUp inserts, and neither number nor state is given, as the save assigns them.
    static QVariantMap cabecalho(const QString& cfop = QStringLiteral("5102"))
    {
        return {{QStringLiteral("id_cliente"), 1}, {QStringLiteral("id_usuario"), 7},
                {QStringLiteral("cfop"), cfop}, {QStringLiteral("serie"), 1}, {QStringLiteral("finalidade"), 0}};
    }

    // Items as "(item, product, quantity, price, gross weight, total, st, ipi)".
    static void itens(int id, const QString& valores)
    {
        // Both arguments are pasted into the SQL as text, so the tuples must be valid SQL values.
        // Every row gets CST 0 and CSOSN 102; a test that needs another code updates the row
        // afterwards.
        execSql(QStringLiteral("insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn,"
                               "  cfop, quantidade, valor_unitario, peso_unitario_bruto, valor_total, valor_icms_sub,"
                               "  valor_ipi, cst_pis, cst_cofins, ncm, unidade)"
                               " select %1, 1, v.item, v.mat, 0, 102, '5102', v.q, v.p, v.peso, v.total, v.st, v.ipi,"
                               "   1, 1, '', 'UN'"
                               " from (values %2) as v(item, mat, q, p, peso, total, st, ipi)")
                    .arg(id)
                    .arg(valores));
    }
    static int situacao(int id)
    {
        return inteiro(QStringLiteral("select id_situacao from nota_saida where id_nota_saida = :id"),
                       {{QStringLiteral("id"), id}});
    }
};

TEST_F(NotaSaidaEditor, TheFirstSaveTakesTheNumberLaterSavesKeepItAndAnAuthorisedOneIsRefused)
{
    db::Connection& c = testConnection();
    // An id of 0 asks for a new invoice. The company's counter holds the last number given out, so
    // 40 yields 41 and is then stored as 41.
    const NotaSaidaSalva nova = SalvaNotaSaida(c, 1, 0, cabecalho());
    EXPECT_EQ(nova.numero, 41);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 41);
    EXPECT_EQ(situacao(nova.id_nota_saida), 0);

    QVariantMap mudanca = cabecalho(QStringLiteral("6108"));
    mudanca.insert(QStringLiteral("numero"), 999);       // never taken from the form
    mudanca.insert(QStringLiteral("id_situacao"), 11);   // nor the state
    EXPECT_EQ(SalvaNotaSaida(c, 1, nova.id_nota_saida, mudanca).numero, 41);
    // No filter by id is needed while the table holds a single invoice; a second row would mean
    // the later save had inserted instead of updating.
    EXPECT_EQ(texto(QStringLiteral("select cfop || '/' || numero || '/' || id_situacao from nota_saida")),
              QStringLiteral("6108/41/0"));

    // the checks stop the save before anything is written
    EXPECT_THROW(SalvaNotaSaida(c, 1, 0, cabecalho(QStringLiteral("1102"))), ErroNotaSaida);
    QVariantMap placa = cabecalho();
    placa.insert(QStringLiteral("transp_placa_uf"), QStringLiteral("ex"));
    EXPECT_THROW(SalvaNotaSaida(c, 1, nova.id_nota_saida, placa), ErroNotaSaida);
    QVariantMap estranho = cabecalho();
    estranho.insert(QStringLiteral("cfop; drop table nota_saida"), 1);
    // Map keys end up as column names, so one that is not a column has to be refused. Only the
    // refusal is pinned, not the exception's type.
    EXPECT_ANY_THROW(SalvaNotaSaida(c, 1, nova.id_nota_saida, estranho));
    // The refused 1102 save was a new invoice, so a number taken before the checks would show here
    // as 42.
    EXPECT_EQ(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 41);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida")), 1);

    // another terminal authorises it: this one's save is refused and changes nothing
    db::Connection outro;
    outro.open(testDatabaseSettings());
    AutorizaNFE(outro, nova.id_nota_saida, 1, QString(44, QLatin1Char('3')), QDate(2026, 3, 2), QDate(2026, 3, 2), 7);
    // Written out as try and catch because the message is checked too; the line after the save
    // runs only if nothing was thrown.
    try {
        SalvaNotaSaida(c, 1, nova.id_nota_saida, cabecalho());
        ADD_FAILURE() << "saved over an authorised invoice";
    } catch (const ErroNotaSaida& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("já foi enviada"))) << e.mensagem().toStdString();
    }
    // The refused save carried 5102, so a partial write would replace the 6108 stored earlier.
    EXPECT_EQ(texto(QStringLiteral("select cfop from nota_saida")), QStringLiteral("6108"));
    EXPECT_THROW(ExcluiNotaSaida(c, nova.id_nota_saida, 1), ErroNotaSaida);
    EXPECT_THROW(RemoveLinhaNotaSaida(c, QStringLiteral("nota_saida_item"), nova.id_nota_saida, 1, 1), ErroNotaSaida);
    EXPECT_THROW(SalvaNotaSaida(c, 2, nova.id_nota_saida, cabecalho()), ErroNotaSaida) << "another company's";
}

TEST_F(NotaSaidaEditor, TwoConnectionsSavingNewInvoicesAtOnceGetDistinctNumbers)
{
    // Sized beforehand so that each thread writes only its own element and no lock is needed;
    // growing the vectors from the threads would be a data race.
    std::vector<int> numeros(4);
    std::vector<std::string> falhas(4);
    auto terminal = [&](int i) {
        // An exception leaving a thread's function ends the whole program, so it is kept as text
        // for the main thread to report.
        try {
            // Each thread opens its own connection, which makes it a separate database session, as
            // a terminal would be.
            db::Connection conexao;
            conexao.open(testDatabaseSettings());
            numeros[i] = SalvaNotaSaida(conexao, 1, 0, cabecalho()).numero;
        } catch (const std::exception& e) {
            falhas[i] = e.what();
        }
    };
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; ++i)
        ts.emplace_back(terminal, i);
    for (auto& t : ts)
        t.join();
    // Checked before the numbers, so a thread that failed is reported with its error text and not
    // just as a number left at 0.
    EXPECT_EQ(falhas, (std::vector<std::string>(4)));
    // Which thread saves first is not fixed, so only the set counts: four saves from 40 give 41 to
    // 44, with no repeat and no gap.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<int>{41, 42, 43, 44}));
}

TEST_F(NotaSaidaEditor, TotalsAndTheSpreadAreStoredOnAnUnsentInvoiceOnly)
{
    db::Connection& c = testConnection();
    QVariantMap h = cabecalho();
    h.insert(QStringLiteral("valor_frete"), 10.00);
    h.insert(QStringLiteral("valor_seguro"), 1.00);
    const int id = SalvaNotaSaida(c, 1, 0, h).id_nota_saida;
    // All weights are 0, so freight goes by value: 10 × 10/30 = 3.33 each, with 3.34 on item 1.
    // Insurance of 1.00 gives 0.33 each and 0.34 on item 1.
    itens(id, QStringLiteral("(1, 1, 1, 10, 0, 10, 0, 0), (2, 2, 1, 10, 0, 10, 1.30, 2.50), (3, 1, 1, 10, 0, 10, 0, 0)"));
    // the ST of item 2 under a code whose group carries it (CST 10, CSOSN 202)
    execSql(QStringLiteral("update nota_saida_item set cst = 10, csosn = 202 where id_nota_saida = %1 and item = 2")
                .arg(id));
    AtualizaTotalNota(c, id, 1);  // the header's products are still 0: the spread uses the items' own
    // The casts fix two decimals in the text, and the ordering inside the aggregate matters
    // because rows have no order of their own.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor_frete::numeric(15,2)::text || '/' ||"
                                   " valor_seguro::numeric(15,2)::text, ' ' order by item) from nota_saida_item")),
              QStringLiteral("3.34/0.34 3.33/0.33 3.33/0.33"));
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select valor_produtos from nota_saida")), 30.00);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select valor_total from nota_saida")), 10 + 30 + 1 + 3.80);

    // removing item 2 of three renumbers the third and recomputes in one go
    RemoveLinhaNotaSaida(c, QStringLiteral("nota_saida_item"), id, 1, 2);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || valor_frete::numeric(15,2)::text, ' '"
                                   " order by item) from nota_saida_item")),
              QStringLiteral("1:5.00 2:5.00"));
    // Item 2 took its ST and IPI with it, so the 3.80 is gone, and the freight is now split 5.00
    // and 5.00 between the two items left.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select valor_total from nota_saida")), 10 + 20 + 1);
    // The table name arrives as text, and an unknown one is reported as a programming error, not
    // as the ErroNotaSaida meant for the user.
    EXPECT_THROW(ReordenaItensNf(c, QStringLiteral("nota_saida; drop table x"), id, 1), std::invalid_argument);

    // an authorised invoice's totals stay as they were
    AutorizaNFE(c, id, 1, QString(44, QLatin1Char('3')), QDate(2026, 3, 2), QDate(2026, 3, 2), 7);
    // Recomputed, these items would give 10 + 198 + 1 = 209. The call below leaves 31 and does not
    // throw: on an authorised invoice it quietly does nothing.
    execSql(QStringLiteral("update nota_saida_item set valor_total = 99"));
    AtualizaTotalNota(c, id, 1);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("select valor_total from nota_saida")), 31);
}

TEST_F(NotaSaidaEditor, DeletingAnUnsentInvoiceTakesItsChildrenAndKeepsTheNumberGivenOut)
{
    db::Connection& c = testConnection();
    const int id = SalvaNotaSaida(c, 1, 0, cabecalho()).id_nota_saida;
    itens(id, QStringLiteral("(1, 1, 1, 10, 0, 10, 0, 0)"));
    execSql(QStringLiteral("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata,"
                           " valor, data_vencimento) values (%1, 1, 1, '41/1', 10, current_date);"
                           "insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc,"
                           " numero_ecf, numero_cupom_ecf) values (%1, 1, 1, 'ECF', 1, 5)")
                .arg(id));
    // Here the invoice id comes before the company, the reverse of SalvaNotaSaida; both are plain
    // integers, so the compiler will not catch a swap.
    EXPECT_THROW(ExcluiNotaSaida(c, id, 2), ErroNotaSaida) << "another company's";
    ExcluiNotaSaida(c, id, 1);
    // Counts whole tables, not this invoice's rows, so it also relies on the test starting without
    // any others.
    EXPECT_EQ(inteiro(QStringLiteral("select (select count(*) from nota_saida) + (select count(*) from"
                                     " nota_saida_item) + (select count(*) from nota_saida_duplicata) +"
                                     " (select count(*) from nota_saida_doc_referenciado)")),
              0);
    // Deleting does not wind the counter back: 41 stays spent and the next invoice takes 42.
    EXPECT_EQ(SalvaNotaSaida(c, 1, 0, cabecalho()).numero, 42);
}

}  // namespace
}  // namespace qvx::test
