// Sales as the point of sale closes them, issued as NFC-e through GerarNFCe to the loopback
// authority that judges each document as the state's does (schema, business rules, item
// values), and as CF-e through the fake device library that checks the sums as the device
// does. Every one must be accepted and add up: the payments less the change, the items and
// the totals, the sale's own total.

#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "amostras_cfe.h"
#include "autoridade_teste.h"
#include "nfce_autoridade_fixture.h"
#include "fakesat/fakesat.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "fiscal/sat/cfe.h"
#include "platform/environment.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/autoridade_nfce.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/fake_printer_port.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

// The text must be a well-formed amount, because the parse result is dereferenced without a check.
Amount v(const char* texto) { return *Amount::parse(texto); }
// Amounts are compared as text with two decimals, so a failure prints readable figures and digits
// past the cents don't take part.
std::string r(Amount a) { return a.toString(2); }
QString t(const std::string& s) { return QString::fromStdString(s); }

// One sale line: the product, the quantity, the price charged, the item's own discount and
// the total stored for it (more decimals than cents where the sale keeps them).
struct Item {
    int produto;
    const char* quantidade;
    const char* preco;
    const char* desconto;
    // Already net of the item's own discount: 3 x 3.99 = 11.97, less 1.97, is stored as 10.00. A
    // weighed item keeps its extra decimals, so 0.453 x 49.90 stays 22.6047 while the sale itself
    // closes at 22.60.
    const char* total;
};
// One payment line as the closing stores it: the amount kept (handed over less change) and
// the change.
struct Pagamento {
    int forma;
    // What the customer handed over is not stored; it is this plus the change, as in 16.99 + 3.01
    // = 20.00.
    const char* valor;
    const char* troco;
};
struct Venda {
    const char* nome;
    std::vector<Item> itens;
    const char* desconto;   // the closing's
    const char* acrescimo;  // the closing's
    std::vector<Pagamento> pagamentos;
    // The item totals less the closing's discount plus its surcharge, and also the sum of the
    // payments kept. For the sale with three rates, 10.00 + 7.00 + 3.33 = 20.33, less 2.00, plus
    // 0.50, gives 18.83. The tests compare it as text, so it must be written with exactly two
    // decimals.
    const char* total;      // ven_009
};

// Products 1 to 3 of three ICMS rates, 4 without ICMS, 5 weighed.
const std::vector<Venda> kVendas = {
    {"dinheiro com troco", {{1, "1", "16.99", "0", "16.99"}}, "0", "0", {{1, "16.99", "3.01"}}, "16.99"},
    {"cartão e dinheiro com troco", {{1, "2", "12.50", "0", "25.00"}, {4, "1", "6.00", "0", "6.00"}}, "0", "0",
     {{3, "20.00", "0"}, {1, "11.00", "4.00"}}, "31.00"},
    {"desconto no item", {{1, "2", "12.50", "2.50", "22.50"}, {4, "1", "6.00", "0", "6.00"}}, "0", "0",
     {{1, "28.50", "1.50"}}, "28.50"},
    {"3 por 10,00", {{2, "3", "3.99", "1.97", "10.00"}}, "0", "0", {{1, "10.00", "0"}}, "10.00"},
    {"pesado 0,453 kg a 49,90", {{5, "0.453", "49.90", "0", "22.6047"}}, "0", "0", {{3, "22.60", "0"}}, "22.60"},
    {"desconto e acréscimo do fechamento em três alíquotas",
     {{1, "1", "10.00", "0", "10.00"}, {2, "1", "7.00", "0", "7.00"}, {3, "1", "3.33", "0", "3.33"}}, "2.00", "0.50",
     {{1, "18.83", "1.17"}}, "18.83"},
    {"crediário", {{1, "1", "30.00", "0", "30.00"}, {3, "1", "9.90", "0", "9.90"}}, "0", "5.00",
     {{5, "34.90", "0"}, {1, "10.00", "0"}}, "44.90"},
};

// Shared by both fixtures. The product, unit and payment ids inserted here are the ones the sales
// table refers to, so a new product or payment form in the table needs its row here too.
void cadastros()
{
    testConnection();
    empresasLimpas();
    // The city insert tolerates a row that is already there. The company takes the CNPJ held by
    // the test PKI, so that the issuer named in the documents matches it. Product 4 gets CST 40
    // with a zero rate, which keeps it out of the ICMS checks made on CST 00 items.
    execSql(QString::fromStdString(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
        "  on conflict do nothing;"
        "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" +
        TestPki::instance().cnpj +
        "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
        "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 where emp_001 = 1;"
        "insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('21069090', 4.20, 18.00, 0);"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILO', 'KG');"
        "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
        "  cst_consumidor, icms, pis_codigo_saida, pis, cof_codigo_saida, cofins) values "
        "  (1, 1, 'X-BURGUER', 1, '21069090', '5102', 0, 0, 18, 1, 1.65, 1, 7.6),"
        "  (2, 1, 'SUCO', 1, '20098990', '5102', 0, 0, 12, 49, 0, 49, 0),"
        "  (3, 1, 'PAO DE MEL', 1, '19059090', '5102', 0, 0, 7, 49, 0, 49, 0),"
        "  (4, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 40, 0, 49, 0, 49, 0),"
        "  (5, 1, 'QUEIJO', 2, '04069000', '5102', 0, 0, 18, 49, 0, 49, 0);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1), "
        "  (3, 1, 'CARTAO', 3), (5, 1, 'CREDIARIO', 5);"));
    // Must match the company id 1 used in every row above and passed to the issuing calls.
    RecProj.iEmp = 1;
}

// The rows a closing leaves (the figures are the table's own constants).
void registraVenda(int id, const Venda& venda)
{
    // The figures go into the SQL as the text of the table, unquoted, so no conversion to floating
    // point can change a cent before the database reads them.
    const QString d = QString::fromLatin1(venda.desconto), a = QString::fromLatin1(venda.acrescimo),
                  total = QString::fromLatin1(venda.total);
    QString sql = QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_007, ven_008, ven_009) "
                                 "values (%1, 1, 'P', 1, %2, %3, %4);")
                      .arg(id).arg(d, a, total);
    // Incremented before use, so items are numbered from 1.
    int n = 0;
    for (const Item& i : venda.itens)
        sql += QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, "
                              "  ite_005, sit_001) values (1, %1, %2, %3, %4, %5, %6, %7, 4);")
                   .arg(id)
                   .arg(++n)
                   .arg(i.produto)
                   .arg(QString::fromLatin1(i.quantidade), QString::fromLatin1(i.preco), QString::fromLatin1(i.desconto),
                        QString::fromLatin1(i.total));
    // The closing takes the sale's id as its own, since %1 fills both columns, and the payment
    // rows below rely on that. Here the surcharge comes before the discount, the reverse of the
    // order in venda.
    sql += QStringLiteral("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) "
                          "values (%1, 1, %1, %2, %3, %4);")
               .arg(id)
               .arg(total, a, d);
    // Payments have their own numbering, again from 1; the same number fills both ite_001 and
    // ite_004.
    n = 0;
    for (const Pagamento& p : venda.pagamentos)
        sql += QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003, "
                              "  troco_dinheiro) values (1, %1, %2, %2, %3, %4, %5);")
                   .arg(id)
                   .arg(++n)
                   .arg(p.forma)
                   .arg(QString::fromLatin1(p.valor), QString::fromLatin1(p.troco));
    // All the rows go in with one call, after the whole sale has been built.
    execSql(sql);
}

class DocumentosAceitosNFCe : public NFCeNaAutoridade {
protected:
    // Only the base records go in here; each test then records the sales it needs with
    // registraVenda.
    void cadastraVenda() override { cadastros(); }
};

TEST_F(DocumentosAceitosNFCe, EverySaleIsAuthorisedAndAddsUpAsTheAuthorityAddsIt)
{
    // Incremented before use, so the seven sales get ids 21 to 27, clear of the 30 used by the
    // DANFCe test.
    int id = 20;
    for (const Venda& venda : kVendas) {
        SCOPED_TRACE(venda.nome);
        registraVenda(++id, venda);
        issuing::GerarNFCe gerador;
        // A refusal ends the test here, since the checks below need an authorised document to
        // read.
        ASSERT_TRUE(gerador.Autorizar(id, 1, false)) << gerador.mensagem.toStdString();
        ASSERT_FALSE(autoridade.julgamentos().empty());
        EXPECT_EQ(autoridade.julgamentos().back().cStat, 100) << autoridade.julgamentos().back().xMotivo;

        const TNFe nfe = documento(id);
        const TICMSTot& total = nfe.Total.ICMSTot;
        // Summed from the items as written in the document, to be set against the document's own
        // totals after the loop.
        Amount vProd, vDesc, vOutro, vBC, vICMS, pagos;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            const TProd& p = nfe.Det[i].Prod;
            const TICMS& icms = nfe.Det[i].Imposto.ICMS;
            vProd += p.vProd;
            vDesc += p.vDesc;
            vOutro += p.vOutro;
            vBC += icms.vBC;
            vICMS += icms.vICMS;
            // The item value is gross, before any discount, and is rounded to cents once, after
            // multiplying: 0.453 x 49.90 = 22.6047 becomes 22.60.
            EXPECT_EQ(r(p.vProd), r(Amount::fromDouble(p.qCom.toDouble() * p.vUnCom).rounded(2)))
                << "item " << i + 1 << ": quantity x price as written";
            // Only fully taxed items are checked for base and tax; the CST 40 product is skipped
            // here but still counts in the sums.
            if (icms.CST == cst00) {
                // The base includes the item's share of the closing's discount and surcharge. For
                // the first sale it is 16.99, and at 18% the tax is 3.0582, rounded to 3.06.
                EXPECT_EQ(r(icms.vBC), r(p.vProd - p.vDesc + p.vOutro)) << "item " << i + 1;
                EXPECT_EQ(r(icms.vICMS), r(Amount::fromDouble(icms.vBC.toDouble() * icms.pICMS.toDouble() / 100).rounded(2)))
                    << "item " << i + 1;
            }
        }
        for (int i = 0; i < nfe.pag.Count(); ++i)
            pagos += nfe.pag[i].vPag;
        // Payments are written as handed over and the change is given once for the document. In
        // the second sale 20.00 + 15.00 - 4.00 = 31.00; writing the stored 11.00 in cash would
        // leave the sum 4.00 short.
        EXPECT_EQ(r(pagos - nfe.pag.vTroco), r(total.vNF));
        EXPECT_EQ(r(total.vNF), venda.total) << "the sale's ven_009";
        // The totals must equal the sum of values already rounded per item. A closing discount
        // split over three items therefore has to lose no cent in the split.
        EXPECT_EQ(r(total.vProd), r(vProd));
        EXPECT_EQ(r(total.vDesc), r(vDesc));
        EXPECT_EQ(r(total.vOutro), r(vOutro));
        EXPECT_EQ(r(total.vBC), r(vBC));
        EXPECT_EQ(r(total.vICMS), r(vICMS));
    }
}

TEST_F(DocumentosAceitosNFCe, TheDanfceShowsWhatWasHandedOverAndTheChange)
{
    registraVenda(30, kVendas[0]);
    issuing::GerarNFCe gerador;
    ASSERT_TRUE(gerador.Autorizar(30, 1, false)) << gerador.mensagem.toStdString();
    // The factory has to be registered before Imprimir, which needs a DANFCe to draw the PDF.
    issuing::RegistraDANFCe([] {
        auto d = std::make_unique<TQvxNFeDANFCeFortes>();
        d->LarguraBobina = 280;
        return d;
    });
    const QString pdf = t(caminho("tmp/cupom.pdf"));
    QDir().mkpath(t(caminho("tmp")));
    ASSERT_TRUE(gerador.Imprimir(30, 1, true, pdf)) << gerador.mensagem.toStdString();
    std::string texto;
    // Needs the pdftotext program on the machine; the final dash sends the text to standard
    // output, where it is captured.
    ASSERT_EQ(runProgram({"pdftotext", "-layout", pdf.toStdString(), "-"}, &texto), 0);
    EXPECT_NE(texto.find("Dinheiro"), std::string::npos) << texto;
    // The sale stores only 16.99 and 3.01, so 20,00 can appear only if the two were added for the
    // printout.
    EXPECT_NE(texto.find("20,00"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Troco R$"), std::string::npos) << texto;
    EXPECT_NE(texto.find("3,01"), std::string::npos) << texto;
}

// A document one cent off: the authority refuses it with its code, the number stays free and
// the corrected document takes it.
TEST_F(DocumentosAceitosNFCe, ADocumentOneCentOffIsRefusedAndItsNumberIsUsedAgain)
{
    // Points the service table at the loopback authority, and so must be written before anything
    // is sent.
    gravar("QvxNFeServicos.ini", TabelaDeServicosNFCeSP(autoridade.url()));
    NotaFiscal& nota = adicionarNFCe(7);
    nota.NFe().Emit.IE = "110042490114";
    const TDateTime emissao = nota.NFe().Ide.dEmi;
    // Fixes the clock at the document's own emission time. The lambda holds a copy, so it stays
    // valid after the list of documents is cleared.
    RelogioDFe::definir([emissao] { return emissao; });
    TICMSTot& total = nota.NFe().Total.ICMSTot;
    const Amount certo = total.vNF;
    // Changed before signing, so the signature covers the wrong total and the refusal is about the
    // sum, not the signature.
    total.vNF = certo + v("0.01");
    nfe->NotasFiscais().Assinar();
    const std::string falha = falhaDe([&] { nfe->Enviar("1", false, true, false); });
    EXPECT_NE(falha.find("Total da NF difere"), std::string::npos) << falha;
    EXPECT_EQ(nfe->WebServices().Enviar.cStat, 610);
    EXPECT_EQ(nfe->WebServices().Enviar.xMotivo,
              "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    // The authority's own record shows that the document reached it and was judged there, rather
    // than being stopped before sending.
    ASSERT_FALSE(autoridade.julgamentos().empty());
    EXPECT_EQ(autoridade.julgamentos().back().cStat, 610);

    // The refused document leaves the list before the new one enters, so the second sending
    // carries only the corrected one. The references nota and total are not used past this point.
    nfe->NotasFiscais().Clear();
    NotaFiscal& corrigida = adicionarNFCe(7);
    corrigida.NFe().Emit.IE = "110042490114";
    nfe->NotasFiscais().Assinar();
    nfe->Enviar("2", false, true, false);
    EXPECT_EQ(corrigida.cStat(), 100) << corrigida.Msg();
    EXPECT_EQ(corrigida.NFe().Ide.nNF, 7);
}

class DocumentosAceitosCFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed time makes the issuing independent of the day the test runs; TearDown restores
        // the real clock.
        environment::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(14, 30)); });
        {
            // The settings are saved and the store is closed before const_sat loads its
            // configuration below, which would otherwise miss these values.
            settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
            store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(CaminhoFakeSat()));
            store.setText(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"));
            store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(kSignAC));
            store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
            store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
            store.setNumber(QStringLiteral("CXMODOIMPCAIXA"), 1);
            store.save();
        }
        const_sat::iniciarModulo();
        const_sat::lerDadosConfig();
        // This value outlives a single test, so one left by an earlier test is cleared.
        const_sat::NUM_SERIE_EQUIP.clear();
        issuing::InstalaExtratosCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });
        PerfilImpressora perfil;
        perfil.MODELO = 1;
        perfil.PORTA = QStringLiteral("COM1");
        perfil.COLUNAS = 48;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
        // The printer object is shared by the whole program, so it is deactivated before its port
        // is replaced by the fake one.
        QvxPosPrinter1().Desativar();
        porta_ = useFakePort(QvxPosPrinter1());
        fake_.Gerar("ConsultarStatusOperacional", [](const std::string&) { return StatusOperacionalSat(); });
        fake_.Gerar("EnviarDadosVenda", [this](const std::string& c) {
            // The reply is kept as well as returned, so that emitido() can read the CF-e the
            // device produced.
            resposta_ = VendaCompletadaPeloSat(c, RTRegimeNormal, "");
            return resposta_;
        });
        cadastros();
    }
    void TearDown() override
    {
        // Undoes what SetUp changed outside the fixture, so later tests don't inherit the active
        // printer, the fixed clock or the receipt factory.
        QvxPosPrinter1().Desativar();
        environment::resetClock();
        issuing::InstalaExtratosCFe({});
    }

    // The CF-e of the device's last reply.
    cfe::TCFe emitido() const
    {
        // Splits the reply at each bar; text after the last bar is dropped. The CF-e is the
        // seventh field, in Base64, and at() throws if the reply has fewer fields, as a refusal
        // might.
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        for (std::size_t fim; (fim = resposta_.find('|', inicio)) != std::string::npos; inicio = fim + 1)
            campos.push_back(resposta_.substr(inicio, fim - inicio));
        std::string xml;
        EXPECT_TRUE(DecodeBase64(campos.at(6), xml));
        cfe::TCFe cfe;
        cfe.SetXMLString(xml);
        return cfe;
    }

    TempTerminal terminal_;
    PromptScope prompt_;
    FakeSat fake_;
    std::shared_ptr<FakePrinterLog> porta_;
    // Overwritten at each sale sent, so emitido() must be called before the next one is issued.
    std::string resposta_;
};

TEST_F(DocumentosAceitosCFe, EverySaleIsAcceptedByTheDeviceWithTheSalesTotal)
{
    int id = 40;
    for (const Venda& venda : kVendas) {
        SCOPED_TRACE(venda.nome);
        registraVenda(++id, venda);
        issuing::GerarCFe gerador;
        ASSERT_TRUE(gerador.Autorizar(id, 1)) << gerador.codigoRet << " " << gerador.mensagem.toStdString();
        EXPECT_EQ(gerador.codigoRet, 6000);
        // Read from the device's reply, so the total compared is the one in the completed CF-e and
        // not the one the program sent.
        const cfe::TCFe cfe = emitido();
        EXPECT_EQ(r(cfe.Total.vCFe), venda.total);
    }
}

// The device's own check, which the issuing above meets: a sale whose payments do not cover
// its items is refused.
TEST_F(DocumentosAceitosCFe, TheDeviceRefusesPaymentsThatDoNotCoverTheSale)
{
    // Works on a copy, with the items and total left at 31.00 while the payments add up to 20.00 +
    // 10.99 = 30.99, one cent short.
    Venda curta = kVendas[1];
    curta.pagamentos = {{3, "20.00", "0"}, {1, "10.99", "0"}};
    registraVenda(50, curta);
    issuing::GerarCFe gerador;
    EXPECT_FALSE(gerador.Autorizar(50, 1));
    EXPECT_EQ(gerador.codigoRet, 6010);
    // The device's reason must also reach the message that the caller sees, not just the code.
    EXPECT_TRUE(gerador.mensagem.contains(QStringLiteral("meios de pagamento"))) << gerador.mensagem.toStdString();
}

}  // namespace
}  // namespace qvx::test
