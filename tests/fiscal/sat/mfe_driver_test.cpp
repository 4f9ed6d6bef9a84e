// The MF-e driver: SAT commands as Integrador requests of the component "MF-e" through the
// fake Integrador, the wrapped documents, the activation code, the masking of secrets, the
// handlers it installs and gives back, a sale end to end, and a fiscal web-service call
// travelling through the Integrador.
#include <gtest/gtest.h>

#include <filesystem>

#include "amostras_cfe.h"
#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/component/dfe_webservice.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/sat/qvx_sat_erro.h"
#include "fiscal/sat/qvx_sat_mfe_integrador.h"
#include "integrador_teste.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::FakeIntegradorDePastas;
using test::fixture;
using Parametros = std::vector<std::pair<std::string, std::string>>;

// Puts a TQvxSAT with the MF-e driver on top of the component of the base fixture. There are two
// logs and two session lists, one for each component, so a test can tell which of them handled a
// line or gave a number.
class MFe : public test::IntegradorNoFake {
protected:
    void SetUp() override
    {
        IntegradorNoFake::SetUp();
        // Replaces the base fixture's handler, so log_ stays empty in these tests. A line lands in
        // logProprio_ only while the Integrador's own handler is in force.
        integrador_->OnGravarLog = [this](const std::string& linha, bool&) { logProprio_.push_back(linha); };
        // 999 marks a number that came from the Integrador's own handler. While the driver is
        // installed, requests must carry the SAT's number instead.
        integrador_->OnGetNumeroSessao = [](int& numero) { numero = 999; };
        sat_ = std::make_unique<TQvxSAT>();
        auto sessoes = std::make_unique<test::SessoesDoTeste>();
        sessoesSAT_ = sessoes.get();
        sat_->SetSorteioSessao(std::move(sessoes));
        sat_->OnGravarLog = [this](const std::string& linha, bool&) { logSAT_.push_back(linha); };
        // Reads codigo_ at each call, so a test can change or clear the code after SetUp.
        sat_->OnGetcodigoDeAtivacao = [this](std::string& chave) { chave = codigo_; };
        // Must come before SetModelo, which refuses the MF-e model when no Integrador is assigned.
        sat_->SetIntegrador(integrador_.get());
        sat_->SetModelo(mfe_Integrador_XML);
        sat_->Inicializar();
    }
    void TearDown() override
    {
        // The SAT goes first: it points to the Integrador, and its driver has handlers to give
        // back there, so the Integrador must still exist.
        sat_.reset();
        IntegradorNoFake::TearDown();
    }

    TQvxSATMFe_integrador_XML& driver() { return dynamic_cast<TQvxSATMFe_integrador_XML&>(sat_->SAT()); }
    // Needs at least one request already recorded, as back() on an empty list is undefined.
    // Returns a copy, which later requests do not change.
    FakeIntegradorDePastas::Pedido ultimo() const { return fake_->Pedidos().back(); }
    // The parameter names in the order they were sent, so comparing the list checks the order too.
    std::vector<std::string> nomes(const FakeIntegradorDePastas::Pedido& pedido) const
    {
        std::vector<std::string> lista;
        for (const auto& p : pedido.parametros)
            lista.push_back(p.first);
        return lista;
    }
    bool noLogSAT(const std::string& trecho) const
    {
        for (const auto& linha : logSAT_)
            if (linha.find(trecho) != std::string::npos)
                return true;
        return false;
    }

    std::string codigo_ = test::kCodigoAtivacao;
    std::unique_ptr<TQvxSAT> sat_;
    test::SessoesDoTeste* sessoesSAT_ = nullptr;
    std::vector<std::string> logSAT_;
    std::vector<std::string> logProprio_;
};

TEST_F(MFe, TabelaDeMetodos)
{
    // Each row has a command, the method name the Integrador must receive and the parameters after
    // numeroSessao. The method is often not the command's name: AtivarSAT is sent as "AtivarMFe"
    // and ConsultarSAT as "ConsultarMFe", while EnviarDadosVenda keeps its own.
    const struct {
        std::function<void(TQvxSAT&)> comando;
        std::string metodo;
        std::vector<std::string> parametros;
    } casos[] = {
        {[](TQvxSAT& s) { s.AssociarAssinatura("08.723.218/0001-86", "assinatura"); }, "AssociarAssinatura",
         {"codigoDeAtivacao", "cnpjValue", "assinaturaCNPJs"}},
        {[](TQvxSAT& s) { s.AtivarSAT(1, "08723218000186", 35); }, "AtivarMFe",
         {"subComando", "codigoDeAtivacao", "CNPJ", "cUF"}},
        {[](TQvxSAT& s) { s.AtualizarSoftwareSAT(); }, "AtualizarSoftwareMFe", {"codigoDeAtivacao"}},
        {[](TQvxSAT& s) { s.BloquearSAT(); }, "BloquearMFe", {"codigoDeAtivacao"}},
        {[](TQvxSAT& s) { s.CancelarUltimaVenda("CFe" + std::string(test::kChave1), fixture("canc_pedido_007.xml")); },
         "CancelarUltimaVenda", {"codigoDeAtivacao", "chave", "dadosCancelamento"}},
        {[](TQvxSAT& s) { s.ComunicarCertificadoICPBRASIL("CERT"); }, "ComunicarCertificadoICPBRASIL",
         {"codigoDeAtivacao", "certificado"}},
        {[](TQvxSAT& s) { s.ConfigurarInterfaceDeRede(fixture("rede_padrao.xml")); }, "ConfigurarInterfaceDeRedeMFE",
         {"codigoDeAtivacao", "dadosConfiguracao"}},
        {[](TQvxSAT& s) { s.ConsultarNumeroSessao(321); }, "ConsultarNumeroSessao",
         {"codigoDeAtivacao", "cNumeroDeSessao"}},
        {[](TQvxSAT& s) { s.ConsultarSAT(); }, "ConsultarMFe", {}},
        {[](TQvxSAT& s) { s.ConsultarStatusOperacional(); }, "ConsultarStatusOperacional", {"codigoDeAtivacao"}},
        {[](TQvxSAT& s) { s.DesbloquearSAT(); }, "DesbloquearMFe", {"codigoDeAtivacao"}},
        {[](TQvxSAT& s) { s.EnviarDadosVenda(fixture("venda_dados_007.xml")); }, "EnviarDadosVenda",
         {"codigoDeAtivacao", "dadosVenda", "nrDocumento"}},
        {[](TQvxSAT& s) {
             std::vector<std::string> linhas;
             s.ExtrairLogs(linhas);
         },
         "ExtrairLogs", {"codigoDeAtivacao"}},
        {[](TQvxSAT& s) { s.TesteFimAFim(fixture("venda_dados_007.xml")); }, "TesteFimAFim",
         {"codigoDeAtivacao", "dadosVenda"}},
        {[](TQvxSAT& s) { s.TrocarCodigoDeAtivacao("", 1, "novo1234"); }, "TrocarCodigoDeAtivacao",
         {"codigoDeAtivacao", "opcao", "novoCodigo", "confNovoCodigo"}},
    };
    int sessao = 100;
    for (const auto& caso : casos) {
        // Every command gets its own number, from 101 for the first row. If one sent nothing,
        // ultimo() would still return the previous request, and the session check below would show
        // it.
        sessoesSAT_->fila = {++sessao};
        try {
            caso.comando(*sat_);
        } catch (const std::exception&) {
            // The default reply is no valid reply for some commands: only the request counts here.
        }
        const auto pedido = ultimo();
        // numeroSessao comes first in every request, so the rows leave it out. ConsultarSAT has an
        // empty row and sends this one alone.
        std::vector<std::string> esperados{"numeroSessao"};
        esperados.insert(esperados.end(), caso.parametros.begin(), caso.parametros.end());
        EXPECT_EQ(pedido.componente, "MF-e") << caso.metodo;
        EXPECT_EQ(pedido.metodo, caso.metodo);
        EXPECT_EQ(nomes(pedido), esperados) << caso.metodo;
        // The Integrador's session is the SAT component's.
        EXPECT_EQ(pedido.sessao, sessao) << caso.metodo;
        EXPECT_EQ(pedido.Parametro("numeroSessao"), std::to_string(sessao));
    }
    // As many requests as rows: no command was sent twice, not even those whose reply was refused.
    EXPECT_EQ(fake_->Pedidos().size(), std::size(casos));
    EXPECT_EQ(sat_->ModeloStr(), "MFe_Integrador_XML");
}

TEST_F(MFe, VendaDeUmaLinhaEmCDATA)
{
    sessoesSAT_->fila = {4242};
    // The second field becomes the return code, 06000 read as 6000, and the last one is the Base64
    // of the complete CF-e, from which CFe() is loaded.
    fake_->Responder("EnviarDadosVenda",
                     "{sessao}|06000|0000|Emitido com sucesso|0||" + EncodeBase64(fixture("cfe_completo_007.xml")));
    // Mixes CRLF, LF, a lone CR and runs of blanks. In the request the space between tags must be
    // gone, while inside a value a run shrinks to one blank: "Loja   do  Centro" becomes "Loja do
    // Centro".
    const std::string venda =
        "<CFe>\r\n  <infCFe versaoDadosEnt=\"0.07\">\n    <ide>  <CNPJ>16716114000172</CNPJ>\r</ide>\n"
        "  <emit><xNome>Loja   do  Centro</xNome></emit> </infCFe>\r\n</CFe>";
    sat_->EnviarDadosVenda(venda);

    const auto pedido = ultimo();
    // The document gets an XML declaration and a CDATA wrapper, and nrDocumento repeats the
    // session number.
    EXPECT_EQ(pedido.parametros,
              (Parametros{{"numeroSessao", "4242"},
                          {"codigoDeAtivacao", test::kCodigoAtivacao},
                          {"dadosVenda", "<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe "
                                         "versaoDadosEnt=\"0.07\"><ide><CNPJ>16716114000172</CNPJ></ide>"
                                         "<emit><xNome>Loja do Centro</xNome></emit></infCFe></CFe>]]>"},
                          {"nrDocumento", "4242"}}));
    // The whole request is one line.
    EXPECT_EQ(pedido.texto.find_first_of("\r\n"), std::string::npos);

    EXPECT_EQ(sat_->Resposta().codigoDeRetorno, 6000);
    EXPECT_EQ(sat_->Resposta().numeroSessao, 4242);
    // The ID can only come from the document decoded out of the reply, as the sale sent above has
    // none.
    EXPECT_EQ(sat_->CFe().infCFe.ID, test::kChave1);
    // The Integrador's lines went to the SAT log, none to its own handler.
    EXPECT_TRUE(noLogSAT("Criando arquivo: " + entrada_ + "enviardadosvenda-20261216100000-4242.tmp"));
    EXPECT_TRUE(noLogSAT("RespostaIntegrador: "));
    EXPECT_TRUE(logProprio_.empty());
}

TEST_F(MFe, ConfiguracaoDeRedeComSenhasMascaradas)
{
    // The backup is off unless a folder is set; it is needed here for the copy read below.
    integrador_->SetPastaBackup(caminho("Backup"));
    sessoesSAT_->fila = {55};
    sat_->ConfigurarInterfaceDeRede(fixture("rede_wifi_ipfix.xml"));

    const std::string dados = ultimo().Parametro("dadosConfiguracao");
    EXPECT_TRUE(dados.starts_with("<![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><tipoInter>WIFI"));
    // The "|||" after the document goes inside the CDATA section, as part of the value.
    EXPECT_TRUE(dados.ends_with("<proxy_senha>pr0xy</proxy_senha></config>|||]]>")) << dados;
    // The request itself must carry the real password, with its "&" escaped; masking applies only
    // to what is logged or copied.
    EXPECT_NE(dados.find("<codigo>s3gr3d0 &amp; 42</codigo>"), std::string::npos);

    // Neither the log nor the backup copy holds a secret; both keep the rest.
    std::string linhaDados;
    // If no line starts this way linhaDados stays empty. The checks for missing secrets would then
    // pass, but the one for the SSID fails.
    for (const auto& linha : logSAT_)
        if (linha.starts_with("Sessão: 55, Dados: "))
            linhaDados = linha;
    // The copy lies in a folder named after the day, under the name of the request file in lower
    // case. The copy of the reply, checked at the end, keeps the method's case and has
    // "-resposta-" before the session.
    const std::string copia =
        LerArquivo(caminho("Backup/20261216/configurarinterfacederedemfe-20261216100000-55.xml"));
    for (const std::string& texto : {linhaDados, copia}) {
        EXPECT_EQ(texto.find("s3gr3d0"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("pr0xy"), std::string::npos) << texto;
        EXPECT_EQ(texto.find(test::kCodigoAtivacao), std::string::npos) << texto;
        EXPECT_NE(texto.find("<SSID>Loja-5G</SSID>"), std::string::npos) << texto;
        // The parameter stays in the text with its value replaced by asterisks, so the log still
        // shows that a code was sent.
        EXPECT_NE(texto.find("<Nome>codigoDeAtivacao</Nome><Valor>******</Valor>"), std::string::npos) << texto;
    }
    EXPECT_TRUE(fs::exists(caminho("Backup/20261216/ConfigurarInterfaceDeRedeMFE-20261216100000-resposta-55.xml")));
}

TEST_F(MFe, CodigosDeAtivacao)
{
    sessoesSAT_->fila = {1, 2, 3};
    integrador_->SetPastaBackup(caminho("Backup"));
    // An empty first argument stands for the code from OnGetcodigoDeAtivacao. The new code is
    // given once and sent twice, as novoCodigo and as its confirmation.
    sat_->TrocarCodigoDeAtivacao("", 1, "novo1234");
    EXPECT_EQ(ultimo().Parametro("codigoDeAtivacao"), test::kCodigoAtivacao);
    EXPECT_EQ(ultimo().Parametro("confNovoCodigo"), "novo1234");
    // Both the old and the new code have to be masked in the copy.
    const std::string copia = LerArquivo(caminho("Backup/20261216/trocarcodigodeativacao-20261216100000-1.xml"));
    EXPECT_EQ(copia.find("novo1234"), std::string::npos);
    EXPECT_EQ(copia.find(test::kCodigoAtivacao), std::string::npos);

    // A code given by the caller is used in place of the handler's.
    sat_->TrocarCodigoDeAtivacao("emergencia", 2, "novo1234");
    EXPECT_EQ(ultimo().Parametro("codigoDeAtivacao"), "emergencia");

    // With no code the parameter is left out altogether instead of being sent empty.
    codigo_.clear();
    sat_->BloquearSAT();
    EXPECT_FALSE(ultimo().TemParametro("codigoDeAtivacao"));
    EXPECT_EQ(ultimo().texto.find("codigoDeAtivacao"), std::string::npos);
}

TEST_F(MFe, HandlersDevolvidosQuandoODriverVai)
{
    sat_->DesInicializar();
    // Changing the model takes the MF-e driver away, and the Integrador must have its own two
    // handlers back: the log line reaches logProprio_ and the session number is 999 again.
    sat_->SetModelo(satDinamico_cdecl);
    integrador_->DoLog("depois");
    // Comparing the whole list also shows that no earlier line had reached this handler while the
    // driver was installed.
    EXPECT_EQ(logProprio_, (std::vector<std::string>{"depois"}));
    integrador_->GerarNumeroSessao();
    EXPECT_EQ(integrador_->NumeroSessao, 999);

    // Without an Integrador that does the exchange, no MF-e.
    sat_->SetIntegrador(nullptr);
    EXPECT_EQ(test::mensagemSAT([&] { sat_->SetModelo(mfe_Integrador_XML); }),
              "Componente QvxIntegrador não atribuido a QvxSAT");
}

TEST_F(MFe, ErroDoIntegradorTerminaOComando)
{
    // The fake leaves the request untaken, so the command runs into the time-out.
    fake_->SetModo(FakeIntegradorDePastas::Modo::NaoTomar);
    EXPECT_THROW(sat_->ConsultarSAT(), EComandoIntegradorException);
    // The waiting flag must come down when the command ends by exception as well, or the component
    // would go on reporting a command in progress.
    EXPECT_FALSE(sat_->AguardandoResposta());
    EXPECT_TRUE(integrador_->ErroTimeout());
}

// A status query of the tax authority whose SOAP envelope the Integrador carries.
class TServicoPeloIntegrador : public TDFeWebService {
public:
    using TDFeWebService::TDFeWebService;

protected:
    // A loopback address that no exchange here should reach: the reply has to come through the
    // Integrador's folders.
    void DefinirURL() override { URL = "https://127.0.0.1:1/nao-usado"; }
    void DefinirServicoEAction() override
    {
        Servico = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
        SoapAction = Servico + "/nfeStatusServicoNF";
    }
    void DefinirDadosMsg() override
    {
        VersaoServico = "4.00";
        DadosMsg = "<consStatServ versao=\"4.00\"><xServ>STATUS</xServ></consStatServ>";
    }
    std::string GerarVersaoDadosSoap() override { return "<versaoDados>" + VersaoServico + "</versaoDados>"; }
    void DefinirDadosIntegrador() override
    {
        // The base class runs first, so the component and method names set after it are the ones
        // that stay.
        TDFeWebService::DefinirDadosIntegrador();
        FPDFeOwner->Integrador()->NomeComponente = "NFCe";
        FPDFeOwner->Integrador()->NomeMetodo = "NfeStatusServico";
    }
    bool TratarResposta() override
    {
        TLeitor leitor;
        leitor.Arquivo = RetornoWS;
        // Cuts the answer's group out of the return and keeps it in RetWS; cStat is then read from
        // that group. Only 107 counts as success, and this result is what Executar returns in the
        // test below.
        RetWS = leitor.rExtrai(1, "retConsStatServ");
        return leitor.rCampo(tcInt, "cStat").AsInteger() == 107;
    }
};

TEST_F(MFe, ChamadaDeWebServicePeloIntegrador)
{
    auto componente = CriarComponente<test::TComponenteTeste>();
    componente->SetIntegrador(integrador_.get());
    const std::string retorno = "<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>";
    // The web service's answer travels as Base64 in the seventh field; RetWS must hold it decoded.
    fake_->Responder("NfeStatusServico", "{sessao}|08000|0|Consulta realizada|x|y|" + EncodeBase64(retorno));
    // This is the Integrador's own list, not sessoesSAT_, since no SAT takes part in this
    // exchange.
    sessoes_->fila = {31};
    integrador_->OnGetNumeroSessao = nullptr;  // not taken over once the SAT lets go
    sat_.reset();

    TServicoPeloIntegrador servico(componente.get());
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.RetWS, retorno);
    const auto pedido = ultimo();
    EXPECT_EQ(nomes(pedido), (std::vector<std::string>{"numeroSessao", "versaoDados", "cUF", "dados"}));
    std::string envelope;
    // The SOAP envelope is sent in Base64. ASSERT stops here if it does not decode, because the
    // search below would have nothing to look into.
    ASSERT_TRUE(DecodeBase64(pedido.Parametro("dados"), envelope));
    EXPECT_NE(envelope.find("<consStatServ versao=\"4.00\"><xServ>STATUS</xServ></consStatServ>"), std::string::npos);
}

}  // namespace
}  // namespace qvx
