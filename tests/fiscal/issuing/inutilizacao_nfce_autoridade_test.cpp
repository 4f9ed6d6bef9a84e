// The number-voiding form on the program's own voiding, with the terminal's settings, over
// mutual TLS to the loopback tax authority: the model and series typed travel in the
// request whatever the NFC-e component's own model, and the authority's refusal comes back
// with the component's code.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QLineEdit>
#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/issuing/frm_inutilizacao_nfce.h"
#include "fiscal/issuing/operacoes_fiscais_console.h"
#include "platform/environment.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/contem.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using issuing::PedidoInutilizacao;
using issuing::TfrmInutilizacaoNFCe;

// Queues a canned voiding reply, presses the form's confirm button and compares what was sent and
// what the user was told. SetUp prepares the certificate, schemas, clock and company row, so it
// has to finish before confirmaNumero10 creates the console and the form. Each test queues its
// reply first, because the request has gone out and the prompt has been shown by the time the
// click returns. The fields echoed in the reply are fixed to model 55, series 7 and number 10, the
// range that confirmaNumero10 asks for.
std::string retInutNFe(int cStat, const std::string& xMotivo, const std::string& cnpj)
{
    return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4",
                        "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2"
                        "</tpAmb><verAplic>" + std::string(kVerAplic) + "</verAplic><cStat>" + std::to_string(cStat) +
                            "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><ano>26</ano><CNPJ>" + cnpj +
                            "</CNPJ><mod>55</mod><serie>7</serie><nNFIni>10</nNFIni><nNFFin>10</nNFFin><dhRecbto>" +
                            kRecebimento + "</dhRecbto><nProt>135260000000099</nProt></infInut></retInutNFe>");
}

class InutilizacaoNaAutoridade : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // rest would still run. TearDown runs after a skip too, with terminal still null, which
        // reset() accepts.
        if (IsSkipped())
            return;
        terminal = std::make_unique<TempTerminal>();
        environment::setBaseFolder(QString::fromStdString(pasta_.string()));
        std::filesystem::create_directories(pasta_ / "NFCe");
        test::ligaPastaSchemas(pasta_ / "NFCe" / "Schemas", pastaSchemas());
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        // the terminal's layout setting stays at its default (2.00): the voiding speaks 4.00
        environment::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
        testConnection();
        empresasLimpas();
        // The company takes the CNPJ of the test PKI, the one the request is later searched for.
        // The two series differ, so series 7 in a request shows that serie_nfe was used and not
        // serie_nfce.
        execSql(QString::fromStdString("update empresas set emp_004 = '" + pki.cnpj +
                                       "', serie_nfce = 1, serie_nfe = 7 where emp_001 = 1"));
    }
    void TearDown() override
    {
        environment::resetClock();
        // Released here because a fixture's members otherwise outlive TearDown; this way the
        // terminal goes before the base class is torn down.
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }
    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), settings::caminhoConfiguracaoTerminal());
    }
    // The form of the invoice list on the program's voiding, asked for number 10 alone.
    std::unique_ptr<TfrmInutilizacaoNFCe> confirmaNumero10()
    {
        // The lambda below copies this pointer, which keeps the console alive for as long as the
        // returned form can call it.
        std::shared_ptr<issuing::OperacoesFiscaisConsole> operacoes = issuing::CriaOperacoesFiscais();
        auto form = std::make_unique<TfrmInutilizacaoNFCe>(
            nullptr, QStringLiteral("NFE"), [operacoes](const PedidoInutilizacao& p) { return operacoes->Inutilizar(p); });
        // Only the numbers and the justification are typed; year, model and series stay as the
        // form opened with them, from the clock, the NFE kind and the company row.
        form->edNroInicial->setText(QStringLiteral("10"));
        form->edNroFinal->setText(QStringLiteral("10"));
        form->edJustificativa->setText(QStringLiteral("Numeracao pulada por falha no sistema"));
        form->btConfirma->click();
        return form;
    }

    std::unique_ptr<TempTerminal> terminal;
    PromptScope prompt;
};

TEST_F(InutilizacaoNaAutoridade, TypedModelAndSeriesAreVoidedWithTheCompanysCNPJ)
{
    const std::string cnpj = TestPki::instance().cnpj;
    sefaz->enqueue(200, retInutNFe(102, "Inutilizacao de numero homologado", cnpj));
    auto form = confirmaNumero10();

    ASSERT_EQ(sefaz->requests().size(), 1u);
    const std::string& pedido = sefaz->requests()[0].body;
    // One contiguous fragment, so the order of the elements is checked along with their values.
    // The clock's 2026 travels as 26, and equal first and last numbers make a range of one.
    EXPECT_TRUE(contem(pedido, "<ano>26</ano><CNPJ>" + cnpj + "</CNPJ><mod>55</mod><serie>7</serie><nNFIni>10"
                                                              "</nNFIni><nNFFin>10</nNFFin>"))
        << pedido;
    EXPECT_TRUE(contem(pedido, "<xJust>Numeracao pulada por falha no sistema</xJust>"));
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Inutilização efetuada com sucesso!")});
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(InutilizacaoNaAutoridade, RefusalIsShownWithTheComponentsCodeAndReason)
{
    sefaz->enqueue(200, retInutNFe(241, "Rejeição: Um número da faixa já foi utilizado", TestPki::instance().cnpj));
    auto form = confirmaNumero10();
    // the authority's own code, as the invoice screen's voiding shows it
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Erro ao inutilizar! Código erro NFe: 241\r\n"
                                                          "Rejeição: Um número da faixa já foi utilizado")});
    // A dialog's result starts as Rejected, so this holds as long as the refusal did not accept
    // the form.
    EXPECT_NE(form->result(), QDialog::Accepted);
}

// The voiding reached the authority and its answer was lost: the user is told to send the same
// range again, and the authority's "voided before" (563) to that resend voids it.
TEST_F(InutilizacaoNaAutoridade, AVoidingWhoseAnswerWasLostIsProvedByTheAuthoritysRepeat)
{
    // An HTTP error without a SOAP body, so the voiding gets no status code to go by.
    sefaz->enqueue(502, "Bad Gateway");
    auto primeira = confirmaNumero10();
    ASSERT_EQ(prompt->texts().size(), 1);
    EXPECT_TRUE(prompt->texts()[0].contains(QStringLiteral("A inutilização foi enviada e a SEFAZ não respondeu")))
        << prompt->texts()[0].toStdString();
    EXPECT_NE(primeira->result(), QDialog::Accepted);

    prompt->clear();
    sefaz->enqueue(200, retInutNFe(563, "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização",
                                   TestPki::instance().cnpj));
    // A new form repeats the same year, model, series and number, so 563 answers for the range
    // sent before. Unlike the 241 above, this rejection ends as a success.
    auto segunda = confirmaNumero10();
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Inutilização efetuada com sucesso!")});
    EXPECT_EQ(segunda->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace qvx::test
