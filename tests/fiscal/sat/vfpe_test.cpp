// The payment-validator messages: the four requests against golden files, the two forms of
// the sale amount, the readers on hand-made replies, and one exchange through the fake
// Integrador.
#include <gtest/gtest.h>

#include <algorithm>

#include "amostras_cfe.h"
#include "fiscal/sat/qvx_sat_mfe_integrador.h"
#include "fiscal/sat/vfpe_pedidos.h"
#include "fiscal/sat/vfpe_respostas.h"
#include "integrador_teste.h"

namespace qvx {
namespace {

using namespace vfpe;
using test::FakeIntegradorDePastas;
using test::fixture;

constexpr const char* kChave = "25CFE38D-3B92-46C0-91CA-CFF751A82D3D";
constexpr const char* kCNPJ = "08723218000186";

// The filled request that several tests start from and then change. OrigemPagamento has outer
// blanks and an accented letter, so the golden file also fixes how those are written.
TEnviarPagamento Pagamento()
{
    TEnviarPagamento p;
    p.ChaveRequisicao = "26359854-5698-1365-9856-965478231456";
    p.Estabelecimento = "10";
    p.SerialPOS = "ABC123";
    p.CNPJ = kCNPJ;
    p.IcmsBase = 1.5;
    p.ValorTotalVenda = 12.5;
    p.HabilitarMultiplosPagamentos = true;
    p.CodigoMoeda = "BRL";
    p.OrigemPagamento = "  Mesa 5 - João ";
    return p;
}

// ImpressaoFiscal already arrives wrapped as a CDATA section, and the golden file fixes how such a
// value goes into the XML.
TRespostaFiscal RespostaFiscalDeTeste()
{
    TRespostaFiscal r;
    r.Identificador = 8;
    r.ChaveAcessoValidador = kChave;
    r.IDFila = 1674068;
    r.ChaveAcesso = test::kChave1;
    r.Nsu = "171";
    r.NumerodeAprovacao = "1234";
    r.Bandeira = "VISA";
    r.Adquirente = "STONE";
    r.CNPJ = kCNPJ;
    r.ImpressaoFiscal = "<![CDATA[linha1]]>";
    r.NumeroDocumento = "1674";
    return r;
}

TEST(VFPe, PedidosComoOsArquivosDeReferencia)
{
    EXPECT_EQ(Pagamento().AsXMLString(), fixture("vfpe_enviar_pagamento.xml"));

    TStatusPagamento s;
    s.Identificador = 123;
    s.ChaveAcessoValidador = kChave;
    s.CodigoAutorizacao = "20551";
    s.Bin = "123456";
    s.DonoCartao = "TESTE";
    s.DataExpiracao = "01/01";
    s.InstituicaoFinanceira = "STONE";
    s.Parcelas = 2;
    s.CodigoPagamento = "12846";
    s.ValorPagamento = 80;
    s.IDFila = 1674068;
    s.Tipo = "1";
    s.UltimosQuatroDigitos = 1234;
    EXPECT_EQ(s.AsXMLString(), fixture("vfpe_status_pagamento.xml"));

    TVerificarStatusValidador v;
    v.Identificador = 7;
    v.CNPJ = kCNPJ;
    EXPECT_EQ(v.AsXMLString(), fixture("vfpe_verificar_status_validador.xml"));

    EXPECT_EQ(RespostaFiscalDeTeste().AsXMLString(), fixture("vfpe_resposta_fiscal.xml"));
    // No alert for a complete request.
    const TRespostaFiscal r = RespostaFiscalDeTeste();
    EXPECT_TRUE(TRespostaFiscalW(r).GerarXml());
}

TEST(VFPe, ValorTotalDaVendaPelaChaveEspecial)
{
    // Builds the sample payment with the two keys given and cuts out the text between the
    // ValorTotalVenda marker and the next closing Valor tag, so each case below compares the
    // amount alone.
    const auto valor = [](const std::string& chave, const std::string& especial) {
        TEnviarPagamento p = Pagamento();
        p.ChaveAcessoValidador = chave;
        p.ChaveAcessoValidadorEspecial = especial;
        const std::string xml = p.AsXMLString();
        const std::string marca = "<Nome>ValorTotalVenda</Nome><Valor>";
        const std::size_t inicio = xml.find(marca) + marca.size();
        return xml.substr(inicio, xml.find("</Valor>", inicio) - inicio);
    };
    // For the same 12.5, equal keys give a comma and no padding, "12,5"; different keys give a
    // point and two decimals, "12.50".
    EXPECT_EQ(valor(kChave, kChave), "12,5");
    EXPECT_EQ(valor("outra", kChave), "12.50");
    EXPECT_EQ(valor(kChave, ""), "12.50");
    // Two empty keys are equal too, yet they do not select the special form: the key must also be
    // filled.
    EXPECT_EQ(valor("", ""), "12.50");
}

TEST(VFPe, LeituraDasRespostas)
{
    TRespostaPagamento pagamento;
    // The identifier sits beside IntegradorResposta in the XML, not inside it, but is read into
    // IntegradorResposta.Identificador together with the code and the text.
    pagamento.SetXML(
        "<Integrador><Identificador><Valor>5</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
        "<Valor>Arquivo processado</Valor></IntegradorResposta><Resposta><IDPagamento>1674068</IDPagamento>"
        "<Mensagem>Pagamento enviado</Mensagem><StatusPagamento>Aprovado</StatusPagamento>"
        "<retorno>ok</retorno></Resposta></Integrador>");
    EXPECT_EQ(pagamento.IDPagamento, 1674068);
    EXPECT_EQ(pagamento.Mensagem, "Pagamento enviado");
    EXPECT_EQ(pagamento.StatusPagamento, "Aprovado");
    EXPECT_EQ(pagamento.Retorno, "ok");
    EXPECT_EQ(pagamento.IntegradorResposta.Identificador, 5);
    EXPECT_EQ(pagamento.IntegradorResposta.Codigo, "AP");
    EXPECT_EQ(pagamento.IntegradorResposta.Valor, "Arquivo processado");

    TRespostaVerificarStatusValidador status;
    // This reply has neither an IntegradorResposta element nor a retorno. The identifier 6 must
    // still be read, and Retorno must come out empty instead of failing.
    status.SetAsXMLString(
        "<Integrador><Identificador><Valor>6</Valor></Identificador><Resposta><CodigoAutorizacao>20551"
        "</CodigoAutorizacao><Bin>123456</Bin><DonoCartao>TESTE</DonoCartao><DataExpiracao>01/01</DataExpiracao>"
        "<InstituicaoFinanceira>STONE</InstituicaoFinanceira><Parcelas>3</Parcelas><UltimosQuatroDigitos>4321"
        "</UltimosQuatroDigitos><CodigoPagamento>12846</CodigoPagamento><ValorPagamento>80.5</ValorPagamento>"
        "<idFila>99</idFila><Tipo>1</Tipo></Resposta></Integrador>");
    EXPECT_EQ(status.CodigoAutorizacao, "20551");
    EXPECT_EQ(status.DonoCartao, "TESTE");
    EXPECT_EQ(status.Parcelas, 3);
    EXPECT_EQ(status.UltimosQuatroDigitos, 4321);
    EXPECT_DOUBLE_EQ(status.ValorPagamento, 80.5);
    EXPECT_EQ(status.IDFila, 99);
    EXPECT_EQ(status.Retorno, "");
    EXPECT_EQ(status.IntegradorResposta.Identificador, 6);

    // Plain text without the Integrador's XML is the answer itself.
    TRespostaStatusPagamento texto;
    texto.SetXML("Pagamento nao localizado");
    EXPECT_EQ(texto.Retorno, "Pagamento nao localizado");
    // The same object reads a second reply, so the earlier plain text must be replaced. Here
    // retorno hangs directly from the root, with no Resposta around it.
    texto.SetXML("<Integrador><Identificador><Valor>4</Valor></Identificador><retorno>Status recebido</retorno>"
                 "</Integrador>");
    EXPECT_EQ(texto.Retorno, "Status recebido");
    EXPECT_EQ(texto.IntegradorResposta.Identificador, 4);

    TRetornoRespostaFiscal fiscal;
    // The id is taken from either form: the bare text, or the content of retorno when the reply is
    // XML.
    fiscal.SetXML("1674068");
    EXPECT_EQ(fiscal.IdRespostaFiscal, "1674068");
    fiscal.SetXML("<Integrador><retorno>42</retorno></Integrador>");
    EXPECT_EQ(fiscal.IdRespostaFiscal, "42");

    // Reading starts from a filled request on purpose of the SerialPOS check: the XML has no such
    // element, so "ABC123" must become empty and not survive from before.
    TEnviarPagamento lido = Pagamento();
    lido.SetAsXMLString("<Pagamento><identificador>12</identificador><chaveAcessoValidador>" + std::string(kChave) +
                        "</chaveAcessoValidador><chaveRequisicao>req</chaveRequisicao><Estabelecimento>3"
                        "</Estabelecimento><CNPJ>" + kCNPJ + "</CNPJ><IcmsBase>1.25</IcmsBase>"
                        "<ValorTotalVenda>99.9</ValorTotalVenda></Pagamento>");
    EXPECT_EQ(lido.Identificador, 12);
    EXPECT_EQ(lido.ChaveAcessoValidador, kChave);
    EXPECT_EQ(lido.ChaveRequisicao, "req");
    EXPECT_EQ(lido.Estabelecimento, "3");
    EXPECT_EQ(lido.SerialPOS, "");
    EXPECT_DOUBLE_EQ(lido.IcmsBase, 1.25);
    EXPECT_DOUBLE_EQ(lido.ValorTotalVenda, 99.9);
}

class VFPeNoIntegrador : public test::IntegradorNoFake {};

TEST_F(VFPeNoIntegrador, TrocaComOValidador)
{
    // This one number has to turn up in three places: the request's Identificador, the name of the
    // request file, and the {sessao} of the reply.
    sessoes_->fila = {2468};
    const std::string resposta =
        "<Integrador><Identificador><Valor>{sessao}</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo>"
        "</IntegradorResposta><Resposta><IDPagamento>555</IDPagamento><retorno>ok</retorno></Resposta></Integrador>";
    fake_->ResponderTexto("EnviarPagamento", resposta);
    // Not const, because EnviarPagamento writes the session number into the request it is given.
    TEnviarPagamento pagamento = Pagamento();
    const auto lida = integrador_->EnviarPagamento(pagamento);

    EXPECT_EQ(pagamento.Identificador, 2468);
    EXPECT_EQ(lida->IDPagamento, 555);
    EXPECT_EQ(lida->XML(), "<Integrador><Identificador><Valor>2468</Valor></Identificador><IntegradorResposta>"
                           "<Codigo>AP</Codigo></IntegradorResposta><Resposta><IDPagamento>555</IDPagamento>"
                           "<retorno>ok</retorno></Resposta></Integrador>");
    const auto pedido = fake_->Pedidos().at(0);
    EXPECT_EQ(pedido.arquivo, "enviarpagamento-2468.xml");
    // Serialising the request after the call gives the text that was sent, since Identificador was
    // already filled in when the file was written.
    EXPECT_EQ(pedido.texto, pagamento.AsXMLString());
    // The session number travels as the request's own identifier, so no numeroSessao parameter
    // goes with it.
    EXPECT_FALSE(pedido.TemParametro("numeroSessao"));
    EXPECT_TRUE(noLog("EnviarPagamento( " + pagamento.AsXMLString() + " )"));

    // Through the MF-e driver the exchange is a SAT command of the SAT's session.
    TQvxSAT sat;
    // The SAT gets a number source separate from the Integrador's. The 1357 in the file name below
    // therefore shows which of the two supplied the session.
    auto sessoesSAT = std::make_unique<test::SessoesDoTeste>();
    sessoesSAT->fila = {1357};
    sat.SetSorteioSessao(std::move(sessoesSAT));
    std::vector<std::string> logSAT;
    sat.OnGravarLog = [&logSAT](const std::string& linha, bool&) { logSAT.push_back(linha); };
    // The fixture keeps ownership of the Integrador and outlives this local component, which works
    // through the bare pointer.
    sat.SetIntegrador(integrador_.get());
    sat.SetModelo(mfe_Integrador_XML);
    sat.Inicializar();
    fake_->ResponderTexto("RespostaFiscal", "<Integrador><Identificador><Valor>{sessao}</Valor></Identificador>"
                                            "<retorno>77</retorno></Integrador>");
    TRespostaFiscal fiscal = RespostaFiscalDeTeste();
    // RespostaFiscal is called on the concrete driver class, and the reference cast throws
    // std::bad_cast if the model did not select it.
    auto& driver = dynamic_cast<TQvxSATMFe_integrador_XML&>(sat.SAT());
    EXPECT_EQ(driver.RespostaFiscal(fiscal)->IdRespostaFiscal, "77");
    // Index 1 comes right after the payment at index 0, so initialising the SAT put no request of
    // its own in between.
    EXPECT_EQ(fake_->Pedidos().at(1).arquivo, "respostafiscal-1357.xml");
    // The waiting state must be over once the command has returned; a flag left on would show
    // here.
    EXPECT_FALSE(sat.AguardandoResposta());
    // std::find compares whole lines, so the SAT's log must hold one that is exactly the command
    // name, with no parameters after it.
    EXPECT_NE(std::find(logSAT.begin(), logSAT.end(), "RespostaFiscal"), logSAT.end());
}

}  // namespace
}  // namespace qvx
