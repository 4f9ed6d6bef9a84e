// A key once sent belongs to its sale, through the table's and the point of sale's closings
// against the loopback authority: the send's answer lost while the query lags behind the
// authority (217 twice, three times) ends on that first document, never a second one under
// another number; an answer that says the number is taken without naming the key, or naming
// another key as a duplicate, keeps the number out of use and issues the sale under the next
// one, said so. Each ends with exactly one authorised NFC-e for the sale, no number of the
// sale's listed for voiding, and a Portuguese message wherever the sale must wait.

#include "fechamentos_nfce.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <regex>

#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "restaurant/entrega/entrega_fechamento.h"
#include "platform/valor_produto.h"
#include "restaurant/toque/insercao_touch.h"
#include "sales/servicos_restaurante.h"
#include "shell/postings/preco_item.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

// How the authority's answer to the next send is changed on its way back.
enum class Resposta {
    Verdadeira,
    Perdida,       // judged (and authorised) there, the gateway answers 502
    SemChave,      // a 539 whose text names no key
    ComoDuplicada  // a 539 told as 204, naming the other key
};

class ChaveEnviada : public FechamentosNFCe {
protected:
    void SetUp() override
    {
        FechamentosNFCe::SetUp();
        if (!IsSkipped())
            comRoteiro([this](const TlsTestServer::Request& pedido) { return responde(pedido); });
    }

    std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
    {
        const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
        const bool consulta = pedido.body.find("<consSitNFe") != std::string::npos;
        std::lock_guard trava(roteiroMutex_);
        if (foraDoAr_ && (envio || consulta)) {
            // the request arrives whole; the authority may take the document before it fails
            if (envio && foraDoArGuarda_)
                autoridade.responde(pedido);
            return std::pair{503, std::string("Service Unavailable")};
        }
        if (consulta && consultasSem_ > 0) {
            // the authority holds the document, its query not yet
            --consultasSem_;
            return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
        }
        auto resposta = autoridade.responde(pedido);
        if (!envio || !resposta)
            return resposta;
        const Resposta agora = std::exchange(proxima_, Resposta::Verdadeira);
        if (agora == Resposta::Perdida)
            return std::pair{502, std::string("Bad Gateway")};
        if (agora == Resposta::SemChave)
            resposta->second = std::regex_replace(resposta->second, std::regex(" \\[chNFe:[0-9]{44}\\]"), "");
        if (agora == Resposta::ComoDuplicada)
            resposta->second = std::regex_replace(
                std::regex_replace(resposta->second, std::regex("<cStat>539</cStat>"), "<cStat>204</cStat>"),
                std::regex("Duplicidade de NF-e, com diferença na Chave de Acesso"), "Duplicidade de NF-e");
        return resposta;
    }

    void foraDoAr(bool fora, bool guarda = false)
    {
        std::lock_guard trava(roteiroMutex_);
        foraDoAr_ = fora;
        foraDoArGuarda_ = guarda;
    }

    void roteiro(Resposta proxima, int consultasSem)
    {
        std::lock_guard trava(roteiroMutex_);
        proxima_ = proxima;
        consultasSem_ = consultasSem;
    }

    // The authority holds the number under a key that is none of the shop's.
    void numeroDeOutroDocumento(int numero)
    {
        const std::string cnpj = TestPki::instance().cnpj;
        char chave[64];
        std::snprintf(chave, sizeof chave, "352601%s65001%09d1%08d1", cnpj.c_str(), numero, 77777777);
        std::lock_guard trava(autoridade.mutex);
        autoridade.numeracao.registra(chave);
    }

    int autorizadasDaVenda(int venda)
    {
        std::lock_guard trava(autoridade.mutex);
        int n = 0;
        for (const auto& [chave, digest] : autoridade.autorizadas)
            n += chave.substr(25, 9) == texto(QStringLiteral("select lpad(numero_cupom::text, 9, '0') from venda "
                                                             "where ven_001 = %1").arg(venda)).toStdString();
        return n;
    }

    // A delivery of a soft drink of 9.00 and a pizza of 80.00 for a customer, finished as
    // the delivery board does, paid in cash; true when it closed.
    static bool fechaEntrega(int venda)
    {
        pedidoEntrega(venda);
        return finalizaEntrega(venda);
    }
    static void pedidoEntrega(int venda)
    {
        execSql(QStringLiteral(
                    "insert into clientes (cli_001, emp_001, cli_002, cli_003) values (1, 1, 'MARIA SILVA', 'MARIA SILVA')"
                    "  on conflict do nothing;"
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_009) "
                    "  values (%1, 1, 'D', 8, %1, 1, 89);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 2, 1, 9, 9, 4), (1, %1, 2, 1, 1, 80, 80, 4);")
                    .arg(venda));
    }
    static bool finalizaEntrega(int venda)
    {
        const std::optional<restaurante::ResumoEntrega> resumo = restaurante::CarregaResumoEntrega(venda, 1);
        if (!resumo)
            return false;
        restaurante::FinalizacaoEntrega f;
        f.resumo = *resumo;
        fechamento::ParcelasPagamentos p = restaurante::ParcelasDoPlano(venda);
        p.insereParcela(1, QStringLiteral("Dinheiro"), 89, {}, true, false, false);
        f.valores = f.resumo.valores();
        restaurante::CalculaValorPago(f.valores, p);
        f.parcelas = p.linhas();
        f.rota = kRotaNfce;
        // the terminal's offline settings, as the delivery's closing screen reads them
        const auto config = [](const char* chave) {
            return LerBooleanConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), false);
        };
        const bool emContingencia = config("CKNFCEEMITIREMCONTINGENCIA");
        const bool sugere = config("CKNFCESUGERIRCONTINGENCIA");
        const DesfechoFechamentoMesa desfecho =
            restaurante::FinalizaEntrega(f, [&](EmissorFiscal& e, const QString& rota) {
                return restaurante::EmiteDocumentoMesa(e, rota, venda, emContingencia, sugere);
            }).desfecho;
        // a closing left waiting is taken up and concluded first
        return desfecho == DesfechoFechamentoMesa::Encerrada || desfecho == DesfechoFechamentoMesa::EncerradaAntes;
    }

    // Salvador (BA), a state that admits offline NFC-e.
    static void emSalvador()
    {
        execSql(QStringLiteral(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
            "  on conflict do nothing;"
            "update empresas set cid_001 = 2927408, emp_005 = '12345663' where emp_001 = 1;"));
        configura("CBNFCEUF", "BA");
    }

    std::mutex roteiroMutex_;
    Resposta proxima_ = Resposta::Verdadeira;
    int consultasSem_ = 0;
    bool foraDoAr_ = false;
    bool foraDoArGuarda_ = false;
};

struct Caso {
    const char* caso;
    Resposta resposta;
    int consultasSem;      // queries answered 217 while the authority holds the document
    bool numeroOcupado;    // the closing's number is the authority's under another key
    int fechamentosAntes;  // closings that end waiting for the authority before the one that issues
};
constexpr Caso kCasos[] = {
    {"resposta perdida, a consulta 217 duas vezes", Resposta::Perdida, 2, false, 1},
    {"resposta perdida, a consulta 217 três vezes", Resposta::Perdida, 3, false, 1},
    {"539 sem chave", Resposta::SemChave, 0, true, 0},
    {"204 com outra chave", Resposta::ComoDuplicada, 0, true, 0},
};

TEST_F(ChaveEnviada, EachAnswerEndsWithOneDocumentForTheSaleAtTheTableAndThePointOfSale)
{
    emPdv();
    int numero = 0;  // the last number of the series given
    int mesa = 900;
    for (const bool pdv : {false, true}) {
        for (const Caso& c : kCasos) {
            SCOPED_TRACE(std::string(c.caso) + (pdv ? " (PDV)" : " (mesa)"));
            prompt->clear();
            prompt->answer(PromptAnswer::Sim);  // an offline question would be answered yes
            if (c.numeroOcupado)
                numeroDeOutroDocumento(numero + 1);
            roteiro(c.resposta, c.consultasSem);
            const int venda = pdv ? vendaPdv() : ++mesa;
            const auto fecha = [&](bool primeira) {
                if (pdv)
                    return fechaPdv(venda, 89);
                const auto desfecho = fechaMesa(vendaAberta(venda, 'M', {}, primeira)).desfecho;
                return desfecho == DesfechoFechamentoMesa::Encerrada || desfecho == DesfechoFechamentoMesa::EncerradaAntes;
            };
            QString chavePrimeira;
            for (int i = 0; i < c.fechamentosAntes; ++i) {
                EXPECT_FALSE(fecha(i == 0)) << textos();
                EXPECT_NE(textos().find(kTextoAguarda), std::string::npos) << textos();
                EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Pendente);
                chavePrimeira = texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(venda));
                prompt->clear();
            }
            esperas.clear();
            ASSERT_TRUE(fecha(c.fechamentosAntes == 0)) << textos();
            numero += c.numeroOcupado ? 2 : 1;
            EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = %1").arg(venda)), numero);
            if (!chavePrimeira.isEmpty()) {
                EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda)), chavePrimeira)
                    << "the document first sent";
            }
            if (c.numeroOcupado) {
                EXPECT_NE(textos().find("estava atrás do da SEFAZ"), std::string::npos) << textos();
                EXPECT_NE(textos().find(QStringLiteral("emitida com o número %1").arg(numero).toStdString()),
                          std::string::npos)
                    << textos();
                // the number left is the authority's: no voiding takes it
                EXPECT_TRUE(issuing::NumeroEmUsoNaFaixa(testConnection(), 1, 65, 1, numero - 1, numero - 1)
                                .contains(QStringLiteral("que a SEFAZ tem sob outra chave")));
            }
            EXPECT_EQ(autorizadasDaVenda(venda), 1);
            confereUmaNFCeAutorizada(venda);
        }
    }
    {
        std::lock_guard trava(autoridade.mutex);
        EXPECT_EQ(autoridade.autorizadas.size(), std::size(kCasos) * 2) << "one document for each sale";
    }
}

// The wait between the two queries of a key the authority does not know yet is its processing
// time, a few seconds when its answer gave none: the test's pause receives it, nothing sleeps.
TEST_F(ChaveEnviada, TheWaitBetweenTheQueriesIsTheAuthoritysProcessingTime)
{
    roteiro(Resposta::Perdida, 2);
    esperas.clear();
    EXPECT_EQ(fechaMesa(vendaAberta(950, 'M')).desfecho, DesfechoFechamentoMesa::Mantida) << textos();
    ASSERT_EQ(esperas.size(), 1u);
    EXPECT_EQ(esperas[0], std::chrono::seconds(3));
}

// Salvador (BA) admits offline NFC-e. The authority fails while the sale's request is out (the
// send answered 503, the query too): the table's, the point of sale's and the delivery's
// closings offer the offline issue, under the sale's own number; back again, the offline resend leaves one document for the sale, the online one when
// the authority had taken it (539 naming it), else the offline one, and the console says which.
TEST_F(ChaveEnviada, AnOutageInAStateThatAdmitsOfflineIssueLetsTheWaitingSaleGoOfflineUnderItsOwnNumber)
{
    emSalvador();
    emPdv();
    int numero = 0;
    int mesa = 960;
    int entrega = 1960;
    enum class Rota { Mesa, Pdv, Entrega };
    for (const Rota rota : {Rota::Mesa, Rota::Pdv, Rota::Entrega}) {
        for (const bool guardou : {true, false}) {
            SCOPED_TRACE(std::string(rota == Rota::Pdv ? "PDV" : rota == Rota::Mesa ? "mesa" : "entrega") +
                         (guardou ? ", a SEFAZ guardou a NFC-e" : ", a SEFAZ não a recebeu"));
            prompt->clear();
            prompt->answer(PromptAnswer::Sim);  // the offline question
            foraDoAr(true, guardou);
            // the point of sale takes the highest sale number plus one: the others keep apart
            const int venda = rota == Rota::Pdv ? vendaPdv() : rota == Rota::Mesa ? ++mesa : ++entrega;
            const bool fechou =
                rota == Rota::Pdv    ? fechaPdv(venda, 89)
                : rota == Rota::Mesa ? fechaMesa(vendaAberta(venda, 'M')).desfecho == DesfechoFechamentoMesa::Encerrada
                                     : fechaEntrega(venda);
            ASSERT_TRUE(fechou) << textos();
            EXPECT_NE(textos().find(kTextoPerguntaContingencia), std::string::npos) << textos();
            ASSERT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Offline);
            ++numero;
            EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = %1").arg(venda)), numero)
                << "the sale's own number";
            const QString online =
                texto(QStringLiteral("select coalesce(chave_anterior, '') from nfce_emissao where id_venda = %1").arg(venda));
            const QString offline = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
            ASSERT_EQ(online.size(), 44) << "the key sent is kept";
            EXPECT_EQ(online.mid(25, 9), offline.mid(25, 9));

            foraDoAr(false);
            prompt->clear();
            const auto resultado = issuing::EnviaNFCeContingencia({{venda, false, offline, 3}});
            EXPECT_TRUE(resultado.semFalhas) << textos();
            EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Autorizada);
            const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
            EXPECT_EQ(chave, guardou ? online : offline);
            EXPECT_EQ(autorizadasDaVenda(venda), 1);
            {
                std::lock_guard trava(autoridade.mutex);
                EXPECT_TRUE(autoridade.autorizadas.count(chave.toStdString()));
            }
            EXPECT_TRUE(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1).isEmpty());
            EXPECT_TRUE(issuing::NumerosNaSefazNFCe(testConnection(), 1, 1).isEmpty());
            if (guardou) {
                // the console's log names the sale's document
                QDir logs(pasta + QStringLiteral("/NFCe/NFCeContingencia"));
                QString log;
                for (const QString& nome : logs.entryList({QStringLiteral("log_transmissao*.txt")}, QDir::Files)) {
                    QFile arquivo(logs.filePath(nome));
                    if (arquivo.open(QIODevice::ReadOnly))
                        log += QString::fromUtf8(arquivo.readAll());
                }
                EXPECT_TRUE(log.contains(QStringLiteral("A NFC-e desta venda é a de chave %1").arg(online))) << log.toStdString();
                logs.removeRecursively();

                // the stored document is the one the authority holds: the online one with its
                // protocol, not the offline one
                const QString documento =
                    texto(QStringLiteral("select documento from nfce_emissao where id_venda = %1").arg(venda));
                EXPECT_TRUE(documento.contains(QStringLiteral("Id=\"NFe%1\"").arg(online))) << documento.toStdString();
                EXPECT_TRUE(documento.contains(QStringLiteral("<chNFe>%1</chNFe>").arg(online))) << "its protocol";
                EXPECT_TRUE(documento.contains(QStringLiteral("<nProt>"))) << documento.toStdString();
                EXPECT_FALSE(documento.contains(QStringLiteral("<tpEmis>9</tpEmis>"))) << documento.toStdString();
                // a terminal without this one's files cancels that document from the record
                QDir(pasta + QStringLiteral("/NFCe/NFCeVenda")).removeRecursively();
                GerarNFCe cancela;
                EXPECT_TRUE(cancela.Cancelar(venda, 1, QStringLiteral("Cliente desistiu da compra")))
                    << cancela.mensagem.toStdString();
                std::lock_guard trava(autoridade.mutex);
                ASSERT_EQ(autoridade.eventos[online.toStdString()].size(), 1u);
                EXPECT_EQ(autoridade.eventos[online.toStdString()][0].tipo, "110111");
            }
        }
    }
}

// The cashier declines the offline issue while the delivery's request is out and the authority
// down: the order waits. The terminal switched to contingency, the next finishing issues that
// waiting order offline under its own number, and back again the resend leaves the online
// document the authority had taken as the order's only one.
TEST_F(ChaveEnviada, AWaitingDeliveryGoesOfflineUnderItsOwnNumberOnceTheTerminalIsInContingency)
{
    emSalvador();
    constexpr int kPedido = 1990;
    foraDoAr(true, true);
    prompt->answer(PromptAnswer::Nao);  // the offline question
    pedidoEntrega(kPedido);
    EXPECT_FALSE(finalizaEntrega(kPedido)) << textos();
    EXPECT_NE(textos().find(kTextoPerguntaContingencia), std::string::npos) << textos();
    ASSERT_EQ(GerarNFCe().Estado(kPedido, 1), EstadoEmissao::Pendente);
    const QString online = texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(kPedido));

    GravaBooelanConfig(QStringLiteral("CKNFCEEMITIREMCONTINGENCIA"), true, settings::caminhoConfiguracaoTerminal());
    prompt->clear();
    ASSERT_TRUE(finalizaEntrega(kPedido)) << textos();
    ASSERT_EQ(GerarNFCe().Estado(kPedido, 1), EstadoEmissao::Offline);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = %1").arg(kPedido)), 1)
        << "the order's own number";
    EXPECT_EQ(texto(QStringLiteral("select chave_anterior from nfce_emissao where id_venda = %1").arg(kPedido)), online);

    foraDoAr(false);
    const QString offline = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(kPedido));
    EXPECT_TRUE(issuing::EnviaNFCeContingencia({{kPedido, false, offline, 3}}).semFalhas) << textos();
    EXPECT_EQ(GerarNFCe().Estado(kPedido, 1), EstadoEmissao::Autorizada);
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(kPedido)), online);
    EXPECT_EQ(autorizadasDaVenda(kPedido), 1);
    EXPECT_TRUE(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1).isEmpty());
}

// ---- every route that prices a line ---------------------------------------------------------

// A line as its document states it: vProd = quantity × unit price rounded once, and the
// discount taken on that value. Each route's own pricing routine, with and without a
// promotion (10 %), on the lines whose q × u has half a cent: the stored line and discount are
// the document's vProd − vDesc and vDesc, in cents, with no surcharge nobody chose.
TEST(LinhaPrecificada, EveryRoutePricesItsLineByTheOneRule)
{
    struct Linha {
        double quantidade, unitario;
    };
    const Linha linhas[] = {{0.5, 3.33}, {1.5, 12.99}, {3, 3.33}, {2.5, 1.01}, {0.3333, 40}, {1, 80}};
    struct Valores {
        double total, desconto, acrescimo;
    };
    const struct {
        const char* rota;
        std::function<Valores(double q, double u, std::optional<double> promocao)> preco;
    } rotas[] = {
        {"PDV", [](double q, double u, std::optional<double> p) {
             const pdv::ValoresItem v = pdv::ValoresDoItem(q, u, 0, p);
             return Valores{v.total, v.desconto, 0};
         }},
        {"balcão, mesa e entrega (promoção)", [](double q, double u, std::optional<double> p) {
             Valores v{ValorProduto(q, u), 0, 0};
             if (p)
                 CalculaDescontoItem(*p, q, u, 0, v.desconto, v.total);
             return v;
         }},
        {"balcão e mesa touch", [](double q, double u, std::optional<double> p) {
             const restaurante::ValoresEntradaTouch v = restaurante::CalculaEntradaTouch(q, u, 0, p);
             return Valores{v.total, v.desconto, v.acrescimo};
         }},
        {"mesa touch, meio a meio", [](double q, double u, std::optional<double> p) {
             restaurante::EntradasTouch e;
             ParteItemFracionado parte;
             parte.nro_item = 1;
             parte.id_material = 1;
             parte.quantidade = q;
             parte.valor_unit = u;
             parte.valor_fracionado = q * u;  // the share, unrounded
             ParteItemFracionado outra = parte;
             outra.nro_item = 2;
             outra.id_material = 2;
             restaurante::AdicionaFracionadoTouch(e, {parte, outra}, 0, {}, [p](int) { return p; });
             return Valores{e.itens()[0].valor_total, e.itens()[0].desconto, e.itens()[0].valor_acrescimo};
         }},
        {"parte fracionada da mesa", [](double q, double u, std::optional<double> p) {
             ParteItemFracionado parte;
             parte.quantidade = q;
             parte.valor_unit = u;
             parte.valor_fracionado = q * u;
             Valores v{parte.valor_linha(), 0, 0};
             if (p)  // the table's promotion on the part's line
                 CalculaDescontoItem(*p, parte.quantidade, parte.valor_unit, 0, v.desconto, v.total);
             return v;
         }},
    };
    const auto centavos = [](double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; };
    for (const auto& rota : rotas) {
        for (const Linha& l : linhas) {
            for (const std::optional<double> promocao : {std::optional<double>(), std::optional<double>(10)}) {
                SCOPED_TRACE(std::string(rota.rota) + ": " + std::to_string(l.quantidade) + " x " +
                             std::to_string(l.unitario) + (promocao ? " a 10 %" : ""));
                const Valores v = rota.preco(l.quantidade, l.unitario, promocao);
                const double vProd = ValorProduto(l.quantidade, l.unitario);
                EXPECT_TRUE(centavos(v.total)) << v.total;
                EXPECT_TRUE(centavos(v.desconto)) << v.desconto;
                EXPECT_DOUBLE_EQ(v.acrescimo, 0) << "no surcharge nobody chose";
                EXPECT_NEAR(v.total, vProd - v.desconto, 1e-9) << "stored = vProd - vDesc";
                if (promocao) {
                    // 10 % of the line's value, or that moved by the cent that makes a round unit price
                    EXPECT_LE(std::abs(v.desconto - std::round(vProd * 10) / 100), 0.010001) << v.desconto;
                } else {
                    EXPECT_DOUBLE_EQ(v.desconto, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace qvx::test
