// Outgoing invoices built through the invoice editor's routines (items saved through the item
// editor, the header's totals and freight spread recomputed), signed with the test PKI and
// judged as the loopback authority judges them (schema, signature, certificate, item values
// and rules): each kind authorised with the figures its groups must state, and the refusals of
// a document signed by another company, of an altered signature, of tPag 99 without its
// description and of the destination's ICMS group for a contributor.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/frm_detalhe_nota_saida_item.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "backoffice/notas/gravacao_nota.h"
#include "fiscal/core/amount.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/nfe.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/campo_numero.h"
#include "support/dados_negocio.h"
#include "support/julgamento_nfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Empty when the schemas are not on this machine; SetUp then skips the test, since the authority's
// schema check could not be made.
std::string schemasExatos() { return test::pastaSchemasSeHouver(); }

// setText does not emit editingFinished, which Qt sends on Enter or loss of focus. It is emitted
// by hand so that the form's handlers for a finished field run as they would after typing.
void digitaExato(QLineEdit* campo, const QString& texto)
{
    campo->setText(texto);
    Q_EMIT campo->editingFinished();
}

// The same for numeric fields, which take the value as a double and so avoid any formatting of
// decimals.
void digitaExato(CampoNumero* campo, double valor)
{
    campo->setValue(valor);
    Q_EMIT campo->editingFinished();
}

// One item as the user types it in the item editor.
struct ItemDigitado {
    // The tests fill this struct by position, so the order of the fields matters. {1, 2, 0, 0, 0,
    // 50, 100, 10, 10} is product 1, quantity 2, the product's price, CST 0, no reduction, then
    // IPI code 50 with base 100, rate 10 and value 10.
    int produto = 1;
    double quantidade = 1;
    double unitario = 0;  // 0: the product's price
    int codigo = -1;      // CST (regime 2, 3) or CSOSN (regime 1); -1: the product's
    double reducao = 0;
    // A negative code leaves the IPI fields of the form untouched, and the base, rate and value
    // below are then ignored.
    int tipoIpi = -1;
    double baseIpi = 0, aliqIpi = 0, valorIpi = 0;
    // The pair is typed only when the value is above zero; a base alone is ignored.
    double baseSt = 0, valorSt = 0;  // typed ST
};

// The invoice's header as the list holds it.
struct Cabecalho {
    // The defaults describe a sale within the state: client 2 is a contributor in Belo Horizonte,
    // as the company is, and the CFOP is 5102.
    int cliente = 2;
    int finalidade = 0;
    QString cfop = QStringLiteral("5102");
    QString consumidor = QStringLiteral("NAO");
    // Goes to the document as its form of payment: the tests below get credit card from 2, debit
    // card from 3 and "Outros" from 5.
    int ind_pag = 0;
    // The tests in which freight and insurance enter the ICMS base set this to 0, freight on the
    // issuer's account.
    int modalidade = 9;
    double frete = 0, seguro = 0;
};

// A test calls nota() to store an invoice, assinada() to build and sign it from the database, then
// autorizada() or JulgaNFe() to have it judged. doc() gives the figures of the last document
// signed.
class DocumentosExatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body does not run, so nothing below needs to
        // cope with a missing schema folder.
        if (schemasExatos().empty())
            GTEST_SKIP() << "official schemas not found (QVX_SCHEMAS_DIR)";
        testConnection();
        empresasLimpas();
        const TestPki& pki = TestPki::instance();
        // The company is in MG and takes the CNPJ of the test PKI, so that issuer and signer
        // agree. Client 1 is a non-contributor in BA, 2 a contributor in MG and 3 a contributor in
        // BA. The city is updated after its insert because an existing row would keep its own
        // state. The default approximate tax rates are zeroed and ibpt emptied, so a test that
        // needs such taxes sets its own rate.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values"
            "  (3106200, 'BELO HORIZONTE', '310.620.0', 11), (2927408, 'SALVADOR', '2927408', 5)"
            "  on conflict do nothing;"
            "update cidades set est_001 = 11 where cid_001 = 3106200;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '%1',"
            "  emp_005 = '0623079040081', cep_002 = '30110-000', cep_004 = 'RUA DOS TUPIS', emp_007 = '100',"
            "  cep_003 = 'CENTRO', cid_001 = 3106200, emp_013 = '3133334444', crt_codigo = 3, serie_nfe = 1,"
            "  aliqfednacionalpadrao = 0, aliqestadualpadrao = 0, aliqmunicipalpadrao = 0"
            "  where emp_001 = 1;"
            "delete from aliquotas; delete from ibpt;"
            "insert into aliquotas (uf, cba, cmg) values ('MG', 7, 18), ('BA', 20.5, 12);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, mat_008,"
            "  cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida, icms, pis, cofins, cest,"
            "  cfop_consumidor, cfop_venda_outra_uf, cfop_devolucao, cfop_devolucao_outra_uf, cfop_garantia,"
            "  cfop_garantia_outra_uf, sit_001) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0, 50.00, 0, 102, 1, 1, 18, 1.65, 7.6, null,"
            "   '5102', '6102', '5202', '6202', '5949', '6949', 4);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cli_005, cep_004, cli_008, cep_003, cid_001,"
            "  cidade_desc, uf, cep_002, situacao_ie) values"
            "  (1, 1, 'CLIENTE DE SALVADOR', '52998224725', null, 'RUA CHILE', '10', 'CENTRO', 2927408, 'SALVADOR',"
            "   'BA', '40020-000', 'N'),"
            "  (2, 1, 'CLIENTE DE BH', '11444777000161', '0623079040081', 'RUA DA BAHIA', '20', 'CENTRO', 3106200,"
            "   'BELO HORIZONTE', 'MG', '30160-011', 'C'),"
            "  (3, 1, 'CONTRIBUINTE DE SALVADOR', '11222333000181', '12345663', 'RUA CHILE', '30', 'CENTRO',"
            "   2927408, 'SALVADOR', 'BA', '40020-000', 'C');")
                    .arg(QString::fromStdString(pki.cnpj)));
        RecProj.iEmp = 1;
        terminal_ = std::make_unique<TempTerminal>();
        // The NFe folder has to exist before the schemas are linked inside it.
        std::filesystem::create_directories(terminal_->base().toStdString() + "/NFe");
        test::ligaPastaSchemas(terminal_->base().toStdString() + "/NFe/Schemas", schemasExatos());
        certificado(pki.clienteP12);
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        GravaStringConfig(QStringLiteral("CBNFCEUF"), QStringLiteral("MG"), arquivo);
        GravaIntegerConfig(QStringLiteral("CBNFCEVERSAODF"), 3, arquivo);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, arquivo);
        GravaIntegerConfig(QStringLiteral("CBNFETIPODANFE"), 1, arquivo);
        RecProj.sCnpjContabil = QStringLiteral("11444777000161");
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.0"));
    }

    // Only writes the path and password to the terminal's configuration. They take effect at the
    // next assinada(), which creates and configures a new component; a test that changes the
    // certificate must put the right one back before it expects an authorisation.
    void certificado(const std::string& p12, const std::string& senha = TestPki::instance().senha)
    {
        const QString arquivo = settings::caminhoConfiguracaoTerminal();
        GravaStringConfig(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), QString::fromStdString(p12), arquivo);
        GravaStringConfig(QStringLiteral("EDNFCESENHACERTIFICADO"), QString::fromStdString(senha), arquivo);
    }

    // The header inserted as the list's new invoice, its items saved through the item editor and
    // its totals and freight spread recomputed as the invoice editor does after each item.
    int nota(int regime, const Cabecalho& c, const std::vector<ItemDigitado>& itens)
    {
        // The regime stays on the company's row after this call, so it also governs the signing of
        // the invoice and any invoice signed later, until nota() is called again.
        execSql(QStringLiteral("update empresas set crt_codigo = %1 where emp_001 = 1").arg(regime));
        // The routine takes the number and hands it to this callback, which inserts the row with
        // it and returns the new id through the returning clause.
        const int id = InsereNotaSaidaNumerada(testConnection(), 1, 1, [&](int numero) {
                           return testConnection()
                               .exec(QStringLiteral(
                                         "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop,"
                                         "  serie, finalidade, tipo_consumidor, ind_pres, ind_pag, transp_modalidade,"
                                         "  valor_frete, valor_seguro)"
                                         " values (1, :cliente, 7, :numero, :cfop, 1, :finalidade, :consumidor, 0,"
                                         "  :pag, :modalidade, :frete, :seguro) returning id_nota_saida"),
                                     {{QStringLiteral("cliente"), c.cliente},
                                      {QStringLiteral("numero"), numero},
                                      {QStringLiteral("cfop"), c.cfop},
                                      {QStringLiteral("finalidade"), c.finalidade},
                                      {QStringLiteral("consumidor"), c.consumidor},
                                      {QStringLiteral("pag"), c.ind_pag},
                                      {QStringLiteral("modalidade"), c.modalidade},
                                      {QStringLiteral("frete"), c.frete},
                                      {QStringLiteral("seguro"), c.seguro}})
                               .value(0, 0)
                               .toInt();
                       }).id_nota_saida;
        for (const ItemDigitado& i : itens) {
            // Catches the messages the form would show, so a refused item fails the check after
            // the click with its text and does not wait for a user.
            PromptScope prompt;
            TfrmDetalheNotaSaidaItem form(nullptr, 0, id);
            // The product comes first because its price and tax codes stand for whatever is not
            // typed afterwards. Typed later, it could replace the values under test.
            digitaExato(form.edMaterial, QString::number(i.produto));
            digitaExato(form.edQuantidade, i.quantidade);
            if (i.unitario > 0)
                digitaExato(form.edValorUnitario, i.unitario);
            // Regime 1 states its ICMS by CSOSN and the others by CST, so the same number goes to
            // a different field according to the regime.
            if (i.codigo >= 0)
                digitaExato(regime == 1 ? form.edCsosn : form.edCst, QString::number(i.codigo));
            digitaExato(form.edIcmsReducao, i.reducao);
            // The value is typed after the rate and the base, so that it is the last figure
            // entered whatever the handlers of the earlier fields work out.
            if (i.tipoIpi >= 0) {
                digitaExato(form.edTipoIpi, QString::number(i.tipoIpi));
                digitaExato(form.edIpiAliq, i.aliqIpi);
                digitaExato(form.edBaseIpi, i.baseIpi);
                digitaExato(form.edValorIpi, i.valorIpi);
            }
            if (i.valorSt > 0) {
                digitaExato(form.edBaseIcmsSub, i.baseSt);
                digitaExato(form.edValorIcmsSub, i.valorSt);
            }
            form.btSalvar->click();
            EXPECT_TRUE(prompt->calls().isEmpty()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
        }
        // Runs once all the items are stored, because each share of the freight depends on the sum
        // of them. With items of 100.00 and 50.00, freight of 10.00 splits into 6.67 and 3.33.
        AtualizaTotalNota(testConnection(), id, 1);
        return id;
    }

    // Builds and signs the invoice; `antes` may change the document before it is signed.
    std::string assinada(int id, const std::function<void(TNFe&, TQvxNFe&)>& antes = {})
    {
        PromptScope prompt;
        ComponenteNFeSaida componente;
        EXPECT_TRUE(componente.ConfiguraQVXNFE()) << prompt->texts().join(QLatin1Char('\n')).toStdString();
        componente.GerarNFe(id);
        TNotasFiscais& notas = componente.QvxNFe1().NotasFiscais();
        // The change comes after the document is generated and before it is signed. The signature
        // then covers the altered content, so the authority refuses the rule that was broken and
        // not the signature.
        if (antes)
            antes(notas[0].NFe(), componente.QvxNFe1());
        notas.Assinar();
        // The component and its documents are destroyed on return, so a copy is kept for doc().
        documento_ = std::make_unique<TNFe>();
        documento_->Assign(notas[0].NFe());
        return NFeDoLote(notas[0].XMLAssinado());
    }

    // Needs an earlier assinada(), as the pointer is empty until then. Each new signing replaces
    // the document, so a reference taken from doc() must not be used after the next assinada().
    const TNFe& doc() const { return *documento_; }

    static void autorizada(const std::string& xml)
    {
        // Status 100 is the authorisation; on any other, the authority's reason is printed with
        // the failure.
        const Julgamento j = JulgaNFe(xml);
        EXPECT_EQ(j.cStat, 100) << j.xMotivo;
    }

    std::unique_ptr<TempTerminal> terminal_;
    std::unique_ptr<TNFe> documento_;
};

Amount valor(const char* texto) { return Amount::fromDouble(std::stod(texto)); }

TEST_F(DocumentosExatos, IpiOnTwoItemsGoesIntoEachItemsGroupAndTheTotalIsTheirSum)
{
    // Two units at 50.00 give a base of 100.00 and, at 10 %, IPI of 10.00; one unit at 5 % gives
    // 2.50. The invoice is then 150.00 + 12.50 = 162.50.
    const int id = nota(3, {}, {{1, 2, 0, 0, 0, 50, 100, 10, 10}, {1, 1, 0, 0, 0, 50, 50, 5, 2.5}});
    autorizada(assinada(id));
    ASSERT_EQ(doc().Det.Count(), 2);
    EXPECT_EQ(CSTIPIToStr(doc().Det[0].Imposto.IPI.CST), "50");
    // The framing code is not typed anywhere in the test, so the document has to supply it.
    EXPECT_EQ(doc().Det[0].Imposto.IPI.cEnq, "999");
    EXPECT_EQ(doc().Det[0].Imposto.IPI.vBC, valor("100"));
    EXPECT_EQ(doc().Det[0].Imposto.IPI.pIPI, valor("10"));
    EXPECT_EQ(doc().Det[0].Imposto.IPI.vIPI, valor("10"));
    EXPECT_EQ(doc().Det[1].Imposto.IPI.vIPI, valor("2.5"));
    EXPECT_EQ(doc().Total.ICMSTot.vIPI, valor("12.5"));
    EXPECT_EQ(doc().Total.ICMSTot.vNF, valor("162.5")) << "products 150 and the IPI";
}

TEST_F(DocumentosExatos, SimplesNacionalCsosnsStateTheCreditOfTheRateAndTheTotalsOfTheirGroups)
{
    execSql(QStringLiteral("update empresas set aliquota_credito_sn = 2.5 where emp_001 = 1"));
    // Four items, one for each code: 101 passes on a credit, 102 and 500 state no base, and 900
    // has an ordinary base. The 900 item is 50.00 less 10 %, 45.00, and at 18 % gives 8.10.
    const int id = nota(1, {}, {{1, 2, 0, 101}, {1, 1, 0, 102}, {1, 1, 0, 500}, {1, 1, 0, 900, 10}});
    autorizada(assinada(id));
    ASSERT_EQ(doc().Det.Count(), 4);
    const TICMS& sn101 = doc().Det[0].Imposto.ICMS;
    EXPECT_EQ(sn101.pCredSN, valor("2.5"));
    EXPECT_EQ(sn101.vCredICMSSN, valor("2.5")) << "2,5 % of 100,00";
    // The credit of a 101 item is stated apart from the ICMS and must not appear as tax of the
    // item.
    EXPECT_TRUE(sn101.vICMS.isZero());
    const TICMS& sn900 = doc().Det[3].Imposto.ICMS;
    EXPECT_EQ(sn900.vBC, valor("45")) << "50,00 less its 10 % reduction";
    EXPECT_EQ(sn900.vICMS, valor("8.1"));
    EXPECT_EQ(doc().Total.ICMSTot.vBC, valor("45")) << "only the 900 item carries a base";
    EXPECT_EQ(doc().Total.ICMSTot.vICMS, valor("8.1")) << "the 101 item adds nothing";

    // The rate is read from the company, so a new invoice is made after the change to see its
    // effect.
    execSql(QStringLiteral("update empresas set aliquota_credito_sn = 0 where emp_001 = 1"));
    autorizada(assinada(nota(1, {}, {{1, 1, 0, 101}})));
    EXPECT_TRUE(doc().Det[0].Imposto.ICMS.vCredICMSSN.isZero()) << "a rate of 0 gives no credit";
}

// A Simples Nacional item stores the ICMS base its group states: only CSOSN 900 carries one,
// and the header's base is their sum, as ICMSTot is. The credit of CSOSN 101 stays on the value
// of the operation: the item with the freight the issuer charges and a final consumer's IPI.
TEST_F(DocumentosExatos, SimplesNacionalItemsStoreTheBaseTheirDocumentStatesAndTheCreditKeepsItsOwn)
{
    execSql(QStringLiteral("update empresas set aliquota_credito_sn = 2.5 where emp_001 = 1"));
    Cabecalho c;
    c.consumidor = QStringLiteral("SIM");
    c.modalidade = 0;
    c.frete = 10;
    c.seguro = 5;
    // items of 100,00, 50,00 and 50,00: freight 5,00, 2,50 and 2,50, insurance 2,50, 1,25 and 1,25
    const int id = nota(1, c, {{1, 2, 0, 101, 0, 50, 100, 10, 10}, {1, 1, 0, 102}, {1, 1, 0, 900, 10}});
    autorizada(assinada(id));
    ASSERT_EQ(doc().Det.Count(), 3);
    // One "base/tax" pair per item, in item order. It queries on each call, so it shows the rows
    // as they stand at that moment.
    const auto armazenadas = [id] {
        return texto(QStringLiteral("select string_agg(valor_base_icms::text || '/' || valor_icms::text, ' '"
                                    " order by item) from nota_saida_item where id_nota_saida = %1")
                         .arg(id));
    };
    const auto cabecalho = [id] {
        return texto(QStringLiteral("select valor_base_icms::text || '/' || valor_icms::text from nota_saida"
                                    " where id_nota_saida = %1")
                         .arg(id));
    };
    // The 900 item is 50.00 + 2.50 of freight + 1.25 of insurance = 53.75. Less 10 % that is
    // 48.375, stored as 48.38, and 18 % of it is 8.71. The other two store zeros although they
    // have a value.
    EXPECT_EQ(armazenadas(), QStringLiteral("0.00/0.00 0.00/0.00 48.38/8.71"));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        const TICMS& icms = doc().Det[k].Imposto.ICMS;
        EXPECT_EQ(icms.vBC, valor(k == 2 ? "48.38" : "0")) << "(50,00 + 3,75) less its 10 % for the 900 item";
        EXPECT_EQ(icms.vICMS, valor(k == 2 ? "8.71" : "0"));
    }
    EXPECT_EQ(doc().Total.ICMSTot.vBC, valor("48.38"));
    EXPECT_EQ(doc().Total.ICMSTot.vICMS, valor("8.71"));
    EXPECT_EQ(cabecalho(), QStringLiteral("48.38/8.71"));
    const TICMS& sn101 = doc().Det[0].Imposto.ICMS;
    EXPECT_EQ(sn101.pCredSN, valor("2.5"));
    // 117.50 at 2.5 % is 2.9375, rounded to 2.94. The credit therefore cannot be worked out from
    // the stored base, which is zero for this item.
    EXPECT_EQ(sn101.vCredICMSSN, valor("2.94")) << "2,5 % of 100,00 + 7,50 of freight and insurance + 10,00 of IPI";

    // an item that does not compute its taxes keeps the base typed on it, which stands for the
    // credit; the header, as the document, leaves out what a group carries no base of
    execSql(QStringLiteral("update nota_saida_item set efetuar_calculos = false, valor_base_icms = 80"
                           " where id_nota_saida = %1 and item in (1, 2)")
                .arg(id));
    // The rows were changed by SQL, past the item editor, so the header has to be recomputed by
    // hand before signing.
    AtualizaTotalNota(testConnection(), id, 1);
    autorizada(assinada(id));
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.vCredICMSSN, valor("2")) << "2,5 % of the typed 80,00";
    EXPECT_TRUE(doc().Det[1].Imposto.ICMS.vBC.isZero());
    EXPECT_EQ(doc().Total.ICMSTot.vBC, valor("48.38"));
    // Adding up the stored bases would give 80.00 + 80.00 + 48.38 = 208.38. Only the 900 item's
    // base may count, or the header would differ from the document.
    EXPECT_EQ(cabecalho(), QStringLiteral("48.38/8.71"));
}

TEST_F(DocumentosExatos, ACompanyAboveTheSubLimitIssuesWithTheProductsCst)
{
    // Regime 2 is Simples Nacional above the revenue sub-limit. It is typed and taxed by CST like
    // the normal regime, although the product also has a CSOSN.
    autorizada(assinada(nota(2, {}, {{1, 2, 0, 0}})));
    EXPECT_EQ(doc().Emit.CRT, crtSimplesExcessoReceita);
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.CST, cst00);
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.vICMS, valor("18")) << "18 % of 100,00, not the CSOSN 102's nothing";
    EXPECT_EQ(doc().Total.ICMSTot.vICMS, valor("18"));
}

TEST_F(DocumentosExatos, TheApproximateTaxesAreRoundedPerItemAndAddUp)
{
    execSql(QStringLiteral("update empresas set aliqfednacionalpadrao = 1 where emp_001 = 1"));
    // 1 % of 321,10, 349,41 and 389,04: 3,2110, 3,4941 and 3,8904
    autorizada(assinada(nota(3, {}, {{1, 1, 321.10}, {1, 1, 349.41}, {1, 1, 389.04}})));
    EXPECT_EQ(doc().Det[0].Imposto.vTotTrib, valor("3.21"));
    EXPECT_EQ(doc().Det[1].Imposto.vTotTrib, valor("3.49"));
    EXPECT_EQ(doc().Det[2].Imposto.vTotTrib, valor("3.89"));
    // 3.21 + 3.49 + 3.89 = 10.59. Taking 1 % of the whole 1,059.55 would give 10.5955, rounded to
    // 10.60, a cent away from the sum of the items.
    EXPECT_EQ(doc().Total.ICMSTot.vTotTrib, valor("10.59"));
}

TEST_F(DocumentosExatos, AReturnWithAPaymentFormChosenIsWrittenWithoutPayment)
{
    Cabecalho c;
    c.finalidade = 3;
    c.cfop = QStringLiteral("5202");
    // On a sale this value means credit card; the return's purpose has to prevail over it.
    c.ind_pag = 2;
    const int id = nota(3, c, {{1, 1}});
    // A return cites the invoice being returned. The row goes in before signing, since the
    // document is generated from the database.
    execSql(QStringLiteral("insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc,"
                           " chave_nfe) values (%1, 1, 1, 'NFE', '31260111222333000181550010000000011000000012')")
                .arg(id));
    autorizada(assinada(id));
    ASSERT_EQ(doc().pag.Count(), 1);
    EXPECT_EQ(doc().pag[0].tPag, fpSemPagamento);
    // The payment group is still written, once, with the "no payment" form and a zero value.
    EXPECT_TRUE(doc().pag[0].vPag.isZero());
}

// Paid by credit or debit card: the card group the authority requires (391 without it), as the
// NFC-e writes it, with a card terminal outside the system.
TEST_F(DocumentosExatos, AnInvoicePaidByCardCarriesTheCardGroupAndIsAuthorised)
{
    for (const auto& [indPag, forma] : {std::pair{2, fpCartaoCredito}, std::pair{3, fpCartaoDebito}}) {
        SCOPED_TRACE(indPag);
        Cabecalho c;
        c.ind_pag = indPag;
        const std::string xml = assinada(nota(3, c, {{1, 1}}));
        autorizada(xml);
        ASSERT_EQ(doc().pag.Count(), 1);
        EXPECT_EQ(doc().pag[0].tPag, forma);
        // The search is for the whole group in one piece, so it also shows that no other field was
        // written inside it.
        EXPECT_NE(xml.find("<card><tpIntegra>2</tpIntegra></card>"), std::string::npos) << xml;
    }
}

TEST_F(DocumentosExatos, TheDestinationsIcmsGroupIsOnlyForANonContributorFinalConsumer)
{
    struct Caso {
        int cliente;
        bool grupo;
    };
    // Both clients are in Salvador and the sale is the same; only their standing as ICMS
    // contributors differs, so it alone decides whether the group appears.
    for (const Caso& caso : {Caso{3, false}, Caso{1, true}}) {
        SCOPED_TRACE(caso.cliente);
        Cabecalho c;
        c.cliente = caso.cliente;
        c.cfop = QStringLiteral("6102");
        c.consumidor = QStringLiteral("SIM");
        const std::string xml = assinada(nota(3, c, {{1, 2, 0, 0}}));
        autorizada(xml);
        EXPECT_EQ(xml.find("<ICMSUFDest>") != std::string::npos, caso.grupo);
        // The total has to follow the item: zero without the group, above zero with it.
        EXPECT_EQ(doc().Total.ICMSTot.vICMSUFDest.isZero(), !caso.grupo);
    }
}

TEST_F(DocumentosExatos, TheIssuersFreightAndInsuranceEnterTheIcmsBase)
{
    Cabecalho c;
    c.modalidade = 0;
    c.frete = 10;
    c.seguro = 5;
    // items of 100,00 and 50,00: shares 2/3 and 1/3 of each
    autorizada(assinada(nota(3, c, {{1, 2, 0, 0}, {1, 1, 0, 0}})));
    // The shares are thirds and get rounded, so what must hold is their sum: 6.67 + 3.33 = 10.00
    // for freight and 3.33 + 1.67 = 5.00 for insurance.
    EXPECT_EQ(doc().Det[0].Prod.vFrete + doc().Det[1].Prod.vFrete, valor("10"));
    EXPECT_EQ(doc().Det[0].Prod.vSeg + doc().Det[1].Prod.vSeg, valor("5"));
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.vBC, valor("110")) << "100,00 + 6,67 + 3,33";
    // 50.00 + 3.33 + 1.67. The two bases add up to 165.00, the products' 150.00 and the whole
    // 15.00 of charges.
    EXPECT_EQ(doc().Det[1].Imposto.ICMS.vBC, valor("55"));
    EXPECT_EQ(doc().Det[0].Imposto.ICMS.vICMS, valor("19.8"));
    EXPECT_EQ(doc().Total.ICMSTot.vBC, valor("165"));
}

TEST_F(DocumentosExatos, TheIssueAndExitTimesAreTheMomentOfIssue)
{
    const std::string xml = assinada(nota(3, {}, {{1, 1}}));
    autorizada(xml);
    const std::size_t dh = xml.find("<dhEmi>");
    ASSERT_NE(dh, std::string::npos);
    const TDateTime emissao = doc().Ide.dEmi;
    // DateOf drops the time of day; a value equal to it would mean that only the date was stated.
    EXPECT_NE(emissao, DateOf(emissao)) << xml.substr(dh, 40);
    // Exact equality: two separate readings of the clock could differ.
    EXPECT_EQ(doc().Ide.dSaiEnt, emissao);
}

// ---- the loopback authority's refusals ------------------------------------------------------

TEST_F(DocumentosExatos, TheAuthorityRefusesAnotherCompanysCertificateAndAnAlteredSignature)
{
    const int id = nota(3, {}, {{1, 1}});
    // another company's A1 certificate by the test authority
    certificado(TestPki::instance().outraEmpresaP12);
    // the program itself refuses to sign with it: the test bypasses that check to send it
    const std::string outra = assinada(id, [](TNFe&, TQvxNFe& c) {
        // An empty hook takes the place of the check made before signing. It belongs to the
        // component of this one call, so later signings have the check again.
        c.SSL().AntesDeAssinar = [](std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {};
    });
    // The signature itself is valid here; what is refused is that the signer's CNPJ is not the
    // issuer's.
    EXPECT_EQ(JulgaNFe(outra).cStat, 213);

    certificado(TestPki::instance().clienteP12);
    std::string alterada = assinada(id);
    const std::size_t valorAssinatura = alterada.find("<SignatureValue>");
    ASSERT_NE(valorAssinatura, std::string::npos);
    // The opening tag has 16 characters, so an offset of 20 falls on the fifth character of the
    // value. Exchanging one base64 letter for another keeps the length and the alphabet, so the
    // schema still accepts the document and the signature is what fails.
    char& c = alterada[valorAssinatura + 20];
    c = c == 'A' ? 'B' : 'A';
    EXPECT_EQ(JulgaNFe(alterada).cStat, 297);
    // The same invoice signed again is authorised, which shows that the two refusals came from the
    // certificate and the altered character.
    autorizada(assinada(id));
}

TEST_F(DocumentosExatos, TheAuthorityRefusesOthersWithoutDescriptionAndTheDestinationGroupForAContributor)
{
    Cabecalho outros;
    outros.ind_pag = 5;
    const int id = nota(3, outros, {{1, 1}});
    autorizada(assinada(id));
    EXPECT_EQ(doc().pag[0].tPag, fpOutro);
    EXPECT_EQ(doc().pag[0].xPag, "Outros");
    // The description is cleared before signing, so the document is intact and breaks only the
    // rule that form 99 must be described.
    EXPECT_EQ(JulgaNFe(assinada(id, [](TNFe& n, TQvxNFe&) { n.pag[0].xPag.clear(); })).cStat, 441);

    Cabecalho c;
    c.cliente = 3;
    c.cfop = QStringLiteral("6102");
    c.consumidor = QStringLiteral("SIM");
    const std::string comGrupo = assinada(nota(3, c, {{1, 1, 0, 0}}), [](TNFe& n, TQvxNFe&) {
        // The program does not write this group for a contributor, so it is put in by hand. Its
        // figures agree with each other, 50.00 x (20.5 % - 7 %) = 6.75, and the total is set to
        // match, leaving the group's presence as the reason for refusal.
        TICMSUFDest& d = n.Det[0].Imposto.ICMSUFDest;
        d.vBCUFDest = d.vBCFCPUFDest = Amount::fromDouble(50);
        d.pICMSUFDest = Amount::fromDouble(20.5);
        d.pICMSInter = Amount::fromDouble(7);
        d.pICMSInterPart = Amount::fromDouble(100);
        d.vICMSUFDest = Amount::fromDouble(6.75);
        n.Total.ICMSTot.vICMSUFDest = Amount::fromDouble(6.75);
    });
    EXPECT_EQ(JulgaNFe(comGrupo).cStat, 695);
}

// The authority checks the signer's certificate before the signature: one the test authority
// did not issue (self-signed) and one expired are refused, each with its code.
TEST_F(DocumentosExatos, TheAuthorityRefusesASelfSignedAndAnExpiredCertificate)
{
    const int id = nota(3, {}, {{1, 1}});
    // Without this the program's own check could stop the signing, and the authority would never
    // see the document.
    const auto semConferir = [](TNFe&, TQvxNFe& c) {
        c.SSL().AntesDeAssinar = [](std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {};
    };
    const struct {
        std::string p12;
        int cStat;
    } casos[] = {
        {TestPki::instance().clienteAutoassinadoP12, 293},
        {TestPki::instance().clienteVencidoP12, 291},
    };
    // One invoice is signed again with each certificate, so the certificate is the only thing that
    // changes between the cases.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.p12);
        certificado(caso.p12);
        EXPECT_EQ(JulgaNFe(assinada(id, semConferir)).cStat, caso.cStat);
    }
    // The valid certificate is put back and the same invoice passes, so the refusals were not due
    // to its content.
    certificado(TestPki::instance().clienteP12);
    autorizada(assinada(id));
}

// The CFOP's family against the operation and the recipient's state, as the authority checks
// every item: an entry's CFOP on an exit (518), a CFOP within the state for a contributor of
// another (521), one between states for a recipient of the issuer's state (523).
TEST_F(DocumentosExatos, TheAuthorityRefusesACfopOfTheWrongFamily)
{
    // The last two cases are controls: the same clients with a CFOP of the right family are
    // authorised, so the refusals come from the pairing of code and recipient.
    const struct {
        const char* caso;
        int cliente;
        const char* cfop;
        int cStat;
    } casos[] = {
        {"entrada numa saída", 2, "1102", 518},
        {"estadual para contribuinte de outra UF", 3, "5102", 521},
        {"interestadual para a mesma UF", 2, "6102", 523},
        {"estadual para a mesma UF", 2, "5102", 100},
        {"interestadual para outra UF", 3, "6102", 100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Cabecalho cab;
        cab.cliente = c.cliente;
        const int id = nota(3, cab, {{1, 1}});
        // The CFOP is changed only in the document, before signing; the stored item keeps its own.
        // This sends codes to the authority without depending on what the editor accepts.
        const Julgamento j = JulgaNFe(assinada(id, [&](TNFe& n, TQvxNFe&) {
            for (int i = 0; i < n.Det.Count(); ++i)
                n.Det[i].Prod.CFOP = c.cfop;
        }));
        EXPECT_EQ(j.cStat, c.cStat) << j.xMotivo;
    }
}

// ---- the item's arithmetic as the authority recomputes it ------------------------------------

// vProd is round(qCom × vUnCom, 2) from the exact product, halves up, once: the authority
// accepts no tolerance.
TEST_F(DocumentosExatos, TheItemValueIsQuantityTimesPriceRoundedOnceHalfUp)
{
    // The first and third products fall exactly on half a cent, where the rounding method shows.
    // The second does not, and checks a quantity with three decimals.
    const struct {
        double quantidade, unitario;
        const char* vProd;
    } casos[] = {
        {1.5, 7.99, "11.99"},    // 11,985: half to even through four decimals gave 11,98
        {0.333, 12.49, "4.16"},  // 4,15917
        {2.5, 3.33, "8.33"},     // 8,325
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.vProd);
        autorizada(assinada(nota(3, {}, {{1, caso.quantidade, caso.unitario}})));
        EXPECT_EQ(doc().Det[0].Prod.vProd, valor(caso.vProd));
        // With a single item, the total must repeat its value without a second rounding.
        EXPECT_EQ(doc().Total.ICMSTot.vProd, valor(caso.vProd));
    }
}

// By law IPI enters the ICMS base of a sale to a final consumer, and the base of the
// interstate difference; between contributors it stays out.
TEST_F(DocumentosExatos, TheIpiEntersTheIcmsBaseOfAFinalConsumerOnly)
{
    // Two units at 50.00 with 10.00 of IPI: the base is 110.00 when the IPI enters it and 100.00
    // when it stays out.
    const ItemDigitado comIpi{1, 2, 0, 0, 0, 50, 100, 10, 10};
    const struct {
        const char* caso;
        int cliente;
        const char* cfop;
        const char* consumidor;
        const char* vBC;
        const char* vBCUFDest;  // empty: no destination group
    } casos[] = {
        {"consumidor final na UF", 2, "5102", "SIM", "110", ""},
        {"contribuinte na UF", 2, "5102", "NAO", "100", ""},
        {"consumidor final de outra UF", 1, "6102", "SIM", "110", "110"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        Cabecalho c;
        c.cliente = caso.cliente;
        c.cfop = QString::fromLatin1(caso.cfop);
        c.consumidor = QString::fromLatin1(caso.consumidor);
        autorizada(assinada(nota(3, c, {comIpi})));
        const TImposto& imposto = doc().Det[0].Imposto;
        EXPECT_EQ(imposto.ICMS.vBC, valor(caso.vBC));
        EXPECT_EQ(doc().Total.ICMSTot.vBC, valor(caso.vBC));
        EXPECT_EQ(imposto.IPI.vIPI, valor("10"));
        // The destination base is compared only in the case that expects a group. There the IPI
        // must enter both bases, so both are 110.00.
        if (*caso.vBCUFDest) {
            EXPECT_EQ(imposto.ICMSUFDest.vBCUFDest, valor(caso.vBCUFDest));
        }
    }
}

// A billing group without an invoice number is written without nFat (the schema refuses it
// empty), as a document read and written again would carry it.
TEST_F(DocumentosExatos, ABillingGroupWithoutNumberIsWrittenWithoutNFat)
{
    const std::string xml = assinada(nota(3, {}, {{1, 2}}), [](TNFe& n, TQvxNFe&) {
        // The remaining figures agree, 100.00 less no discount is 100.00, the value of the two
        // units sold, so the missing number is the only unusual thing about the group.
        n.Cobr.Fat.nFat.clear();
        n.Cobr.Fat.vOrig = n.Cobr.Fat.vLiq = Amount::fromDouble(100);
        n.Cobr.Fat.vDesc = Amount();
    });
    autorizada(xml);
    // vOrig directly after the opening of fat shows that nothing was written in the number's
    // place. The search for the bare name below also catches an empty element.
    EXPECT_NE(xml.find("<fat><vOrig>100.00</vOrig>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("nFat"), std::string::npos);
}

// Every figure the invoice stores, of its items and of its header, is the one its document
// states: item i's total (less other expenses, plus discount) its vProd, its taxes its groups'
// values, and the header's sums the document's totals, its total the vNF.
void confereFigurasArmazenadas(int id, const TNFe& doc)
{
    // The document passed in must have been signed from the rows as they now stand. The first
    // column works back to the product value: a stored total of 9.50 with 0.50 of expenses and
    // 1.00 of discount gives 9.50 - 0.50 + 1.00 = 10.00.
    const db::Result itens = testConnection().exec(
        QStringLiteral("select valor_total - valor_despesas + valor_desconto, valor_base_icms, valor_icms,"
                       " valor_base_icms_sub, valor_icms_sub, valor_ipi, valor_pis, valor_cofins"
                       " from nota_saida_item where id_nota_saida = :id order by item"),
        {{QStringLiteral("id"), id}});
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_EQ(itens.rowCount(), doc.Det.Count());
    // Both sides are compared as Amount, so the binary fraction of a double does not count as a
    // difference.
    const auto a = [](const db::Result& r, int l, int c) { return Amount::fromDouble(r.value(l, c).toDouble()); };
    for (int i = 0; i < doc.Det.Count(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        const TDetCollectionItem& d = const_cast<TNFe&>(doc).Det[i];
        EXPECT_EQ(a(itens, i, 0), d.Prod.vProd);
        EXPECT_EQ(a(itens, i, 1), d.Imposto.ICMS.vBC);
        EXPECT_EQ(a(itens, i, 2), d.Imposto.ICMS.vICMS);
        EXPECT_EQ(a(itens, i, 3), d.Imposto.ICMS.vBCST);
        EXPECT_EQ(a(itens, i, 4), d.Imposto.ICMS.vICMSST);
        EXPECT_EQ(a(itens, i, 5), d.Imposto.IPI.vIPI);
        EXPECT_EQ(a(itens, i, 6), d.Imposto.PIS.vPIS);
        EXPECT_EQ(a(itens, i, 7), d.Imposto.COFINS.vCOFINS);
    }
    // The checks below read these columns by position, so a column added or moved here has to be
    // moved there too.
    const db::Result c = testConnection().exec(
        QStringLiteral("select valor_produtos, valor_base_icms, valor_icms, valor_base_icms_sub, valor_icms_sub,"
                       " valor_ipi, valor_pis, valor_cofins, valor_desconto, valor_despesas, valor_total"
                       " from nota_saida where id_nota_saida = :id"),
        {{QStringLiteral("id"), id}});
    const TICMSTot& t = doc.Total.ICMSTot;
    EXPECT_EQ(a(c, 0, 0), t.vProd) << "valor_produtos";
    EXPECT_EQ(a(c, 0, 1), t.vBC) << "valor_base_icms";
    EXPECT_EQ(a(c, 0, 2), t.vICMS) << "valor_icms";
    EXPECT_EQ(a(c, 0, 3), t.vBCST) << "valor_base_icms_sub";
    EXPECT_EQ(a(c, 0, 4), t.vST) << "valor_icms_sub";
    EXPECT_EQ(a(c, 0, 5), t.vIPI) << "valor_ipi";
    EXPECT_EQ(a(c, 0, 6), t.vPIS) << "valor_pis";
    EXPECT_EQ(a(c, 0, 7), t.vCOFINS) << "valor_cofins";
    EXPECT_EQ(a(c, 0, 8), t.vDesc) << "valor_desconto";
    EXPECT_EQ(a(c, 0, 9), t.vOutro) << "valor_despesas";
    EXPECT_EQ(a(c, 0, 10), t.vNF) << "valor_total";
}

TEST_F(DocumentosExatos, EveryStoredFigureOfAnInvoiceOfHalfCentLinesIsTheDocuments)
{
    // 3,885, 0,825, 2,025 and 11,985: each rounded once half up, where half to even on the
    // product of two doubles lands a cent below
    const std::vector<ItemDigitado> meiosCentavos{{1, 3.5, 1.11}, {1, 2.5, 0.33}, {1, 0.5, 4.05}, {1, 1.5, 7.99}};
    for (const int regime : {3, 1}) {
        SCOPED_TRACE(regime == 3 ? "regime normal" : "Simples Nacional");
        // A fresh copy for each regime, so the codes set for Simples Nacional do not carry over to
        // the other.
        std::vector<ItemDigitado> itens = meiosCentavos;
        if (regime == 1)
            for (ItemDigitado& i : itens)
                i.codigo = &i == &itens.front() ? 101 : 900;
        // In Simples Nacional the first item is a 101, which stores no ICMS base, and the others
        // are 900, which do. The comparison therefore covers both kinds in one invoice.
        const int id = nota(regime, {}, itens);
        autorizada(assinada(id));
        // The exact products add up to 18.72. Rounding each line first gives 18.74, and the stored
        // header has to follow the lines.
        EXPECT_EQ(doc().Total.ICMSTot.vProd, valor("18.74")) << "3,89 + 0,83 + 2,03 + 11,99";
        confereFigurasArmazenadas(id, doc());
    }
}

TEST_F(DocumentosExatos, AnStTypedOnACodeThatCarriesNoneIsClearedAndTheTotalIsTheDocumentsVnf)
{
    // CST 00 carries no ST: what was typed on it is cleared by the item editor
    const int id = nota(3, {}, {{1, 2, 0, 0, 0, -1, 0, 0, 0, 40, 7.20}});
    EXPECT_EQ(texto(QStringLiteral("select valor_base_icms_sub || '/' || valor_icms_sub from nota_saida_item"
                                   " where id_nota_saida = %1")
                        .arg(id)),
              QStringLiteral("0.00/0.00"));
    // nor does one written on such an item some other way reach the header
    execSql(QStringLiteral("update nota_saida_item set valor_base_icms_sub = 40, valor_icms_sub = 7.20"
                           " where id_nota_saida = %1")
                .arg(id));
    AtualizaTotalNota(testConnection(), id, 1);
    autorizada(assinada(id));
    EXPECT_EQ(doc().Total.ICMSTot.vNF, valor("100"));
    // Had the 7.20 of ST been counted, the header would say 107.20 while the document says 100.00.
    EXPECT_EQ(numero(QStringLiteral("select valor_total from nota_saida where id_nota_saida = %1").arg(id)), 100.0);
    // No instalment is stored yet, so what remains to be billed is the whole total; ST counted by
    // mistake would be charged to the customer here.
    EXPECT_EQ(RestanteDuplicatasNota(testConnection(), TabelasNotaSaida(), id, 1), 100.0) << "the instalment proposed";
    // The comparison reads the item rows themselves, and the 40.00 and 7.20 written above would
    // not match the zeros in the document.
    execSql(QStringLiteral("update nota_saida_item set valor_base_icms_sub = 0, valor_icms_sub = 0"
                           " where id_nota_saida = %1")
                .arg(id));
    confereFigurasArmazenadas(id, doc());
}

TEST_F(DocumentosExatos, InstalmentsWithoutANumberAreNumberedInOrder)
{
    const int id = nota(3, {}, {{1, 2}});
    // The instalments of 40.00, 30.00 and 30.00 add up to the invoice's 100.00. The second has a
    // number made of spaces, which has to count as missing just as the empty ones do.
    execSql(QStringLiteral("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata,"
                           "  data_vencimento, valor, id_situacao) values"
                           "  (%1, 1, 1, '', current_date + 30, 40, 4), (%1, 1, 2, '  ', current_date + 60, 30, 4),"
                           "  (%1, 1, 3, '', current_date + 90, 30, 4)")
                .arg(id));
    autorizada(assinada(id));
    // Stops here if an instalment is missing, before the loop indexes the list. The numbers
    // expected are 001, 002 and 003, in item order.
    ASSERT_EQ(doc().Cobr.Dup.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc().Cobr.Dup[i].nDup, "00" + std::to_string(i + 1));
}

}  // namespace
}  // namespace qvx::test
