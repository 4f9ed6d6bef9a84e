// Sales closed as NFC-e through GerarNFCe to the loopback authority that judges as the state's
// does (schema, certificate, QR code, rules): product texts with typographic characters on a
// table, counter and delivery sale; a document invalid on purpose named by its field; a
// consumer document with a wrong check digit refused before anything is recorded; a send
// whose answer is lost settled by the protocol query; and no offline issue offered where
// the state refuses it.

#include "fechamento_nfce_fixture.h"

#include "fiscal/core/xml/texto_xml.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

constexpr const char* kPerguntaContingencia = "Gostaria de tentar emitir em contingência?";

class DocumentosRigorososNFCe : public FechamentoNFCe {
protected:
    void SetUp() override
    {
        FechamentoNFCe::SetUp();
        if (IsSkipped())
            return;
        configura("EDNFCETIMEOUT", "1500");
        // what the responder leaves unanswered gets no answer at all
        sefaz->silent();
        sefaz->respond([this](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
            if (calada)
                return std::nullopt;
            const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
            auto resposta = autoridade.responde(pedido);
            if (envio && perdeResposta.exchange(false)) {
                calada = caladaDepois.load();
                return std::nullopt;  // judged (and authorised), the answer never leaves
            }
            return resposta;
        });
    }

    static restaurante::ResultadoFechamentoMesa fecha(const restaurante::FechamentoMesa& f, bool sugerir = false)
    {
        return restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, false, sugerir);
        });
    }

    static void descricao(const QString& texto)
    {
        testConnection().exec(QStringLiteral("update materiais set mat_003 = :d where mat_001 = 1"),
                              {{QStringLiteral("d"), texto}});
    }

    // The company moved to Salvador (BA), a state that admits offline NFC-e.
    static void emSalvador()
    {
        execSql(QStringLiteral(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
            "  on conflict do nothing;"
            "update empresas set cid_001 = 2927408 where emp_001 = 1;"));
        configura("CBNFCEUF", "BA");
    }

    std::string textos() { return prompt->texts().join(QStringLiteral(" | ")).toStdString(); }

    std::atomic<bool> perdeResposta{false};
    std::atomic<bool> caladaDepois{false};
    std::atomic<bool> calada{false};
};

TEST_F(DocumentosRigorososNFCe, TypographicProductTextsAreAuthorisedOnEveryRoute)
{
    descricao(QStringLiteral("PIZZA – “CALABRESA” … € &<> 🍕"));
    int venda = 300;
    for (const char tipo : {'M', 'B', 'D'}) {
        SCOPED_TRACE(tipo);
        const auto r = fecha(vendaAberta(++venda, tipo));
        ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        ASSERT_EQ(autoridade.respostas.back(), 100);
        const std::string xProd = achado(autoridade.ultimaNFe, "<det nItem=\"2\">.*?<xProd>([^<]*)</xProd>");
        EXPECT_EQ(ReverterFiltroTextoXML(xProd), "PIZZA - \"CALABRESA\" ... EUR &<>") << xProd;
    }
    EXPECT_EQ(autorizacoes(), 3);
}

TEST_F(DocumentosRigorososNFCe, ADocumentTheSchemaRefusesNamesItsFieldAndIsNeverSent)
{
    descricao(QStringLiteral("🍕"));  // nothing of it can be written: an empty description
    const auto r = fecha(vendaAberta(310, 'M'));
    EXPECT_NE(r.desfecho, DesfechoFechamentoMesa::Encerrada);
    const std::string mensagens = textos();
    EXPECT_NE(mensagens.find("Falha na validação dos dados da nota"), std::string::npos) << mensagens;
    EXPECT_NE(mensagens.find("Campo xProd"), std::string::npos) << mensagens;
    EXPECT_EQ(mensagens.find("Sem resposta"), std::string::npos) << mensagens;
    EXPECT_TRUE(autoridade.respostas.empty());
    EXPECT_EQ(GerarNFCe().Estado(310, 1), EstadoEmissao::Nenhuma);
}

TEST_F(DocumentosRigorososNFCe, AConsumerDocumentWithAWrongCheckDigitIsRefusedBeforeAnythingIsRecorded)
{
    const struct {
        const char* documento;
        bool aceito;
    } casos[] = {
        {"", true},
        {"529.982.247-25", true},
        {"11.222.333/0001-81", true},
        {"529.982.247-24", false},
        {"11222333000182", false},
        {"12345", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fechamento::RecusaDocumentoConsumidor(QString::fromLatin1(c.documento)).isEmpty(), c.aceito)
            << c.documento;

    int venda = 320;
    for (const char tipo : {'M', 'B', 'D'}) {
        SCOPED_TRACE(tipo);
        const restaurante::FechamentoMesa f = vendaAberta(++venda, tipo, QStringLiteral("529.982.247-24"));
        EXPECT_THROW(fecha(f), fechamento::DocumentoConsumidorInvalido);
        EXPECT_EQ(fechamentos(venda), 0);
        EXPECT_EQ(linhasCaixa(venda), 0);
        EXPECT_EQ(situacao(venda), tipo == 'B' ? 0 : 8);  // still open
    }
    EXPECT_TRUE(autoridade.respostas.empty());
}

TEST_F(DocumentosRigorososNFCe, ALostAnswerIsSettledByTheProtocolQueryWithoutTheOfflineQuestion)
{
    perdeResposta = true;
    const auto r = fecha(vendaAberta(330, 'M'), true);
    ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(textos().find(kPerguntaContingencia), std::string::npos) << textos();
    ASSERT_EQ(autorizacoes(), 1);
    const std::string chave = autoridade.autorizadas.begin()->first;
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 330")), qs(chave));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', estado, tp_emis, chave) from nfce_emissao where id_venda = 330")),
              qs("autorizada|1|" + chave));
    EXPECT_EQ(situacao(330), 1);
}

TEST_F(DocumentosRigorososNFCe, ALostAnswerTheAuthorityDoesNotSettleGoesOfflineUnderItsOwnNumberAndARefusedConnectionOffersOffline)
{
    emSalvador();
    // the answer lost and the authority silent after it: it may hold the document, so the
    // sale is never issued under another number; Bahia admits offline issue, so the waiting
    // sale is offered it under its own number, the key sent kept for the resend
    perdeResposta = true;
    caladaDepois = true;
    prompt->answer(PromptAnswer::Sim);
    EXPECT_EQ(fecha(vendaAberta(340, 'M'), true).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_NE(textos().find(kPerguntaContingencia), std::string::npos) << textos();
    EXPECT_EQ(GerarNFCe().Estado(340, 1), EstadoEmissao::Offline);
    const QString enviada = texto(QStringLiteral("select coalesce(chave_anterior, '') from nfce_emissao where id_venda = 340"));
    ASSERT_EQ(enviada.size(), 44);
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 340")).mid(25, 9), enviada.mid(25, 9));
    prompt->clear();

    // nobody listening: nothing left, so the offline issue is offered
    sefaz.reset();
    prompt->answer(PromptAnswer::Nao);
    EXPECT_NE(fecha(vendaAberta(341, 'M'), true).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_NE(textos().find(kPerguntaContingencia), std::string::npos) << textos();
}

TEST_F(DocumentosRigorososNFCe, ASaoPauloCompanyIsNeverOfferedTheOfflineIssue)
{
    // nobody listening: nothing sent
    sefaz.reset();
    EXPECT_NE(fecha(vendaAberta(350, 'M'), true).desfecho, DesfechoFechamentoMesa::Encerrada);
    const std::string mensagens = textos();
    EXPECT_EQ(mensagens.find(kPerguntaContingencia), std::string::npos) << mensagens;
    EXPECT_NE(mensagens.find("não admite NFC-e em contingência off-line"), std::string::npos) << mensagens;
    EXPECT_FALSE(GerarNFCe().AdmiteContingenciaOffline(1));
    EXPECT_EQ(texto(QStringLiteral("select count(*) from nfce_emissao where id_venda = 350 and tp_emis = 9")),
              QStringLiteral("0"));
}

// The loopback authority reads the QR code as a real one does: another state's address (395),
// a CSC id it does not hold (462), a hash other than the one of the CSC it holds (464); and a consumer CPF whose check digits
// fail (237). The QR code lies outside the signed part: it is changed on the signed text.
TEST_F(DocumentosRigorososNFCe, TheAuthorityRefusesAForeignQrAddressAWrongHashAndAnInvalidConsumerCpf)
{
    NotaFiscal& nota = adicionarNFCe(77);
    nota.Assinar();
    const std::string xml = NFeDoLote(nota.XMLAssinado());
    const std::string qr = achado(xml, "<qrCode>(?:<!\\[CDATA\\[)?([^<\\]]+)");
    ASSERT_NE(qr.find("?p="), std::string::npos) << xml;
    std::string outroHash = qr;
    outroHash.back() = outroHash.back() == '0' ? '1' : '0';
    const std::string outraUF = std::regex_replace(qr, std::regex("^https?://[^/?]+"), "https://www.sefaz.rs.gov.br");
    // the CSC id before the hash replaced by one the authority does not hold for the issuer
    const std::size_t hash = qr.rfind('|');
    const std::size_t id = qr.rfind('|', hash - 1);
    const std::string outroCsc = qr.substr(0, id + 1) + "7" + qr.substr(hash);
    const struct {
        const char* caso;
        std::string texto;
        int cStat;
    } casos[] = {
        {"outro hash", StringReplaceAll(xml, qr, outroHash), 464},
        {"endereço de outra UF", StringReplaceAll(xml, qr, outraUF), 395},
        {"CSC de id que a SEFAZ não tem", StringReplaceAll(xml, qr, outroCsc), 462},
    };
    for (const auto& c : casos)
        EXPECT_EQ(JulgaNFe(c.texto).cStat, c.cStat) << c.caso;

    NotaFiscal& comCpf = adicionarNFCe(78);
    comCpf.NFe().Dest.CNPJCPF = "52998224724";
    comCpf.Assinar();
    EXPECT_EQ(JulgaNFe(NFeDoLote(comCpf.XMLAssinado())).cStat, 237);
}

}  // namespace
}  // namespace qvx::test
