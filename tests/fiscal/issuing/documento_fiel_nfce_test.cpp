// Sales closed as NFC-e to the judging loopback authority, each document as the authority
// holds it: a gateway's broken answer after the authorisation (502, 504, 500, an empty 200)
// settled by the protocol query on the table and the point-of-sale closing, with no offline
// question; a description made longer by its plain form cut at its field; a number given back by a closing undone before sending taken by the next closing,
// and the gaps of the series listed on the fiscal console; and the authority refusing the
// one-fault documents a real one refuses (the QR code of another key or environment, the
// recipient's municipality and state registration, a number authorised before).

#include "fechamento_nfce_fixture.h"

#include <QLabel>
#include <openssl/evp.h>

#include <cstring>

#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "support/scripted_modal.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

constexpr const char* kPerguntaContingencia = "Gostaria de tentar emitir em contingência?";

// What a gateway in front of the authority answers while the authority goes on: the status
// and the body, after the document was judged (and authorised).
struct RespostaQuebrada {
    const char* caso;
    int status;
    const char* corpo;
};
constexpr RespostaQuebrada kRespostasQuebradas[] = {
    {"502", 502, "<html><body>Bad Gateway</body></html>"},
    {"504", 504, "<html><body>Gateway Timeout</body></html>"},
    {"500", 500, "Internal Server Error"},
    {"200 vazio", 200, ""},
};

class DocumentoFielNFCe : public FechamentoNFCe {
protected:
    void SetUp() override
    {
        FechamentoNFCe::SetUp();
        if (IsSkipped())
            return;
        configura("EDNFCETIMEOUT", "1500");
        GravaBooelanConfig(QStringLiteral("CKNFCESUGERIRCONTINGENCIA"), true, settings::caminhoConfiguracaoTerminal());
        sefaz->respond([this](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
            auto resposta = autoridade.responde(pedido);
            if (pedido.body.find("<enviNFe") != std::string::npos) {
                std::lock_guard trava(mutex_);
                if (quebrada_) {
                    const RespostaQuebrada q = *quebrada_;
                    quebrada_.reset();
                    return std::pair{q.status, std::string(q.corpo)};
                }
            }
            return resposta;
        });
    }

    void quebraAProximaResposta(const RespostaQuebrada& q)
    {
        std::lock_guard trava(mutex_);
        quebrada_ = q;
    }

    static restaurante::ResultadoFechamentoMesa fechaMesa(const restaurante::FechamentoMesa& f)
    {
        return restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, false, true);
        });
    }

    // A point-of-sale sale of the same two items.
    static int vendaPdv()
    {
        NovaVenda v;
        v.tipo = TipoVenda::Pdv;
        v.id_caixa = 1;
        const int id = InsereVenda(v);
        for (const auto& [material, preco] : {std::pair{2, 9.0}, std::pair{1, 80.0}}) {
            NovoItemVenda n;
            n.id_venda = id;
            n.mat_001 = material;
            n.quantidade = 1;
            n.valor_unitario = preco;
            n.valor_total = preco;
            InsereItemVenda(n);
        }
        AtualizaTotalVenda(id);
        return id;
    }

    // The key the authority authorised for the sale, which the sale and its record must hold.
    void confereVendaComAChaveAutorizada(int venda, std::size_t autorizadasAntes)
    {
        ASSERT_EQ(static_cast<std::size_t>(autorizacoes()), autorizadasAntes + 1);
        const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
        {
            std::lock_guard trava(autoridade.mutex);
            EXPECT_TRUE(autoridade.autorizadas.count(chave.toStdString())) << chave.toStdString();
        }
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', estado, chave) from nfce_emissao where id_venda = %1").arg(venda)),
                  QStringLiteral("autorizada|") + chave);
        EXPECT_EQ(situacao(venda), 1);
        // one document for the number
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nfce_emissao e join nfce_emissao o using (id_empresa, serie, numero)"
                                         " where e.id_venda = %1")
                              .arg(venda)),
                  1);
    }

    std::string textos() { return prompt->texts().join(QStringLiteral(" | ")).toStdString(); }

    std::mutex mutex_;
    std::optional<RespostaQuebrada> quebrada_;
};

TEST_F(DocumentoFielNFCe, ABrokenAnswerAfterTheAuthorisationClosesTheTableSaleByTheQueryWithoutTheOfflineQuestion)
{
    int venda = 400;
    for (const RespostaQuebrada& q : kRespostasQuebradas) {
        SCOPED_TRACE(q.caso);
        prompt->clear();
        const std::size_t antes = static_cast<std::size_t>(autorizacoes());
        quebraAProximaResposta(q);
        const auto r = fechaMesa(vendaAberta(++venda, 'M'));
        EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
        EXPECT_EQ(textos().find(kPerguntaContingencia), std::string::npos) << textos();
        confereVendaComAChaveAutorizada(venda, antes);
    }
    EXPECT_EQ(autoridade.respostas, (std::vector<int>{100, 100, 100, 100}));
}

TEST_F(DocumentoFielNFCe, ABrokenAnswerAfterTheAuthorisationClosesThePointOfSaleSaleByTheQueryWithoutTheOfflineQuestion)
{
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    execSql(QStringLiteral("update empresas set b_pdv_coletivo = true where emp_001 = 1"));
    ModalScope modais;
    for (const RespostaQuebrada& q : kRespostasQuebradas) {
        SCOPED_TRACE(q.caso);
        prompt->clear();
        const std::size_t antes = static_cast<std::size_t>(autorizacoes());
        const int venda = vendaPdv();
        std::unique_ptr<fechamento::TfrmPDVFechamento> f(
            fechamento::TfrmPDVFechamento::Cria(nullptr, venda, false, 0, 0, false, false));
        ASSERT_TRUE(f) << textos();
        f->cbFormaPag[0]->setCurrentIndex(f->cbFormaPag[0]->findData(1));
        f->edValorPag[0]->setValue(89);
        quebraAProximaResposta(q);
        f->Confirma();
        EXPECT_EQ(f->Tag(), 1) << textos();
        EXPECT_EQ(textos().find(kPerguntaContingencia), std::string::npos) << textos();
        confereVendaComAChaveAutorizada(venda, antes);
    }
}

TEST_F(DocumentoFielNFCe, AnAnswerLostWhileTheQueryGoesUnansweredKeepsTheSalePendingWithoutTheOfflineQuestion)
{
    // the authority authorises behind a gateway that answers 504, then 503 to the query
    std::atomic<bool> fora{false};
    sefaz->respond([&](const TlsTestServer::Request& pedido) -> std::optional<std::pair<int, std::string>> {
        if (fora)
            return std::pair{503, std::string("Service Unavailable")};
        auto resposta = autoridade.responde(pedido);
        if (pedido.body.find("<enviNFe") != std::string::npos) {
            fora = true;
            return std::pair{504, std::string("Gateway Timeout")};
        }
        return resposta;
    });
    prompt->answer(PromptAnswer::Sim);  // an offline question would be answered yes
    EXPECT_NE(fechaMesa(vendaAberta(420, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada);
    EXPECT_EQ(textos().find(kPerguntaContingencia), std::string::npos) << textos();
    EXPECT_NE(textos().find("aguarda a resposta da SEFAZ"), std::string::npos) << textos();
    EXPECT_EQ(GerarNFCe().Estado(420, 1), EstadoEmissao::Pendente);
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nfce_emissao where tp_emis = 9")), 0);

    // the authority back: the same closing ends on the one document it holds
    fora = false;
    sefaz->respond([this](const TlsTestServer::Request& r) { return autoridade.responde(r); });
    prompt->clear();
    EXPECT_EQ(fechaMesa(vendaAberta(420, 'M', {}, false)).desfecho, DesfechoFechamentoMesa::EncerradaAntes) << textos();
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(texto(QStringLiteral("select estado from nfce_emissao where id_venda = 420")), QStringLiteral("autorizada"));
}

// Salvador (BA) admits offline NFC-e: the resend of an offline document whose answer the
// gateway breaks is settled by the query too, under Bahia's own QR-code address.
TEST_F(DocumentoFielNFCe, AnOfflineDocumentsResendWithABrokenAnswerIsSettledByTheQuery)
{
    execSql(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (2927408, 'SALVADOR', '2927408', 5)"
        "  on conflict do nothing;"
        "update empresas set cid_001 = 2927408, emp_005 = '12345663' where emp_001 = 1;"));
    configura("CBNFCEUF", "BA");
    const restaurante::FechamentoMesa f = vendaAberta(440, 'M');
    const auto r = restaurante::GravaFechamentoMesa(f, [&](EmissorFiscal& e, const QString& rota) {
        return restaurante::EmiteDocumentoMesa(e, rota, f.id_venda, true, false);
    });
    ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(GerarNFCe().Estado(440, 1), EstadoEmissao::Offline);
    EXPECT_EQ(texto(QStringLiteral("select substr(ven_038, 35, 1) from venda where ven_001 = 440")), QStringLiteral("9"))
        << "tpEmis 9";

    quebraAProximaResposta(kRespostasQuebradas[0]);
    GerarNFCe gerador;
    ASSERT_TRUE(gerador.TransmitirContingencia(440, 1)) << gerador.mensagem.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select nfce_contingencia_enviada::text from venda where ven_001 = 440")),
              QStringLiteral("true"));
    EXPECT_EQ(GerarNFCe().Estado(440, 1), EstadoEmissao::Autorizada);
    EXPECT_EQ(autoridade.respostas, std::vector<int>{100}) << "Bahia's QR-code address, not another state's";
    EXPECT_EQ(autorizacoes(), 1);
}

// "…" is written "...": a description of 100 of them is cut at the 120 characters of xProd.
TEST_F(DocumentoFielNFCe, ADescriptionMadeLongerByItsPlainFormIsCutAtItsField)
{
    execSql(QStringLiteral("update materiais set mat_003 = repeat('…', 100) where mat_001 = 1"));
    ASSERT_EQ(fechaMesa(vendaAberta(430, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    std::string xProd;
    {
        std::lock_guard trava(autoridade.mutex);
        xProd = achado(autoridade.ultimaNFe, "<det nItem=\"2\">.*?<xProd>([^<]*)</xProd>");
    }
    EXPECT_EQ(ReverterFiltroTextoXML(xProd), std::string(120, '.'));

    // the cut counts a reference as the one character it stands for and never splits one
    EXPECT_EQ(CortarTextoXML("A&amp;B&lt;C", 2), "A&amp;");
    EXPECT_EQ(CortarTextoXML("ÁÉ ÍÓ", 3), "ÁÉ");
    EXPECT_EQ(CortarTextoXML("curto", 120), "curto");
}

// ---- the series' numbers ----------------------------------------------------------------

TEST_F(DocumentoFielNFCe, ANumberGivenBackBeforeSendingIsTakenByTheNextClosingAndTheGapsAreListed)
{
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (500, 1, 'M', 8, 89)"));
    // another terminal's closing takes the first number and is undone before it sends anything
    db::Connection outra;
    outra.open(testDatabaseSettings());
    const issuing::RegistroEmissaoNFCe desfeita = issuing::RegistraTentativa(
        outra, 500, 1, 1, false, [](int numero) {
            return issuing::DocumentoNumerado{QStringLiteral("3526011111111111111165001%1").arg(numero, 9, 10, QLatin1Char('0')) +
                                                  QStringLiteral("1000000011"),
                                              QDateTime(QDate(2026, 1, 31), QTime(12, 0))};
        });
    EXPECT_EQ(desfeita.numero, 1);

    // meanwhile this terminal's closing takes the next one
    ASSERT_EQ(fechaMesa(vendaAberta(501, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 501")), 2);

    issuing::ApagaTentativa(outra, desfeita, false);
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1)), QStringLiteral("1"));

    // the next closing takes the number given back: the series has no gap
    ASSERT_EQ(fechaMesa(vendaAberta(502, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 502")), 1);
    EXPECT_EQ(texto(QStringLiteral("select substr(ven_038, 26, 9) from venda where ven_001 = 502")),
              QStringLiteral("000000001"));
    EXPECT_TRUE(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1).isEmpty());
    ASSERT_EQ(fechaMesa(vendaAberta(503, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 503")), 3);

    // a number that was sent and refused is never given again: it waits to be voided
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (504, 1, 'M', 8, 89)"));
    const issuing::RegistroEmissaoNFCe recusada = issuing::RegistraTentativa(
        outra, 504, 1, 1, false, [](int numero) {
            return issuing::DocumentoNumerado{QStringLiteral("3526011111111111111165001%1").arg(numero, 9, 10, QLatin1Char('0')) +
                                                  QStringLiteral("1000000044"),
                                              QDateTime(QDate(2026, 1, 31), QTime(12, 0))};
        });
    EXPECT_EQ(recusada.numero, 4);
    issuing::ApagaTentativa(outra, recusada, true);
    // and a gap made by hand: the counter moved past numbers nobody issued
    execSql(QStringLiteral("update empresas set numero_nfce = 8 where emp_001 = 1"));
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1)),
              QStringLiteral("4 a 8"));
    ASSERT_EQ(fechaMesa(vendaAberta(505, 'M')).desfecho, DesfechoFechamentoMesa::Encerrada) << textos();
    EXPECT_EQ(inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = 505")), 9);

    // the console lists them for voiding; a voided range leaves the list
    {
        issuing::TfrmConsVendaSAT console(nullptr, nullptr);
        console.btPesquisarClick();
        EXPECT_EQ(console.lbNumerosSemNFCe->text(),
                  QStringLiteral("Números de NFC-e da série 1 sem documento, a inutilizar: 4 a 8"));
    }
    issuing::ReservaFaixaInutilizacao(testConnection(), 1, 65, 1, 4, 6);
    issuing::ContinuaAposFaixaInutilizada(testConnection(), 1, 65, 1, 4, 6);
    EXPECT_EQ(issuing::TextoFaixasNumeros(issuing::NumerosSemDocumentoNFCe(testConnection(), 1, 1)), QStringLiteral("7 a 8"));
}

// ---- the authority as strict as the real one ----------------------------------------------

std::string sha1Hexa(const std::string& texto)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha1(), nullptr);
    static const char digitos[] = "0123456789abcdef";
    std::string hexa;
    for (unsigned int i = 0; i < n; ++i) {
        hexa += digitos[d[i] >> 4];
        hexa += digitos[d[i] & 15];
    }
    return hexa;
}

// The QR code with its parameters changed and its hash made again with the authority's CSC,
// so that only the changed parameter is wrong.
std::string qrComParametros(const std::string& qr, const std::function<void(std::vector<std::string>&)>& muda)
{
    const std::size_t inicio = qr.find("?p=") + 3;
    std::vector<std::string> campos;
    std::string resto = qr.substr(inicio);
    for (std::size_t barra; (barra = resto.find('|')) != std::string::npos; resto.erase(0, barra + 1))
        campos.push_back(resto.substr(0, barra));
    muda(campos);
    std::string assinados;
    for (const std::string& c : campos)
        assinados += (assinados.empty() ? "" : "|") + c;
    return qr.substr(0, inicio) + assinados + "|" + sha1Hexa(assinados + kCSCAutoridade);
}

TEST_F(DocumentoFielNFCe, TheAuthorityRefusesEachOneFaultDocumentARealOneRefuses)
{
    // documents of the terminal's clock and the issuer's registration, as its closings issue them
    const auto agora = [this](int nNF) -> NotaFiscal& {
        NotaFiscal& n = adicionarNFCe(nNF);
        n.NFe().Ide.dEmi = RelogioDFe::agora();
        n.NFe().Emit.IE = "110042490114";
        return n;
    };
    NotaFiscal& nota = agora(81);
    nota.Assinar();
    const std::string xml = NFeDoLote(nota.XMLAssinado());
    const std::string qr = achado(xml, "<qrCode>(?:<!\\[CDATA\\[)?([^<\\]]+)");
    ASSERT_NE(qr.find("?p="), std::string::npos) << xml;
    ASSERT_EQ(JulgaNFe(xml).cStat, 100) << JulgaNFe(xml).xMotivo;
    NotaFiscal& outra = agora(82);
    outra.Assinar();
    const std::string qrOutra = achado(NFeDoLote(outra.XMLAssinado()), "<qrCode>(?:<!\\[CDATA\\[)?([^<\\]]+)");

    // the recipient's address and registration as the document carries them
    const auto comDestinatario = [&agora](int nNF, int cMun, const char* uf, const char* ie,
                                          TpcnindIEDest indIEDest = inNaoContribuinte) {
        NotaFiscal& n = agora(nNF);
        TDest& d = n.NFe().Dest;
        d.CNPJCPF = "52998224725";
        d.xNome = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
        d.IE = ie;
        d.indIEDest = indIEDest;
        d.EnderDest.xLgr = "RUA DAS FLORES";
        d.EnderDest.nro = "10";
        d.EnderDest.xBairro = "CENTRO";
        d.EnderDest.cMun = cMun;
        d.EnderDest.xMun = "SAO PAULO";
        d.EnderDest.UF = uf;
        d.EnderDest.CEP = 1001000;
        d.EnderDest.cPais = 1058;
        d.EnderDest.xPais = "BRASIL";
        n.Assinar();
        return NFeDoLote(n.XMLAssinado());
    };
    // one change to the document before it is signed
    const auto com = [&agora](int nNF, const std::function<void(TNFe&)>& muda) {
        NotaFiscal& n = agora(nNF);
        muda(n.NFe());
        n.Assinar();
        return NFeDoLote(n.XMLAssinado());
    };
    // the document built (with `muda` before signing), its text then changed by `edita` and
    // signed again: what the writer never writes (a CRT against its ICMS groups, another
    // state's code whose services the terminal has no address of)
    const auto reassinada = [&agora, this](int nNF, const std::function<void(TNFe&)>& muda, const std::string& padrao,
                                           const std::string& troca) {
        NotaFiscal& n = agora(nNF);
        if (muda)
            muda(n.NFe());
        n.Assinar();
        std::string doc = NFeDoLote(n.XMLAssinado());
        const std::size_t supl = doc.find("<infNFeSupl>");
        const std::size_t fimSupl = doc.find("</infNFeSupl>") + std::strlen("</infNFeSupl>");
        const std::string suplemento = doc.substr(supl, fimSupl - supl);
        doc.erase(supl, doc.find("</NFe>") - supl);
        doc = std::regex_replace(doc, std::regex(padrao), troca);
        std::string assinado = nfe->SSL().Assinar(doc, "NFe", "infNFe");
        assinado.insert(assinado.find("<Signature"), suplemento);
        return NFeDoLote(assinado);
    };
    const auto comOutroCRT = [&reassinada](int nNF, TpcnCRT escrito, const std::string& declarado) {
        return reassinada(
            nNF,
            [escrito](TNFe& d) {
                d.Emit.CRT = escrito;
                if (escrito == crtSimplesNacional)
                    for (int i = 0; i < d.Det.Count(); ++i)
                        d.Det[i].Imposto.ICMS.CSOSN = csosn102;
            },
            "<CRT>[0-9]</CRT>", "<CRT>" + declarado + "</CRT>");
    };
    // the first item worth `valor` more, the totals and the payment with it
    const auto acrescido = [](Amount valor) {
        return [valor](TNFe& d) {
            TProd& p = d.Det[0].Prod;
            p.vProd += valor;
            p.qCom = p.qTrib = Amount::fromRaw(Amount::kEscala);
            p.vUnCom = p.vUnTrib = p.vProd.toDouble();
            d.Total.ICMSTot.vProd += valor;
            d.Total.ICMSTot.vNF += valor;
            d.pag[0].vPag += valor;
        };
    };

    const struct {
        const char* caso;
        std::string documento;
        int cStat;
    } casos[] = {
        {"QR code de outra chave", StringReplaceAll(xml, qr, qrOutra), 397},
        {"QR code de outro ambiente",
         StringReplaceAll(xml, qr, qrComParametros(qr, [](std::vector<std::string>& c) { c[2] = "1"; })), 397},
        {"endereço do destinatário válido", comDestinatario(83, 3550308, "SP", ""), 100},
        {"município do destinatário de outro estado", comDestinatario(84, 2927408, "SP", ""), 275},
        {"município do destinatário com dígito errado", comDestinatario(85, 3550309, "SP", ""), 274},
        {"destinatário contribuinte com IE de dígito errado",
         comDestinatario(86, 3550308, "SP", "110042490115", inContribuinte), 789},
        {"IE de destinatário não contribuinte", comDestinatario(87, 3550308, "SP", "110042490115"), 729},
        {"documento de produção", com(88, [](TNFe& d) { d.Ide.tpAmb = taProducao; }), 252},
        {"cartão sem o grupo do cartão", com(89, [](TNFe& d) {
             d.pag[0].tPag = fpCartaoCredito;
             d.pag[0].tpIntegra = tiNaoInformado;
             d.pag[0].CNPJ.clear();
         }), 391},
        {"emitente de outra UF", com(90, [](TNFe& d) { d.Emit.EnderEmit.UF = "RJ"; }), 247},
        {"código de UF de outro estado", reassinada(94, {}, "<ide><cUF>35</cUF>", "<ide><cUF>33</cUF>"), 226},
        {"CFOP interestadual numa NFC-e", com(97, [](TNFe& d) { d.Det[0].Prod.CFOP = "6102"; }), 725},
        {"grupo CSOSN de emitente do regime normal (CRT 3)", comOutroCRT(95, crtSimplesNacional, "3"), 591},
        {"grupo CST de emitente do Simples Nacional (CRT 1)", comOutroCRT(96, crtRegimeNormal, "1"), 590},
        {"acima do limite sem consumidor", com(92, acrescido(Amount::fromRaw(10'000 * Amount::kEscala))), 750},
        {"acima do limite com o CPF", com(93, [&](TNFe& d) {
             acrescido(Amount::fromRaw(10'000 * Amount::kEscala))(d);
             d.Dest.CNPJCPF = "52998224725";
             d.Dest.indIEDest = inNaoContribuinte;
         }), 100},
    };
    for (const auto& c : casos) {
        // São Paulo's authority, the issuer's state
        const Julgamento j = JulgaNFe(c.documento, false, "SP");
        EXPECT_EQ(j.cStat, c.cStat) << c.caso << ": " << j.xMotivo;
    }
    // the authority the document's code names (São Paulo's, 35) when the caller names none: an
    // issuer's address in another state is 247, not the code's 226
    for (const auto& c : casos) {
        if (std::string(c.caso) == "emitente de outra UF") {
            EXPECT_EQ(JulgaNFe(c.documento).cStat, 247) << JulgaNFe(c.documento).xMotivo;
        }
    }
}

TEST_F(DocumentoFielNFCe, TheAuthorityRefusesASecondDocumentOfANumberItAuthorised)
{
    // the same number under another key (another numeric code), then the first key again
    std::vector<std::string> chaves;
    for (const int cNF : {20462813, 38591046}) {
        nfe->NotasFiscais().Clear();
        NotaFiscal& n = adicionarNFCe(91);
        n.NFe().Ide.cNF = cNF;
        n.NFe().Ide.dEmi = RelogioDFe::agora();
        n.NFe().Emit.IE = "110042490114";
        try {
            nfe->Enviar("1", false, true, false);
        } catch (const std::exception&) {
        }
        chaves.push_back(nfe->NotasFiscais()[0].NumID());
    }
    ASSERT_NE(chaves[0], chaves[1]);
    EXPECT_EQ(autoridade.respostas, (std::vector<int>{100, 539}));
    EXPECT_EQ(autorizacoes(), 1);

    NumeracaoAutorizada numeracao;
    numeracao.registra(chaves[0]);
    const std::optional<Julgamento> outraChave = numeracao.recusa(chaves[1]);
    ASSERT_TRUE(outraChave);
    EXPECT_EQ(outraChave->cStat, 539);
    EXPECT_NE(outraChave->xMotivo.find("[chNFe:" + chaves[0] + "]"), std::string::npos) << outraChave->xMotivo;
    EXPECT_EQ(numeracao.recusa(chaves[0]).value_or(Julgamento{}).cStat, 204);
    EXPECT_FALSE(numeracao.recusa(StringReplaceAll(chaves[0], "000000091", "000000092")));
}

}  // namespace
}  // namespace qvx::test
