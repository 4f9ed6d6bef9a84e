// The outgoing NF-e built from an invoice's rows: the builder's tables on plain rows, then
// the rows read from the real database (the difference owed to the destination state, the
// tax burden by NCM), and a whole invoice built, signed with the test PKI, checked against
// the official schema and the authority's rejection rules.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <filesystem>
#include <functional>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/dados_nfe.h"
#include "backoffice/nota_saida/documento_nfe.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"
#include "platform/environment.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Runs the action and gives back the text of the std::exception it raises, so a test can compare
// the whole message with EXPECT_EQ. When nothing is raised it returns a fixed phrase, which fails
// such a comparison readably and which a test can also rule out with EXPECT_NE when the exact
// wording does not matter. Something thrown that is not a std::exception passes through.
std::string falhaDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada levantado)";
}

// An internal sale of one item by a normal-regime company in MG to a contributor in MG.
DadosNFe notaValida()
{
    // The tests take this invoice as their valid starting point and change one or a few fields, so
    // whatever a test expects comes from its own change. A field altered here reaches every table
    // below.
    DadosNFe d;
    EmpresaNFe& e = d.empresa;
    e.cnpj = QStringLiteral("11222333000181");
    e.ie = QStringLiteral("0623079040081");
    e.razao_social = QStringLiteral("EMPRESA TESTE LTDA");
    e.nome_fantasia = QStringLiteral("LOJA TESTE");
    e.telefone = QStringLiteral("3133334444");
    e.emit_uf = QStringLiteral("MG");
    e.emit_cep = QStringLiteral("30110000");
    e.emit_logradouro = QStringLiteral("RUA DOS TUPIS");
    e.emit_end_numero = QStringLiteral("100");
    e.emit_bairro = QStringLiteral("CENTRO");
    e.emit_cidade = QStringLiteral("BELO HORIZONTE");
    e.emit_codmunicip_ibge = QStringLiteral("3106200");
    e.crt_codigo = 3;

    NotaSaidaNFe& n = d.nota;
    n.numero = 15;
    n.serie = 1;
    n.cfop = QStringLiteral("5102");
    n.cfop_descricao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    n.tipo_consumidor = QStringLiteral("NAO");
    n.ind_pres = 0;
    n.ind_pag = 0;
    // Header and item must agree: one unit at 100.00, a base of 100 and 18 % of it, 18.00, in both
    // places. Tests that change an item's value leave the header stale unless they change it too.
    n.valor_produtos = n.valor_total = n.valor_base_icms = 100;
    n.valor_icms = 18;
    n.nome_cliente = QStringLiteral("CLIENTE TESTE");
    n.cpfcnpj_cliente = QStringLiteral("11444777000161");
    n.situacao_ie = QStringLiteral("N");
    n.logradouro_cliente = QStringLiteral("AVENIDA AFONSO PENA");
    n.numero_end_cliente = QStringLiteral("1500");
    n.bairro_cliente = QStringLiteral("FUNCIONARIOS");
    n.codmunicip_ibge_cliente = QStringLiteral("3106200");
    n.municipio_cliente = QStringLiteral("BELO HORIZONTE");
    n.estado_cliente = QStringLiteral("MG");
    // Stored with its hyphen on purpose, unlike the company's code above: the builder has to take
    // the digits out of the client's postal code.
    n.cep_cliente = QStringLiteral("30130-000");
    n.transp_modalidade = 9;

    ItemNotaSaidaNFe i;
    i.item = 1;
    i.codigo_material = QStringLiteral("7891000053508");
    i.descricao_material = QStringLiteral("PRODUTO TESTE");
    i.ncm = QStringLiteral("21069090");
    i.cfop = QStringLiteral("5102");
    i.unidade = QStringLiteral("UN");
    i.icms_origem = QStringLiteral("0");
    // Both codes are filled in, so a test changes the regime through crt_codigo alone: with 3 the
    // builder reads cst, with 1 it reads csosn.
    i.cst = 0;
    i.csosn = 102;
    i.cst_pis = i.cst_cofins = QStringLiteral("01");
    i.quantidade = 1;
    i.valor_unitario = i.valor_total = i.valor_base_icms = 100;
    i.icms_aliq = 18;
    i.valor_icms = 18;
    d.itens.push_back(i);
    return d;
}

// The moment and the random code are fixed, so the same invoice gives the same identification on
// each run. There is no accountant's CNPJ here; the test that needs one sets it on its own copy.
IdentificacaoNFe identificacao()
{
    IdentificacaoNFe id;
    id.agora = EncodeDateTime(2026, 3, 10, 14, 30, 0);
    id.cNF = 12345678;
    id.verProc = QStringLiteral("1.0");
    return id;
}

// Builds into a new TNFe each time, so nothing left by an earlier call can satisfy an expectation.
// Inside the NotaNoBanco tests this function is hidden by the fixture's own monta, which takes an
// invoice id.
TNFe monta(const DadosNFe& d, const IdentificacaoNFe& id = identificacao())
{
    TNFe nfe;
    PreencheNFe(nfe, d, id);
    return nfe;
}

TEST(MontagemNFe, PurposePresenceAndDestinationGiveTheIdentificationCodes)
{
    struct Finalidade {
        int finalidade;
        const char* tpNF;
        const char* finNFe;
    };
    // The stored purpose settles two codes at once. 3 and 7 both give finNFe 4, a return of goods,
    // but 3 goes out (tpNF 1) and 7 comes in (tpNF 0); 8 is an ordinary incoming document, while 0
    // and 9 are ordinary outgoing ones.
    for (const Finalidade& c : {Finalidade{0, "1", "1"}, Finalidade{3, "1", "4"}, Finalidade{7, "0", "4"},
                                Finalidade{8, "0", "1"}, Finalidade{9, "1", "1"}}) {
        SCOPED_TRACE(c.finalidade);
        DadosNFe d = notaValida();
        d.nota.finalidade = c.finalidade;
        const TNFe nfe = monta(d);
        EXPECT_EQ(tpNFToStr(nfe.Ide.tpNF), c.tpNF);
        EXPECT_EQ(FinNFeToStr(nfe.Ide.finNFe), c.finNFe);
    }

    // The expected value for an unmapped presence is read from an untouched TIde instead of being
    // written down, so the test says that such an invoice ends with the model's default, whatever
    // that is.
    const std::string padraoPresenca = PresencaCompradorToStr(TIde().indPres);
    struct Presenca {
        std::optional<int> ind_pres;
        std::string indPres;
    };
    // The stored 0 and 1 come out swapped: 0 becomes indPres 1 and 1 becomes indPres 0. Copying
    // the column straight into the document would therefore be wrong. An unknown 5 and a null both
    // end at the default.
    for (const Presenca& c : {Presenca{0, "1"}, Presenca{1, "0"}, Presenca{5, padraoPresenca},
                              Presenca{std::nullopt, padraoPresenca}}) {
        SCOPED_TRACE(c.ind_pres.value_or(-1));
        DadosNFe d = notaValida();
        d.nota.ind_pres = c.ind_pres;
        EXPECT_EQ(PresencaCompradorToStr(monta(d).Ide.indPres), c.indPres);
    }

    struct Destino {
        const char* estado;
        const char* idDest;
    };
    // The destination compares the client's state with the company's MG without regard to case:
    // equal gives 1, another state gives 2, and EX, used for abroad, gives 3.
    for (const Destino& c : {Destino{"mg", "1"}, Destino{"MG", "1"}, Destino{"EX", "3"}, Destino{"SP", "2"}}) {
        SCOPED_TRACE(c.estado);
        DadosNFe d = notaValida();
        d.nota.estado_cliente = QLatin1String(c.estado);
        // The first two digits of an IBGE city code are its state's, 31 for MG and 35 for SP, so
        // the city has to move along with the state to keep the address coherent.
        if (std::string_view(c.estado) == "SP")
            d.nota.codmunicip_ibge_cliente = QStringLiteral("3550308");  // a city of the state
        EXPECT_EQ(DestinoOperacaoToStr(monta(d).Ide.idDest), c.idDest);
    }
    EXPECT_EQ(DestinoOperacaoNFe(QStringLiteral("SP"), QStringLiteral("sp")), doInterna);

    DadosNFe d = notaValida();
    d.nota.tipo_consumidor = QStringLiteral("SIM");
    EXPECT_EQ(ConsumidorFinalToStr(monta(d).Ide.indFinal), "1");
    EXPECT_EQ(monta(d).Ide.modelo, 55);
    EXPECT_EQ(monta(d).Ide.nNF, 15);
    EXPECT_EQ(CRTToStr(monta(d).Emit.CRT), "3");
}

TEST(MontagemNFe, ThePaymentFormGivesTheCodeAndOnlyNoPaymentGoesWithoutAmount)
{
    struct Caso {
        int ind_pag;
        const char* tPag;
        const char* vPag;
    };
    // The default's text is kept in a named string because the table stores plain pointers:
    // padrao.c_str() must stay valid while the loop runs.
    const std::string padrao = FormaPagamentoToStr(TpagCollectionItem().tPag);
    // Code 6, no payment, is the one that sends 0.00, and code 5 is the one that also needs the
    // description Outros. Code 7 has no entry of its own, so it keeps the model's default form but
    // still carries the amount.
    for (const Caso& c : {Caso{0, "01", "1234.57"}, Caso{1, "02", "1234.57"}, Caso{2, "03", "1234.57"},
                          Caso{3, "04", "1234.57"}, Caso{4, "14", "1234.57"}, Caso{5, "99", "1234.57"},
                          Caso{6, "90", "0.00"}, Caso{7, padrao.c_str(), "1234.57"}}) {
        SCOPED_TRACE(c.ind_pag);
        DadosNFe d = notaValida();
        d.nota.ind_pag = c.ind_pag;
        // Three decimals are given on purpose: the payment has to be rounded to cents, 1234.567 to
        // 1234.57.
        d.itens[0].valor_unitario = d.itens[0].valor_total = 1234.567;
        d.nota.valor_total = 999;  // a header out of date: the document pays what its items add up to
        const TNFe nfe = monta(d);
        ASSERT_EQ(nfe.pag.Count(), 1);
        EXPECT_EQ(FormaPagamentoToStr(nfe.pag[0].tPag), c.tPag);
        // Printing four decimals shows that the value itself was rounded. An unrounded amount
        // would print 1234.5670 here, while the expected text is 1234.5700; with two decimals both
        // would look the same.
        EXPECT_EQ(nfe.pag[0].vPag.toString(4), std::string(c.vPag) + "00") << "the items' total in cents";
        EXPECT_EQ(nfe.pag[0].xPag, c.ind_pag == 5 ? "Outros" : "");
    }
}

TEST(MontagemNFe, ProductCodesAreCheckedAgainstTheLayoutLists)
{
    struct Gtin {
        const char* codigo;
        const char* cEAN;
    };
    // The last digit of a GTIN checks the others. For 789100005350 the digits weighted 1, 3, 1, 3
    // and so on add up to 62, so 8 completes 70 and the code ending in 9 fails. The 14-digit case
    // has a correct check digit and is still expected as SEM GTIN, so a right digit alone does not
    // let a code through.
    for (const Gtin& c : {Gtin{"7891000053508", "7891000053508"}, Gtin{"7891000053509", "SEM GTIN"},
                          Gtin{"78910005", "SEM GTIN"}, Gtin{"17891000053505", "SEM GTIN"}, Gtin{"ABC123", "SEM GTIN"}}) {
        SCOPED_TRACE(c.codigo);
        DadosNFe d = notaValida();
        d.itens[0].codigo_material = QLatin1String(c.codigo);
        const TNFe nfe = monta(d);
        EXPECT_EQ(nfe.Det[0].Prod.cEAN, c.cEAN);
        EXPECT_EQ(nfe.Det[0].Prod.cEANTrib, c.cEAN);
        // The product code goes out as it was registered even when the barcode fields fall back to
        // SEM GTIN.
        EXPECT_EQ(nfe.Det[0].Prod.cProd, c.codigo);
    }

    struct Recusa {
        std::function<void(DadosNFe&)> altera;
        std::string mensagem;
    };
    // Each entry spoils a single field of the valid invoice and gives the full message, with the
    // offending code in brackets; an empty origin therefore shows as []. The message also serves
    // as the trace label.
    const std::vector<Recusa> recusas{
        {[](DadosNFe& d) { d.itens[0].icms_origem = QStringLiteral("9"); }, "Origem do Produto não cadastrada [9]."},
        {[](DadosNFe& d) { d.itens[0].icms_origem.clear(); }, "Origem do Produto não cadastrada []."},
        {[](DadosNFe& d) { d.itens[0].cst = 99; }, "CST/CSOSN do Produto não cadastrado [99]."},
        {[](DadosNFe& d) {
             // The regime has to change first: with CRT 3 the builder would read the valid cst and
             // never look at this CSOSN.
             d.empresa.crt_codigo = 1;
             d.itens[0].csosn = 104;
         },
         "CST/CSOSN do Produto não cadastrado [104]."},
        {[](DadosNFe& d) { d.itens[0].cst_pis = QStringLiteral("10"); }, "PIS CST do Produto não cadastrado [10]."},
        {[](DadosNFe& d) { d.itens[0].cst_cofins = QStringLiteral("48"); },
         "COFINS CST do Produto não cadastrado [48]."},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.mensagem);
        DadosNFe d = notaValida();
        r.altera(d);
        EXPECT_EQ(falhaDe([&] { monta(d); }), r.mensagem);
    }

    // The same code is given to both taxes because each is converted through its own list. This
    // covers codes at the ends of the range as well as 62 and 74 between them, next to the refused
    // 10 and 48 above.
    for (const char* pis : {"62", "74", "01", "99"}) {
        SCOPED_TRACE(pis);
        DadosNFe d = notaValida();
        d.itens[0].cst_pis = d.itens[0].cst_cofins = QLatin1String(pis);
        const TNFe nfe = monta(d);
        EXPECT_EQ(CSTPISToStr(nfe.Det[0].Imposto.PIS.CST), pis);
        EXPECT_EQ(CSTCOFINSToStr(nfe.Det[0].Imposto.COFINS.CST), pis);
    }

    // the regime picks the list: a CSOSN in the Simples, the two-digit CST in the normal one
    DadosNFe simples = notaValida();
    simples.empresa.crt_codigo = 1;
    EXPECT_EQ(CSOSNIcmsToStr(monta(simples).Det[0].Imposto.ICMS.CSOSN), "102");
    DadosNFe normal = notaValida();
    normal.itens[0].cst = 60;
    EXPECT_EQ(CSTICMSToStr(monta(normal).Det[0].Imposto.ICMS.CST), "60");
}

// CSOSN 101 and 201 store no base (their groups carry none): the credit is reckoned on the value
// of the item's operation, as its recalculation adds the freight and the IPI, or on a base typed
// on an item that does not compute its taxes.
TEST(MontagemNFe, TheSimplesCreditIsOnTheValueOfTheOperationOrOnATypedBase)
{
    struct Caso {
        const char* nome;
        int csosn, modalidade;
        const char* consumidor;
        double base;
        const char* credito;
    };
    // The base starts at the item's 100. Freight 6 and insurance 1.50 join it when the freight is
    // the issuer's (modality 0), and the IPI of 10 joins it for a final consumer. A contributor
    // with the issuer's freight thus has 107.50, and 2.5 % of it is 2.6875, sent as 2.69; with the
    // buyer's freight a final consumer has 110, giving 2.75.
    const Caso casos[] = {
        {"issuer's freight, final consumer", 101, 0, "SIM", 0, "2.94"},  // 2,5 % of 100 + 6 + 1,50 + 10
        {"CSOSN 201 alike", 201, 0, "SIM", 0, "2.94"},
        {"the buyer's freight", 101, 1, "SIM", 0, "2.75"},
        {"a contributor pays the IPI apart", 101, 0, "NAO", 0, "2.69"},  // 2,6875
        {"without freight", 101, 9, "NAO", 0, "2.50"},
        {"a typed base stands", 101, 0, "SIM", 80, "2.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DadosNFe d = notaValida();
        d.empresa.crt_codigo = 1;
        d.empresa.aliquota_credito_sn = 2.5;
        d.nota.transp_modalidade = c.modalidade;
        d.nota.tipo_consumidor = QLatin1String(c.consumidor);
        ItemNotaSaidaNFe& i = d.itens[0];
        i.csosn = c.csosn;
        // The template's base of 100 must be overwritten even with zero, since a base other than
        // zero counts as typed and would replace the computed one: 80 gives 2.00 whatever the
        // freight and the IPI are.
        i.valor_base_icms = c.base;
        i.valor_icms = 0;
        i.valor_frete = 6;
        i.valor_seguro = 1.5;
        i.tipo_ipi = 50;
        i.valor_base_ipi = 100;
        i.ipi_aliq = i.valor_ipi = 10;
        const TNFe nfe = monta(d);
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.vCredICMSSN.toString(2), c.credito);
        // The base only serves to reckon the credit. It must show neither in the item nor in the
        // totals, not even when it was typed.
        EXPECT_TRUE(nfe.Det[0].Imposto.ICMS.vBC.isZero());
        EXPECT_TRUE(nfe.Total.ICMSTot.vBC.isZero());
    }
}

TEST(MontagemNFe, TheClientsAddressIsCheckedAndItsPostalCodeKeepsItsDigits)
{
    DadosNFe d = notaValida();
    // One field is null and the other holds only spaces; both count as not informed. The message
    // lists all that is missing at once, so the user can correct the registration in one go.
    d.nota.logradouro_cliente.reset();
    d.nota.bairro_cliente = QStringLiteral("  ");
    EXPECT_EQ(falhaDe([&] { monta(d); }),
              "Dados de endereço do cliente inválidos ou insuficientes:\n"
              "- Logradouro não informado\n"
              "- Bairro não informado\n");

    d = notaValida();
    d.nota.estado_cliente.reset();
    d.nota.codmunicip_ibge_cliente.reset();
    EXPECT_EQ(falhaDe([&] { monta(d); }),
              "Dados de endereço do cliente inválidos ou insuficientes:\n"
              "- Código IBGE do municio não informado\n"
              "- Estado não informado\n");

    struct Cep {
        const char* digitado;
        int cep;
    };
    // Dots and hyphens are dropped before the conversion to a number. An empty postal code of the
    // client is accepted and becomes 0, unlike the issuer's, which is tested next.
    for (const Cep& c : {Cep{"12.345-678", 12345678}, Cep{"12345-678", 12345678}, Cep{"12345678", 12345678}, Cep{"", 0}}) {
        SCOPED_TRACE(c.digitado);
        d = notaValida();
        d.nota.cep_cliente = QLatin1String(c.digitado);
        EXPECT_EQ(monta(d).Dest.EnderDest.CEP, c.cep);
    }

    // The issuer's postal code is held to a stricter rule: an empty one, or one with letters among
    // its digits, stops the invoice, and the message quotes it as registered.
    for (const char* cep : {"", "30110-ABC"}) {
        SCOPED_TRACE(cep);
        d = notaValida();
        d.empresa.emit_cep = QLatin1String(cep);
        EXPECT_EQ(falhaDe([&] { monta(d); }),
                  "CEP do emitente inválido: \"" + std::string(cep) +
                      "\". Corrija o cadastro antes de emitir a NF-e.");
    }

    struct Ie {
        const char* situacao;
        const char* ie;
        const char* indIEDest;
    };
    for (const Ie& c : {Ie{"C", "0623079040081", "1"}, Ie{"I", "", "2"}, Ie{"N", "", "9"}}) {
        SCOPED_TRACE(c.situacao);
        d = notaValida();
        d.nota.situacao_ie = QLatin1String(c.situacao);
        d.nota.ie = QStringLiteral("0623079040081");
        const TNFe nfe = monta(d);
        EXPECT_EQ(nfe.Dest.IE, c.ie);
        EXPECT_EQ(indIEDestToStr(nfe.Dest.indIEDest), c.indIEDest);
    }
}

TEST(MontagemNFe, ACompanyWithoutRegimeIsRefusedAndAnEmptyAccountantAddsNoDownloader)
{
    DadosNFe d = notaValida();
    d.empresa.crt_codigo.reset();
    EXPECT_EQ(falhaDe([&] { monta(d); }),
              "O regime tributário (CRT) da empresa não foi informado! Informe-o nas configurações da empresa antes "
              "de emitir a NF-e.");
    d.empresa.crt_codigo = 4;
    // Only the refusal matters for a regime code outside the list, so the test checks that
    // something was raised and leaves the text open.
    EXPECT_NE(falhaDe([&] { monta(d); }), "(nada levantado)");

    d = notaValida();
    IdentificacaoNFe id = identificacao();
    // Blanks must count as no accountant; otherwise the document would carry an autXML entry
    // without a CNPJ.
    id.cnpjContabil = QStringLiteral("  ");
    EXPECT_EQ(monta(d, id).autXML.Count(), 0);
    id.cnpjContabil = QStringLiteral("11444777000161");
    const TNFe nfe = monta(d, id);
    ASSERT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.autXML[0].CNPJCPF, "11444777000161");
}

// ---- on the real database ---------------------------------------------------------------

class NotaNoBanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rates and tax burden are deleted because each test inserts its own. The city's state is
        // set by an update after the insert, since an existing row makes the insert do nothing,
        // and one of the tests moves BELO HORIZONTE to another state.
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "delete from aliquotas; delete from ibpt;"
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values"
            "  (3106200, 'BELO HORIZONTE', '310.620.0', 11), (2927408, 'SALVADOR', '2927408', 5)"
            "  on conflict do nothing;"
            "update cidades set est_001 = 11 where cid_001 = 3106200;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '11222333000181',"
            "  emp_005 = '0623079040081', cep_002 = '30110-000', cep_004 = 'RUA DOS TUPIS', emp_007 = '100',"
            "  cep_003 = 'CENTRO', cid_001 = 3106200, emp_013 = '3133334444', crt_codigo = 3, serie_nfe = 1"
            "  where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo) values"
            "  (1, 1, 'PRODUTO UM', '7891000053508', 1, '21069090', 0),"
            "  (2, 1, 'PRODUTO DOIS', 'P2', 1, '22021000', 0),"
            "  (3, 1, 'PRODUTO TRES', 'P3', 1, '94036000', 0);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cep_004, cli_008, cep_003, cid_001,"
            "  cidade_desc, uf, cep_002, situacao_ie) values"
            "  (1, 1, 'CLIENTE DE SALVADOR', '52998224725', 'RUA CHILE', '10', 'CENTRO', 2927408, 'SALVADOR', 'BA',"
            "   '40020-000', 'N'),"
            "  (2, 1, 'CLIENTE DE BH', '52998224725', 'RUA DA BAHIA', '20', 'CENTRO', 3106200, 'BELO HORIZONTE', 'MG',"
            "   '30160-011', 'N');"));
        // The current company is global state shared by the whole program, so it is set before
        // each test to the company the rows above belong to.
        RecProj.iEmp = 1;
    }

    // An invoice of the client with items given as "(item, product, quantity, price, freight,
    // discount)" and its header totals.
    int nota(int cliente, const QString& itens, double total, const QString& tipoConsumidor = QStringLiteral("SIM"))
    {
        // The numbering routine hands the number to the callback, which inserts the header under
        // it and returns the id the database generated. The items need that id, so they can only
        // be inserted afterwards.
        const int id = InsereNotaSaidaNumerada(testConnection(), 1, 1, [&](int numero) {
                           return testConnection()
                               .exec(QStringLiteral(
                                         "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop, serie,"
                                         "  tipo_consumidor, ind_pres, ind_pag, valor_produtos, valor_total, transp_modalidade)"
                                         " values (1, :cliente, 7, :numero, '6108', 1, :tipo, 0, 0, :total, :total, 9)"
                                         " returning id_nota_saida"),
                                     {{QStringLiteral("cliente"), cliente},
                                      {QStringLiteral("numero"), numero},
                                      {QStringLiteral("tipo"), tipoConsumidor},
                                      {QStringLiteral("total"), total}})
                               .value(0, 0)
                               .toInt();
                       }).id_nota_saida;
        // The rows are spliced in as a VALUES list. An item's total is quantity times price less
        // the discount, without the freight: (1, 1, 2, 50.00, 10.00, 5.00) stores 95.00, and the
        // caller's header total of 105 is what adds the 10.00.
        execSql(QStringLiteral("insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn,"
                               "  cfop, quantidade, valor_unitario, valor_frete, valor_desconto, valor_total, cst_pis,"
                               "  cst_cofins, ncm, unidade)"
                               " select %1, 1, v.item, v.material, 0, 102, '6108', v.qtd, v.preco, v.frete, v.desconto,"
                               "   v.qtd * v.preco - v.desconto, 1, 1, '', 'UN'"
                               " from (values %2) as v(item, material, qtd, preco, frete, desconto)")
                    .arg(id)
                    .arg(itens));
        return id;
    }

    // Reads the invoice back from the database and sends it through the same builder as the
    // plain-row tests, so an update made between two calls shows up in the second.
    TNFe monta(int id)
    {
        TNFe nfe;
        PreencheNFe(nfe, LerDadosNFe(testConnection(), id, 1), identificacao());
        return nfe;
    }
};

TEST_F(NotaNoBanco, TheDifferenceOwedToTheDestinationUsesItsOwnInternalRate)
{
    // The row is the state of origin and the column the state of destination. From MG to BA the
    // interstate rate is 7 (row MG, cba), and BA's internal rate is 20.5 (row BA, cba). The
    // difference is 13.5 %.
    execSql(QStringLiteral("insert into aliquotas (uf, cba, cmg) values ('MG', 7, 18), ('BA', 20.5, 12)"));
    const int id = nota(1, QStringLiteral("(1, 1, 2, 50.00, 10.00, 5.00)"), 105);
    const TNFe nfe = monta(id);

    const TICMSUFDest& d = nfe.Det[0].Imposto.ICMSUFDest;
    // The base is the item's 100.00 less the discount of 5.00 plus the freight of 10.00.
    EXPECT_EQ(d.vBCUFDest.toString(2), "105.00");
    EXPECT_EQ(d.vBCFCPUFDest.toString(2), "105.00");
    EXPECT_EQ(d.pICMSUFDest.toString(2), "20.50");
    EXPECT_EQ(d.pICMSInter.toString(2), "7.00");
    EXPECT_EQ(d.pICMSInterPart.toString(2), "100.00");
    EXPECT_EQ(d.vICMSUFDest.toString(4), "14.1750") << "13.5 % of 105.00; the issuer's own rate would give 11.55";
    EXPECT_TRUE(d.vFCPUFDest.isZero());
    EXPECT_TRUE(d.vICMSUFRemet.isZero());
    // The item keeps four decimals, 14.1750, and the total is rounded to cents, which is also the
    // amount printed in the additional information below.
    EXPECT_EQ(nfe.Total.ICMSTot.vICMSUFDest.toString(2), "14.18");
    EXPECT_TRUE(nfe.Total.ICMSTot.vFCPUFDest.isZero());
    EXPECT_NE(nfe.InfAdic.infCpl.find(";** EC 87/2015 DIFAL valor GNRE UF destinatário 100,00% R$ 14,18, valor FCP R$ 0,00 **"),
              std::string::npos)
        << nfe.InfAdic.infCpl;
}

TEST_F(NotaNoBanco, NoDifferenceInsideTheStateOrInTheSimplesAndABadStateOrMissingRowIsRefused)
{
    execSql(QStringLiteral("insert into aliquotas (uf, cba, cmg) values ('MG', 7, 18), ('BA', 20.5, 12)"));
    const int mesmoEstado = nota(2, QStringLiteral("(1, 1, 2, 50.00, 10.00, 5.00)"), 105);
    TNFe nfe = monta(mesmoEstado);
    EXPECT_TRUE(nfe.Det[0].Imposto.ICMSUFDest.vBCUFDest.isZero());
    EXPECT_TRUE(nfe.Total.ICMSTot.vICMSUFDest.isZero());
    // The sentence about the difference is written even when nothing is owed, with every figure at
    // zero.
    EXPECT_EQ(nfe.InfAdic.infCpl, ";** EC 87/2015 DIFAL valor GNRE UF destinatário 0,00% R$ 0,00, valor FCP R$ 0,00 **");

    const int outroEstado = nota(1, QStringLiteral("(1, 1, 2, 50.00, 10.00, 5.00)"), 105);
    // The stored base is filled in before the company passes to the Simples, so the zero bases
    // expected below show that the builder leaves a stored value out, not that there was none.
    execSql(QStringLiteral("update nota_saida set valor_base_icms = 105 where id_nota_saida = %1;"
                           "update nota_saida_item set valor_base_icms = 105 where id_nota_saida = %1;"
                           "update empresas set crt_codigo = 1 where emp_001 = 1")
                .arg(outroEstado));
    nfe = monta(outroEstado);
    EXPECT_TRUE(nfe.Det[0].Imposto.ICMSUFDest.vICMSUFDest.isZero());
    EXPECT_TRUE(nfe.Total.ICMSTot.vICMSUFDest.isZero());
    EXPECT_TRUE(nfe.Total.ICMSTot.vBC.isZero()) << "the Simples sends no ICMS base";
    EXPECT_TRUE(nfe.Det[0].Imposto.ICMS.vBC.isZero()) << "CSOSN 102's group carries no base";

    // The normal regime comes back first, because in the Simples no difference is reckoned and the
    // client's state would not be put to this test. The doubled quotes store a state of X followed
    // by one quote.
    execSql(QStringLiteral("update empresas set crt_codigo = 3 where emp_001 = 1;"
                           "update clientes set uf = 'X''' where cli_001 = 1"));
    EXPECT_EQ(falhaDe([&] { monta(outroEstado); }), "Estado do cliente inválido para o cálculo do DIFAL: \"X'\".");
    // The rate reader is also called directly: the refusal of a malformed state belongs to it and
    // needs no invoice.
    EXPECT_EQ(falhaDe([&] { LerAliquotasDIFAL(testConnection(), QStringLiteral("MG"), QStringLiteral("S'P")); }),
              "Estado do cliente inválido para o cálculo do DIFAL: \"S'P\".");

    execSql(QStringLiteral("update clientes set uf = 'BA' where cli_001 = 1; delete from aliquotas where uf = 'BA'"));
    EXPECT_EQ(falhaDe([&] { monta(outroEstado); }),
              "O estado BA não está cadastrado na tabela de alíquotas de ICMS (aliquotas)!");
    // Now the row exists but its cba column was not given. That is told apart from a missing row,
    // so the message can say which rate to register.
    execSql(QStringLiteral("insert into aliquotas (uf, cmg) values ('BA', 12)"));
    EXPECT_EQ(falhaDe([&] { monta(outroEstado); }),
              "A alíquota de ICMS para BA não está cadastrada na linha do estado BA da tabela de alíquotas (aliquotas)!");
}

TEST_F(NotaNoBanco, TheTaxBurdenComesFromTheNcmElseTheCompanysDefaultsElseNothing)
{
    // Only the first product's NCM gets rates: 4.20 + 18.00 + 0.00 is 22.20 %, hence 22.20 on an
    // item of 100.00. The other two find no row and, while the company has no defaults, carry no
    // burden.
    execSql(QStringLiteral("insert into ibpt (ncm, aliqmunicipal, aliqestadual, aliqfednacional)"
                           "  values ('21069090', 4.20, 18.00, 0.00);"
                           "update materiais set codigo_anp = 'abc' where mat_001 = 2;"
                           "update materiais set codigo_anp = '320102001' where mat_001 = 3;"));
    const int id = nota(2, QStringLiteral("(1, 1, 1, 100.00, 0, 0), (2, 2, 1, 100.00, 0, 0), (3, 3, 2, 25.00, 0, 0)"), 300,
                        QStringLiteral("NAO"));
    // The items were inserted without a fuel code, so it is copied from the products before the
    // invoice is read.
    execSql(QStringLiteral("update nota_saida_item i set codigo_anp = m.codigo_anp from materiais m"
                           "  where m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"));

    TNFe nfe = monta(id);
    EXPECT_EQ(nfe.Det[0].Imposto.vTotTrib.toString(2), "22.20");
    EXPECT_EQ(nfe.Det[1].Imposto.vTotTrib.toString(2), "0.00");
    EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib.toString(2), "22.20");
    EXPECT_EQ(nfe.Det[1].Prod.comb.cProdANP, 0) << "a fuel code that is no number is ignored";
    EXPECT_EQ(nfe.Det[2].Prod.comb.cProdANP, 320102001);
    EXPECT_EQ(nfe.Det[2].Prod.comb.UFcons, "MG");

    // The defaults add up to 17 %. The second item, 100.00, gets 17.00 and the third, 2 x 25.00,
    // gets 8.50; with the first item's 22.20 the total is 47.70.
    execSql(QStringLiteral("update empresas set aliqmunicipalpadrao = 5, aliqestadualpadrao = 10,"
                           "  aliqfednacionalpadrao = 2 where emp_001 = 1"));
    nfe = monta(id);
    EXPECT_EQ(nfe.Det[0].Imposto.vTotTrib.toString(2), "22.20") << "the NCM's rates come first";
    EXPECT_EQ(nfe.Det[1].Imposto.vTotTrib.toString(2), "17.00");
    EXPECT_EQ(nfe.Det[2].Imposto.vTotTrib.toString(2), "8.50");
    EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib.toString(2), "47.70");

    // the technical responsible's CSRT is emptied for the states that ask for none
    EXPECT_EQ(nfe.infRespTec.idCSRT, 0);
    // State 5 is BA, so moving the company's city is enough to change the issuer's state. SetUp
    // puts the city back in MG for the next test.
    execSql(QStringLiteral("update cidades set est_001 = 5 where cid_001 = 3106200"));
    DadosNFe d = LerDadosNFe(testConnection(), id, 1);
    EXPECT_EQ(d.empresa.emit_uf, QStringLiteral("BA"));
    nfe = TNFe();
    // The fields are filled beforehand and the builder is called directly, because monta starts
    // from an empty document, where a zero would prove nothing about clearing.
    nfe.infRespTec.idCSRT = 3;
    nfe.infRespTec.hashCSRT = "abc";
    PreencheNFe(nfe, d, identificacao());
    EXPECT_EQ(nfe.infRespTec.idCSRT, 0);
    EXPECT_EQ(nfe.infRespTec.hashCSRT, "");
}

// ---- the whole invoice, signed --------------------------------------------------------------

std::string pastaSchemas() { return test::pastaSchemasSeHouver(); }

TEST_F(NotaNoBanco, AWholeInvoiceIsBuiltSignedAndPassesTheSchemaAndTheRules)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "official schemas not found (QVX_SCHEMAS_DIR)";
    TempTerminal terminal;
    PromptScope prompt;
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
    // The NFe folder has to exist before the schemas can be attached inside it, and both must be
    // in place before the component is configured and validates.
    std::filesystem::create_directories(terminal.base().toStdString() + "/NFe");
    test::ligaPastaSchemas(terminal.base().toStdString() + "/NFe/Schemas", pastaSchemas());
    const TestPki& pki = TestPki::instance();
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaStringConfig(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), QString::fromStdString(pki.clienteP12), arquivo);
    GravaStringConfig(QStringLiteral("EDNFCESENHACERTIFICADO"), QString::fromStdString(pki.senha), arquivo);
    GravaStringConfig(QStringLiteral("CBNFCEUF"), QStringLiteral("MG"), arquivo);
    GravaIntegerConfig(QStringLiteral("CBNFCEVERSAODF"), 3, arquivo);
    // This setting is an option's position, not the layout's code: 1 selects homologation, as the
    // check on tpAmb further down confirms, while in the XML itself 1 would mean production.
    GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, arquivo);
    GravaIntegerConfig(QStringLiteral("CBNFETIPODANFE"), 1, arquivo);
    GravaStringConfig(QStringLiteral("EDTRESPTECCNPJ"), QStringLiteral("11444777000161"), arquivo);
    GravaStringConfig(QStringLiteral("EDTRESPTECCONTATO"), QStringLiteral("SUPORTE QUORVIX"), arquivo);
    GravaStringConfig(QStringLiteral("EDTRESPTECEMAIL"), QStringLiteral("suporte@example.com"), arquivo);
    GravaStringConfig(QStringLiteral("EDTRESPTECTELEFONE"), QStringLiteral("3130001000"), arquivo);
    RecProj.sCnpjContabil = QStringLiteral("11444777000161");

    // The company takes the CNPJ of the test certificate, so that issuer and signer are the same.
    // The client becomes a contributor with a registration number, and the carrier must exist
    // before the invoice refers to it.
    execSql(QStringLiteral(
                "update empresas set emp_004 = '%1' where emp_001 = 1;"
                "update clientes set cli_004 = '11444777000161', situacao_ie = 'C', cli_005 = '0623079040081'"
                "  where cli_001 = 2;"
                "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, cnpj, inscricao_estadual,"
                "  endereco_logradouro, endereco_numero, endereco_cidade, endereco_uf)"
                "  values (5, 1, 'TRANSPORTADORA TESTE', '11444777000161', '0623079040081', 'RUA DO PORTO', '5',"
                "  'BELO HORIZONTE', 'MG');"
                "update materiais set pis_codigo_saida = 1, cof_codigo_saida = 1 where emp_001 = 1;")
                .arg(QString::fromStdString(pki.cnpj)));
    // The items are worth 100, 30 and 20, and their freights 6, 2 and 2: 150 of products plus 10
    // of freight make the total of 160.
    const int id = nota(2, QStringLiteral("(1, 1, 2, 50.00, 6.00, 0), (2, 2, 1, 30.00, 2.00, 0), (3, 3, 4, 5.00, 2.00, 0)"),
                        160, QStringLiteral("NAO"));
    // The items are updated first because the header's taxes are summed from them, already
    // rounded. PIS shows why: 1.65 + 0.50 + 0.33 is 2.48, and only the sum of the items is sure to
    // match what the items carry. The two instalments of 80 likewise add up to the 160 of the
    // invoice.
    execSql(QStringLiteral(
                "update nota_saida_item set cfop = '5102', valor_base_icms = valor_total, icms_aliq = 18,"
                "  valor_icms = round(valor_total * 0.18, 2), valor_base_pis_cofins = valor_total, pis_aliq = 1.65,"
                "  valor_pis = round(valor_total * 0.0165, 2), cofins_aliq = 7.6,"
                "  valor_cofins = round(valor_total * 0.076, 2) where id_nota_saida = %1;"
                "update nota_saida n set cfop = '5102', valor_frete = 10, valor_total = 160, valor_produtos = 150,"
                "  valor_base_icms = 150, valor_icms = s.icms, valor_pis = s.pis, valor_cofins = s.cofins,"
                "  numero_fatura = 'FAT-15', tipo_pagamento = 1, ind_pag = 4, transp_modalidade = 0,"
                "  id_transportador = 5, transp_quantidade_volumes = 3, transp_especie = 'CAIXA',"
                "  transp_marca = 'QVX', transp_numero_volumes = '1 a 3', transp_peso_liquido = 12.5,"
                "  transp_peso_bruto = 13.75, info_complementar = 'PEDIDO 42'"
                "  from (select sum(valor_icms) icms, sum(valor_pis) pis, sum(valor_cofins) cofins from nota_saida_item"
                "        where id_nota_saida = %1) s"
                "  where n.id_nota_saida = %1;"
                "insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc, chave_nfe,"
                "  numero_ecf, numero_cupom_ecf) values"
                "  (%1, 1, 1, 'NFE', '31260311222333000181550010000000101000000108', null, null),"
                "  (%1, 1, 2, 'ECF', null, 3, 4567);"
                "insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, valor,"
                "  data_vencimento) values (%1, 1, 1, '001', 80, current_date + 30), (%1, 1, 2, '002', 80, current_date + 60);")
                .arg(id));

    ComponenteNFeSaida componente;
    // Configuration comes before generation, generation before signing, and signing before the XML
    // is read or validated. An assertion is used because nothing after this point can work without
    // the settings; the prompt's texts tell what went wrong.
    ASSERT_TRUE(componente.ConfiguraQVXNFE()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
    componente.GerarNFe(id);
    TNotasFiscais& notas = componente.QvxNFe1().NotasFiscais();
    ASSERT_EQ(notas.Count(), 1);
    notas.Assinar();
    NotaFiscal& nota = notas[0];
    const TNFe& nfe = nota.NFe();
    EXPECT_EQ(nfe.Ide.modelo, 55);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe.Det.Count(), 3);
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);

    const std::string caminho = terminal.base().toStdString() + "/nfe.xml";
    {
        std::string xml = nota.XMLAssinado();
        // The text is cut at the NFe element, so that the file handed to the schema check has it
        // as its root whatever precedes it in the string.
        const std::size_t inicio = xml.find("<NFe xmlns");
        ASSERT_NE(inicio, std::string::npos);
        writeFile(QString::fromStdString(caminho), QByteArray::fromStdString(xml.substr(inicio)));
        // Each fragment follows one stored value to the final XML. The ECF numbers gain leading
        // zeros, 3 to 003 and 4567 to 004567; payment form 4 becomes tPag 14; and the invoice's
        // own note comes before the sentence about the difference.
        for (const char* trecho : {"<refNFe>31260311222333000181550010000000101000000108</refNFe>",
                                   "<refECF><mod>2D</mod><nECF>003</nECF><nCOO>004567</nCOO></refECF>",
                                   "<nFat>FAT-15</nFat>", "<tPag>14</tPag><vPag>160.00</vPag>",
                                   "<modFrete>0</modFrete>", "<xNome>TRANSPORTADORA TESTE</xNome>",
                                   "<autXML><CNPJ>11444777000161</CNPJ></autXML>", "<verProc>2.1.0</verProc>",
                                   "<tpImp>1</tpImp>", "<infCpl>PEDIDO 42;** EC 87/2015 DIFAL"})
            EXPECT_NE(xml.find(trecho), std::string::npos) << trecho << "\n" << xml;
    }
    std::string saida;
    // An outside program judges the file against the official schema without using the network, so
    // this result does not depend on the component's own validation below. Its output is kept to
    // explain a failure.
    EXPECT_EQ(runProgram({"xmllint", "--noout", "--nonet", "--schema", pastaSchemas() + "/nfe_v4.00.xsd", caminho}, &saida),
              0)
        << saida;
    // The two checks report differently: the schema validation raises an exception, while the
    // business rules return false and leave their text in ErroRegrasdeNegocios.
    EXPECT_NO_THROW(notas.Validar());
    EXPECT_TRUE(nota.ValidarRegrasdeNegocios()) << nota.ErroRegrasdeNegocios;
    // The whole path must run without asking or telling the user anything; a message shown along
    // the way fails the test even if the document is valid.
    EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace qvx::test
