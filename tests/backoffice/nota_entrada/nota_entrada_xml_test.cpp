// The supplier NF-e XML import on the real database, on a processed NF-e written by the NF-e
// writer and signed with the test certificate here, and small variants of it: the datasets as
// loaded, the matching by barcode and by the supplier's code, costs and margins, the records
// created, the import stored and launched all or nothing and once, values of the file stored
// literally, and the files that are no NF-e.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <QTableWidget>

#include "support/carga_na_tela.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "backoffice/nota_entrada/nota_entrada.h"
#include "fiscal/nfe/componente/documentos_componente.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Shorthand that turns the plain doubles of the variants below into the Amount type that the NF-e
// document fields take.
Amount xv(double v)
{
    return Amount::fromDouble(v);
}

// One product line of the supplier's file. The tests fill it by position, so the order of the
// fields matters: quantity, unit price, discount, other charges, IPI, ST, then CST and CSOSN. A
// line that stops early keeps the defaults, which mean no extras, cst00 and an empty CSOSN.
struct ItemXml {
    std::string cProd, cEAN, xProd;
    double qCom = 1, vUnCom = 10, vDesc = 0, vOutro = 0, vIPI = 0, vICMSST = 0;
    TpcnCSTIcms cst = cst00;
    TpcnCSOSNIcms csosn = csosnVazio;
};

// What varies between the generated files. The default is a two-item invoice: 10 x 5 = 50 with
// 2.50 of IPI and 1.30 of ST, and 2 x 50 = 100 with a discount of 10 and other charges of 5. The
// note total is therefore 150 - 10 + 5 + 2.50 + 1.30 = 148.80, a figure several tests rely on.
struct VarianteXml {
    std::string cnpj = TestPki::instance().cnpj;  // the signer is the supplier
    std::string razao = "DISTRIBUIDORA SUL LTDA";
    int numero = 555;
    // Year of emission and of the due dates. The duplicate check depends on it, so the same number
    // and series in another year count as a different invoice.
    int ano = 2026;
    TpcnCRT crt = crtRegimeNormal;
    std::vector<ItemXml> itens{{"A-1", "7891000315507", "CAFÉ TORRADO", 10, 5, 0, 0, 2.5, 1.3, cst10},
                               {"B-2", "SEM GTIN", "AÇÚCAR", 2, 50, 10, 5}};
    // When empty, the document still carries a carrier name but no carrier CNPJ, and the import
    // must treat that as having no carrier.
    std::string transportadora_cnpj;
    std::string destinatario = "33000167000101";
    // within the test certificate's validity (from the test's start), which a signature needs
    // to count on the screen
    bool emitida_agora = false;
};

// Fixture that owns the database rows and terminal settings the import needs, and builds the
// signed files. The certificate and the NF-e component come from the base class, so its SetUp has
// to run before anything here touches nfe.
class NotaEntradaXml : public ComponenteComCertificado {
protected:
    void SetUp() override
    {
        ComponenteComCertificado::SetUp();
        nfe->Configuracoes().Geral().SetModeloDF(moNFe);
        testConnection();
        empresasLimpas();
        // User 7 and company 1 are the ids passed to the import calls below. The account is made
        // the company's default for NF-e payables, which is why the launch can report
        // sem_conta_padrao as false.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002, b_acesso_nfe) values (7, 'CAIXA', true) on conflict do nothing;"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
            "update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = 1;"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL');"));
        // The current company is a global; it is kept equal to the company 1 that the tests pass
        // explicitly and use in their SQL.
        RecProj.iEmp = 1;
        // the shop trusts the test authority that certified the documents' signer
        terminal_ = std::make_unique<TempTerminal>();
        // The folder must exist before the copy, since copy_file does not create the directories
        // of its target.
        std::filesystem::create_directories(caminho("raizes"));
        std::filesystem::copy_file(TestPki::instance().caPem, caminho("raizes/ca.pem"));
        // The roots folder is written to the terminal's configuration file, so the temporary
        // terminal has to be in place before this line asks for that file's path.
        GravaStringConfig(kChavePastaRaizesNFe, QString::fromStdString(caminho("raizes")),
                          settings::caminhoConfiguracaoTerminal());
    }
    void TearDown() override
    {
        // Released before the base class tears down, the reverse of the order in SetUp.
        terminal_.reset();
        ComponenteComCertificado::TearDown();
    }
    std::unique_ptr<TempTerminal> terminal_;

    // The supplier's processed document as its file.
    std::string arquivo(const VarianteXml& v, const std::string& nome = "nfe.xml")
    {
        // Starts from a complete sample document and overwrites what the tests depend on, so the
        // fields not mentioned here keep the sample's values.
        TNFe doc;
        preencherNFe400(doc);
        doc.Ide.nNF = v.numero;
        doc.Ide.serie = 1;
        doc.Ide.dEmi = EncodeDateTime(v.ano, 1, 10, 10, 0, 0);
        if (v.emitida_agora) {
            // The time is moved 60 seconds ahead so that it does not fall before the start of the
            // certificate's validity, and is expressed at UTC-3 to agree with the offset written
            // to dEmiFuso below.
            const QDateTime agora = QDateTime::currentDateTimeUtc().addSecs(60).toOffsetFromUtc(-3 * 3600);
            doc.Ide.dEmi = EncodeDateTime(agora.date().year(), agora.date().month(), agora.date().day(),
                                          agora.time().hour(), agora.time().minute(), agora.time().second());
            doc.Ide.dEmiFuso = "-03:00";
        }
        doc.Ide.dSaiEnt = doc.Ide.dEmi;
        doc.Ide.tpAmb = taProducao;
        doc.Ide.indPag = ipPrazo;
        // The sample's references are replaced by exactly two, in this order: another NF-e, then a
        // fiscal printer coupon. The loading test reads them back by index as NFE and ECF3/4567.
        doc.Ide.NFref.Clear();
        doc.Ide.NFref.New().refNFe = "35260111222333000181550010000000991000000990";
        auto& ecf = doc.Ide.NFref.New().RefECF;
        ecf.modelo = ECFModRef2D;
        ecf.nECF = "3";
        ecf.nCOO = "4567";
        doc.Emit.CNPJCPF = v.cnpj;
        doc.Emit.xNome = v.razao;
        doc.Emit.xFant = "SUL";
        doc.Emit.CRT = v.crt;
        doc.Dest.CNPJCPF = v.destinatario;
        // Copied by value because the list it comes from is cleared on the next line. Each item
        // then starts as this template, with its tax groups already filled in.
        const TDetCollectionItem modelo = doc.Det[0];
        doc.Det.Clear();
        Amount vProd, vDesc, vOutro, vIPI, vST;
        int n = 0;
        for (const ItemXml& i : v.itens) {
            TDetCollectionItem& d = doc.Det.New();
            d = modelo;
            // Additional text, batch tracking and CEST left over from the template would otherwise
            // be repeated on each item.
            d.infAdProd.clear();
            TProd& p = d.Prod;
            p.rastro.Clear();
            p.nItem = ++n;
            p.cProd = i.cProd;
            p.cEAN = p.cEANTrib = i.cEAN;
            p.xProd = i.xProd;
            p.CFOP = "5102";
            p.uCom = p.uTrib = "UN";
            p.CEST.clear();
            p.qCom = p.qTrib = xv(i.qCom);
            p.vUnCom = p.vUnTrib = i.vUnCom;
            // The gross value, before discount and charges: 10 x 5 = 50 for the first default
            // item. The importer derives the net item total itself, as 100 - 10 + 5 = 95 for the
            // second.
            p.vProd = xv(i.qCom * i.vUnCom);
            p.vDesc = xv(i.vDesc);
            p.vOutro = xv(i.vOutro);
            p.vFrete = Amount();
            TICMS& icms = d.Imposto.ICMS;
            icms.CST = i.cst;
            icms.CSOSN = i.csosn;
            icms.vBC = p.vProd;
            icms.pICMS = xv(18);
            icms.vICMS = xv(i.qCom * i.vUnCom * 0.18).rounded(2);
            icms.vICMSST = xv(i.vICMSST);
            d.Imposto.IPI.vIPI = xv(i.vIPI);
            // The totals are summed from the items just written, so a variant with other items
            // needs no totals of its own.
            vProd += p.vProd;
            vDesc += p.vDesc;
            vOutro += p.vOutro;
            vIPI += d.Imposto.IPI.vIPI;
            vST += icms.vICMSST;
        }
        TICMSTot& t = doc.Total.ICMSTot;
        t.vProd = vProd;
        t.vDesc = vDesc;
        t.vOutro = vOutro;
        t.vIPI = vIPI;
        t.vST = vST;
        t.vFrete = Amount();
        // Freight is zero in both the items and the totals, so it is left out of this sum. A
        // variant with freight would have to add it here.
        t.vNF = vProd - vDesc + vOutro + vIPI + vST;
        doc.Transp.modFrete = mfSemFrete;
        doc.Transp.Transporta.CNPJCPF = v.transportadora_cnpj;
        doc.Transp.Transporta.xNome = "TRANSPORTES";
        doc.Cobr.Fat.nFat = "FAT-9";
        doc.Cobr.Dup.Clear();
        // Two instalments, 001 and 002, due on 10 and 20 February of the variant's year, each for
        // half of the total: 74.40 for the default file. Each becomes one payable when the note is
        // launched.
        for (int k = 1; k <= 2; ++k) {
            auto& dup = doc.Cobr.Dup.New();
            dup.nDup = "00" + std::to_string(k);
            dup.dVenc = EncodeDate(v.ano, 2, 10 * k);
            dup.vDup = xv(t.vNF.toDouble() / 2);
        }

        TNotasFiscais& notas = nfe->NotasFiscais();
        notas.Clear();
        notas.Add().NFe() = doc;
        // Signing comes after the last change to the document, because the digest covers its
        // content. A test that wants a broken signature edits the file's text afterwards.
        notas.Assinar();
        std::string xml = notas[0].XMLAssinado();
        // The search is case-sensitive and finds the invoice element itself. Cutting there drops
        // any XML declaration in front of it, which is not allowed inside the wrapping element
        // added below.
        const std::size_t inicio = xml.find("<NFe");
        // The Id attribute is the access key behind the three letters NFe; the protocol needs the
        // 44 digits alone.
        const std::string chave = notas[0].NFe().infNFe.ID.substr(3);
        // The wrapper imitates an authorised document: status 100, the same access key, and the
        // digest taken from the signature. Because that digest is the one of the signed content, a
        // later edit of the invoice no longer agrees with the protocol, which the screen test
        // uses.
        const std::string proc =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
            xml.substr(inicio) +
            "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" + chave +
            "</chNFe><dhRecbto>2026-01-10T10:00:05-03:00</dhRecbto><nProt>135260000000001</nProt>"
            "<digVal>" + notas[0].NFe().signature.DigestValue + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
            "</protNFe></nfeProc>";
        gravar(nome, proc);
        return caminho(nome);
    }
    // For files that are not built from a variant: stores the text as given and returns its path.
    std::string arquivoTexto(const std::string& nome, const std::string& conteudo)
    {
        gravar(nome, conteudo);
        return caminho(nome);
    }
    // The supplier is the holder of the test certificate, so the expected CNPJ is read from there
    // instead of being written out.
    static QString cnpjFornecedor() { return QString::fromStdString(TestPki::instance().cnpj); }
    static NotaImportacao carrega(const std::string& caminho)
    {
        return CarregaNotaXML(QString::fromStdString(caminho));
    }
    // Row counts of the six tables an import may write to, joined as one string, such as
    // 0/0/0/0/0/0 on a clean database. Comparing it before and after shows in a single check that
    // nothing was added to or removed from any of them.
    static QString contagens()
    {
        return texto(QStringLiteral(
            "select (select count(*) from nota_entrada) || '/' || (select count(*) from nota_entrada_item) || '/' ||"
            " (select count(*) from movimentoestoque) || '/' || (select count(*) from cpagar) || '/' ||"
            " (select count(*) from materiais) || '/' || (select count(*) from fornecedor)"));
    }
};

TEST_F(NotaEntradaXml, LoadingFillsTheDatasetsAsTheCopyTablesSay)
{
    VarianteXml v;
    // The third item adds 10 to the products, giving 160, and its CST 40 shows that the code is
    // taken from the item and not fixed.
    v.itens.push_back({"C-3", "SEM GTIN", "SAL", 1, 10, 0, 0, 0, 0, cst40});
    const NotaImportacao n = carrega(arquivo(v));
    ASSERT_TRUE(n.carregada);
    const CabecalhoImportacao& c = n.cabecalho;
    EXPECT_EQ(c.numero, 555);
    EXPECT_EQ(c.serie, 1);
    EXPECT_EQ(c.data_emissao.date(), QDate(2026, 1, 10));
    EXPECT_EQ(c.chave_autorizacao.size(), 44);
    EXPECT_EQ(c.fornecedor_cnpj, cnpjFornecedor());
    EXPECT_EQ(c.fornecedor_razao, QStringLiteral("DISTRIBUIDORA SUL LTDA"));
    EXPECT_EQ(c.transp_modalidade, 9) << "Sem frete";
    EXPECT_TRUE(c.transportador_cnpj.isEmpty());
    EXPECT_EQ(c.numero_fatura, QStringLiteral("FAT-9"));
    EXPECT_EQ(c.tipo_pagamento, 3) << "a 4.00 document gives no payment indicator in ide";
    EXPECT_EQ(c.cfop, QStringLiteral("5102"));
    EXPECT_DOUBLE_EQ(c.valor_produtos, 160);
    EXPECT_DOUBLE_EQ(c.valor_total, 160 - 10 + 5 + 2.5 + 1.3);
    ASSERT_EQ(n.itens.size(), 3u);
    const ItemImportacao& b = n.itens[1];
    EXPECT_EQ(b.item, 2);
    EXPECT_DOUBLE_EQ(b.valor_total, 95.00) << "vProd 100 - vDesc 10 + vOutro 5";
    EXPECT_DOUBLE_EQ(b.valor_venda, 50) << "the sale price starts at the unit value";
    // CST 00 must arrive as a valid variant holding 0, distinct from the invalid one that stands
    // for absent. The CSOSN on the next line is absent because the issuer is in the normal regime.
    EXPECT_EQ(b.cst_icms, QVariant(0));
    EXPECT_FALSE(b.csosn.isValid());
    EXPECT_EQ(n.itens[2].cst_icms, QVariant(40)) << "the normal regime keeps the CST";
    EXPECT_DOUBLE_EQ(n.itens[0].valor_ipi, 2.5);
    ASSERT_EQ(n.documentos.size(), 2u);
    EXPECT_EQ(n.documentos[0].tipo_doc, QStringLiteral("NFE"));
    EXPECT_EQ(n.documentos[1].tipo_doc + n.documentos[1].numero_ecf.toString() + QLatin1Char('/')
                  + n.documentos[1].numero_cupom_ecf.toString(),
              QStringLiteral("ECF3/4567"));
    ASSERT_EQ(n.duplicatas.size(), 2u);
    EXPECT_EQ(n.duplicatas[1].data_vencimento, QDate(2026, 2, 20));

    // For a Simples Nacional issuer the two codes swap roles: CSOSN is filled and CST stays
    // invalid, even though the variant sets cst00 on both items.
    VarianteXml simples;
    simples.crt = crtSimplesNacional;
    simples.itens = {{"A", "SEM GTIN", "X", 1, 1, 0, 0, 0, 0, cst00, csosnVazio},
                     {"B", "SEM GTIN", "Y", 1, 1, 0, 0, 0, 0, cst00, csosn102}};
    const NotaImportacao s = carrega(arquivo(simples, "simples.xml"));
    EXPECT_EQ(s.itens[0].csosn, QVariant(101)) << "an empty CSOSN reads 101";
    EXPECT_EQ(s.itens[1].csosn, QVariant(102));
    EXPECT_FALSE(s.itens[0].cst_icms.isValid());
}

TEST_F(NotaEntradaXml, FilesThatAreNoNFeGiveTheMessageAndWriteNothing)
{
    const std::string valido = ler(arquivo(VarianteXml{}));
    // Each entry pairs a label, also used as the file name, with content that must be refused: a
    // valid file cut in half, other kinds of fiscal XML, unrelated XML, plain text, and an invoice
    // that declares an external entity.
    const std::pair<const char*, std::string> ruins[] = {
        {"malformed", valido.substr(0, valido.size() / 2)},
        {"event", "<?xml version=\"1.0\"?><procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                  "<evento><infEvento Id=\"ID1101113526\"><tpEvento>110111</tpEvento></infEvento></evento>"
                  "</procEventoNFe>"},
        {"CF-e", "<?xml version=\"1.0\"?><CFe><infCFe Id=\"CFe35260111222333000181590000000000012345678901\">"
                 "<ide><nCFe>1</nCFe></ide></infCFe></CFe>"},
        {"other XML", "<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>"},
        {"plain text", "nota fiscal 555 do fornecedor"},
        {"entities", "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                     "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe1\">"
                     "<ide><natOp>&x;</natOp></ide></infNFe></NFe>"},
    };
    // Taken before the loop so that the final comparison covers all the attempts together.
    const QString antes = contagens();
    for (const auto& [nome, conteudo] : ruins) {
        try {
            carrega(arquivoTexto(std::string(nome) + ".xml", conteudo));
            ADD_FAILURE() << nome << " loaded";
        } catch (const ErroImportacaoNFe& e) {
            EXPECT_TRUE(e.mensagem().startsWith(kFalhaCarregarXML)) << nome;
            // Equal sizes would mean the bare prefix with no reason, so the message must be
            // strictly longer than the prefix.
            EXPECT_GT(e.mensagem().size(), kFalhaCarregarXML.size()) << nome << ": the reason follows";
        }
    }
    EXPECT_EQ(contagens(), antes);
}

TEST_F(NotaEntradaXml, ItemsMatchByUsableBarcodesElseByTheSuppliersCode)
{
    db::Connection& c = testConnection();
    // Supplier 3 is registered under the signer's CNPJ and product 1 carries the first item's
    // barcode with a margin of 40. There is no link between them by supplier code yet, so only the
    // barcode can match.
    execSql(QStringLiteral(
        "insert into fornecedor (id_fornecedor, id_empresa, razao_social, cnpj) values (3, 1, 'SUL', '%1');"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, mat_018) values"
        "  (1, 1, 'CAFÉ DA CASA', '7891000315507', 1, 40);")
                .arg(cnpjFornecedor()));
    VarianteXml v;
    // Three kinds of barcode: a 13-digit one that is registered, a 14-digit one, and none. The
    // last two can be matched only by the supplier's code.
    v.itens = {{"A-1", "7891000315507", "CAFÉ", 1, 5}, {"L-14", "17891000315504", "LEITE", 1, 4},
               {"S-3", "SEM GTIN", "SAL", 1, 2}};
    NotaImportacao n = carrega(arquivo(v));
    // The call does more than report: it also writes into the items of n whether a product was
    // found, its id, its margin and the resulting price. Here the price becomes 5 x 1.40 = 7.
    const PendenciasImportacao p = CadastrosPendentes(c, 1, n);
    EXPECT_FALSE(p.fornecedor);
    EXPECT_FALSE(p.transportador) << "no carrier CNPJ: nothing pending";
    EXPECT_TRUE(p.produtos);
    EXPECT_TRUE(n.itens[0].flag_encontrado) << "13 digits: by mat_004";
    EXPECT_EQ(n.itens[0].id_produto_interno, QVariant(1));
    EXPECT_DOUBLE_EQ(n.itens[0].margem, 40) << "the product's margin";
    EXPECT_DOUBLE_EQ(n.itens[0].valor_venda, 7) << "and the sale price follows it";
    EXPECT_FALSE(n.itens[1].flag_encontrado);

    // Creates what is missing, here the milk and the salt, and leaves the matched coffee as it
    // was.
    ImportaCadastros(c, 1, 7, n, false);
    EXPECT_FALSE(CadastrosPendentes(c, 1, n).algum());
    // Created products without a usable barcode get their own id as mat_004, hence 2:2 and 3:3.
    // The coffee keeps the shop's description, not the one in the supplier's file.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(mat_001 || ':' || mat_004 || ':' || mat_003, ' '"
                                   " order by mat_001) from materiais")),
              QStringLiteral("1:7891000315507:CAFÉ DA CASA 2:2:LEITE 3:3:SAL"))
        << "a 14-digit barcode is not used: the key is the code";
    // Three items but two rows: the milk and the salt need the supplier's code to be found again,
    // while the coffee is already found by its barcode.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from materiais_fornecedor where id_fornecedor = 3")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from fornecedor")), 1) << "no carrier created";

    // the next file of that supplier finds them by its own codes
    v.numero = 556;
    NotaImportacao seguinte = carrega(arquivo(v, "seguinte.xml"));
    EXPECT_FALSE(CadastrosPendentes(c, 1, seguinte).algum());
    EXPECT_EQ(seguinte.itens[2].id_produto_interno, QVariant(3));

    // a 13-digit barcode becomes a created product's code
    VarianteXml novo;
    novo.numero = 557;
    novo.itens = {{"Z-9", "7890000000017", "ARROZ", 1, 3}};
    NotaImportacao z = carrega(arquivo(novo, "novo.xml"));
    ImportaCadastros(c, 1, 7, z, false);
    EXPECT_EQ(texto(QStringLiteral("select mat_004 from materiais where mat_003 = 'ARROZ'")),
              QStringLiteral("7890000000017"));
}

TEST_F(NotaEntradaXml, CostsMarginsAndSalePrices)
{
    // IPI and ST are totals of the line, so they are spread over the quantity: 5 + (2.5 + 1.3) /
    // 10 = 5.38. With the flag off the cost is the bare unit value.
    ItemImportacao i;
    i.quantidade = 10;
    i.valor_unitario = 5;
    i.valor_ipi = 2.5;
    i.valor_icms_sub = 1.3;
    EXPECT_DOUBLE_EQ(CustoUnitarioImportacao(i, true), 5.38);
    EXPECT_DOUBLE_EQ(CustoUnitarioImportacao(i, false), 5.00);

    NotaImportacao n;
    // The sale price starts equal to the unit value, as after loading. The third item has a unit
    // value of 0, from which no margin can be computed.
    for (double unitario : {5.0, 12.5, 0.0}) {
        ItemImportacao k;
        k.valor_unitario = k.valor_venda = unitario;
        n.itens.push_back(k);
    }
    AplicaMargemTodos(n, 0);
    EXPECT_DOUBLE_EQ(n.itens[1].valor_venda, 12.5) << "0 applies nothing";
    // The price is the unit value plus the margin: 5 x 1.30 = 6.50 and 12.50 x 1.30 = 16.25. The
    // free item stays at 0 but still records the margin of 30, which the last check of this test
    // depends on.
    AplicaMargemTodos(n, 30);
    EXPECT_DOUBLE_EQ(n.itens[0].valor_venda, 6.5);
    EXPECT_DOUBLE_EQ(n.itens[1].valor_venda, 16.25);
    EXPECT_DOUBLE_EQ(n.itens[2].valor_venda, 0);

    ItemImportacao& m = n.itens[0];
    // The setters return the text of the refusal, or an empty string when the change was accepted.
    // A refused change must leave both the price and the margin untouched.
    EXPECT_EQ(MudaMargem(m, -1), QStringLiteral("Margem Inválida, deve ser maior ou igual a Zero!"));
    EXPECT_DOUBLE_EQ(m.valor_venda, 6.5) << "left as it was";
    EXPECT_EQ(MudaValorVenda(m, 4.99), QStringLiteral("Valor de Venda Inválido, deve ser maior ou igual a Valor Unitário!"));
    EXPECT_DOUBLE_EQ(m.margem, 30);
    // Price and margin follow each other in both directions: 7.50 over 5 gives a margin of 50.
    EXPECT_EQ(MudaValorVenda(m, 7.5), QString());
    EXPECT_DOUBLE_EQ(m.margem, 50);
    ItemImportacao& gratis = n.itens[2];
    EXPECT_EQ(MudaValorVenda(gratis, 3), QString()) << "a unit value of 0 fails nothing";
    EXPECT_DOUBLE_EQ(gratis.margem, 30) << "and keeps its margin";
}

TEST_F(NotaEntradaXml, TheImportStoresAndLaunchesOnceWithTheSalePriceAndTheCost)
{
    db::Connection& c = testConnection();
    // The company setting is switched on to agree with the true passed to the import functions in
    // this test, so that costs include IPI and ST throughout.
    execSql(QStringLiteral("update empresas set inserir_custos_impostos_importacao_nfe = true where emp_001 = 1"));
    NotaImportacao n = carrega(arquivo(VarianteXml{}));
    // Nothing has been registered yet. ImportaNFe finds that out for itself, without a prior call
    // to CadastrosPendentes, and must stop before writing the note.
    EXPECT_THROW(ImportaNFe(c, 1, 7, n, true), ErroImportacaoNFe) << "pending records";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 0);
    ImportaCadastros(c, 1, 7, n, true);
    EXPECT_EQ(texto(QStringLiteral("select razao_social || '|' || cnpj || '|' || observacoes from fornecedor")),
              QStringLiteral("DISTRIBUIDORA SUL LTDA|%1|Fornecedor cadastrado através de importação de NFe")
                  .arg(cnpjFornecedor()));
    EXPECT_EQ(texto(QStringLiteral("select mat_008 || '|' || mat_012 from materiais where mat_004 = '7891000315507'")),
              QStringLiteral("5.38|5.38"))
        << "the cost with IPI and ST per unit is the provisional price";
    // The margin applies to the unit value and not to the cost: 5 doubled is 10.00. The launch
    // must later turn this into the product's sale price.
    ASSERT_EQ(MudaMargem(n.itens[0], 100), QString());

    const ImportacaoConcluida r = ImportaNFe(c, 1, 7, n, true);
    EXPECT_FALSE(r.sem_conta_padrao);
    EXPECT_EQ(texto(QStringLiteral("select id_situacao || '|' || numero || '|' || transp_modalidade || '|' ||"
                                   " coalesce(id_transportador::text, 'null') || '|' || valor_total || '|' || id_usuario"
                                   " from nota_entrada")),
              QStringLiteral("1|555|9|null|148.80|7"));
    // The stored unit value is the cost with taxes, 5.38, while the line total stays net of them
    // at 50.00. The second item has no IPI or ST, so its unit value is unchanged and its total is
    // 100 - 10 + 5 = 95.00.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || valor_unitario::numeric(15,2) || ':' ||"
                                   " valor_total || ':' || coalesce(cst::text, '') , ' ' order by item)"
                                   " from nota_entrada_item")),
              QStringLiteral("1:5.38:50.00:10 2:50.00:95.00:0"));
    // The margin is recomputed over the cost with taxes: (10.00 - 5.38) / 5.38 = 85.87%, no longer
    // the 100 that was typed in over the bare unit value.
    EXPECT_EQ(texto(QStringLiteral("select mat_008::numeric(15,2) || '|' || mat_012 || '|' ||"
                                   " round(mat_018, 2) from materiais where mat_004 = '7891000315507'")),
              QStringLiteral("10.00|5.38|85.87"))
        << "the launch sets the item's sale price and recomputes the margin";
    // One stock movement for each item, one payable for each instalment and one row for each
    // referenced document.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from cpagar")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada_doc_referenciado")), 2);

    // the same supplier, number and series again in that year: refused
    NotaImportacao outra = carrega(arquivo(VarianteXml{}, "outra.xml"));
    try {
        ImportaNFe(c, 1, 7, outra, true);
        ADD_FAILURE() << "imported twice";
    } catch (const ErroImportacaoNFe& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota já foi cadastrada!"));
    }
    // in another year: accepted
    VarianteXml ano;
    // Only the year differs; supplier, number and series are the same as in the stored note.
    ano.ano = 2027;
    NotaImportacao seguinte = carrega(arquivo(ano, "ano.xml"));
    ImportaCadastros(c, 1, 7, seguinte, true);
    EXPECT_NO_THROW(ImportaNFe(c, 1, 7, seguinte, true));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 2);
}

TEST_F(NotaEntradaXml, AFailingLaunchLeavesNothingAndTwoTerminalsImportOnce)
{
    db::Connection& c = testConnection();
    NotaImportacao n = carrega(arquivo(VarianteXml{}));
    ImportaCadastros(c, 1, 7, n, false);
    // NOT VALID skips the rows already in the table but still checks new ones, so the positive
    // instalments of this note are rejected by the database in the middle of the launch.
    execSql(QStringLiteral("alter table cpagar add constraint falha_teste check (valor < 0) not valid"));
    // The database's own error must reach the caller, and the note and the stock movements of the
    // same import must be undone along with the payables.
    EXPECT_THROW(ImportaNFe(c, 1, 7, n, false), db::DbError);
    // Removed so that the same loaded note can be launched successfully in the second half of the
    // test.
    execSql(QStringLiteral("alter table cpagar drop constraint falha_teste"));
    EXPECT_EQ(texto(QStringLiteral("select (select count(*) from nota_entrada) || '/' ||"
                                   " (select count(*) from movimentoestoque) || '/' || (select count(*) from cpagar)")),
              QStringLiteral("0/0/0"));

    std::atomic<int> importadas{0}, recusadas{0};
    // Each thread acts as a separate terminal, with its own connection and its own copy of the
    // note, since ImportaNFe takes the note as a modifiable argument. The shared original is only
    // read.
    auto terminal = [&] {
        db::Connection outra;
        outra.open(testDatabaseSettings());
        NotaImportacao copia = n;
        try {
            ImportaNFe(outra, 1, 7, copia, false);
            ++importadas;
        } catch (const ErroImportacaoNFe& e) {
            // Only the duplicate message counts as the expected refusal. Any other import error
            // leaves both counters alone, and the check for one of each then fails.
            if (e.mensagem() == kNotaJaCadastrada)
                ++recusadas;
        }
    };
    std::thread a(terminal), b(terminal);
    // Both threads must have ended before the counters and the tables are read.
    a.join();
    b.join();
    EXPECT_EQ(importadas.load(), 1);
    EXPECT_EQ(recusadas.load(), 1);
    // One note, two movements and two payables: the refused terminal left no partial rows behind.
    EXPECT_EQ(texto(QStringLiteral("select (select count(*) from nota_entrada) || '/' ||"
                                   " (select count(*) from movimentoestoque) || '/' || (select count(*) from cpagar)")),
              QStringLiteral("1/2/2"));
}

TEST_F(NotaEntradaXml, ValuesOfTheFileAreStoredLiterally)
{
    db::Connection& c = testConnection();
    VarianteXml v;
    // Quotes, semicolons and SQL comment marks travel through the XML and into the database. They
    // must come back unchanged, and the tables they mention must keep their rows.
    v.razao = "O'BRIEN; DROP TABLE fornecedor; --";
    v.itens = {{"X';--", "SEM GTIN", "ITEM 'A'; DELETE FROM materiais", 1, 3}};
    NotaImportacao n = carrega(arquivo(v));
    ImportaCadastros(c, 1, 7, n, false);
    ImportaNFe(c, 1, 7, n, false);
    EXPECT_EQ(texto(QStringLiteral("select razao_social from fornecedor")),
              QStringLiteral("O'BRIEN; DROP TABLE fornecedor; --"));
    EXPECT_EQ(texto(QStringLiteral("select codigo_fornecedor from materiais_fornecedor")), QStringLiteral("X';--"));
    EXPECT_EQ(texto(QStringLiteral("select descricao_fornecedor from nota_entrada_item")),
              QStringLiteral("ITEM 'A'; DELETE FROM materiais"));
    // The product created by this import is still there, so the DELETE in its description was
    // stored as text and not executed.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from materiais")), 1);
}

TEST_F(NotaEntradaXml, TwoConnectionsCreatingUnitsAtOnceGetDistinctKeys)
{
    std::vector<std::thread> t;
    std::atomic<int> falhas{0};
    // The notes are built by hand, without a file, and differ in supplier, unit and description,
    // so both threads have to create records of their own at about the same time. The index is
    // captured by value because the loop variable changes while the threads run.
    for (int k = 0; k < 2; ++k)
        t.emplace_back([&, k] {
            db::Connection outra;
            outra.open(testDatabaseSettings());
            NotaImportacao n;
            n.carregada = true;
            n.cabecalho.id_fornecedor_interno = QVariant();
            ItemImportacao i;
            // Items of kind C are registered in composicao instead of materiais, which is why that
            // table is counted at the end.
            i.tipo_item = QStringLiteral("C");
            i.unidade = k == 0 ? QStringLiteral("KG") : QStringLiteral("LT");
            i.descricao = QStringLiteral("INSUMO %1").arg(k);
            n.itens.push_back(i);
            n.cabecalho.fornecedor_cnpj = QStringLiteral("9999000%1").arg(k);
            try {
                ImportaCadastros(outra, 1, 7, n, false);
            } catch (...) {
                ++falhas;
            }
        });
    for (auto& x : t)
        x.join();
    EXPECT_EQ(falhas.load(), 0);
    // The setup creates no units, so exactly these two must exist, and the next checks require
    // that neither pair of new records shares a key.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(uni_003, ' ' order by uni_003) from unidades")),
              QStringLiteral("KG LT"));
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct uni_001) from unidades")), 2);
    EXPECT_EQ(inteiro(QStringLiteral("select count(distinct id_composicao) from composicao")), 2);
}

// The file's text with the first element `tag` holding `valor` instead.
std::string comValor(std::string xml, const std::string& tag, const std::string& valor)
{
    // Searching with the angle brackets avoids matching longer tag names. The element must be
    // present and have no attributes. Only its first occurrence changes, so a change to qCom or
    // vUnCom lands on item 1 and one to vDup on instalment 001.
    const std::string abre = "<" + tag + ">";
    const std::size_t de = xml.find(abre);
    const std::size_t ate = xml.find("</" + tag + ">", de);
    return xml.replace(de + abre.size(), ate - de - abre.size(), valor);
}

TEST_F(NotaEntradaXml, AmountsTheReaderCannotReadAndNegativeOnesMakeTheFileRefusedNamingFieldAndItem)
{
    const std::string bom = ler(arquivo(VarianteXml{}));
    struct Caso {
        const char* tag;
        const char* valor;
        const char* motivo;  // what the message must name
    };
    // Two kinds of refusal: text that cannot be read as an amount, including numbers too large for
    // it, is quoted as it stands in the file, while negative amounts are read first and then shown
    // with a decimal comma, as in -10,0000.
    const Caso casos[] = {
        {"qCom", "1e308", "Tag <qCom> com conteúdo inválido: \"1e308\" não é um valor válido no item 1"},
        {"qCom", "12345678901234567890", "Tag <qCom> com conteúdo inválido: \"12345678901234567890\""},
        {"qCom", "dez", "Tag <qCom> com conteúdo inválido: \"dez\" não é um valor válido no item 1"},
        {"qCom", "NaN", "Tag <qCom> com conteúdo inválido: \"NaN\""},
        {"vUnCom", "NaN", "Tag <vUnCom> com conteúdo inválido: \"NaN\" não é um valor válido no item 1"},
        {"vNF", "12345678901234567890", "Tag <vNF> com conteúdo inválido: \"12345678901234567890\""},
        {"qCom", "-10.0000", "A quantidade (qCom) do item 1 é negativa: -10,0000"},
        {"vUnCom", "-5.0000000000", "O valor unitário (vUnCom) do item 1 é negativo: -5,0000"},
        {"vDup", "-74.40", "O valor (vDup) da duplicata 001 deve ser maior que zero: -74,40"},
    };
    for (const Caso& c : casos) {
        // Cases for the same tag share a file name, so each file is written right before it is
        // loaded. The original text stays intact because comValor works on a copy.
        const std::string caminho = arquivoTexto(std::string("hostil_") + c.tag + ".xml", comValor(bom, c.tag, c.valor));
        try {
            carrega(caminho);
            ADD_FAILURE() << c.tag << " " << c.valor << " was read";
        } catch (const ErroImportacaoNFe& e) {
            EXPECT_TRUE(e.mensagem().startsWith(kFalhaCarregarXML)) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.motivo))) << e.mensagem().toStdString();
        }
    }
    EXPECT_EQ(contagens(), QStringLiteral("0/0/0/0/0/0"));
    // the same file as written reads, amounts and all
    EXPECT_DOUBLE_EQ(carrega(arquivoTexto("bom.xml", bom)).itens[0].quantidade, 10);
}

// The import screen on a company whose CNPJ is the documents' recipient, the supplier and the
// products already registered: every refusal is told before any question, a signature that
// does not verify is asked about before the confirmation, and a refusal writes nothing.
TEST_F(NotaEntradaXml, TheScreenRefusesOrAsksBeforeAnyOtherQuestionAndWritesNothingUntilConfirmed)
{
    // Stored with punctuation while the file has bare digits, so the comparison of the recipient
    // must work across both forms.
    execSql(QStringLiteral("update empresas set emp_004 = '33.000.167/0001-01' where emp_001 = 1"));
    VarianteXml agora;
    agora.emitida_agora = true;
    const std::string bom = arquivo(agora);
    {
        // Registers the supplier and the products beforehand, so no question about pending records
        // gets mixed into the prompts counted below.
        NotaImportacao n = carrega(bom);
        ImportaCadastros(testConnection(), 1, 7, n, false);
    }
    // Taken after that registration: the refusals must leave the tables exactly in this state.
    const QString base = contagens();
    VarianteXml outro;
    outro.destinatario = "11222333000181";
    std::string alterado = ler(bom);
    // The supplier's trade name is inside the signed part, so this single change breaks both the
    // signature and the agreement with the protocol's digest.
    alterado = comValor(alterado, "xFant", "NORTE");  // signed text changed after signing
    // the same without its protocol: nothing says what was authorised, so it is asked about
    const std::string alteradoSemProtocolo =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
        alterado.substr(alterado.find("<NFe"), alterado.find("</NFe>") + 6 - alterado.find("<NFe"));
    // A file, the answers the user will give, and the beginnings of the messages expected, in
    // order. A case without answers must be refused outright, with no question asked.
    struct Caso {
        std::string arquivo;
        QList<PromptAnswer> respostas;
        QStringList mensagens;
    };
    const QString assinatura = QStringLiteral("A assinatura desta nota não confere (");
    const QString confirma = QStringLiteral("Confirma a importação desta nota?");
    const Caso casos[] = {
        {arquivo(outro, "outro.xml"), {},
         {QStringLiteral("Esta nota foi emitida para outro destinatário (CNPJ 11.222.333/0001-81)")}},
        // the file's own protocol authorised another content: refused, whatever the signature
        {arquivoTexto("alterada.xml", alterado), {}, {kProtocoloOutroConteudo}},
        {arquivoTexto("alterada_sem_protocolo.xml", alteradoSemProtocolo), {PromptAnswer::Sim, PromptAnswer::Nao},
         {kNotaSemProtocolo, assinatura}},
        // this terminal has no NF-e certificate: it says it could not ask the authority
        {bom, {PromptAnswer::Nao}, {QStringLiteral("A autenticidade desta nota não foi confirmada: ") + kSemConsultaSefaz}},
    };
    for (const Caso& c : casos) {
        // A fresh scope for each case, so its answers and recorded texts do not mix with those of
        // the case before.
        PromptScope prompt;
        for (PromptAnswer r : c.respostas)
            prompt->answer(r);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        // Loading succeeds even for the altered files. The recipient, the protocol and the
        // signature are judged only when the import is requested.
        ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(c.arquivo))) << c.arquivo;
        // The result is true for refusals as well as for a completed import, so it does not tell
        // whether a note was stored; the row counts do.
        EXPECT_TRUE(test::importaNotaNaTela(tela));
        // The number of prompts must match exactly, which rules out an extra question after a
        // refusal and keeps the indexing below within range.
        ASSERT_EQ(prompt->texts().size(), c.mensagens.size()) << prompt->texts().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < c.mensagens.size(); ++i)
            EXPECT_TRUE(prompt->texts()[i].startsWith(c.mensagens[i])) << prompt->texts()[i].toStdString();
        EXPECT_EQ(contagens(), base);
    }
    {
        // the altered document without a protocol imported all the same when the user says so
        PromptScope prompt;
        // One yes for the missing protocol, one for the signature that does not match and one for
        // the final confirmation.
        for (int k = 0; k < 3; ++k)
            prompt->answer(PromptAnswer::Sim);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(casos[2].arquivo)));
        EXPECT_TRUE(test::importaNotaNaTela(tela));
        // At least three, because the screen may show further messages once the import is
        // confirmed; the first three are fixed in content and order.
        ASSERT_GE(prompt->texts().size(), 3);
        EXPECT_EQ(prompt->texts()[0], kNotaSemProtocolo);
        EXPECT_TRUE(prompt->texts()[1].startsWith(assinatura));
        EXPECT_TRUE(prompt->texts()[1].endsWith(QStringLiteral("); deseja importá-la assim mesmo?")));
        EXPECT_EQ(prompt->texts()[2], confirma);
        // The form's Tag is how the screen reports that the note was imported.
        EXPECT_EQ(tela.Tag, 1);
    }
    {
        // a second time: the stored invoice is refused before any question
        PromptScope prompt;
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(bom)));
        EXPECT_TRUE(test::importaNotaNaTela(tela));
        // The unaltered file has the same supplier, number, series and year as the altered copy
        // just stored, so it counts as the same invoice. No answers are queued, and the refusal
        // must be the only text shown.
        EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Esta nota já foi cadastrada!")});
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 1);
    }
}

TEST_F(NotaEntradaXml, TheItemsGridShowsTheKindsCaptionsAndTakesEitherTheLetterOrTheCaption)
{
    PromptScope prompt;
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    ASSERT_TRUE(test::carregaNaTela(tela, QString::fromStdString(arquivo(VarianteXml{}))));
    // The column is looked up by its caption, so the test does not depend on the order of the
    // grid's columns.
    int tipo = -1;
    for (int c = 0; c < tela.grItens->columnCount(); ++c)
        if (tela.grItens->horizontalHeaderItem(c)->text() == QLatin1String("Tipo Item"))
            tipo = c;
    ASSERT_GE(tipo, 0);
    EXPECT_EQ(tela.grItens->item(0, tipo)->text(), QStringLiteral("Produto"));
    // Setting the text stands for the user's typing. The screen replaces the letter with its
    // caption, C with Matéria Prima and M with Produto, and must accept a full caption without
    // changing it.
    tela.grItens->item(1, tipo)->setText(QStringLiteral("C"));
    EXPECT_EQ(tela.grItens->item(1, tipo)->text(), QStringLiteral("Matéria Prima"));
    tela.grItens->item(1, tipo)->setText(QStringLiteral("Matéria Prima"));
    EXPECT_EQ(tela.grItens->item(1, tipo)->text(), QStringLiteral("Matéria Prima"));
    tela.grItens->item(1, tipo)->setText(QStringLiteral("M"));
    EXPECT_EQ(tela.grItens->item(1, tipo)->text(), QStringLiteral("Produto"));
}

}  // namespace
}  // namespace qvx::test
