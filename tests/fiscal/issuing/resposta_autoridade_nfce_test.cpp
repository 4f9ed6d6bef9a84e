// The authority's answer read for what it says, through the table and the point-of-sale
// closings: a first send the authority holds and a resend answered about the service or the
// request (656, 225, 108, 109) end on the first document once the protocol query finds it;
// 108 or 109 to a first send the authority authorised is settled by the query; a number the
// authority holds under another key is skipped for good. Each ends with one authorised NFC-e
// for the sale, no number it holds listed for voiding, no offline document under it, and a
// message in Portuguese where the sale must wait. Also: a weighed line stored as the document
// states it, and the checks made before anything is sent.

#include "fechamentos_nfce.h"

#include <QLabel>
#include <cstdio>

#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "sales/seletores/rota_fiscal.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

// A reply about the batch or the service, with no protocol of the document in it.
std::string retEnviNFeSemProtocolo(int cStat, const std::string& xMotivo)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
                        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                            xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-31T12:00:01-03:00</dhRecbto></retEnviNFe>");
}

struct RespostaDoServico {
    int cStat;
    const char* xMotivo;
};
constexpr RespostaDoServico kConsumoIndevido{656, "Rejeição: Consumo Indevido"};
constexpr RespostaDoServico kSchemaDoLote{225, "Rejeição: Falha no Schema XML do lote de NFe"};
constexpr RespostaDoServico kParalisadoCurto{108, "Serviço Paralisado Momentaneamente (curto prazo)"};
constexpr RespostaDoServico kParalisadoSemPrevisao{109, "Serviço Paralisado sem Previsão"};

// An event's request gone wrong once: registered by the authority or not, and answered about
// the service (the batch's code, no event in it), with a code of the event no table knows, by
// a gateway's 502 or cut inside the XML; the key's query silent that many times.
struct RoteiroEvento {
    bool registra = true;
    std::optional<RespostaDoServico> doServico;
    int codigoDoEvento = 0;
    bool perde = false;
    bool corta = false;
    int consultasCaladas = 0;
};

RoteiroEvento roteiroEvento(std::optional<RespostaDoServico> doServico, int codigoDoEvento, bool perde, bool corta,
                            int consultasCaladas = 0)
{
    RoteiroEvento r;
    r.doServico = doServico;
    r.codigoDoEvento = codigoDoEvento;
    r.perde = perde;
    r.corta = corta;
    r.consultasCaladas = consultasCaladas;
    return r;
}

class RespostaDaAutoridade : public FechamentosNFCe {
protected:
    void SetUp() override
    {
        FechamentosNFCe::SetUp();
        if (!IsSkipped())
            comRoteiro([this](const TlsTestServer::Request& pedido) { return responde(pedido); });
    }

    // The authority behind the script of the test: a first send it holds (judged and
    // authorised, no answer, its query unanswered while it holds it), the answer a send gets
    // instead of its protocol, and queries that do not know the key yet.
    struct Roteiro {
        bool segurarPrimeiro = false;
        std::optional<RespostaDoServico> noReenvio;  // the resend's answer; the held one is then done
        std::optional<RespostaDoServico> noEnvio;    // a send judged and authorised, answered this instead
        int consultasSem = 0;                        // queries answered 217 before the authority knows it
    };

    std::optional<std::pair<int, std::string>> eventoComRoteiro(const TlsTestServer::Request& pedido)
    {
        const RoteiroEvento r = *roteiroEvento_;
        roteiroEvento_.reset();
        consultasCaladas_ = r.consultasCaladas;
        std::optional<std::pair<int, std::string>> verdadeira;
        if (r.registra) {
            verdadeira = autoridade.responde(pedido);
        } else {
            std::lock_guard trava(autoridade.mutex);
            autoridade.pedidosDeEvento.push_back(achado(pedido.body, "<chNFe>([0-9]{44})</chNFe>"));
        }
        const std::string cabeca = "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1"
                                   "</idLote><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cOrgao>35</cOrgao>";
        const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4";
        if (r.doServico)
            return std::pair{200, respostaSoap(wsdl, cabeca + "<cStat>" + std::to_string(r.doServico->cStat) +
                                                         "</cStat><xMotivo>" + r.doServico->xMotivo +
                                                         "</xMotivo></retEnvEvento>")};
        if (r.codigoDoEvento)
            return std::pair{200, respostaSoap(wsdl, cabeca + "<cStat>128</cStat><xMotivo>Lote de evento processado"
                                                              "</xMotivo>" +
                                                         Autoridade::retEvento(achado(pedido.body, "<chNFe>([0-9]{44})</chNFe>"),
                                                                               "110111", 1, r.codigoDoEvento,
                                                                               "Rejeição: Erro não catalogado", "") +
                                                         "</retEnvEvento>")};
        if (r.corta && verdadeira)
            return std::pair{200, verdadeira->second.substr(0, verdadeira->second.size() / 2)};
        return std::pair{502, std::string("Bad Gateway")};
    }

    std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
    {
        const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
        const bool consulta = pedido.body.find("<consSitNFe") != std::string::npos;
        std::lock_guard trava(roteiroMutex_);
        if (pedido.body.find("<envEvento") != std::string::npos && roteiroEvento_)
            return eventoComRoteiro(pedido);
        if (consulta && consultasCaladas_ > 0) {
            --consultasCaladas_;
            return std::pair{503, std::string("Service Unavailable")};
        }
        if (envio) {
            const std::string chave = achado(pedido.body, "Id=\"NFe([0-9]{44})\"");
            ++envios_;
            if (chave == retida_ && roteiro_.noReenvio) {
                // the resend is refused for a reason that says nothing of the first request
                const RespostaDoServico r = *roteiro_.noReenvio;
                retida_.clear();
                return std::pair{200, retEnviNFeSemProtocolo(r.cStat, r.xMotivo)};
            }
            auto resposta = autoridade.responde(pedido);
            if (roteiro_.segurarPrimeiro && envios_ == 1) {
                retida_ = chave;
                return std::nullopt;  // still processing: the terminal's wait runs out
            }
            if (roteiro_.noEnvio) {
                const RespostaDoServico r = *roteiro_.noEnvio;
                roteiro_.noEnvio.reset();
                return std::pair{200, retEnviNFeSemProtocolo(r.cStat, r.xMotivo)};
            }
            return resposta;
        }
        if (consulta) {
            const std::string chave = achado(pedido.body, "<chNFe>([0-9]{44})</chNFe>");
            ++consultas_;
            if (!retida_.empty() && chave == retida_)
                return std::pair{503, std::string("Service Unavailable")};
            if (roteiro_.consultasSem > 0) {
                --roteiro_.consultasSem;
                return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
            }
        }
        return autoridade.responde(pedido);
    }

    void roteiro(const Roteiro& r)
    {
        std::lock_guard trava(roteiroMutex_);
        roteiro_ = r;
        retida_.clear();
        envios_ = 0;
        consultas_ = 0;
    }
    int consultas()
    {
        std::lock_guard trava(roteiroMutex_);
        return consultas_;
    }

    std::mutex roteiroMutex_;
    std::optional<RoteiroEvento> roteiroEvento_;
    int consultasCaladas_ = 0;
    Roteiro roteiro_;
    std::string retida_;
    int envios_ = 0;
    int consultas_ = 0;
};

// ---- a document the authority may hold is never abandoned ---------------------------------

struct CasoReenvio {
    const char* caso;
    RespostaDoServico resposta;
    int consultasSem;  // the query after the resend does not know the key this many times first
};
constexpr CasoReenvio kReenvios[] = {
    {"656", kConsumoIndevido, 0},
    {"225", kSchemaDoLote, 0},
    {"108", kParalisadoCurto, 0},
    {"109", kParalisadoSemPrevisao, 0},
    {"656, a consulta ainda sem a chave", kConsumoIndevido, 1},
};

TEST_F(RespostaDaAutoridade, AResendRefusedForTheRequestEndsOnTheFirstDocumentAtTheTable)
{
    int venda = 600;
    for (const CasoReenvio& c : kReenvios) {
        SCOPED_TRACE(c.caso);
        prompt->clear();
        roteiro({true, c.resposta, {}, c.consultasSem});
        prompt->answer(PromptAnswer::Sim);  // an offline question would be answered yes
        // the first send: held by the authority, the terminal told the sale waits
        EXPECT_EQ(fechaMesa(vendaAberta(++venda, 'M')).desfecho, DesfechoFechamentoMesa::Mantida) << textos();
        EXPECT_NE(textos().find(kTextoAguarda), std::string::npos) << textos();
        EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Pendente);
        // the resend: refused for the request, the first document authorised meanwhile
        prompt->clear();
        EXPECT_EQ(fechaMesa(vendaAberta(venda, 'M', {}, false)).desfecho, DesfechoFechamentoMesa::EncerradaAntes)
            << textos();
        confereUmaNFCeAutorizada(venda);
    }
}

TEST_F(RespostaDaAutoridade, AResendRefusedForTheRequestEndsOnTheFirstDocumentAtThePointOfSale)
{
    emPdv();
    for (const CasoReenvio& c : kReenvios) {
        SCOPED_TRACE(c.caso);
        prompt->clear();
        roteiro({true, c.resposta, {}, c.consultasSem});
        prompt->answer(PromptAnswer::Sim);
        const int venda = vendaPdv();
        EXPECT_FALSE(fechaPdv(venda, 89)) << textos();
        EXPECT_NE(textos().find(kTextoAguarda), std::string::npos) << textos();
        EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Pendente);
        prompt->clear();
        EXPECT_TRUE(fechaPdv(venda, 89)) << textos();
        confereUmaNFCeAutorizada(venda);
    }
}

// The key still unknown to the authority after its processing time, the resend refused for the
// request: the authority may still be processing a request of that key, so the attempt keeps
// it and waits; the next closing sends that same document, and its number stays the sale's.
TEST_F(RespostaDaAutoridade, AResendTheAuthorityStillDoesNotKnowKeepsItsKeyUntilTheNextSend)
{
    roteiro({true, kConsumoIndevido, {}, 0});
    EXPECT_EQ(fechaMesa(vendaAberta(620, 'M')).desfecho, DesfechoFechamentoMesa::Mantida) << textos();
    const QString chave = texto(QStringLiteral("select chave from nfce_emissao where id_venda = 620"));
    // the authority drops what it held
    {
        std::lock_guard trava(autoridade.mutex);
        autoridade.autorizadas.clear();
        autoridade.numeracao = NumeracaoAutorizada();
    }
    prompt->clear();
    esperas.clear();
    EXPECT_EQ(fechaMesa(vendaAberta(620, 'M', {}, false)).desfecho, DesfechoFechamentoMesa::Mantida) << textos();
    EXPECT_NE(textos().find(kTextoAguarda), std::string::npos) << textos();
    EXPECT_EQ(consultas(), 3) << "the held send's query, then two after the resend";
    ASSERT_EQ(esperas.size(), 1u) << "the authority's processing time between the two";
    // the pause the issuing asked of the tests' wait hook, which records it and sleeps not at all:
    // no clock is read, so a busy machine cannot move it
    EXPECT_GE(esperas[0], std::chrono::seconds(3)) << "no answer gave its tMed: a few seconds";
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', estado, chave) from nfce_emissao where id_venda = 620")),
              QStringLiteral("pendente|") + chave);
    prompt->clear();
    EXPECT_EQ(fechaMesa(vendaAberta(620, 'M', {}, false)).desfecho, DesfechoFechamentoMesa::EncerradaAntes) << textos();
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 620")), chave);
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 620")), 1);
    confereUmaNFCeAutorizada(620);
}

// 108 or 109 to a whole first send the authority authorised: the query settles it, with no
// offline question.
TEST_F(RespostaDaAutoridade, AServiceAnswerToAFirstSendTheAuthorityAuthorisedIsSettledByTheQuery)
{
    const struct {
        const char* caso;
        RespostaDoServico resposta;
        bool pdv;
    } casos[] = {
        {"108 na mesa", kParalisadoCurto, false},
        {"109 na mesa", kParalisadoSemPrevisao, false},
        {"108 no PDV", kParalisadoCurto, true},
        {"109 no PDV", kParalisadoSemPrevisao, true},
    };
    emPdv();
    int mesa = 630;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prompt->clear();
        prompt->answer(PromptAnswer::Sim);
        roteiro({false, {}, c.resposta, 0});
        int venda = 0;
        if (c.pdv) {
            venda = vendaPdv();
            EXPECT_TRUE(fechaPdv(venda, 89)) << textos();
        } else {
            venda = ++mesa;
            EXPECT_EQ(fechaMesa(vendaAberta(venda, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        }
        confereUmaNFCeAutorizada(venda);
    }
}

// Salvador (BA) admits offline NFC-e: an offline document's resend answered about the service
// while the authority authorised it is the sale's once the query finds it; one the authority
// did not take stays to be resent.
TEST_F(RespostaDaAutoridade, AnOfflineDocumentsResendAnsweredAboutTheServiceIsSettledByTheQuery)
{
    execSql(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
        "  on conflict do nothing;"
        "update empresas set cid_001 = 2927408, emp_005 = '12345663' where emp_001 = 1;"));
    configura("CBNFCEUF", "BA");
    const auto offline = [this](int venda) {
        const restaurante::FechamentoMesa f = vendaAberta(venda, 'M');
        const auto r = restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, true, false);
        });
        ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        ASSERT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Offline);
    };

    // 656 without taking it: the query does not know it, the document waits for the next resend
    offline(670);
    sefaz->respond([this](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
        if (pedido.body.find("<enviNFe") != std::string::npos)
            return std::pair{200, retEnviNFeSemProtocolo(656, "Rejeição: Consumo Indevido")};
        return responde(pedido);
    });
    GerarNFCe primeiro;
    EXPECT_FALSE(primeiro.TransmitirContingencia(670, 1));
    EXPECT_EQ(GerarNFCe().Estado(670, 1), EstadoEmissao::Offline);
    EXPECT_EQ(autorizacoes(), 0);

    // 108 while the authority authorised it: settled by the query
    sefaz->respond([this](const TlsTestServer::Request& pedido) { return responde(pedido); });
    roteiro({false, {}, kParalisadoCurto, 0});
    GerarNFCe segundo;
    ASSERT_TRUE(segundo.TransmitirContingencia(670, 1)) << segundo.mensagem.toStdString();
    EXPECT_EQ(GerarNFCe().Estado(670, 1), EstadoEmissao::Autorizada);
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(texto(QStringLiteral("select nfce_contingencia_enviada::text from venda where ven_001 = 670")),
              QStringLiteral("true"));
}

// ---- a number the authority holds under another key ---------------------------------------

// The key of another document of the company's series and number, as the authority holds it
// after the shop's records were restored from an older backup.
std::string chaveDeOutroDocumento(int numero)
{
    const std::string cnpj = TestPki::instance().cnpj;
    char texto[64];
    std::snprintf(texto, sizeof texto, "352601%s65001%09d1%08d1", cnpj.c_str(), numero, 77777777);
    return texto;
}

TEST_F(RespostaDaAutoridade, ANumberTheAuthorityHoldsUnderAnotherKeyIsSkippedForGood)
{
    emPdv();
    const struct {
        const char* caso;
        bool pdv;
    } casos[] = {{"mesa", false}, {"PDV", true}};
    int numero = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prompt->clear();
        prompt->answer(PromptAnswer::Sim);
        roteiro({});
        // the next number the counter gives is the authority's already
        const int proximo = ++numero;
        {
            std::lock_guard trava(autoridade.mutex);
            autoridade.numeracao.registra(chaveDeOutroDocumento(proximo));
        }
        int venda = 0;
        if (c.pdv) {
            venda = vendaPdv();
            EXPECT_TRUE(fechaPdv(venda, 89)) << textos();
        } else {
            venda = 690;
            EXPECT_EQ(fechaMesa(vendaAberta(venda, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        }
        numero = proximo + 1;
        EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = %1").arg(venda)), numero);
        EXPECT_NE(textos().find("estava atrás do da SEFAZ"), std::string::npos) << textos();
        EXPECT_NE(textos().find(QStringLiteral("emitida com o número %1").arg(numero).toStdString()), std::string::npos)
            << textos();
        confereUmaNFCeAutorizada(venda);
    }
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosNaSefazNFCe(testConnection(), 1, 1)), QStringLiteral("1, 3"));
    // never given again: the next closing follows the last number
    prompt->clear();
    ASSERT_EQ(fechaMesa(vendaAberta(720, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 720")), 5);
    // and the console tells the shop, without listing them for voiding
    issuing::TfrmConsVendaSAT console(nullptr, nullptr);
    console.btPesquisarClick();
    EXPECT_EQ(console.lbNumerosSemNFCe->text(),
              QStringLiteral("O contador de NFC-e estava atrás do da SEFAZ: os números 1, 3 da série 1 já tinham na "
                             "SEFAZ NFC-e de outra chave e foram pulados (não se inutilizam)."));
}

// ---- a cancellation that may have reached the authority ----------------------------------

constexpr const char* kJustificativa = "Cliente desistiu da compra";

class CancelamentoNaAutoridade : public RespostaDaAutoridade {
protected:
    // A table sale closed with its authorised NFC-e; its key.
    std::string vendaAutorizada(int venda)
    {
        EXPECT_EQ(fechaMesa(vendaAberta(venda, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        return texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda)).toStdString();
    }
    // The cancellations the authority registered for the key and the event requests it got.
    std::pair<std::vector<std::string>, int> eventosNaAutoridade(const std::string& chave)
    {
        std::lock_guard trava(autoridade.mutex);
        std::vector<std::string> protocolos;
        for (const auto& e : autoridade.eventos[chave])
            protocolos.push_back(e.tipo + ":" + e.nProt);
        return {protocolos, static_cast<int>(std::count(autoridade.pedidosDeEvento.begin(),
                                                        autoridade.pedidosDeEvento.end(), chave))};
    }
    static std::string protocoloGravado(int venda)
    {
        return texto(QStringLiteral("select coalesce(ven_034, '(nulo)') from venda where ven_001 = %1").arg(venda))
            .toStdString();
    }
    void roteiroDoEvento(const RoteiroEvento& r)
    {
        std::lock_guard trava(roteiroMutex_);
        roteiroEvento_ = r;
    }
};

struct CasoEvento {
    const char* caso;
    RoteiroEvento roteiro;
};
const CasoEvento kEventosIncertos[] = {
    {"resposta perdida (502)", roteiroEvento({}, 0, true, false)},
    {"resposta cortada no XML", roteiroEvento({}, 0, false, true)},
    {"108", roteiroEvento(kParalisadoCurto, 0, false, false)},
    {"109", roteiroEvento(kParalisadoSemPrevisao, 0, false, false)},
    {"656", roteiroEvento(kConsumoIndevido, 0, false, false)},
    {"999 no evento", roteiroEvento({}, 999, false, false)},
    {"código que nenhuma tabela conhece", roteiroEvento({}, 912, false, false)},
};

// The authority registered the cancellation and its answer said nothing of it: the query of the
// key finds the event, and the sale is cancelled with its protocol; nothing is sent again.
TEST_F(CancelamentoNaAutoridade, ACancellationTheAuthorityRegisteredIsRecordedWhateverItsAnswerSaid)
{
    int venda = 740;
    for (const CasoEvento& c : kEventosIncertos) {
        SCOPED_TRACE(c.caso);
        const std::string chave = vendaAutorizada(++venda);
        roteiroDoEvento(c.roteiro);
        GerarNFCe gerador;
        ASSERT_TRUE(gerador.Cancelar(venda, 1, QString::fromLatin1(kJustificativa))) << gerador.mensagem.toStdString();
        const auto [registrados, pedidos] = eventosNaAutoridade(chave);
        ASSERT_EQ(registrados.size(), 1u);
        EXPECT_EQ(pedidos, 1) << "no second event";
        EXPECT_EQ("110111:" + protocoloGravado(venda), registrados[0]) << "the registered event's protocol";
    }
}

// Not registered: the sale stays authorised, told in Portuguese to try again; the next try
// registers the one cancellation.
TEST_F(CancelamentoNaAutoridade, ACancellationTheAuthorityDidNotRegisterStaysToBeSentAgain)
{
    int venda = 760;
    for (const CasoEvento& c : kEventosIncertos) {
        if (c.roteiro.corta)
            continue;  // a reply cut in half is one the authority wrote after registering
        SCOPED_TRACE(c.caso);
        const std::string chave = vendaAutorizada(++venda);
        RoteiroEvento r = c.roteiro;
        r.registra = false;
        roteiroDoEvento(r);
        GerarNFCe gerador;
        EXPECT_FALSE(gerador.Cancelar(venda, 1, QString::fromLatin1(kJustificativa)));
        EXPECT_NE(gerador.mensagem.indexOf(QStringLiteral("O cancelamento da chave %1 não foi registrado pela SEFAZ")
                                               .arg(QString::fromStdString(chave))),
                  -1)
            << gerador.mensagem.toStdString();
        EXPECT_TRUE(gerador.mensagem.contains(QStringLiteral("Tente novamente."))) << gerador.mensagem.toStdString();
        EXPECT_EQ(protocoloGravado(venda), "(nulo)");
        EXPECT_EQ(situacao(venda), 1);

        ASSERT_TRUE(gerador.Cancelar(venda, 1, QString::fromLatin1(kJustificativa))) << gerador.mensagem.toStdString();
        const auto [registrados, pedidos] = eventosNaAutoridade(chave);
        ASSERT_EQ(registrados.size(), 1u);
        EXPECT_EQ(pedidos, 2);
        EXPECT_EQ("110111:" + protocoloGravado(venda), registrados[0]);
    }
}

// The answer lost and the query silent too: the cancellation waits; sent again, the authority's
// "duplicate event" proves the first was registered, whose protocol the query then gives.
TEST_F(CancelamentoNaAutoridade, ADuplicateEventToTheResendProvesTheFirstCancellation)
{
    const std::string chave = vendaAutorizada(780);
    roteiroDoEvento(roteiroEvento({}, 0, true, false, 1));
    GerarNFCe gerador;
    EXPECT_FALSE(gerador.Cancelar(780, 1, QString::fromLatin1(kJustificativa)));
    EXPECT_TRUE(gerador.mensagem.contains(QStringLiteral("foi enviado e aguarda a resposta da SEFAZ; tente novamente")))
        << gerador.mensagem.toStdString();
    EXPECT_EQ(protocoloGravado(780), "(nulo)");

    ASSERT_TRUE(gerador.Cancelar(780, 1, QString::fromLatin1(kJustificativa))) << gerador.mensagem.toStdString();
    EXPECT_EQ(gerador.codigoRet, 135) << "the registered event's, as the query lists it";
    const auto [registrados, pedidos] = eventosNaAutoridade(chave);
    ASSERT_EQ(registrados.size(), 1u);
    EXPECT_EQ(pedidos, 2) << "the resend answered 573";
    EXPECT_EQ("110111:" + protocoloGravado(780), registrados[0]);
}

// A refusal of the cancellation's own content, the authority holding no such event, is final
// with the authority's reason.
TEST_F(CancelamentoNaAutoridade, AContentRefusalOfAFirstCancellationIsFinalWithTheAuthoritysReason)
{
    const std::string chave = vendaAutorizada(790);
    {
        std::lock_guard trava(autoridade.mutex);
        autoridade.recusaEvento = Julgamento{501, "Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação"};
    }
    GerarNFCe gerador;
    EXPECT_FALSE(gerador.Cancelar(790, 1, QString::fromLatin1(kJustificativa)));
    EXPECT_EQ(gerador.codigoRet, 501);
    EXPECT_EQ(gerador.mensagem,
              QStringLiteral("501 - Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação"));
    EXPECT_EQ(protocoloGravado(790), "(nulo)");
    EXPECT_TRUE(eventosNaAutoridade(chave).first.empty());
}

// ---- an offline document under a number the authority holds ------------------------------

// Salvador (BA) admits offline NFC-e. The sale's offline document took a number the authority
// holds under another key (the counter behind its own): its resend is 539 for ever, so the
// number is kept out of use (never voided) and the sale gets one NFC-e under the next number.
TEST_F(RespostaDaAutoridade, AnOfflineDocumentUnderANumberTheAuthorityHoldsIsIssuedUnderTheNextOne)
{
    execSql(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
        "  on conflict do nothing;"
        "update empresas set cid_001 = 2927408, emp_005 = '12345663' where emp_001 = 1;"));
    configura("CBNFCEUF", "BA");
    const restaurante::FechamentoMesa f = vendaAberta(800, 'M');
    ASSERT_EQ(restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
                  return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, true, false);
              }).desfecho,
              DesfechoFechamentoMesa::Encerrada)
        << textos();
    ASSERT_EQ(GerarNFCe().Estado(800, 1), EstadoEmissao::Offline);
    const int numero = inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 800"));
    const QString offline = texto(QStringLiteral("select ven_038 from venda where ven_001 = 800"));
    {
        std::lock_guard trava(autoridade.mutex);
        autoridade.numeracao.registra(chaveDeOutroDocumento(numero));
    }
    prompt->clear();
    GerarNFCe gerador;
    ASSERT_TRUE(gerador.TransmitirContingencia(800, 1)) << gerador.mensagem.toStdString();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 800")), numero + 1);
    EXPECT_NE(texto(QStringLiteral("select ven_038 from venda where ven_001 = 800")), offline);
    EXPECT_EQ(texto(QStringLiteral("select nfce_contingencia::text from venda where ven_001 = 800")),
              QStringLiteral("false"));
    EXPECT_NE(textos().find(QStringLiteral("emitida com o número %1").arg(numero + 1).toStdString()), std::string::npos)
        << textos();
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosNaSefazNFCe(testConnection(), 1, 1)), QString::number(numero));
    confereUmaNFCeAutorizada(800);
    {
        std::lock_guard trava(autoridade.mutex);
        EXPECT_EQ(std::count(autoridade.respostas.begin(), autoridade.respostas.end(), 539), 1) << "no loop of 539s";
    }
}

// ---- the sale's stored items are the document's -------------------------------------------

// The document's item of the sale as the authority received it: vProd, and vDesc when any.
std::pair<std::string, std::string> itemDoDocumento(const std::string& nfe, int nItem)
{
    const std::string det = achado(nfe, (std::string("<det nItem=\"") + std::to_string(nItem) + "\">(.*?)</det>").c_str());
    return {achado(det, "<vProd>([^<]*)</vProd>"), achado(det, "<vDesc>([^<]*)</vDesc>")};
}

TEST_F(RespostaDaAutoridade, AWeighedLineIsStoredAsTheDocumentStatesIt)
{
    // 0,5 kg at 3,33: 1,665 is 1,67 on the document (halves up, once), and so is it stored
    EXPECT_DOUBLE_EQ(pdv::ValoresDoItem(0.5, 3.33, 0, std::nullopt).total, 1.67);
    restaurante::ProdutoMesa pesado;
    pesado.quantidade = 0.5;
    pesado.valor_unit = 3.33;
    EXPECT_DOUBLE_EQ(pesado.valor_total(), 1.67);

    // at the point of sale
    emPdv();
    const int venda = vendaPdv({{2, {1, 9.0}}, {1, {0.5, 3.33}}});
    EXPECT_EQ(texto(QStringLiteral("select ite_005::numeric(12,2)::text from vendaitem where ven_001 = %1 and mat_001 = 1")
                        .arg(venda)),
              QStringLiteral("1.67"));
    ASSERT_TRUE(fechaPdv(venda, 10.67)) << textos();
    std::string nfe;
    {
        std::lock_guard trava(autoridade.mutex);
        nfe = autoridade.ultimaNFe;
    }
    EXPECT_EQ(itemDoDocumento(nfe, 2), (std::pair<std::string, std::string>{"1.67", ""})) << nfe;
    EXPECT_EQ(achado(nfe, "<vNF>([^<]*)</vNF>"), "10.67");

    // at a table, through the waiter's entry
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                           "  values (650, 1, 'M', 8, 650, 550, 0)"));
    restaurante::ItemPedidoMesa item;
    item.id_material = 1;
    item.descricao = QStringLiteral("PIZZA CALABRESA");
    item.quantidade = pesado.quantidade;
    item.valor_unit = pesado.valor_unit;
    item.valor_total = pesado.valor_total();
    ASSERT_TRUE(restaurante::GravaItemMesa(650, item, false));
    EXPECT_EQ(texto(QStringLiteral("select ite_005::numeric(12,2)::text from vendaitem where ven_001 = 650")),
              QStringLiteral("1.67"));
    restaurante::FechamentoMesa f = vendaAberta(650, 'M', {}, false);
    f.valores.valor_venda = 1.67;
    f.itens = {1, 1.67};
    fechamento::ParcelasPagamentos p;
    p.insereParcela(1, QStringLiteral("Dinheiro"), 1.67, {}, true, false, false);
    f.parcelas = p.linhas();
    restaurante::CalculaValorPago(f.valores, p);
    ASSERT_EQ(fechaMesa(f).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    {
        std::lock_guard trava(autoridade.mutex);
        nfe = autoridade.ultimaNFe;
    }
    EXPECT_EQ(itemDoDocumento(nfe, 1), (std::pair<std::string, std::string>{"1.67", ""})) << nfe;
    EXPECT_EQ(achado(nfe, "<vNF>([^<]*)</vNF>"), "1.67");
}

// ---- what the project refuses before anything is sent -------------------------------------

TEST_F(RespostaDaAutoridade, AnNFCeAboveTheLimitWithoutItsConsumerIsRefusedBeforeSending)
{
    execSql(QStringLiteral("update materiais set cfop_consumidor = '5102' where mat_001 = 1"));
    const struct {
        const char* caso;
        double preco;
        const char* cpf;
        bool enviada;
    } casos[] = {
        {"no limite", 10000, "", true},
        {"acima do limite sem consumidor", 10000.01, "", false},
        {"acima do limite com o CPF", 10000.01, "529.982.247-25", true},
    };
    int venda = 660;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prompt->clear();
        const std::size_t antes = autoridade.respostas.size();
        ++venda;
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                               "  values (%1, 1, 'M', 8, %1, %1 - 100, %2);"
                               "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                               "  values (1, %1, 1, 1, 1, %2, %2, 4);")
                    .arg(venda)
                    .arg(c.preco, 0, 'f', 2));
        restaurante::FechamentoMesa f = vendaAberta(venda, 'M', QString::fromLatin1(c.cpf), false);
        f.valores.valor_venda = c.preco;
        f.itens = {1, c.preco};
        fechamento::ParcelasPagamentos p;
        p.insereParcela(1, QStringLiteral("Dinheiro"), c.preco, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        const auto r = fechaMesa(f);
        EXPECT_EQ(r.desfecho == DesfechoFechamentoMesa::Encerrada, c.enviada) << textos();
        EXPECT_EQ(autoridade.respostas.size(), antes + (c.enviada ? 1 : 0));
        if (!c.enviada) {
            EXPECT_NE(textos().find("750-Rejeição: NFC-e com valor total superior ao permitido para destinatário não "
                                    "identificado"),
                      std::string::npos)
                << textos();
            EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Nenhuma);
        }
    }
    EXPECT_TRUE(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1).isEmpty());
}

}  // namespace
}  // namespace qvx::test
