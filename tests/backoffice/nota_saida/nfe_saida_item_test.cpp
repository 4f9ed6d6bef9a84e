// The outgoing invoice item editor on the real database, offscreen, with scripted prompts:
// the product choice and its refusals, the CFOP by purpose and state, the consignment
// CFOPs, the save checks, items numbered within their invoice by two connections at once,
// an item refused on an invoice authorised meanwhile, and whole invoices whose items were all
// saved through the editor, built, signed and checked against the schema and the rules.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <thread>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/frm_detalhe_nota_saida_item.h"
#include "backoffice/nota_saida/item_nota_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/nfe.h"
#include "platform/environment.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// The user types into a field and leaves it.
void digita(QLineEdit* campo, const QString& texto)
{
    // QLineEdit does not emit editingFinished from setText, so the signal is sent by hand; without
    // it nothing that waits for the user to leave the field would run.
    campo->setText(texto);
    Q_EMIT campo->editingFinished();
}

// Passes the number itself, so no decimal separator has to be typed or parsed. The field's type
// picks the overload, and whole numbers such as 2 are converted to double.
void digita(CampoNumero* campo, double valor)
{
    campo->setValue(valor);
    Q_EMIT campo->editingFinished();
}

// Prepares the rows the item editor needs and offers nota() for the invoice to edit. The tests
// open the form on that id, act through its fields and then read both the record and the table.
class ItemNotaSaida : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // The rows are chosen for the cases below. Product 1 has a CFOP for each purpose, product
        // 2 none for other states, product 3 is inactive and product 4 belongs to company 2. Both
        // companies are in MG, client 2 is in the same state and client 1 is in BA.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values"
            "  (3106200, 'BELO HORIZONTE', '310.620.0', 11), (2927408, 'SALVADOR', '2927408', 5)"
            "  on conflict do nothing;"
            "update cidades set est_001 = 11 where cid_001 = 3106200;"
            "insert into cfop (cfop_codigo, cfop_descricao) values"
            "  ('1917', 'Entrada de mercadoria recebida em consignação'),"
            "  ('2917', 'Entrada de mercadoria recebida em consignação de outro estado') on conflict do nothing;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '11222333000181',"
            "  emp_005 = '0623079040081', cep_002 = '30110-000', cep_004 = 'RUA DOS TUPIS', emp_007 = '100',"
            "  cep_003 = 'CENTRO', cid_001 = 3106200, emp_013 = '3133334444', crt_codigo = 3, serie_nfe = 1"
            "  where emp_001 in (1, 2);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, mat_008,"
            "  cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida, icms, pis, cofins, cest,"
            "  cfop_consumidor, cfop_venda_outra_uf, cfop_devolucao, cfop_devolucao_outra_uf, cfop_garantia,"
            "  cfop_garantia_outra_uf, sit_001) values"
            "  (1, 1, 'PRODUTO UM', '7891000053508', 1, '21069090', 0, 50.00, 0, 101, 1, 1, 18, 1.65, 7.6, null,"
            "   '5102', '6102', '5202', '6202', '5949', '6949', 4),"
            "  (2, 1, 'PRODUTO SEM CFOP DE FORA', 'P2', 1, '22021000', 0, 10.00, 0, 102, 1, 1, 18, 0, 0, null,"
            "   '5102', null, null, null, null, null, 4),"
            "  (3, 1, 'PRODUTO INATIVO', 'P3', 1, '94036000', 0, 5.00, 0, 102, 1, 1, 0, 0, 0, null,"
            "   '5102', '6102', null, null, null, null, 3),"
            "  (4, 2, 'PRODUTO DA OUTRA', 'P4', 1, '94036000', 0, 5.00, 0, 102, 1, 1, 0, 0, 0, null,"
            "   '5102', '6102', null, null, null, null, 4);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cli_005, cep_004, cli_008, cep_003, cid_001,"
            "  cidade_desc, uf, cep_002, situacao_ie) values"
            "  (1, 1, 'CLIENTE DE SALVADOR', '52998224725', null, 'RUA CHILE', '10', 'CENTRO', 2927408, 'SALVADOR',"
            "   'BA', '40020-000', 'N'),"
            "  (2, 1, 'CLIENTE DE BH', '11444777000161', '0623079040081', 'RUA DA BAHIA', '20', 'CENTRO', 3106200,"
            "   'BELO HORIZONTE', 'MG', '30160-011', 'C');"));
        // The company that nota() writes its headers for; with 1 here, product 4 of company 2 must
        // not be found.
        RecProj.iEmp = 1;
    }

    // Writes the header through the numbered insert, so several invoices in one test get different
    // numbers, and returns only the id. The header's CFOP matters to the tests: an item falls back
    // on it when nothing else supplies one.
    int nota(int cliente, int finalidade = 0, const QString& cfop = QStringLiteral("5102"))
    {
        return InsereNotaSaidaNumerada(testConnection(), RecProj.iEmp, 1, [&](int numero) {
                   return testConnection()
                       .exec(QStringLiteral(
                                 "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop, serie,"
                                 "  finalidade, tipo_consumidor, ind_pres, ind_pag, transp_modalidade)"
                                 " values (:emp, :cliente, 7, :numero, :cfop, 1, :finalidade, 'NAO', 0, 0, 9)"
                                 " returning id_nota_saida"),
                             {{QStringLiteral("emp"), RecProj.iEmp},
                              {QStringLiteral("cliente"), cliente},
                              {QStringLiteral("numero"), numero},
                              {QStringLiteral("cfop"), cfop},
                              {QStringLiteral("finalidade"), finalidade}})
                       .value(0, 0)
                       .toInt();
               }).id_nota_saida;
    }
};

TEST_F(ItemNotaSaida, AProductNotFoundOrInactiveIsRefusedAndCleared)
{
    const int id = nota(2);
    struct Caso {
        const char* produto;
        const char* mensagem;
    };
    // Product 4 exists, but in another company, and gets the same message as 999, which does not
    // exist at all. Product 3 is found and then refused for being inactive.
    for (const Caso& c : {Caso{"999", "Produto não encontrado!"}, Caso{"4", "Produto não encontrado!"},
                          Caso{"3", "Não é possível adicionar estes item pois o produto encontra-se inativo!"}}) {
        SCOPED_TRACE(c.produto);
        PromptScope prompt;
        // Item 0 opens the editor on a new item; an existing one is opened by its number within
        // the invoice.
        TfrmDetalheNotaSaidaItem form(nullptr, 0, id);
        digita(form.edMaterial, QString::fromLatin1(c.produto));
        EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(form.qrCadastro.valor(QStringLiteral("id_material")).isNull());
        EXPECT_TRUE(form.lbDescricaoMaterial->text().isEmpty());
        EXPECT_TRUE(form.qrCadastro.valor(QStringLiteral("ncm")).isNull());  // nothing copied
        // the required-field check stops a later save
        prompt->clear();
        form.btSalvar->click();
        EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("O campo obrigatório Produto não foi preenchido!")});
        // The refused save leaves the row in edit, so the user can still choose another product.
        EXPECT_TRUE(form.qrCadastro.emEdicao());
    }
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida_item")), 0);
}

TEST_F(ItemNotaSaida, TheProductFillsTheItemAndItsCfopFollowsThePurposeAndTheState)
{
    struct Caso {
        int cliente;
        int finalidade;
        int produto;
        const char* cfopAntes;  // typed before the product is chosen
        const char* cfop;
    };
    // Client 2 takes the in-state CFOP and client 1 the other one. Purpose 0 uses the sale pair
    // 5102/6102, purpose 3 the return pair 5202/6202 and purpose 9 the warranty pair 5949/6949.
    // Purposes 7 and 8 keep the CFOP already typed, and with none typed purpose 7 takes the
    // invoice's 6108.
    for (const Caso& c : {Caso{2, 0, 1, "", "5102"}, Caso{1, 0, 1, "", "6102"},
                          Caso{1, 0, 2, "", "6108"},  // no CFOP for other states: the invoice's
                          Caso{2, 3, 1, "", "5202"}, Caso{1, 3, 1, "", "6202"}, Caso{2, 9, 1, "", "5949"},
                          Caso{1, 9, 1, "", "6949"}, Caso{1, 7, 1, "5949", "5949"}, Caso{2, 8, 1, "5949", "5949"},
                          Caso{2, 7, 1, "", "6108"}}) {
        SCOPED_TRACE(testing::Message() << "client " << c.cliente << " purpose " << c.finalidade);
        PromptScope prompt;
        // 6108 is not a CFOP of either product used here, so finding it in the item shows that it
        // came from the invoice.
        TfrmDetalheNotaSaidaItem form(nullptr, 0, nota(c.cliente, c.finalidade, QStringLiteral("6108")));
        // An empty text means that nothing is typed. The typing has to come before the product,
        // since choosing the product is what settles the CFOP.
        if (*c.cfopAntes)
            digita(form.edCfop, QString::fromLatin1(c.cfopAntes));
        digita(form.edMaterial, QString::number(c.produto));
        EXPECT_EQ(form.qrCadastro.valor(QStringLiteral("cfop")).toString().toStdString(), c.cfop);
        EXPECT_FALSE(form.lbCfop->text().isEmpty());
        EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
    }

    PromptScope prompt;
    TfrmDetalheNotaSaidaItem form(nullptr, 0, nota(2));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nota Fiscal de Saida - Item"));
    digita(form.edMaterial, QStringLiteral("1"));
    // The amounts below follow from this quantity: 2 x 50.00 gives 100.00, of which 18% is 18.00
    // of ICMS, 1.65% is 1.65 of PIS and 7.6% is 7.60 of COFINS.
    digita(form.edQuantidade, 2);
    EXPECT_EQ(form.lbDescricaoMaterial->text(), QStringLiteral("PRODUTO UM"));
    EXPECT_EQ(form.lbCodigoMaterial->text(), QStringLiteral("7891000053508"));
    EXPECT_EQ(form.edNcm->text(), QStringLiteral("21069090"));
    EXPECT_EQ(form.edUnidade->text(), QStringLiteral("UN"));
    // Code 0 is a real CST and must appear as "0", not as an empty field.
    EXPECT_EQ(form.edCst->text(), QStringLiteral("0"));
    EXPECT_EQ(form.edCsosn->text(), QStringLiteral("101"));
    EXPECT_FALSE(form.lbCst->text().isEmpty());
    EXPECT_FALSE(form.lbCstPis->text().isEmpty());
    EXPECT_DOUBLE_EQ(form.edValorUnitario->value(), 50.00);
    EXPECT_DOUBLE_EQ(form.edSubtotal->value(), 100.00);
    EXPECT_DOUBLE_EQ(form.edTotal->value(), 100.00);
    EXPECT_DOUBLE_EQ(form.edValorIcms->value(), 18.00);
    EXPECT_DOUBLE_EQ(form.edValorPis->value(), 1.65);
    EXPECT_DOUBLE_EQ(form.edValorCofins->value(), 7.60);
    EXPECT_TRUE(form.edDescontoPerc->isReadOnly());
    // The form itself may take 740 of the 768 pixels of height, which leaves room for the window's
    // frame and title.
    EXPECT_LE(form.sizeHint().width(), 1024);
    EXPECT_LE(form.sizeHint().height(), 740);
    // The frame's size is only meaningful once the window is shown, so the second pair of limits
    // is checked after this.
    form.show();
    EXPECT_LE(form.frameGeometry().width(), 1024);
    EXPECT_LE(form.frameGeometry().height(), 768);
    form.btSalvar->click();
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // concat_ws leaves out nulls, so a column that was not filled would shorten the text and fail
    // the comparison. The leading 1 is the item's number within the invoice.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', item, id_material, cst, csosn, cfop, quantidade, valor_total,"
                                   " valor_base_icms, valor_icms, valor_base_pis_cofins, valor_pis, valor_cofins, ncm,"
                                   " unidade, efetuar_calculos, id_situacao) from nota_saida_item")),
              QStringLiteral("1|1|0|101|5102|2.000|100.00|100.00|18.00|100.00|1.65|7.60|21069090|UN|t|4"));
}

TEST_F(ItemNotaSaida, CodeLookupsWarnAndClearAndConsignmentCfopsSetTheUntaxedCodes)
{
    PromptScope prompt;
    TfrmDetalheNotaSaidaItem form(nullptr, 0, nota(2));
    // Choosing the product fills the codes first, so that for a field such as the CST a wrong code
    // has an earlier value to clear.
    digita(form.edMaterial, QStringLiteral("1"));
    struct Caso {
        QLineEdit* campo;
        const char* coluna;
        const char* codigo;
        const char* aviso;
    };
    for (const Caso& c : {Caso{form.edCst, "cst", "99", "CST não encontrada(o)!"},
                          Caso{form.edCsosn, "csosn", "555", "CSOSN não encontrada(o)!"},
                          Caso{form.edCstPis, "cst_pis", "88", "CST não encontrada(o)!"},
                          Caso{form.edCstCofins, "cst_cofins", "88", "CST não encontrada(o)!"},
                          Caso{form.edCest, "cest", "9999999", "CEST não encontrada(o)!"},
                          Caso{form.edCfop, "cfop", "5999", "CFOP não encontrada(o)!"}}) {
        SCOPED_TRACE(c.coluna);
        // One prompt serves all the cases, so the previous warning has to go before the next is
        // compared.
        prompt->clear();
        digita(c.campo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(c.aviso)});
        // The record and the field are checked separately: a code left in the record could be
        // saved, and one left in the field would mislead the user.
        EXPECT_TRUE(form.qrCadastro.valor(QLatin1String(c.coluna)).isNull());
        EXPECT_TRUE(c.campo->text().isEmpty());
    }
    // The loop above emptied both codes. They are typed again as taxed ones, so that the 40 and
    // 400 expected below have to come from the consignment CFOP.
    digita(form.edCst, QStringLiteral("0"));
    digita(form.edCsosn, QStringLiteral("101"));
    for (const char* cfop : {"1917", "2917"}) {
        SCOPED_TRACE(cfop);
        prompt->clear();
        digita(form.edCfop, QString::fromLatin1(cfop));
        EXPECT_TRUE(prompt->calls().isEmpty());
        EXPECT_EQ(form.qrCadastro.registro().inteiro(QStringLiteral("cst")), 40);
        EXPECT_EQ(form.qrCadastro.registro().inteiro(QStringLiteral("csosn")), 400);
        // With the untaxed codes the ICMS base and value must fall to zero as well, not keep the
        // figures of the product.
        EXPECT_DOUBLE_EQ(form.edBaseIcms->value(), 0);
        EXPECT_DOUBLE_EQ(form.edValorIcms->value(), 0);
    }
}

TEST_F(ItemNotaSaida, TheSaveChecksKeepTheRowInEdit)
{
    const int id = nota(2);
    struct Caso {
        double liquido, bruto, desconto, despesas;
        const char* mensagem;  // empty: saved
    };
    // A net weight of 2.5 against a gross of 2.0 is refused, while equal weights are saved. A
    // discount of 1.00 together with expenses of 2.00 is refused, while the discount alone is
    // saved.
    for (const Caso& c : {Caso{2.5, 2.0, 0, 0, "O peso líquido informado deve ser menor que o peso bruto!"},
                          Caso{2.0, 2.0, 0, 0, ""},
                          Caso{0, 0, 1.00, 2.00, "Não é possível informar desconto e acréscimo simultâneamente no item!"},
                          Caso{0, 0, 1.00, 0, ""}}) {
        SCOPED_TRACE(c.mensagem);
        PromptScope prompt;
        TfrmDetalheNotaSaidaItem form(nullptr, 0, id);
        // A valid product comes first, otherwise the required-field check would stop the save
        // before the check under test.
        digita(form.edMaterial, QStringLiteral("1"));
        digita(form.edPesoLiquido, c.liquido);
        digita(form.edPesoBruto, c.bruto);
        digita(form.edDesconto, c.desconto);
        digita(form.edDespesas, c.despesas);
        // The cases share one invoice and the saved ones add up, so each case compares with the
        // count just before its own save.
        const int antes = inteiro(QStringLiteral("select count(*) from nota_saida_item"));
        form.btSalvar->click();
        if (*c.mensagem) {
            EXPECT_EQ(prompt->texts(), QStringList{QString::fromUtf8(c.mensagem)});
            // value(0) gives an empty call when there is none, so a missing message fails the test
            // instead of reading past the list.
            EXPECT_EQ(prompt->calls().value(0).title, QStringLiteral("Atenção"));
            EXPECT_TRUE(form.qrCadastro.emEdicao());
            EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida_item")), antes);
        } else {
            EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida_item")), antes + 1);
        }
    }
}

TEST_F(ItemNotaSaida, TwoConnectionsAddingItemsToOneInvoiceGetDistinctNumbers)
{
    const int id = nota(2);
    // Two threads with six items each make the twelve numbers expected at the end.
    constexpr int kPorTerminal = 6;
    std::vector<std::string> falhas(2);
    // Qt widgets belong to the main thread, so the threads use no form. Each one saves through a
    // RegistroCadastro prepared by ConfiguraRegistroItemNota, on a connection of its own.
    auto terminal = [&](int i) {
        try {
            db::Connection conexao;
            conexao.open(testDatabaseSettings());
            for (int n = 0; n < kPorTerminal; ++n) {
                RegistroCadastro registro(conexao);
                ConfiguraRegistroItemNota(registro, id, 1);
                // 0 asks for a new item, as it does when the form is opened.
                registro.params().set(QStringLiteral("item"), 0);
                registro.params().set(QStringLiteral("id_nota_saida"), id);
                registro.params().set(QStringLiteral("id_empresa"), 1);
                registro.inserir();
                // Each save proposes item 1, so the distinct numbers can only be given while
                // saving. The quantity, i + 1, marks which thread wrote the row.
                const std::pair<const char*, QVariant> valores[] = {
                    {"id_nota_saida", id}, {"id_empresa", 1},         {"item", 1},           {"id_material", 1},
                    {"cst", 0},            {"csosn", 101},            {"cst_pis", 1},        {"cst_cofins", 1},
                    {"ncm", "21069090"},   {"unidade", "UN"},         {"quantidade", i + 1}, {"valor_unitario", 10.0}};
                for (const auto& [c, v] : valores)
                    registro.setValor(QLatin1String(c), v);
                registro.salvar();
            }
        } catch (const std::exception& e) {
            falhas[i] = e.what();
        }
    };
    std::thread a(terminal, 0);
    std::thread b(terminal, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas, (std::vector<std::string>{"", ""}));
    // No number may repeat or be left out. The order by makes the text the same whichever thread
    // was faster.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item::text, ',' order by item) from nota_saida_item")),
              QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
    // Six rows carry the first thread's mark, so the other six of the twelve belong to the second.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_saida_item where quantidade = 1")), kPorTerminal);
}

TEST_F(ItemNotaSaida, AnItemOfAnInvoiceAuthorisedMeanwhileIsRefusedAndNothingChanges)
{
    const int id = nota(2);
    {
        // Saves one item while the invoice is still open, so that the loop below has an item 1 to
        // edit.
        PromptScope prompt;
        TfrmDetalheNotaSaidaItem form(nullptr, 0, id);
        digita(form.edMaterial, QStringLiteral("1"));
        form.btSalvar->click();
        ASSERT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
    }
    // The count and the two sums in one text reveal an added row as well as a changed quantity or
    // value.
    const QString linha = QStringLiteral("select concat_ws('|', count(*), sum(quantidade), sum(valor_total))"
                                         " from nota_saida_item where id_nota_saida = %1")
                              .arg(id);
    const QString antes = texto(linha);

    for (int item : {1, 0}) {  // an edit and a new item
        SCOPED_TRACE(item);
        PromptScope prompt;
        TfrmDetalheNotaSaidaItem form(nullptr, item, id);
        // The form must open for editing before the invoice changes; only then does the refusal
        // come from the check made on saving.
        ASSERT_TRUE(form.qrCadastro.emEdicao());
        digita(form.edMaterial, QStringLiteral("1"));
        digita(form.edQuantidade, 5);
        {
            // A separate connection changes the invoice while the form is open, as another
            // terminal would, so the editor has no notice of it before the save.
            db::Connection outra;
            outra.open(testDatabaseSettings());
            outra.exec(QStringLiteral("update nota_saida set id_situacao = 11 where id_nota_saida = :id"),
                       {{QStringLiteral("id"), id}});
        }
        form.btSalvar->click();
        ASSERT_EQ(prompt->calls().size(), 1);
        // Looks for the reason inside the message, so any text that the form puts around it does
        // not matter.
        EXPECT_TRUE(prompt->calls()[0].text.contains(kNotaSaidaNaoEditavel)) << prompt->calls()[0].text.toStdString();
        EXPECT_TRUE(form.qrCadastro.emEdicao());
        EXPECT_EQ(texto(linha), antes);
        // Reopens the invoice, otherwise the second pass could not start in edit.
        execSql(QStringLiteral("update nota_saida set id_situacao = 0 where id_nota_saida = %1").arg(id));
    }
}

// ---- whole invoices, every item saved through the editor --------------------------------------

std::string pastaSchemas() { return test::pastaSchemasSeHouver(); }

// Takes an invoice from the editor to a signed XML: notaPorCodigo saves the items and the header's
// totals, then confere builds, signs and validates from what was saved. It needs the official
// schemas and is skipped without them.
class NotaCompletaItens : public ItemNotaSaida {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base one, so it is called by hand; the rows it writes are
        // changed further down.
        ItemNotaSaida::SetUp();
        // The skip leaves SetUp at once and the test body does not run, so terminal_ may still be
        // null when the fixture is destroyed.
        if (pastaSchemas().empty())
            GTEST_SKIP() << "official schemas not found (QVX_SCHEMAS_DIR)";
        // Created before the configuration path is asked for below, so that the settings go to
        // this terminal.
        terminal_ = std::make_unique<TempTerminal>();
        // The folder that will hold the Schemas entry has to exist before that entry can be made
        // in it.
        std::filesystem::create_directories(terminal_->base().toStdString() + "/NFe");
        test::ligaPastaSchemas(terminal_->base().toStdString() + "/NFe/Schemas", pastaSchemas());
        const TestPki& pki = TestPki::instance();
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        GravaStringConfig(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), QString::fromStdString(pki.clienteP12), arquivo);
        GravaStringConfig(QStringLiteral("EDNFCESENHACERTIFICADO"), QString::fromStdString(pki.senha), arquivo);
        GravaStringConfig(QStringLiteral("CBNFCEUF"), QStringLiteral("MG"), arquivo);
        GravaIntegerConfig(QStringLiteral("CBNFCEVERSAODF"), 3, arquivo);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, arquivo);
        GravaIntegerConfig(QStringLiteral("CBNFETIPODANFE"), 1, arquivo);
        RecProj.sCnpjContabil = QStringLiteral("11444777000161");
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
        // The issuer takes the CNPJ of the test certificate, so the invoice is signed in the name
        // of the company that issues it.
        execSql(QStringLiteral("update empresas set emp_004 = '%1' where emp_001 = 1;")
                    .arg(QString::fromStdString(pki.cnpj)));
    }

    // An invoice of the client in the company's state with one item per code, each typed and
    // saved through the editor, and the header's totals set to the items' sums.
    int notaPorCodigo(int regime, const QList<int>& codigos)
    {
        // Stored before any form opens, because the items are entered and the document is built
        // under this regime.
        execSql(QStringLiteral("update empresas set crt_codigo = %1 where emp_001 = 1").arg(regime));
        const int id = nota(2);
        for (int codigo : codigos) {
            PromptScope prompt;
            // A successful save closes the dialog, so each code gets a form of its own on the same
            // invoice.
            TfrmDetalheNotaSaidaItem form(nullptr, 0, id);
            digita(form.edMaterial, QStringLiteral("1"));
            digita(form.edQuantidade, 2);
            // Regime 3 is classified by CST and the other one by CSOSN. This comes after the
            // product, which fills in both codes and would overwrite what was typed.
            digita(regime == 3 ? form.edCst : form.edCsosn, QString::number(codigo));
            // Typed for every code, whether or not the code reduces the base; what remains of it
            // is left to the form.
            digita(form.edIcmsReducao, 33.33);
            // These codes carry ICMS by substitution. The figures are those of an item of 100.00
            // with its full base: 40% added gives 140, 18% of that is 25.20, and less the item's
            // own 18.00 leaves 7.20.
            if (codigo == 10 || codigo == 30 || codigo == 70 || codigo == 201 || codigo == 202 || codigo == 203) {
                digita(form.edMvast, 40);
                digita(form.edIcmsAliqSub, 18);
                digita(form.edBaseIcmsSub, 140);
                digita(form.edValorIcmsSub, 7.20);
            }
            form.btSalvar->click();
            // An EXPECT, because an ASSERT can only be used in a function that returns void. The
            // code in the message tells which item failed.
            EXPECT_TRUE(prompt->calls().isEmpty()) << codigo << ": " << prompt->texts().join(QLatin1Char('\n')).toStdString();
        }
        // Run after the last item, so that the header agrees with the saved rows. The substitution
        // tax is added to the invoice's total: an item of 100.00 with 7.20 counts as 107.20 there,
        // but as 100.00 in the products.
        execSql(QStringLiteral(
                    "update nota_saida n set valor_produtos = s.produtos, valor_total = s.total,"
                    "  valor_base_icms = s.base, valor_icms = s.icms, valor_base_icms_sub = s.base_st,"
                    "  valor_icms_sub = s.st, valor_pis = s.pis, valor_cofins = s.cofins"
                    "  from (select sum(valor_total) produtos, sum(valor_total + valor_icms_sub) total,"
                    "        sum(valor_base_icms) base, sum(valor_icms) icms, sum(valor_base_icms_sub) base_st,"
                    "        sum(valor_icms_sub) st, sum(valor_pis) pis, sum(valor_cofins) cofins"
                    "        from nota_saida_item where id_nota_saida = %1) s"
                    "  where n.id_nota_saida = %1")
                    .arg(id));
        return id;
    }

    // Builds, signs and checks the invoice against the schema and, with `regras`, the rules.
    void confere(int id, int itens, bool regras)
    {
        PromptScope prompt;
        ComponenteNFeSaida componente;
        // A failed ASSERT leaves only this function, not the test that called it. The prompt's
        // texts are added because they hold the reason.
        ASSERT_TRUE(componente.ConfiguraQVXNFE()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
        componente.GerarNFe(id);
        TNotasFiscais& notas = componente.QvxNFe1().NotasFiscais();
        ASSERT_EQ(notas.Count(), 1);
        // Signing needs the note that GerarNFe has just added, and XMLAssinado below is read only
        // after it.
        notas.Assinar();
        NotaFiscal& nota = notas[0];
        EXPECT_EQ(nota.NFe().Det.Count(), itens);
        const std::string caminho = terminal_->base().toStdString() + "/nfe.xml";
        const std::string xml = nota.XMLAssinado();
        // The schema is applied to the NFe element, so whatever comes before it in the text is cut
        // off. The ASSERT stops a failed search from being used as a position.
        const std::size_t inicio = xml.find("<NFe xmlns");
        ASSERT_NE(inicio, std::string::npos);
        writeFile(QString::fromStdString(caminho), QByteArray::fromStdString(xml.substr(inicio)));
        std::string saida;
        // xmllint answers 0 for a valid document, and its output is shown otherwise. With --nonet
        // it fetches nothing from the network, so the schema's includes must be found in the local
        // folder.
        EXPECT_EQ(runProgram({"xmllint", "--noout", "--nonet", "--schema", pastaSchemas() + "/nfe_v4.00.xsd", caminho},
                             &saida),
                  0)
            << saida;
        // The business rules are checked on top of the schema, and only for the invoices whose
        // test asks for them.
        if (regras) {
            EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;
        }
    }

    // Held by the fixture so that the settings and folders written in SetUp last until the test
    // has finished.
    std::unique_ptr<TempTerminal> terminal_;
};

TEST_F(NotaCompletaItens, OneItemPerCstOfTheNormalRegimeBuildsAValidDocument)
{
    const QList<int> csts{0, 10, 20, 30, 40, 41, 50, 51, 60, 70, 90};
    const int id = notaPorCodigo(3, csts);
    // The worked case for the reduction: 2 x 50.00 is 100.00, less 33.33% leaves a base of 66.67,
    // and 18% of that rounds to 12.00.
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', valor_base_icms, valor_icms) from nota_saida_item"
                                   " where id_nota_saida = %1 and cst = 20").arg(id)),
              QStringLiteral("66.67|12.00"));
    confere(id, csts.size(), false);
}

TEST_F(NotaCompletaItens, OneItemPerCsosnOfTheSimplesBuildsAValidDocument)
{
    // Regime 1 makes notaPorCodigo type these into the CSOSN field; the result is checked against
    // the schema only.
    const QList<int> csosns{101, 102, 103, 201, 202, 203, 300, 400, 500, 900};
    confere(notaPorCodigo(1, csosns), csosns.size(), false);
}

TEST_F(NotaCompletaItens, TheTaxedAndUntaxedCstsPassTheRules)
{
    // Leaves out 30, 41, 50 and 51, which the test of the normal regime checks against the schema
    // alone. The true asks for the business rules too.
    const QList<int> csts{0, 10, 20, 40, 60, 70, 90};
    confere(notaPorCodigo(3, csts), csts.size(), true);
}

}  // namespace
}  // namespace qvx::test
