// The in-process SAT adapter on the fake device library (and once through the fake
// Integrador): the checks of a sale request before anything reaches the device, the date
// check, the replies and their files, the serial fetched once per process, the cancellation
// of a sale of the month before, and the secrets kept out of both logs.

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "amostras_cfe.h"
#include "fakeintegrador/fake_integrador_de_pastas.h"
#include "fakesat/fakesat.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/issuing/comunicador.h"
#include "fiscal/issuing/const_sat.h"
#include "platform/environment.h"
#include "shell/settings/settings_store.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"

namespace qvx::issuing {
namespace {

// Drives TNotaFiscal::Transmitir from end to end and checks three things after a call: the Json it
// returns, the calls the fake device recorded and the files left under the terminal's folder. The
// fixture AdaptadorSat writes the settings, freezes the clock and answers status queries; a test
// queues its device replies first and then transmits, since the call consumes them. The remembered
// serial, the loaded settings and the clock belong to the process and not to a test, so SetUp puts
// them in a known state and TearDown releases the clock.
const QString kCodigoAtivacao = QStringLiteral("Ativ#8812");
const QString kChaveWifi = QStringLiteral("Wifi#7713");
const QString kSenhaPPPoE = QStringLiteral("Pppoe#5514");
const QString kSenhaProxy = QStringLiteral("Proxy#3315");

// The device's status with its clock at `quando` ("yyyymmddhhnnss").
std::string status(const std::string& quando)
{
    // The order of the fields matters: the serial is the sixth and `quando` the eighteenth. The
    // fake puts the number of the current session in place of {sessao}, as the short reply test
    // shows by finding that number in the message.
    return "{sessao}|10000|Resposta com Sucesso|||900004019|DHCP|10.0.0.5|00:11:22:33:44:55|255.255.255.0|"
           "10.0.0.1|8.8.8.8|8.8.4.4|CONECTADO|ALTO|4 GB|1 MB|" +
           quando + "|01.02.03|0.07|000001|" + test::kChave1 + "|" + test::kChave1 +
           "|20240115090000|20240115090000|20230101000000|20280101000000|0";
}

std::string vendaAutorizada()
{
    // The sale's XML travels as Base64 and the key carries the prefix CFe. The adapter's reply is
    // expected to hold the decoded XML and the bare key, and the text 06000 as the number 6000.
    return "{sessao}|06000|0000|Emitido com sucesso + conteudo notas.|||" +
           EncodeBase64(test::fixture("cfe_completo_007.xml")) + "|20240115143015|CFe" + test::kChave1 +
           "|1.00||QRCODE";
}

std::string cancelamentoRealizado()
{
    // The key here is that of the cancellation, which differs from the sale's. The reply's Chave
    // takes this one, while the file kept is named after the sale.
    return "{sessao}|07000|0000|Cupom cancelado com sucesso + conteudo CF-e-SAT cancelado.|||" +
           EncodeBase64(test::fixture("canc_completo_007.xml")) + "|20240201000100|CFe" + test::kChaveCanc +
           "|1.00||QRCODE";
}

Json pedidoVenda()
{
    Json produto;
    produto["Prod_Codigo"] = "1";
    produto["Prod_Descricao"] = "REFRIGERANTE LATA";
    produto["Prod_NCM"] = "22021000";
    produto["Prod_CFOP"] = "5102";
    produto["Prod_Unidade"] = "UN";
    produto["Prod_Quantidade"] = 2.0;
    produto["Prod_Unitario"] = 4.5;
    produto["Prod_ArredTrunc"] = "A";
    produto["ICMS_Origem"] = "0";
    produto["ICMS_CSTCSOSN"] = "102";
    produto["PIS_CST"] = "49";
    produto["COFINS_CST"] = "49";
    // Left empty on purpose of the baseline: the sale still goes through, so an empty text here is
    // not refused the way a missing mandatory field is.
    produto["codigo_anp"] = "";
    Json pagamento;
    pagamento["formaPagto"] = 1;
    pagamento["valor"] = 10.0;
    pagamento["admCartao"] = 999;

    Json pedido;
    pedido["NumeroCaixa"] = 1;
    pedido["Ambiente"] = "P";
    // The punctuation is dropped on the way to the device: the sale data is expected to hold
    // 08723218000186.
    pedido["Emit_CNPJ"] = "08.723.218/0001-86";
    pedido["Emit_InscEst"] = "562.377.111.111";
    pedido["Emit_RegTrib"] = 1;
    pedido["totCFe"] = 9.0;
    pedido["SecProdutos"] = Json::array({produto});
    pedido["SecFormasPagtos"] = Json::array({pagamento});
    return pedido;
}

// Gives a test its own terminal folder, prompt and fake device, with settings saved and loaded
// before the first call. By default computer and device agree on the day, so the date check passes
// unless a test moves one of the two clocks.
class AdaptadorSat : public ::testing::Test {
protected:
    void SetUp() override
    {
        const_sat::iniciarModulo();
        gravaSat();
        // The serial outlives a test. Were it kept, the first sale of a later test would skip the
        // serial query and the counts of status calls would depend on the order of the tests.
        const_sat::NUM_SERIE_EQUIP.clear();
        // Five seconds ahead of dataSat_ but on the same day, which the date check accepts.
        noRelogio(QDateTime(QDate(2024, 1, 15), QTime(14, 30)));
        // The lambda reads dataSat_ at the time of the query, so a test moves the device's clock
        // by assigning the field, with no need to register the reply again.
        fake_.Gerar("ConsultarStatusOperacional", [this](const std::string&) { return status(dataSat_); });
    }
    void TearDown() override { environment::resetClock(); }

    // Saves a full SAT configuration and loads it into the module. `mais` runs after the defaults
    // and before the save, so what it sets wins; the MFE test uses it to turn type 0 into 1.
    void gravaSat(const std::function<void(settings::SettingsStore&)>& mais = {}) const
    {
        settings::SettingsStore store(terminal_.path(QStringLiteral("CONF/CONFIGURACAO.XML")));
        store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(test::CaminhoFakeSat()));
        store.setText(QStringLiteral("EDSATCODATIVACAO"), kCodigoAtivacao);
        store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(test::kSignAC));
        store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
        store.setText(QStringLiteral("EDSATREDECODIGO"), kChaveWifi);
        store.setText(QStringLiteral("EDSATREDESENHA"), kSenhaPPPoE);
        store.setText(QStringLiteral("EDSATREDEPROXYSENHA"), kSenhaProxy);
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
        if (mais)
            mais(store);
        store.save();
        // Has to follow save(): the values just set are on file only from that point on.
        const_sat::lerDadosConfig();
    }
    static void noRelogio(const QDateTime& quando)
    {
        // The moment is captured by value, so time stands still until the next call and file names
        // and log stamps can be compared exactly.
        environment::setClock([quando] { return quando; });
    }
    // Picks the recorded calls of one function, in the order they were made. A record starts with
    // the function's name and a bar.
    std::vector<std::string> chamadas(const std::string& funcao) const
    {
        std::vector<std::string> r;
        // The bar is part of the prefix so that a name which merely begins another one does not
        // match: "Consultar|" would not pick "ConsultarStatusOperacional|...".
        for (const std::string& c : fake_.Chamadas())
            if (c.starts_with(funcao + "|"))
                r.push_back(c);
        return r;
    }
    QString arquivo(const char* relativo) const { return terminal_.path(QString::fromLatin1(relativo)); }
    // Every file the adapter and the component logged, joined.
    QByteArray logs() const
    {
        QByteArray tudo;
        QDirIterator it(arquivo("Log"), QDir::Files, QDirIterator::Subdirectories);
        // The order of the files is not fixed, so the result serves for searching and not for
        // comparing. With no log folder it is empty, which is why a test for absence must first
        // prove that something was logged.
        while (it.hasNext())
            tudo += test::readFile(it.next());
        return tudo;
    }

    // Declared first and therefore destroyed last, so the folder outlives the prompt and the fake.
    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::FakeSat fake_;
    std::string dataSat_ = "20240115142955";
};

TEST(PedidoSat, AmbienteIsProductionOnlyForCapitalP)
{
    struct Caso {
        Json pedido;
        TpcnTipoAmbiente esperado;
    };
    // Anything but the exact "P" falls to homologation: the small letter, a null and a missing
    // field, and neither of the last two may throw.
    for (const Caso& c : {Caso{{{"Ambiente", "P"}}, taProducao}, Caso{{{"Ambiente", "p"}}, taHomologacao},
                          Caso{{{"Ambiente", nullptr}}, taHomologacao}, Caso{Json::object(), taHomologacao}}) {
        SCOPED_TRACE(c.pedido.dump());
        EXPECT_EQ(AmbientePedido(c.pedido), c.esperado);
    }
}

// Each case spoils one valid request and expects its exact message. The sends are counted once,
// after the loop, so a single case that slipped through to the device would fail the test.
TEST_F(AdaptadorSat, SaleRequestChecksRefuseBeforeAnythingIsSent)
{
    struct Caso {
        std::string nome;
        std::function<void(Json&)> muda;
        std::string mensagem;
    };
    std::vector<Caso> casos;
    const auto branco = [](const std::string& chave) {
        return "Campo Obrigatório com valor em branco [" + chave + "].";
    };
    // Missing and null are separate cases with the same message, ten in all for these five fields.
    // The lambdas capture `chave` by value because they run after this loop has ended.
    for (const char* chave : {"NumeroCaixa", "Emit_CNPJ", "Emit_InscEst", "Emit_RegTrib", "totCFe"}) {
        casos.push_back({std::string(chave) + " ausente", [=](Json& p) { p.erase(chave); }, branco(chave)});
        casos.push_back({std::string(chave) + " null", [=](Json& p) { p[chave] = nullptr; }, branco(chave)});
    }
    for (const char* chave : {"Prod_Codigo", "Prod_Descricao", "Prod_NCM", "Prod_CFOP", "Prod_Unidade",
                              "Prod_Quantidade", "Prod_Unitario", "Prod_ArredTrunc", "ICMS_Origem", "ICMS_CSTCSOSN",
                              "PIS_CST", "COFINS_CST"}) {
        casos.push_back({std::string(chave) + " ausente", [=](Json& p) { p["SecProdutos"][0].erase(chave); },
                         branco(chave)});
        casos.push_back({std::string(chave) + " null", [=](Json& p) { p["SecProdutos"][0][chave] = nullptr; },
                         branco(chave)});
    }
    casos.push_back({"formaPagto null", [](Json& p) { p["SecFormasPagtos"][0]["formaPagto"] = nullptr; },
                     branco("formaPagto")});
    // The message names this field "valor - FormaPagto" and not by its bare key, unlike the other
    // mandatory fields.
    casos.push_back({"valor ausente", [](Json& p) { p["SecFormasPagtos"][0].erase("valor"); },
                     branco("valor - FormaPagto")});
    // The four-letter text "null" counts as blank, just like a Json null.
    casos.push_back({"texto null", [](Json& p) { p["Emit_CNPJ"] = "null"; }, branco("Emit_CNPJ")});
    // 4 and 0 lie on either side of the regimes 1, 2 and 3, which other sales in these tests send
    // with success.
    casos.push_back({"regime 4", [](Json& p) { p["Emit_RegTrib"] = 4; }, "Regime Tributário não cadastrado [4]."});
    casos.push_back({"regime 0", [](Json& p) { p["Emit_RegTrib"] = 0; }, "Regime Tributário não cadastrado [0]."});
    casos.push_back({"PIS 19", [](Json& p) { p["SecProdutos"][0]["PIS_CST"] = "19"; },
                     "PIS CST do Produto não cadastrado [19]."});
    casos.push_back({"COFINS 9", [](Json& p) { p["SecProdutos"][0]["COFINS_CST"] = "9"; },
                     "COFINS CST do Produto não cadastrado [9]."});
    // The code is case sensitive: the baseline's capital A passes.
    casos.push_back({"arredondamento a", [](Json& p) { p["SecProdutos"][0]["Prod_ArredTrunc"] = "a"; },
                     "Indice de Arredondamento/Truncamento não cadastrado [a]."});
    casos.push_back({"origem 9", [](Json& p) { p["SecProdutos"][0]["ICMS_Origem"] = "9"; },
                     "Origem do Produto não cadastrado [9]."});
    casos.push_back({"CST 99", [](Json& p) { p["SecProdutos"][0]["ICMS_CSTCSOSN"] = "99"; },
                     "CST/CSOSN do Produto não cadastrado [99]."});
    casos.push_back({"forma 11", [](Json& p) { p["SecFormasPagtos"][0]["formaPagto"] = 11; },
                     "Forma de Pagamento não cadastrado [11]."});
    // A missing section has a message of its own, apart from the blank field one.
    casos.push_back({"sem produtos", [](Json& p) { p.erase("SecProdutos"); }, "Não foi encontrado os produtos."});
    casos.push_back({"sem pagamentos", [](Json& p) { p.erase("SecFormasPagtos"); },
                     "Não foi encontrado as formas de pagamento."});
    // the items are read before the payments are looked for
    casos.push_back({"sem pagamentos e item errado",
                     [](Json& p) {
                         p.erase("SecFormasPagtos");
                         p["SecProdutos"][0]["PIS_CST"] = "19";
                     },
                     "PIS CST do Produto não cadastrado [19]."});

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Json pedido = pedidoVenda();
        c.muda(pedido);
        const Json r = TNotaFiscal::Transmitir(opAutorizar, pedido);
        EXPECT_EQ(r.value("mensagem", ""), c.mensagem);
        // A null code marks a request that was refused before being sent; a reply from the device
        // gives a number here, even when it refuses the sale.
        EXPECT_TRUE(r["codigoDeRetorno"].is_null());
        EXPECT_TRUE(r["Chave"].is_null());
        EXPECT_EQ(r["tipo_fiscal"], "SAT");
    }
    EXPECT_TRUE(chamadas("EnviarDadosVenda").empty());
}

// The device refuses each sale on purpose: the interest is in the data it was handed, which the
// fake records whatever the answer is.
TEST_F(AdaptadorSat, AcceptedCodesReachTheDeviceAsThemselves)
{
    struct Caso {
        std::string nome;
        std::function<void(Json&)> muda;
        std::string trecho;  // of the sale data sent
    };
    // The baseline has 49 for PIS and COFINS and 102 for ICMS, so a fragment with 62, 74 or 20 can
    // come only from the changed field. The last case also shows cash register 1 written with
    // three digits, 001.
    const std::vector<Caso> casos = {
        {"regime 2 como Simples", [](Json& p) { p["Emit_RegTrib"] = 2; }, "<CNPJ>08723218000186</CNPJ>"},
        {"PIS 62", [](Json& p) { p["SecProdutos"][0]["PIS_CST"] = "62"; }, "<PISOutr><CST>62</CST>"},
        {"PIS 74", [](Json& p) { p["SecProdutos"][0]["PIS_CST"] = "74"; }, "<CST>74</CST>"},
        {"CST 20 no regime normal",
         [](Json& p) {
             // Code 20 is paired with regime 3, so both fields change together; the baseline's
             // regime 1 goes with code 102.
             p["Emit_RegTrib"] = 3;
             p["SecProdutos"][0]["ICMS_CSTCSOSN"] = "20";
         },
         "<CST>20</CST>"},
        {"Ambiente ausente", [](Json& p) { p.erase("Ambiente"); }, "<numeroCaixa>001</numeroCaixa>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the calls of the case before, so that the count of one send below holds for each
        // case; the status reply is then registered again, as the date check needs it.
        fake_.Limpar();
        fake_.Gerar("ConsultarStatusOperacional", [this](const std::string&) { return status(dataSat_); });
        fake_.Responder("EnviarDadosVenda", "{sessao}|06001|1999|Recusado||");
        Json pedido = pedidoVenda();
        c.muda(pedido);
        const Json r = TNotaFiscal::Transmitir(opAutorizar, pedido);
        EXPECT_EQ(r["codigoDeRetorno"], 6001) << r.dump();
        const auto envios = chamadas("EnviarDadosVenda");
        // Stops here if nothing was sent, since envios[0] would then read past the end.
        ASSERT_EQ(envios.size(), 1u);
        EXPECT_NE(envios[0].find(c.trecho), std::string::npos) << envios[0];
    }
}

TEST_F(AdaptadorSat, AuthorisedSaleIsKeptInTheDevicesMonthAndTheSerialIsFetchedOnce)
{
    fake_.Responder("EnviarDadosVenda", vendaAutorizada());
    fake_.Responder("EnviarDadosVenda", vendaAutorizada());
    const Json primeira = TNotaFiscal::Transmitir(opAutorizar, pedidoVenda());
    // The first sale asks for the status twice, for the date check and for the serial. The second
    // asks once, as the serial is remembered, which makes 2 + 1 = 3.
    EXPECT_EQ(chamadas("ConsultarStatusOperacional").size(), 2u);
    const Json segunda = TNotaFiscal::Transmitir(opAutorizar, pedidoVenda());
    EXPECT_EQ(chamadas("ConsultarStatusOperacional").size(), 3u);

    std::vector<std::string> chaves;
    for (const auto& [chave, valor] : primeira.items())
        chaves.push_back(chave);
    // Compares the order of the keys as well as their names, so a key added or moved in the reply
    // fails here.
    EXPECT_EQ(chaves, (std::vector<std::string>{"tipo_fiscal", "numeroSessao", "codigoDeRetorno", "mensagem",
                                                 "serieSAT", "XML", "Chave"}));
    EXPECT_EQ(primeira["codigoDeRetorno"], 6000);
    EXPECT_EQ(primeira["mensagem"], "Emitido com sucesso + conteudo notas.");
    EXPECT_EQ(primeira["serieSAT"], "900004019");
    EXPECT_EQ(primeira["Chave"], test::kChave1);
    EXPECT_EQ(segunda["serieSAT"], "900004019");
    // The sale of 15 January 2024 goes to the folder 2024/01, and its file is named by the key
    // with the prefix CFe.
    const QString salvo = arquivo("CFeVenda/2024/01/CFe") + QString::fromLatin1(test::kChave1) + QStringLiteral(".xml");
    EXPECT_EQ(test::readFile(salvo).toStdString(), primeira["XML"].get<std::string>());
    EXPECT_NE(primeira["XML"].get<std::string>().find("<nCFe>000001</nCFe>"), std::string::npos);

    // the activation code went to the device only, through the component's request event
    EXPECT_NE(chamadas("EnviarDadosVenda").at(0).find("|Ativ#8812|"), std::string::npos);
    const QByteArray log = test::readFile(arquivo("Log/SAT/ServerSAT_15012024.log"));
    EXPECT_TRUE(log.contains("Comunicador                   Transmitir\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("15/01/2024 1424:30:00  Comunicador")) << log.toStdString();
    EXPECT_TRUE(log.contains("autorizarSAT   Número Equipamento: 900004019"));
}

TEST_F(AdaptadorSat, ComputerDayBehindTheDeviceStopsEveryOperationBeforeTheDevice)
{
    // One minute before midnight on the 14th, while the device is already on the 15th: a
    // difference of less than a day is still refused when the dates differ.
    noRelogio(QDateTime(QDate(2024, 1, 14), QTime(23, 59)));
    Json cancelamento = {{"ChaveAut", std::string("CFe") + test::kChave1},
                         {"DataHoraEmissao", "15/01/2024 14:30:15"},
                         {"NumeroCaixa", 1}};
    // The two blanks after "diferente" belong to the message and must stay.
    const std::string esperado = "A data do computador (14/01/2024) é diferente  da data do SAT (15/01/2024)";
    EXPECT_EQ(TNotaFiscal::Transmitir(opAutorizar, pedidoVenda())["mensagem"], esperado);
    EXPECT_EQ(TNotaFiscal::Transmitir(opCancelar, cancelamento)["mensagem"], esperado);
    EXPECT_EQ(TNotaFiscal::Transmitir(opConsultar, {{"numSessao", 12}})["mensagem"], esperado);
    // The status query does reach the device, as its date comes from there; what must be absent is
    // the operation itself.
    EXPECT_TRUE(chamadas("EnviarDadosVenda").empty());
    EXPECT_TRUE(chamadas("CancelarUltimaVenda").empty());
    EXPECT_TRUE(chamadas("ConsultarNumeroSessao").empty());
}

TEST_F(AdaptadorSat, ShortDeviceReplyIsTheMessageAndTheRefusedSaleIsKeptAside)
{
    fake_.Responder("EnviarDadosVenda", "{sessao}|06098|");
    const Json r = TNotaFiscal::Transmitir(opAutorizar, pedidoVenda());
    const int sessao = r["numeroSessao"].get<int>();
    EXPECT_EQ(r["codigoDeRetorno"], 6098);
    // The reply splits into the session, 06098 and an empty last field. Each is followed by CR LF,
    // hence the two line ends at the close.
    EXPECT_EQ(r["mensagem"], std::to_string(sessao) + "\r\n06098\r\n\r\n");
    // Empty and not null: the device was reached but gave no key. A request refused by the checks
    // has null here.
    EXPECT_EQ(r["Chave"], "");
    const QByteArray recusada = test::readFile(arquivo("Log/LogQvx/CFe_autorizacao.xml"));
    EXPECT_TRUE(recusada.contains("<cProd>1</cProd>")) << recusada.toStdString();
    EXPECT_EQ(recusada.toStdString(), r["XML"].get<std::string>());
    // every field of the reply on its own line
    EXPECT_TRUE(test::readFile(arquivo("Log/SAT/ServerSAT_15012024.log"))
                    .contains(QByteArray("Comunicador        Retorno Ext") + QByteArray::number(sessao) + "\n06098\n"));
}

TEST_F(AdaptadorSat, CancellationAfterMidnightOfANewMonthFindsTheSaleInItsOwnMonth)
{
    // A real sale first, because the cancellation needs the file this one leaves in the January
    // folder.
    fake_.Responder("EnviarDadosVenda", vendaAutorizada());
    ASSERT_EQ(TNotaFiscal::Transmitir(opAutorizar, pedidoVenda())["codigoDeRetorno"], 6000);

    // Both clocks move to 1 February together; moving one alone would trip the date check. With
    // both in February, the sale's January folder cannot come from the current date.
    noRelogio(QDateTime(QDate(2024, 2, 1), QTime(0, 1)));
    dataSat_ = "20240201000100";
    fake_.Responder("CancelarUltimaVenda", cancelamentoRealizado());
    const Json r = TNotaFiscal::Transmitir(opCancelar, {{"Ambiente", "P"},
                                                        {"ChaveAut", test::kChave1},
                                                        {"DataHoraEmissao", "15/01/2024 14:30:15"},
                                                        {"NumeroCaixa", 1},
                                                        {"Emit_CNPJ", "08723218000186"}});
    std::vector<std::string> chaves;
    for (const auto& [chave, valor] : r.items())
        chaves.push_back(chave);
    EXPECT_EQ(chaves, (std::vector<std::string>{"tipo_fiscal", "numeroSessao", "codigoDeRetorno", "mensagem",
                                                 "serieSAT", "XML", "XML_Aut", "Chave"}));
    EXPECT_EQ(r["codigoDeRetorno"], 7000) << r.dump();
    EXPECT_EQ(r["Chave"], test::kChaveCanc);
    // XML_Aut is the sale's XML as kept on file, and XML the cancellation's from the device's
    // reply.
    EXPECT_EQ(r["XML_Aut"], test::fixture("cfe_completo_007.xml"));
    EXPECT_EQ(r["XML"], test::fixture("canc_completo_007.xml"));
    // Filed under the month of the cancellation, but named by the key of the sale.
    EXPECT_TRUE(QFileInfo::exists(arquivo("CFeCanc/2024/02/CANC_CFe") + QString::fromLatin1(test::kChave1) +
                                  QStringLiteral(".xml")));
    const auto cancelamentos = chamadas("CancelarUltimaVenda");
    ASSERT_EQ(cancelamentos.size(), 1u);
    // The request gave the bare key and the device gets it with CFe in front. The bars on both
    // sides prove that the prefix is there just once.
    EXPECT_NE(cancelamentos[0].find(std::string("|CFe") + test::kChave1 + "|"), std::string::npos);
    EXPECT_NE(cancelamentos[0].find("<signAC>SGR-SAT"), std::string::npos);
}

TEST_F(AdaptadorSat, RefusedCancellationIsKeptAsSentAndAMissingSaleFileIsAnError)
{
    fake_.Responder("CancelarUltimaVenda", "{sessao}|07007|1999|Cancelamento recusado||");
    const Json pedido = {{"ChaveAut", test::kChave1}, {"DataHoraEmissao", "15/01/2024 14:30:15"}, {"NumeroCaixa", 1}};
    const Json recusado = TNotaFiscal::Transmitir(opCancelar, pedido);
    EXPECT_EQ(recusado["codigoDeRetorno"], 7007);
    EXPECT_EQ(recusado["XML"], "");
    EXPECT_TRUE(QFileInfo::exists(arquivo("Log/LogQvx/CFe") + QString::fromLatin1(test::kChave1) +
                                  QStringLiteral("_cancelamento.xml")));

    // the device cancelled, but this terminal never kept the sale's file
    fake_.Responder("CancelarUltimaVenda", cancelamentoRealizado());
    // The null code does not mean that the device did nothing: it had already answered 07000, and
    // the error comes from the missing sale file.
    const Json semArquivo = TNotaFiscal::Transmitir(opCancelar, pedido);
    EXPECT_TRUE(semArquivo["codigoDeRetorno"].is_null());
    EXPECT_FALSE(semArquivo["mensagem"].get<std::string>().empty());
}

TEST_F(AdaptadorSat, NoSecretReachesEitherLog)
{
    fake_.Responder("EnviarDadosVenda", vendaAutorizada());
    TNotaFiscal::Transmitir(opAutorizar, pedidoVenda());
    fake_.Responder("CancelarUltimaVenda", cancelamentoRealizado());
    TNotaFiscal::Transmitir(opCancelar,
                            {{"ChaveAut", test::kChave1}, {"DataHoraEmissao", "15/01/2024 14:30:15"}, {"NumeroCaixa", 1}});
    fake_.Responder("ConsultarNumeroSessao", "{sessao}|11003|Sessão não existe||");
    TNotaFiscal::Transmitir(opConsultar, {{"numSessao", 77}});

    const QByteArray tudo = logs();
    // Guards the search below, which would pass on empty logs without proving a thing.
    ASSERT_TRUE(tudo.contains("LogQvx") || tudo.contains("NumeroSessao")) << "nenhum log gravado";
    for (const QString& segredo : {kCodigoAtivacao, kChaveWifi, kSenhaPPPoE, kSenhaProxy})
        EXPECT_FALSE(tudo.contains(segredo.toUtf8())) << segredo.toStdString();
    // Shows that the query got as far as the device, so its logging was covered by the search as
    // well.
    EXPECT_EQ(chamadas("ConsultarNumeroSessao").size(), 1u);
}

TEST_F(AdaptadorSat, MfeSaleTravelsThroughTheIntegradorAndIsKeptUnderItsFolders)
{
    QTemporaryDir pastas;
    const QString entrada = pastas.filePath(QStringLiteral("entrada/"));
    const QString saida = pastas.filePath(QStringLiteral("saida/"));
    QDir().mkpath(entrada);
    QDir().mkpath(saida);
    // Saves and loads the settings a second time; the type set here replaces the 0 that gravaSat
    // writes first.
    gravaSat([&](settings::SettingsStore& store) {
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 1);
        store.setText(QStringLiteral("EDMFEINPUT"), entrada);
        store.setText(QStringLiteral("EDMFEOUTPUT"), saida);
        store.setNumber(QStringLiteral("EDMFETIMEOUT"), 30);
    });
    // Built once both folders exist, and declared after `pastas` so that it is destroyed before
    // they are removed.
    test::FakeIntegradorDePastas integrador(entrada.toStdString(), saida.toStdString());
    // Two status replies and one sale, matching the calls of a first sale in the order checked
    // below.
    integrador.Responder("ConsultarStatusOperacional", status(dataSat_));
    integrador.Responder("ConsultarStatusOperacional", status(dataSat_));
    integrador.Responder("EnviarDadosVenda", vendaAutorizada());

    const Json r = TNotaFiscal::Transmitir(opAutorizar, pedidoVenda());
    EXPECT_EQ(r["tipo_fiscal"], "MFE");
    EXPECT_EQ(r["codigoDeRetorno"], 6000) << r.dump();
    EXPECT_TRUE(QFileInfo::exists(arquivo("MFE/MFEVenda/2024/01/CFe") + QString::fromLatin1(test::kChave1) +
                                  QStringLiteral(".xml")));
    EXPECT_TRUE(QFileInfo::exists(arquivo("Log/MFE/ServerSAT_15012024.log")));
    std::vector<std::string> metodos;
    for (const auto& pedido : integrador.Pedidos())
        metodos.push_back(pedido.metodo);
    EXPECT_EQ(metodos, (std::vector<std::string>{"ConsultarStatusOperacional", "ConsultarStatusOperacional",
                                                  "EnviarDadosVenda"}));
    // With type 1 the device library stays untouched, so the whole sale went through the folders.
    EXPECT_TRUE(fake_.Chamadas().empty());
    EXPECT_FALSE(logs().contains(kCodigoAtivacao.toUtf8()));
}

}  // namespace
}  // namespace qvx::issuing
