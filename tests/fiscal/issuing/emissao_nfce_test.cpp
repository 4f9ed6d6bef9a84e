// The NFC-e of a sale through GerarNFCe: a real database, the terminal's settings, the
// component's files and the loopback tax authority, which answers from what it received
// (the key and the digest of each document). Online and offline issues with their sale
// rows, the reprint, the cancellation, refusals, a lost reply, a write-back that fails, the
// contingency resend with its log, the numbers under concurrency and the profile's settings.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "platform/environment.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/contem.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/julgamento_nfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using issuing::GerarNFCe;

// Gives the first capture group of the first match, or an empty string when nothing matches. The
// pattern therefore needs a group around the part wanted, and a caller that converts the result
// must expect the empty case.
std::string primeiro(const std::string& texto, const std::regex& padrao)
{
    std::smatch m;
    return std::regex_search(texto, m, padrao) ? m[1].str() : std::string();
}

QString t(const std::string& s) { return QString::fromStdString(s); }

// Each test starts with the loopback server answering from autoridade, a January clock, one
// company with two products and two payment forms, and a recording printout in place of the real
// one. Tests steer the authority by setting its fields between calls, and read back what it
// received.
class EmissaoNFCe : public AutoridadeDeTeste {
protected:
    // The authority: it judges each document as the state's does, keeps the documents it
    // authorised and answers the sending, the protocol query and the cancellation from them.
    struct Autoridade {
        // Verdict for the next sending. PerdeResposta is no refusal: the document is judged and
        // recorded as usual, and only the reply is replaced by a 502.
        enum class Proxima { Autoriza, Rejeita, PerdeResposta };
        Proxima proxima = Proxima::Autoriza;
        // 135 registers the cancellation; another value is sent with a rejection text in the same
        // envelope. The event protocol number is present in both cases, so its presence alone does
        // not mean the event was registered.
        int statusCancelamento = 135;
        bool contingenciaOffLineAceita = false;  // São Paulo's refusal of it (712) let through
        bool consultaSemResposta = false;        // the protocol query goes unanswered
        // Filled only by envio, once a document has passed its checks. The digest is kept so that
        // a later protocol query can return the same one the document was signed with.
        std::map<std::string, std::string> autorizadas;  // key -> digest
        // Lets envio notice a second key under a number already authorised, which is a different
        // refusal (539) from the same key sent twice (204).
        std::map<int, std::string> numeros;              // number -> key authorised
        std::vector<std::string> documentosRecebidos;    // keys, one per sending

        // Chooses the service by the request element found in the body. A request of another kind,
        // or a query while consultaSemResposta is set, gives no reply value.
        std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
        {
            const std::string& corpo = pedido.body;
            if (contem(corpo, "<enviNFe"))
                return envio(corpo);
            if (contem(corpo, "<consSitNFe")) {
                if (consultaSemResposta)
                    return std::nullopt;
                const std::string chave = primeiro(corpo, std::regex("<chNFe>([0-9]{44})</chNFe>"));
                // The lookup uses count before the map is indexed: indexing an unknown key would
                // insert it and make the next query or sending treat it as authorised. A refused
                // document is unknown here too and gets 217.
                if (!autorizadas.count(chave))
                    return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ", "")};
                return std::pair{200, retConsSitNFe(
                                          100, "Autorizado o uso da NF-e",
                                          "<chNFe>" + chave + "</chNFe>" +
                                              ProtocoloNFe(chave, 100, "Autorizado o uso da NF-e", autorizadas[chave]))};
            }
            if (contem(corpo, "<envEvento")) {
                // The key is echoed without being looked up in autorizadas, so statusCancelamento
                // alone decides the outcome. The registration date is in February although the
                // documents are of January, which is why the cancellation test looks for the event
                // under 202602.
                const std::string chave = primeiro(corpo, std::regex("<chNFe>([0-9]{44})</chNFe>"));
                const std::string motivo = statusCancelamento == 135 ? "Evento registrado e vinculado a NF-e"
                                                                     : "Rejeição: Prazo de Cancelamento Superior ao Previsto";
                return std::pair{200, respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
                                                   "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                   "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) +
                                                       "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                                                       "evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento "
                                                       "Id=\"ID135260000000099\"><tpAmb>2</tpAmb><verAplic>" + kVerAplic +
                                                       "</verAplic><cOrgao>35</cOrgao><cStat>" +
                                                       std::to_string(statusCancelamento) + "</cStat><xMotivo>" + motivo +
                                                       "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>110111</tpEvento>"
                                                       "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-02-01T10:00:05-03:00"
                                                       "</dhRegEvento><nProt>135260000000099</nProt></infEvento></retEvento>"
                                                       "</retEnvEvento>")};
            }
            return std::nullopt;
        }

        // The order of the checks matters: key already authorised (204), number taken by another
        // key (539), scripted refusal, then the real judgement. Only a document that passes all
        // four enters the two maps, so a refused number can still be authorised later under some
        // key.
        std::pair<int, std::string> envio(const std::string& corpo)
        {
            const std::string chave = primeiro(corpo, std::regex("Id=\"NFe([0-9]{44})\""));
            const std::string digest = primeiro(corpo, std::regex("<DigestValue>([^<]+)</DigestValue>"));
            // std::stoi throws on the empty string primeiro gives for a missing nNF, so a sending
            // must carry its number.
            const int numero = std::stoi(primeiro(corpo, std::regex("<nNF>([0-9]+)</nNF>")));
            // Recorded before judging, so refused and duplicate sendings count as well.
            documentosRecebidos.push_back(chave);
            // Reads the scripted verdict and resets it to Autoriza in one step, so it applies to
            // one sending. It is used up even when that sending turns out to be a duplicate.
            const Proxima agora = std::exchange(proxima, Proxima::Autoriza);
            std::string prot;
            if (autorizadas.count(chave)) {
                prot = ProtocoloNFe(chave, 204, "Rejeição: Duplicidade de NF-e", "");
            } else if (numeros.count(numero)) {
                prot = ProtocoloNFe(chave, 539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso", "");
            } else if (agora == Proxima::Rejeita) {
                prot = ProtocoloNFe(chave, 778, "Rejeição: Informado NCM inexistente", "");
            } else if (const Julgamento j = JulgaNFe(NFeDoLote(corpo), contingenciaOffLineAceita); !j.autorizada()) {
                prot = ProtocoloNFe(chave, j.cStat, j.xMotivo, "");
            } else {
                // Both maps are written before the 502 below is considered. A test of a lost reply
                // depends on this: the sender sees a failure while the next query or resend finds
                // the document authorised.
                autorizadas[chave] = digest;
                numeros[numero] = chave;
                if (agora == Proxima::PerdeResposta)
                    return {502, "Bad Gateway"};
                prot = ProtocoloNFe(chave, 100, "Autorizado o uso da NF-e", digest);
            }
            return {200, retEnviNFeSincrono(prot, false)};
        }

    };

    // The order counts: the terminal and base folder come before the settings that are written for
    // them, and the company is cleaned before it is filled in.
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // The base fixture may skip the test, and a skip does not leave this function by itself,
        // so the rest of the setup has to be left out here.
        if (IsSkipped())
            return;
        // The responder keeps a pointer to this fixture. TearDown replaces it with an empty one
        // before the fixture's members are destroyed.
        sefaz->respond([this](const TlsTestServer::Request& r) { return autoridade.responde(r); });
        terminal = std::make_unique<TempTerminal>();
        environment::setBaseFolder(t(pasta_.string()));
        std::filesystem::create_directories(pasta_ / "NFCe");
        test::ligaPastaSchemas(pasta_ / "NFCe" / "Schemas", pastaSchemas());
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("EDNFCEIDTOKEN", "1");
        configura("EDNFCETOKEN", kCSCTeste);
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        // The last second of January makes a month mix-up visible: a file or date taken from a
        // slightly later reading would fall in 202602 and not in 202601.
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 23, 59, 59); });
        // The list is shared by pointer: each printout the factory makes writes to the same one,
        // and clearing it in a test affects printouts made before and after.
        danfce = std::make_shared<std::vector<std::string>>();
        issuing::RegistraDANFCe([registro = danfce] {
            auto fake = std::make_unique<GravaDANFe>();
            fake->registro = registro;
            return fake;
        });

        testConnection();
        empresasLimpas();
        // Product 1 is taxed (CST 00 at 18 %) and product 2 exempt (CST 40), so one sale covers
        // both kinds of item. The second payment form is of type 10, which the document has to
        // carry under a general code with its name.
        execSql(QString::fromStdString(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
            "', emp_005 = '110042490114', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
            "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
            "  where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
            "  cst_consumidor, icms, pis_codigo_saida, cof_codigo_saida) values "
            "  (1, 1, 'X-BURGUER', 1, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (2, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 40, 0, 49, 49);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1), "
            "  (2, 1, 'PIX', 10);"));
        RecProj.iEmp = 1;
    }

    void TearDown() override
    {
        // Removes the factory registered in SetUp, so a test that runs later does not get this
        // fixture's printout.
        issuing::RegistraDANFCe({});
        if (sefaz)
            sefaz->respond({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    // A printout that records each call in a list the test keeps.
    class GravaDANFe : public FakeDANFe {
    public:
        std::shared_ptr<std::vector<std::string>> registro;
        void ImprimirDANFE(TNFe* NFe = nullptr) override
        {
            // OnlyNumber drops the letters in front of the Id, leaving the 44 digits that the
            // tests compare with the sale's key. NFe is dereferenced, so this printout must be
            // called with a document.
            registro->push_back("ImprimirDANFE(" + OnlyNumber(NFe->infNFe.ID) + ")");
        }
        void ImprimirEVENTO(TNFe* = nullptr) override { registro->push_back("ImprimirEVENTO"); }
    };

    // Writes a text setting to the terminal's file. Numeric settings go through
    // GravaIntegerConfig, as the environment setting in SetUp does.
    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), t(valor), settings::caminhoConfiguracaoTerminal());
    }

    // A closed sale of two items (2 x 12.50 and 1 x 6.00), paid 20.00 in cash (5.00 of change
    // given) and 11.00 by a type-10 form.
    void venda(int id)
    {
        // The closing's id equals the sale's id, so tests can find payment rows with enc_001 = the
        // sale. The payments add up to the total on their own (20 + 11 = 31 = 25 + 6); the change
        // of 5 stands in its own column and is not subtracted again.
        execSql(QStringLiteral(
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (%1, 1, 'P', 1, 31);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
                    "  (1, %1, 1, 1, 2, 12.5, 25, 4), (1, %1, 2, 2, 1, 6, 6, 4);"
                    "insert into encerravenda (enc_001, emp_001, ven_001, enc_003) values (%1, 1, %1, 31);"
                    "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003, troco_dinheiro) "
                    "  values (1, %1, 1, 1, 1, 20, 5), (1, %1, 2, 2, 2, 11, 0);")
                    .arg(id));
    }

    // Empty while the sale has no document written to it: a refused or pending attempt has its key
    // only in nfce_emissao.
    QString chaveDa(int id) { return texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(id)); }
    std::string arquivo(const char* pasta, const QString& chave)
    {
        // The month is fixed at 202601, which fits documents issued under the fixture's clock. It
        // does not fit the cancellation event, filed under February.
        return caminho(std::string("NFCe/") + pasta + "/202601/" + chave.toStdString() + "-nfe.xml");
    }
    // Counts only the document sendings; protocol queries and cancellations are not included.
    int documentosEnviados() const { return static_cast<int>(autoridade.documentosRecebidos.size()); }

    Autoridade autoridade;
    std::unique_ptr<TempTerminal> terminal;
    std::shared_ptr<std::vector<std::string>> danfce;
    PromptScope prompt;
};

TEST_F(EmissaoNFCe, AnOnlineIssueStoresTheAuthorisedDocumentWritesTheSaleAndIsAnsweredFromItsRecord)
{
    venda(10);
    GerarNFCe gerador;
    // The third argument chooses the route: false sends the document to the authority, true issues
    // it offline.
    ASSERT_TRUE(gerador.Autorizar(10, 1, false)) << gerador.mensagem.toStdString();

    const QString chave = chaveDa(10);
    ASSERT_EQ(chave.size(), 44);
    const std::string guardado = ler(arquivo("NFCeVenda", chave));
    ASSERT_TRUE(contem(guardado, "<nfeProc")) << "the processed document, under its emission month";
    const std::size_t inicio = guardado.find("<NFe xmlns");
    // The stored file wraps the document together with its protocol, and the schema check wants
    // the document alone. The added 6 is the length of the closing tag, so that the cut includes
    // it.
    gravar("nfe.xml", guardado.substr(inicio, guardado.find("</NFe>") + 6 - inicio));
    EXPECT_EQ(schemaRecusado(caminho("nfe.xml")), "");
    EXPECT_TRUE(contem(guardado, "<tpEmis>1</tpEmis>"));
    EXPECT_TRUE(contem(guardado, "<tPag>99</tPag><xPag>PIX</xPag><vPag>11.00</vPag>"))
        << "type 10 goes as others, named by its form";
    EXPECT_TRUE(contem(guardado, "<vTroco>5.00</vTroco>"));
    EXPECT_TRUE(contem(guardado, "<dhEmi>2026-01-31T23:59:59"));

    EXPECT_EQ(inteiro("select numero_cupom from venda where ven_001 = 10"), 1);
    EXPECT_EQ(texto("select tipofiscal from venda where ven_001 = 10"), QStringLiteral("NFCE"));
    EXPECT_EQ(momento("select ven_037 from venda where ven_001 = 10"), QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    // The company was registered with crt_codigo 3 while the sale's column is expected to hold 2,
    // so the two columns cannot be compared directly.
    EXPECT_EQ(inteiro("select crt_codigo from venda where ven_001 = 10"), 2);
    EXPECT_EQ(inteiro("select pdv_codigo from venda where ven_001 = 10"), 1);
    EXPECT_EQ(inteiro("select ven_satstatus from encerravenda where ven_001 = 10"), 23);
    // 18 % of 2 x 12.50 = 25.00 is 4.50; the exempt item carries its CST and a zero value, not a
    // null.
    EXPECT_EQ(texto("select string_agg(cst_consumidor::text || '/' || icms_valor::text, ' ' order by ite_001) "
                    "from vendaitem where ven_001 = 10"),
              QStringLiteral("0/4.50 40/0.00"));
    // The company is of the normal tax regime, whose items have a CST; the CSOSN belongs to the
    // simplified one and stays null.
    EXPECT_TRUE(nulo("select cso_codigo from vendaitem where ven_001 = 10 and ite_001 = 1"));
    EXPECT_EQ(texto("select string_agg(sfi_codigo::text, ',' order by ite_001) from encerravendaitem where enc_001 = 10"),
              QStringLiteral("1,10"));
    EXPECT_EQ(inteiro("select numero_nfce from empresas where emp_001 = 1"), 1);
    // Two separate facts: estado is what became of the document at the authority, gravada whether
    // the sale's rows were written from it. They differ when the write-back fails.
    EXPECT_EQ(texto("select estado || '/' || gravada from nfce_emissao where id_venda = 10"), QStringLiteral("autorizada/true"));
    EXPECT_EQ(gerador.Estado(10, 1), EstadoEmissao::Autorizada);
    EXPECT_EQ(*danfce, std::vector<std::string>{"ImprimirDANFE(" + chave.toStdString() + ")"});

    // a closing that calls again sends nothing and completes
    GerarNFCe outra;
    // A new object is used so that nothing held in memory can help: the answer has to come from
    // the record in the database.
    EXPECT_TRUE(outra.Autorizar(10, 1, false));
    EXPECT_EQ(documentosEnviados(), 1);
    EXPECT_EQ(inteiro("select count(*) from nfce_emissao"), 1);
}

// The schemas folder of the settings form is the one the issue validates against; without
// the setting it is NFCe/Schemas under the base folder.
TEST_F(EmissaoNFCe, TheSchemasFolderComesFromItsSetting)
{
    // The folder is expected with its closing slash, also when the setting was written without
    // one.
    EXPECT_EQ(issuing::CriaPastasNFCe().schemas, t(caminho("NFCe/Schemas/")));
    // With the default folder gone, an issue that ignored the setting could not find schemas there
    // and pass by accident.
    std::filesystem::remove(pasta_ / "NFCe" / "Schemas");
    std::filesystem::create_directories(pasta_ / "vazia");
    // The first case is an absolute path taken as it is. The second is relative and written with
    // backslashes: it is resolved under the base folder with forward slashes.
    const struct {
        std::string setting;
        std::string pasta;
    } casos[] = {
        {pastaSchemas(), pastaSchemas() + "/"},
        {"outros\\schemas", caminho("outros/schemas/")},
    };
    std::filesystem::create_directories(pasta_ / "outros");
    test::ligaPastaSchemas(pasta_ / "outros" / "schemas", pastaSchemas());
    // This local hides the fixture's method of the same name, hence the explicit this-> in the
    // calls below.
    int venda = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.setting);
        configura("EDNFCEPATHSCHEMAS", c.setting);
        EXPECT_EQ(issuing::CriaPastasNFCe().schemas, t(c.pasta));
        this->venda(++venda);
        GerarNFCe gerador;
        EXPECT_TRUE(gerador.Autorizar(venda, 1, false)) << gerador.mensagem.toStdString();
    }

    // a folder without schemas is the one looked in: nothing is sent
    configura("EDNFCEPATHSCHEMAS", caminho("vazia"));
    this->venda(++venda);
    GerarNFCe gerador;
    // The failure may arrive as an exception or as a message left in the object; the test takes
    // its text from either.
    std::string erro;
    try {
        gerador.Autorizar(venda, 1, false);
        erro = gerador.mensagem.toStdString();
    } catch (const std::exception& e) {
        erro = e.what();
    }
    EXPECT_TRUE(contem(erro, "Nenhum arquivo de Schema encontrado na pasta: \r\n" + caminho("vazia/"))) << erro;
    // The two sendings are those of the cases above; the third sale was stopped before it reached
    // the authority.
    EXPECT_EQ(documentosEnviados(), 2);
}

TEST_F(EmissaoNFCe, TheReprintFindsTheDocumentOfItsEmissionMonthAndThePdfTakesTheNameAsked)
{
    venda(11);
    // built a second before midnight, recorded after it
    auto leituras = std::make_shared<int>(0);
    // Only the first reading is in January, each later one in February. The counter is held by
    // pointer because the function may be copied, and the copies have to share one count.
    RelogioDFe::definir([leituras] {
        return (*leituras)++ == 0 ? EncodeDateTime(2026, 1, 31, 23, 59, 59) : EncodeDateTime(2026, 2, 1, 0, 0, 1);
    });
    GerarNFCe gerador;
    ASSERT_TRUE(gerador.Autorizar(11, 1, false)) << gerador.mensagem.toStdString();
    EXPECT_GT(*leituras, 0);
    // The sale takes the emission time of the document, not a fresh reading: a second reading
    // would give 1 February, and the reprint would search the wrong month's folder.
    EXPECT_EQ(momento("select ven_037 from venda where ven_001 = 11"), QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    ASSERT_TRUE(QFile::exists(t(arquivo("NFCeVenda", chaveDa(11)))));
    // the DANFCe of the program, to a PDF
    issuing::RegistraDANFCe([] {
        // Replaces the recording printout with the real one, since this part reads the contents of
        // the PDF.
        auto d = std::make_unique<TQvxNFeDANFCeFortes>();
        d->LarguraBobina = 280;
        return d;
    });
    const QString pdf = t(caminho("tmp/cupom.pdf"));
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    ASSERT_TRUE(gerador.Imprimir(11, 1, true, pdf)) << gerador.mensagem.toStdString();
    EXPECT_EQ(gerador.codigoRet, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    // The file must not appear under the default name made from the key, either in place of the
    // requested one or beside it.
    EXPECT_FALSE(QFile::exists(t(caminho("tmp/" + chaveDa(11).toStdString() + "-nfe.pdf"))));
    std::string texto;
    ASSERT_EQ(runProgram({"pdftotext", "-layout", pdf.toStdString(), "-"}, &texto), 0);
    EXPECT_TRUE(contem(texto, "REFRIGERANTE")) << texto;
    EXPECT_TRUE(contem(texto, "31,00")) << texto;

    // without its file: said with the path
    QFile::remove(t(arquivo("NFCeVenda", chaveDa(11))));
    // A missing file is an ordinary failure: false, code -1 and a message, with no exception to
    // catch.
    EXPECT_FALSE(gerador.Imprimir(11, 1, true, pdf));
    EXPECT_EQ(gerador.codigoRet, -1);
    EXPECT_EQ(gerador.mensagem, QStringLiteral("Arquivo XML não encontrado! Caminho: ") + t(arquivo("NFCeVenda", chaveDa(11))));
}

TEST_F(EmissaoNFCe, ACancellationIsWrittenOnlyWhenTheEventIsRegistered)
{
    venda(12);
    GerarNFCe gerador;
    ASSERT_TRUE(gerador.Autorizar(12, 1, false)) << gerador.mensagem.toStdString();
    // Forgets the printing done by the issue, so that the list shows only what the cancellation
    // prints.
    danfce->clear();

    autoridade.statusCancelamento = 218;
    EXPECT_FALSE(gerador.Cancelar(12, 1, QStringLiteral("Cliente desistiu da compra")));
    EXPECT_EQ(gerador.codigoRet, 218);
    // The column with the event's protocol stays null although the refusal's reply carried a
    // protocol number.
    EXPECT_TRUE(nulo("select ven_034 from venda where ven_001 = 12"));
    EXPECT_TRUE(danfce->empty());

    autoridade.statusCancelamento = 135;
    // The same request now succeeds, so the refused attempt left nothing behind that blocks a
    // second one.
    ASSERT_TRUE(gerador.Cancelar(12, 1, QStringLiteral("Cliente desistiu da compra")))
        << gerador.mensagem.toStdString();
    EXPECT_EQ(gerador.codigoRet, 135);
    EXPECT_EQ(texto("select ven_034 from venda where ven_001 = 12"), QStringLiteral("135260000000099"));
    EXPECT_EQ(*danfce, std::vector<std::string>{"ImprimirEVENTO"});
    bool noCancelamento = false;
    for (const std::string& a : arquivosGravados())
        noCancelamento = noCancelamento || contem(a, "NFCe/NFCeCancelamento/202602/");
    EXPECT_TRUE(noCancelamento) << "the event file moved to the cancellations";
}

TEST_F(EmissaoNFCe, ARefusalKeepsItsNumberOutOfUseAndALostReplyIsSettledByTheQueryOrResent)
{
    venda(13);
    autoridade.proxima = EmissaoNFCe::Autoridade::Proxima::Rejeita;
    GerarNFCe gerador;
    // A refusal by the authority is raised as an exception, and the object still holds the status
    // code afterwards.
    EXPECT_EQ(falhaDe([&] { gerador.Autorizar(13, 1, false); }), "778 - Rejeição: Informado NCM inexistente");
    EXPECT_EQ(gerador.codigoRet, 778);
    EXPECT_EQ(gerador.Estado(13, 1), EstadoEmissao::Nenhuma);
    EXPECT_TRUE(nulo("select ven_038 from venda where ven_001 = 13"));
    // This counter moves when a sale is written back, not when a number is handed out. It is still
    // 0 here although number 1 has been sent, so it is not enough to tell which number comes next.
    EXPECT_EQ(inteiro("select numero_nfce from empresas where emp_001 = 1"), 0);

    // the authority takes the document and its gateway answers 502, the query unanswered too:
    // the attempt stays pending
    autoridade.proxima = EmissaoNFCe::Autoridade::Proxima::PerdeResposta;
    autoridade.consultaSemResposta = true;
    // Any failure will do here: the text compared with is what falhaDe gives when nothing was
    // raised.
    EXPECT_NE(falhaDe([&] { gerador.Autorizar(13, 1, false); }), "(nada levantado)");
    EXPECT_EQ(gerador.Estado(13, 1), EstadoEmissao::Pendente);
    const QString pendente = texto("select chave from nfce_emissao where id_venda = 13");
    EXPECT_EQ(inteiro("select numero from nfce_emissao where id_venda = 13"), 2)
        << "the refused number was sent: it is never given again";
    // Number 1 was used by the refused document and has no authorised one, so it is listed as a
    // gap. Number 2 is only pending and is not listed.
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1)), QStringLiteral("1"));

    // the retry sends the same document; the duplicate is settled by the protocol query
    autoridade.consultaSemResposta = false;
    // The authority has held this key since the lost reply, so the resend gets 204 and the query
    // then returns the stored protocol with status 100.
    ASSERT_TRUE(gerador.Autorizar(13, 1, false)) << gerador.mensagem.toStdString();
    EXPECT_EQ(chaveDa(13), pendente);
    // One refused sending, one whose reply was lost and one retry. Positions 1 and 2 are the last
    // two, and must be the same key.
    ASSERT_EQ(documentosEnviados(), 3);
    EXPECT_EQ(autoridade.documentosRecebidos[1], autoridade.documentosRecebidos[2]);
    EXPECT_EQ(autoridade.autorizadas.size(), 1u);
    // The sale keeps a single row through refusal, pending attempt and authorisation.
    EXPECT_EQ(inteiro("select count(*) from nfce_emissao"), 1);
    EXPECT_EQ(gerador.Estado(13, 1), EstadoEmissao::Autorizada);

    // a 502 after the authorisation answered by the query at once: one sending, authorised
    venda(23);
    autoridade.proxima = EmissaoNFCe::Autoridade::Proxima::PerdeResposta;
    // The query now answers, so the lost reply is settled inside this one call. The count goes
    // from 3 to 4, which shows that nothing was sent twice.
    ASSERT_TRUE(gerador.Autorizar(23, 1, false)) << gerador.mensagem.toStdString();
    EXPECT_EQ(documentosEnviados(), 4);
    EXPECT_EQ(gerador.Estado(23, 1), EstadoEmissao::Autorizada);
    EXPECT_EQ(autoridade.autorizadas.count(chaveDa(23).toStdString()), 1u);
}

TEST_F(EmissaoNFCe, AFailedWriteBackKeepsTheDocumentAuthorisedAndTheNextCallCompletesIt)
{
    // the sale rows are written in one call: a failure at its closing's row or at its items'
    // taxes (the middle of it) leaves the counter and the sale as they were
    struct Caso {
        int venda;
        const char* tabela;
    };
    int autorizadas = 0;
    for (const Caso& c : {Caso{14, "encerravenda"}, Caso{24, "vendaitem"}}) {
        SCOPED_TRACE(c.tabela);
        venda(c.venda);
        // The trigger fires on updates only and is created after the sale's rows were inserted, so
        // the sale is whole and the failure comes when the authorised document is written back to
        // it.
        execSql(QStringLiteral(
                    "create function falha_gravacao() returns trigger language plpgsql as "
                    "$$ begin raise exception 'disco do servidor cheio'; end $$;"
                    "create trigger falha_gravacao before update on %1 for each row execute function falha_gravacao();")
                    .arg(QLatin1String(c.tabela)));
        GerarNFCe gerador;
        EXPECT_FALSE(gerador.Autorizar(c.venda, 1, false));
        // The key is read from the emission record because the sale, whose write failed, does not
        // have it.
        const QString chave = texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(c.venda));
        EXPECT_TRUE(gerador.mensagem.contains(chave)) << gerador.mensagem.toStdString();
        EXPECT_TRUE(gerador.mensagem.contains(QStringLiteral("disco do servidor cheio")));
        // The code is the authority's 100, not one for the database error: the document is valid
        // and must not be issued again.
        EXPECT_EQ(gerador.codigoRet, 100);
        EXPECT_EQ(texto(QStringLiteral("select estado || '/' || gravada from nfce_emissao where id_venda = %1").arg(c.venda)),
                  QStringLiteral("autorizada/false"));
        EXPECT_TRUE(nulo(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(c.venda))) << "all or nothing";
        // The counter still shows only the earlier rounds: 0 for the first table, 1 for the
        // second.
        EXPECT_EQ(inteiro("select numero_nfce from empresas where emp_001 = 1"), autorizadas);
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1 and icms_perc is not null")
                              .arg(c.venda)),
                  0);
        EXPECT_TRUE(contem(ler(caminho("NFCe/NFCeLogs/emissao_nfce.log")), chave.toStdString()));

        // The cascade also drops the trigger that uses the function, so the next write to the
        // table goes through.
        execSql(QStringLiteral("drop function falha_gravacao() cascade"));
        GerarNFCe seguinte;
        ASSERT_TRUE(seguinte.Autorizar(c.venda, 1, false)) << seguinte.mensagem.toStdString();
        ++autorizadas;
        // One sending per sale even after two calls: the second completes the rows from the record
        // and does not contact the authority's sending service again.
        EXPECT_EQ(documentosEnviados(), autorizadas);
        EXPECT_EQ(chaveDa(c.venda), chave);
        EXPECT_EQ(inteiro("select numero_nfce from empresas where emp_001 = 1"), autorizadas);
        EXPECT_EQ(inteiro(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = %1").arg(c.venda)), 23);
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1 and icms_perc is not null")
                              .arg(c.venda)),
                  2);
    }
}

TEST_F(EmissaoNFCe, AnOfflineIssueIsPrintedFromTheContingencyFolderThenResentAndMoved)
{
    // São Paulo's rules refuse an NFC-e of offline contingency (712): the folders and the
    // resend are what this test is about
    autoridade.contingenciaOffLineAceita = true;
    configura("EDNFCEJUSTIFICATIVACONTINGENCIA", "Sem rede");  // too short: the standard text
    venda(15);
    venda(16);
    GerarNFCe gerador;
    // Both sales are issued offline, so that one resend can later meet a success and a failure in
    // the same list.
    ASSERT_TRUE(gerador.Autorizar(15, 1, true)) << gerador.mensagem.toStdString();
    ASSERT_TRUE(gerador.Autorizar(16, 1, true)) << gerador.mensagem.toStdString();
    EXPECT_EQ(documentosEnviados(), 0);
    const QString chave = chaveDa(15);
    const std::string offline = ler(arquivo("NFCeContingencia", chave));
    EXPECT_TRUE(contem(offline, "<tpEmis>9</tpEmis>"));
    EXPECT_TRUE(contem(offline, "<xJust>Problemas com a conexão de internet</xJust>"));
    EXPECT_EQ(assinaturaRecusada(arquivo("NFCeContingencia", chave)), "");
    // The sent flag has to be false and not null: in SQL "not null" is null, and the row would
    // drop out of the count.
    EXPECT_TRUE(numero("select count(*) from venda where nfce_contingencia and not nfce_contingencia_enviada") == 2);
    EXPECT_EQ(gerador.Estado(15, 1), EstadoEmissao::Offline);
    // Offline issues take their numbers from the company's sequence too: sale 15 has 1 and sale 16
    // has 2.
    EXPECT_EQ(inteiro("select numero_cupom from venda where ven_001 = 16"), 2);

    danfce->clear();
    ASSERT_TRUE(gerador.Imprimir(15, 1, false, {})) << gerador.mensagem.toStdString();
    EXPECT_EQ(*danfce, std::vector<std::string>{"ImprimirDANFE(" + chave.toStdString() + ")"});

    // the console's list: sale 16 lost its file and its record the document (so no terminal
    // has it), a sale of 30 hours ago is not resent
    QFile::remove(t(arquivo("NFCeContingencia", chaveDa(16))));
    // The file alone is not enough to lose the document, as the record keeps a copy that could
    // replace it; both are removed to force the failure.
    execSql(QStringLiteral("update nfce_emissao set documento = null where id_venda = 16"));
    // This clock is separate from the documents' one. It gives the log its name: 1 February 2026,
    // 09:05:00 becomes 01_02_2026_09_05_00.
    environment::setClock([] { return QDateTime(QDate(2026, 2, 1), QTime(9, 5)); });
    // The time is given relative to the database's own clock, which neither of the fixed clocks
    // changes; the sale's January date would make the result depend on the day the test runs.
    const QString estado = QStringLiteral(
        "select fn_status_envio_sefaz(sit_001, tipofiscal, nfce_contingencia, nfce_contingencia_enviada, "
        "localtimestamp - interval '1 hour') from venda where ven_001 = 15");
    EXPECT_EQ(inteiro(estado), 3);
    prompt->answer(PromptAnswer::Nao);
    // Only 15 and 16 are tried: 17 has status 4, too late, and 18 has the flag in second place
    // set. The two left out appear neither in the count nor in the log.
    const auto resultado = issuing::EnviaNFCeContingencia(
        {{15, false, chave, 3}, {16, false, chaveDa(16), 3}, {17, false, QStringLiteral("X"), 4}, {18, true, QStringLiteral("Y"), 3}});
    EXPECT_FALSE(resultado.semFalhas);
    // Counts the documents tried, not those accepted: sale 16 failed and is still included.
    EXPECT_EQ(resultado.qtdeNotas, 2);
    const std::string log = ler(caminho("NFCe/NFCeContingencia/log_transmissao01_02_2026_09_05_00.txt"));
    EXPECT_EQ(log, "Venda 15, Chave " + chave.toStdString() + " . OK!\nVenda 16, Chave " + chaveDa(16).toStdString() +
                       " . Erro : Arquivo XML não encontrado! Caminho: " + arquivo("NFCeContingencia", chaveDa(16)) +
                       "\n");
    ASSERT_EQ(prompt->calls().size(), 1);
    EXPECT_TRUE(prompt->texts()[0].startsWith(QStringLiteral("Erros ao transmitir NFCe's. Foi criado um arquivo  de log")));

    EXPECT_TRUE(numero("select count(*) from venda where ven_001 = 15 and nfce_contingencia_enviada") == 1);
    EXPECT_FALSE(QFile::exists(t(arquivo("NFCeContingencia", chave))));
    EXPECT_TRUE(contem(ler(arquivo("NFCeVenda", chave)), "<cStat>100</cStat>"));
    EXPECT_EQ(gerador.Estado(15, 1), EstadoEmissao::Autorizada);
    danfce->clear();
    ASSERT_TRUE(gerador.Imprimir(15, 1, false, {}));
    // The reprint has to read the authorised folder now, since the resend removed the contingency
    // file.
    EXPECT_EQ(*danfce, std::vector<std::string>{"ImprimirDANFE(" + chave.toStdString() + ")"});
}

TEST_F(EmissaoNFCe, AnOfflineIssueAfterAPendingAttemptKeepsItsNumberAndItsResendFindsTheEarlierKey)
{
    venda(19);
    autoridade.proxima = EmissaoNFCe::Autoridade::Proxima::PerdeResposta;
    autoridade.consultaSemResposta = true;
    GerarNFCe gerador;
    EXPECT_NE(falhaDe([&] { gerador.Autorizar(19, 1, false); }), "(nada levantado)");
    // Kept for the end of the test: this is the key the authority authorised, though the program
    // has not learned so yet.
    const QString online = texto("select chave from nfce_emissao where id_venda = 19");
    autoridade.consultaSemResposta = false;

    ASSERT_TRUE(gerador.Autorizar(19, 1, true)) << gerador.mensagem.toStdString();
    EXPECT_EQ(inteiro("select numero from nfce_emissao where id_venda = 19"), 1);
    const QString offline = chaveDa(19);
    // The number is the same but the type of emission is part of the access key, so the offline
    // document has another key.
    EXPECT_NE(offline, online);

    // The authority holds number 1 under the online key, so sending the offline document would
    // give 539, not an authorisation. The sale can only be settled by finding the earlier key.
    ASSERT_TRUE(gerador.TransmitirContingencia(19, 1)) << gerador.mensagem.toStdString();
    EXPECT_EQ(chaveDa(19), online) << "the key the authority holds";
    EXPECT_EQ(texto("select chave from nfce_emissao where id_venda = 19"), online);
    // The offline document was replaced by the authorised one, and a file left here would look
    // like one still waiting to be sent.
    EXPECT_FALSE(QFile::exists(t(arquivo("NFCeContingencia", offline))));
}

TEST(EstadoEnvioSefaz, TwentyFourHoursOrMoreIsTooLate)
{
    testConnection();
    struct Caso {
        const char* argumentos;
        int estado;
    };
    // The arguments are the sale's situation, document type, contingency flag, sent flag and time.
    // Situation 2 gives 5 even with a resend outstanding, and a document already sent gives 2
    // whatever its age. The limit is sharp: 23 h 59 min can still be sent (3), exactly 24 h cannot
    // (4). PostgreSQL holds localtimestamp fixed within a statement, so the 24 h case does not
    // drift.
    for (const Caso& c : {Caso{"2, 'NFCE', true, false, localtimestamp", 5}, Caso{"1, 'ECF', false, false, null", 1},
                          Caso{"1, 'SAT', false, false, null", 2}, Caso{"1, 'NFCE', false, false, localtimestamp", 2},
                          Caso{"1, 'NFCE', true, true, localtimestamp - interval '40 hours'", 2},
                          Caso{"1, 'NFCE', true, false, localtimestamp - interval '23 hours 59 minutes'", 3},
                          Caso{"1, 'NFCE', true, false, localtimestamp - interval '24 hours'", 4},
                          Caso{"1, 'NFCE', true, false, localtimestamp - interval '30 hours'", 4}}) {
        SCOPED_TRACE(c.argumentos);
        EXPECT_EQ(inteiro(QStringLiteral("select fn_status_envio_sefaz(%1)").arg(QLatin1String(c.argumentos))), c.estado);
    }
}

TEST(NumeroNFCe, TwoConnectionsAtOnceTakeDistinctNumbers)
{
    testConnection();
    empresasLimpas();
    execSql(QStringLiteral("update empresas set numero_nfce = 40 where emp_001 = 1;"
                           "insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'P', 1), (2, 1, 'P', 1);"));
    std::vector<int> numeros(2);
    auto terminal = [&](int venda) {
        // Each thread opens its own connection: the numbering has to hold between database
        // sessions, as between two terminals, and not just within one.
        db::Connection conexao;
        conexao.open(testDatabaseSettings());
        const auto r = issuing::RegistraTentativa(conexao, venda, 1, 1, false, [&](int numero) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both inside at once
            // A stand-alone key made by padding the number to 44 digits, so different numbers also
            // give different keys.
            return issuing::DocumentoNumerado{QStringLiteral("%1").arg(numero, 44, 10, QLatin1Char('0')),
                                              QDateTime(QDate(2026, 1, 31), QTime(12, 0))};
        });
        // Each thread writes only its own element, sale 1 to position 0 and sale 2 to position 1,
        // so no lock is needed; the vector is read after both joins.
        numeros[venda - 1] = r.numero;
    };
    std::thread a(terminal, 1);
    std::thread b(terminal, 2);
    a.join();
    b.join();
    // Either thread may come first, so only the set of numbers is checked: the two after 40, with
    // neither repeated nor skipped.
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<int>{41, 42}));
}

TEST(PerfilNFCe, WaitsCopiesAndTheContingencyJustificationFromTheSettings)
{
    TempTerminal terminal;
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    struct Espera {
        const char* texto;
        int ms;
    };
    // A small number is read as seconds and a large one as milliseconds: 3 gives 3000, 2500 stays
    // 2500. Empty or non-numeric text falls back to one second.
    for (const Espera& e : {Espera{"3", 3000}, Espera{"2500", 2500}, Espera{"", 1000}, Espera{"abc", 1000}})
        EXPECT_EQ(issuing::MilissegundosDeEspera(QLatin1String(e.texto)), e.ms) << e.texto;

    GravaIntegerConfig(QStringLiteral("EDNFCENUMEROVIAS"), 0, arquivo);
    // These 12 characters are under the 15 the NF-e layout requires of a justification, so the
    // standard text is expected; the 29 characters set further down are kept.
    GravaStringConfig(QStringLiteral("EDNFCEJUSTIFICATIVACONTINGENCIA"), QStringLiteral("Sem internet"), arquivo);
    GravaStringConfig(QStringLiteral("EDNFCEAGUARDAR"), QStringLiteral("3"), arquivo);
    issuing::PerfilNFCe p = issuing::LerPerfilNFCe();
    // Zero copies is raised to one, so a setting left at 0 does not stop the printing.
    EXPECT_EQ(p.numero_vias_impressao, 1);
    EXPECT_EQ(p.justificativa_contingencia, QStringLiteral("Problemas com a conexão de internet"));
    EXPECT_EQ(p.aguardarMs, 3000);
    // Neither the interval nor the number of attempts was set in this test, so these two are the
    // defaults.
    EXPECT_EQ(p.intervaloMs, 1000);
    EXPECT_EQ(p.tentativas, 5);

    GravaIntegerConfig(QStringLiteral("EDNFCENUMEROVIAS"), 2, arquivo);
    GravaStringConfig(QStringLiteral("EDNFCEJUSTIFICATIVACONTINGENCIA"), QStringLiteral("Queda do provedor de internet"),
                      arquivo);
    // The profile is a copy of the settings at the time of reading; a change to the file shows
    // only after reading it again.
    p = issuing::LerPerfilNFCe();
    EXPECT_EQ(p.numero_vias_impressao, 2);
    EXPECT_EQ(p.justificativa_contingencia, QStringLiteral("Queda do provedor de internet"));
}

}  // namespace
}  // namespace qvx::test
