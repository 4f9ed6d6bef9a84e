/*
 * Runs the sale-record functions against a test database and reads the stored rows back with SQL,
 * so both the return values and the columns written are pinned. The fixture empties the company
 * data, sets the till and terminal, and seeds one material and two payment forms before each test.
 * Company, till and user come from the shared RecProj, so a test that changes the company in iEmp
 * affects each later call. Sale numbers, and the type and state codes built on them, are checked
 * first by inserting and then by reading the same row.
 */
#include <gtest/gtest.h>

#include "platform/environment.h"
#include "sales/encerramento_venda.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"
#include "shell/situacao_venda.h"
#include "shell/tipo_venda.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx {
namespace {

using test::execSql;
using test::inteiro;
using test::texto;

class RegistrosVenda : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database has to be up and emptied before the inserts further down; leftover sales
        // would shift the numbers the tests expect to start at 1.
        test::testConnection();
        test::empresasLimpas();
        // This till number and the terminal name below reappear in the first test's row as
        // "3|CAIXA01", the opening till and opening terminal of the sale.
        RecProj.iIDCaixa = 3;
        environment::setComputerName(QStringLiteral("CAIXA01"));
        // Material 1 exists in both companies, but the payment forms 1 and 3 belong to company 1
        // alone. The closing test relies on form 77 being absent.
        execSql(QStringLiteral("insert into materiais (mat_001, emp_001) values (1, 1), (1, 2);"
                               "insert into formapgto (for_001, emp_001, for_002) values (1, 1, 'DINHEIRO'), "
                               "  (3, 1, 'CARTAO')"));
    }
    // The computer name is process-wide state, so it is put back for whichever test runs next.
    void TearDown() override { environment::resetComputerName(); }

    // Adds one line of material 1 and returns the item number that InsereItemVenda assigned. The
    // total is worked out here, so quantity 2 at 5 is stored as 10.
    static int item(int venda, double quantidade, double unitario)
    {
        NovoItemVenda i;
        i.id_venda = venda;
        i.mat_001 = 1;
        i.quantidade = quantidade;
        i.valor_unitario = unitario;
        i.valor_total = quantidade * unitario;
        return InsereItemVenda(i);
    }
};

TEST_F(RegistrosVenda, FirstSaleOfACompanyIsOne)
{
    // A default NovaVenda is enough: the row read back below shows type P, state 0, and the sale's
    // own number repeated in ven_029.
    EXPECT_EQ(InsereVenda({}), 1);
    EXPECT_EQ(InsereVenda({}), 2);
    EXPECT_EQ(texto("select concat_ws('|', ven_001, ven_029, ven_024, sit_001, ven_002, ven_023, usu_001_1, "
                    "id_caixa_abertura, terminal_abertura, b_taxa_entrega, coalesce(cli_001, 0), "
                    "coalesce(numero_cupom, 0), ven_009) from venda where ven_001 = 1 and emp_001 = 1"),
              "1|1|P|0|0|N|7|3|CAIXA01|f|0|0|0.00");
    // creation times are the server's
    EXPECT_LE(std::abs(test::momento("select dat_001_1 from venda where ven_001 = 1").secsTo(DataServer())), 2);

    // Numbering is per company: after two sales in company 1, the first in company 2 is again 1,
    // while ven_029 keeps the 500 it was given.
    RecProj.iEmp = 2;
    NovaVenda balcao;
    balcao.tipo = TipoVenda::Balcao;
    balcao.nro_venda = 500;  // the counter numbers its own sales
    EXPECT_EQ(InsereVenda(balcao), 1);
    EXPECT_EQ(inteiro("select ven_029 from venda where emp_001 = 2"), 500);

    // receipt and closing numbers start at 1 as well
    RecProj.iEmp = 1;
    // Sale 2 asks first and gets receipt 1, then sale 1 gets 2: the receipt number follows the
    // order of the calls, not the sale number.
    EXPECT_EQ(NovoNumeroCupom(2), 1);
    EXPECT_EQ(NovoNumeroCupom(1), 2);
    EncerramentoVenda encerramento;
    encerramento.id_venda = 1;
    EXPECT_EQ(InsereEncerramentoVenda(encerramento), 1);
    encerramento.id_venda = 2;
    EXPECT_EQ(InsereEncerramentoVenda(encerramento), 2);
}

TEST_F(RegistrosVenda, ItemNumberingAfterACancelledItem)
{
    const int venda = InsereVenda({});
    EXPECT_EQ(item(venda, 1, 10), 1);
    EXPECT_EQ(item(venda, 2, 5), 2);
    EXPECT_EQ(item(venda, 1, 3), 3);
    // The arguments are sale, item and the cancelling user; the 9 shows up in the third row read
    // back below.
    ASSERT_TRUE(CancelaItemVenda(venda, 3, 9));
    EXPECT_FALSE(CancelaItemVenda(venda, 3, 9));  // already cancelled
    EXPECT_EQ(item(venda, 1, 4), 4);              // the cancelled row keeps its number
    // Each entry reads item, state, cancelling user, then three flags. The coalesce matters
    // because || with a null gives null and string_agg skips nulls, which would drop the live
    // rows.
    EXPECT_EQ(texto("select string_agg(ite_001 || ':' || sit_001 || ':' || coalesce(id_usuario_cancelamento, 0) "
                    "|| ':' || ite_008 || ite_011 || ite_012, ',' order by ite_001) from vendaitem"),
              "1:4:0:NNN,2:4:0:NNN,3:2:9:NNN,4:4:0:NNN");
    EXPECT_EQ(item(InsereVenda({}), 1, 1), 1);    // another sale starts again

    // the total keeps only live items; the discount percent is over the total
    execSql(QStringLiteral("update venda set ven_008 = 2.00, ven_007 = 6.00 where ven_001 = 1"));
    // Live lines are 10, 2 x 5 and 4, with the cancelled 3 left out; ven_008 adds 2 and ven_007
    // takes off 6, giving 20.
    EXPECT_DOUBLE_EQ(AtualizaTotalVenda(venda), 10 + 10 + 4 + 2 - 6);
    EXPECT_DOUBLE_EQ(PercentualDescontoVenda(6, 20), 30.0);
    // A zero total yields 0 percent instead of a division by zero.
    EXPECT_DOUBLE_EQ(PercentualDescontoVenda(6, 0), 0.0);

    // only a sale without any item row is deleted
    EXPECT_FALSE(ExcluiVendaSemItens(venda));
    const int vazia = InsereVenda({});
    EXPECT_TRUE(ExcluiVendaSemItens(vazia));
    EXPECT_EQ(inteiro("select count(*) from venda where ven_001 = :v", {{"v", vazia}}), 0);
}

TEST_F(RegistrosVenda, TypeCodesRoundTrip)
{
    struct Case {
        TipoVenda tipo;
        const char* codigo;
        const char* texto;
    } cases[] = {
        {TipoVenda::Pdv, "P", "PDV"},         {TipoVenda::Balcao, "B", "Balcão"},
        {TipoVenda::Mesa, "M", "Mesa"},       {TipoVenda::Comanda, "C", "Comanda"},
        {TipoVenda::Delivery, "D", "Delivery"},
    };
    for (const Case& c : cases) {
        NovaVenda v;
        v.tipo = c.tipo;
        const int id = InsereVenda(v);
        // The company is part of the filter because sale numbers repeat between companies.
        const QString gravado = texto("select ven_024 from venda where ven_001 = :v and emp_001 = 1", {{"v", id}});
        EXPECT_EQ(gravado, c.codigo);
        EXPECT_EQ(TipoVendaDoCodigo(gravado), c.tipo);
        EXPECT_EQ(TextoTipoVenda(gravado), QString::fromUtf8(c.texto));
    }
    // Matching is exact: lower-case "p" is not the PDV code, and the empty text is Outro as well.
    for (const char* outro : {"X", "", "p"}) {
        EXPECT_EQ(TipoVendaDoCodigo(outro), TipoVenda::Outro) << outro;
        EXPECT_EQ(TextoTipoVenda(outro), "Outro");
    }
    EXPECT_EQ(CodigoTipoVenda(TipoVenda::Outro), "");
}

TEST_F(RegistrosVenda, TheDatabaseRefusesAnUnknownKind)
{
    for (const char* codigo : {"X", "", "p"})
        EXPECT_ANY_THROW(execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024) values (900, 1, '%1')")
                                     .arg(QString::fromUtf8(codigo))))
            << codigo;
    // The three attempts use the same number, so one count covers them all.
    EXPECT_EQ(inteiro("select count(*) from venda where ven_001 = 900"), 0);
}

TEST_F(RegistrosVenda, StateCodesRoundTrip)
{
    struct Case {
        SituacaoVenda situacao;
        int codigo;
        const char* texto;
        // True for 6, 8, 19 and 21; a sale still being typed in (0) does not count here.
        bool emAberto;
    } cases[] = {
        {SituacaoVenda::EmDigitacao, 0, "EM DIGITAÇÃO", false}, {SituacaoVenda::Fechada, 1, "FECHADO", false},
        {SituacaoVenda::Cancelada, 2, "CANCELADO", false},      {SituacaoVenda::Inativa, 3, "INATIVO", false},
        {SituacaoVenda::EmEntrega, 6, "EM TRÂNSITO", true},     {SituacaoVenda::Aberta, 8, "OCUPADA", true},
        {SituacaoVenda::Agendada, 19, "AGENDADO", true},        {SituacaoVenda::PreFechada, 21, "PRÉ-FECHADA", true},
    };
    for (const Case& c : cases) {
        NovaVenda v;
        v.situacao = c.situacao;
        const int id = InsereVenda(v);
        const int gravado = inteiro("select sit_001 from venda where ven_001 = :v and emp_001 = 1", {{"v", id}});
        EXPECT_EQ(gravado, c.codigo);
        EXPECT_EQ(SituacaoVendaDoCodigo(gravado), c.situacao);
        EXPECT_EQ(TextoSituacao(gravado), QString::fromUtf8(c.texto));
        EXPECT_EQ(SituacaoEmAberto(gravado), c.emAberto) << c.codigo;
    }
    EXPECT_FALSE(SituacaoVendaDoCodigo(15).has_value());  // derived on the table map, never stored
    EXPECT_TRUE(SituacaoEmAberto(15));

    // Items have their own code set: 1 is a closed sale but no item state at all.
    EXPECT_EQ(CodigoSituacao(SituacaoItemVenda::Ativo), 4);
    EXPECT_EQ(SituacaoItemVendaDoCodigo(2), SituacaoItemVenda::Cancelado);
    EXPECT_FALSE(SituacaoItemVendaDoCodigo(1).has_value());
}

TEST_F(RegistrosVenda, TheTerminalResumesItsOwnOpenSale)
{
    EXPECT_FALSE(VendaAbertaDoTerminal("CAIXA01").has_value());
    NovaVenda fechada;
    fechada.situacao = SituacaoVenda::Fechada;
    InsereVenda(fechada);
    NovaVenda outroTerminal;
    outroTerminal.terminal = QStringLiteral("CAIXA02");
    InsereVenda(outroTerminal);
    NovaVenda balcao;
    balcao.tipo = TipoVenda::Balcao;
    // This is sale 3. Sale 4 below is also open on CAIXA01, so the expected answer shows that the
    // earlier one wins.
    const int aberta = InsereVenda(balcao);  // whatever its type
    InsereVenda({});
    // The same terminal also opens a sale in company 2, which must not be picked for company 1.
    RecProj.iEmp = 2;
    InsereVenda({});
    RecProj.iEmp = 1;
    EXPECT_EQ(VendaAbertaDoTerminal("CAIXA01"), aberta);
    EXPECT_EQ(VendaAbertaDoTerminal("CAIXA02"), 2);
    // The quotes must be compared as part of the name; pasted into the SQL they would make the
    // condition true for other rows.
    EXPECT_FALSE(VendaAbertaDoTerminal("caixa01' or '1'='1").has_value());
}

TEST_F(RegistrosVenda, ClosingWithChangeKeepsTheSaleValue)
{
    const int venda = InsereVenda({});
    EncerramentoVenda e;
    e.id_venda = venda;
    e.valor = 42.30;
    e.cpf_consumidor = QStringLiteral("11.222.333/0001-81");
    // Form, amount tendered and change: 50.00 less 7.70 is stored as 42.30, the sale's value.
    e.pagamentos = {{1, 50.00, 7.70}};
    const int id = InsereEncerramentoVenda(e);
    EXPECT_EQ(texto("select concat_ws('|', enc_001, ven_001, cli_001, enc_003, for_001, sit_001, ven_cpfconsum) "
                    "from encerravenda"),
              QStringLiteral("%1|%2|0|42.30|1|1|11.222.333/0001-81").arg(id).arg(venda));
    EXPECT_EQ(texto("select string_agg(concat_ws('|', ite_001, ite_004, id_formapgto, ite_003, troco_dinheiro, ite_005), ';') "
                    "from encerravendaitem"),
              "1|1|1|42.30|7.70|0.00");

    // slots without a value are skipped; the lines are numbered in slot order
    e.pagamentos = {{0, 0, 0}, {3, 30.00, 0}, {1, 12.30, 0}};
    const int segundo = InsereEncerramentoVenda(e);
    // The closing's own form comes from the first slot that has a value, here form 3, not from the
    // empty slot before it.
    EXPECT_EQ(inteiro("select for_001 from encerravenda where enc_001 = :e", {{"e", segundo}}), 3);
    EXPECT_EQ(texto("select string_agg(ite_001 || ':' || id_formapgto || ':' || ite_003, ';' order by ite_001) "
                    "from encerravendaitem where enc_001 = :e",
                    {{"e", segundo}}),
              "1:3:30.00;2:1:12.30");

    // a payment in a form the company lacks is refused with nothing written
    e.pagamentos = {{1, 10.00, 0}, {77, 32.30, 0}};
    // Form 1 is valid and comes first, so a header or line written before checking form 77 would
    // have to be undone.
    EXPECT_THROW(InsereEncerramentoVenda(e), db::DbError);
    EXPECT_EQ(inteiro("select count(*) from encerravenda"), 2);
}

}  // namespace
}  // namespace qvx
