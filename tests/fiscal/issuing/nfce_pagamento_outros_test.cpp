// A sale's NFC-e through GerarNFCe to the loopback authority that judges it as the state's
// does (schema, signature and certificate, business rules, xPag of tPag 99): a payment form
// of fiscal type "Outros" is authorised naming the form in xPag, the other forms state none;
// a company above the Simples sub-limit (CRT 2) issues with the products' CSTs.

#include <gtest/gtest.h>

#include <filesystem>

#include "autoridade_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "platform/environment.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/autoridade_nfce.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

QString qsOutros(const std::string& s) { return QString::fromStdString(s); }

class PagamentoOutrosNFCe : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        if (IsSkipped())
            return;
        terminal = std::make_unique<TempTerminal>();
        environment::setBaseFolder(qsOutros(pasta_.string()));
        gravar("QvxNFeServicos.ini", TabelaDeServicosNFCeSP(autoridade.url()));
        std::filesystem::create_directories(pasta_ / "NFCe");
        std::filesystem::create_directory_symlink(pastaSchemas(), pasta_ / "NFCe" / "Schemas");
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("EDNFCEIDTOKEN", "1");
        configura("EDNFCETOKEN", kCSCTeste);
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        // a document the schema refuses says why
        GravaBooelanConfig(QStringLiteral("CKNFCEEXIBIRERROSCHEMA"), true, settings::caminhoConfiguracaoTerminal());
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
        issuing::RegistraDANFCe([] { return std::make_unique<FakeDANFe>(); });

        testConnection();
        empresasLimpas();
        // the certificate's company; product 1 taxed (CST 00, CSOSN 102), product 2 without ICMS
        execSql(QString::fromStdString(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
            "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', "
            "  emp_007 = '7', cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
            "  where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
            "  cst_consumidor, cso_codigo, icms, pis_codigo_saida, cof_codigo_saida) values "
            "  (1, 1, 'X-BURGUER', 1, '21069090', '5102', 0, 0, 102, 18, 49, 49),"
            "  (2, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 40, 102, 0, 49, 49);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"));
        RecProj.iEmp = 1;
    }

    void TearDown() override
    {
        issuing::RegistraDANFCe({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), qsOutros(valor), settings::caminhoConfiguracaoTerminal());
    }

    // A closed sale of one X-BURGUER at 20,00 and one REFRIGERANTE at 6,00, paid 26,00 as
    // `pagamentos` says (form, amount).
    static void venda(int id, const std::vector<std::pair<int, const char*>>& pagamentos)
    {
        QString sql = QStringLiteral(
                          "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_007, ven_008, ven_009) "
                          "  values (%1, 1, 'P', 1, 0, 0, 26.00);"
                          "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, "
                          "  ite_005, sit_001) values (1, %1, 1, 1, 1, 20.00, 0, 20.00, 4), "
                          "  (1, %1, 2, 2, 1, 6.00, 0, 6.00, 4);"
                          "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) "
                          "  values (%1, 1, %1, 26.00, 0, 0);")
                          .arg(id);
        int n = 0;
        for (const auto& [forma, valor] : pagamentos)
            sql += QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, "
                                  "  ite_003, troco_dinheiro) values (1, %1, %2, %2, %3, %4, 0);")
                       .arg(id)
                       .arg(++n)
                       .arg(forma)
                       .arg(QString::fromLatin1(valor));
        execSql(sql);
    }

    // Issues the sale; the authorised document as it was stored.
    TNFe autorizada(int id)
    {
        issuing::GerarNFCe gerador;
        try {
            EXPECT_TRUE(gerador.Autorizar(id, 1, false)) << gerador.mensagem.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not issued: " << e.what();
            return {};
        }
        EXPECT_FALSE(autoridade.julgamentos().empty());
        if (!autoridade.julgamentos().empty()) {
            EXPECT_EQ(autoridade.julgamentos().back().cStat, 100) << autoridade.julgamentos().back().xMotivo;
        }
        const std::string chave =
            texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(id)).toStdString();
        TNFe nfe;
        if (chave.empty())
            return nfe;
        TNFeR leitor(nfe);
        leitor.Leitor.Arquivo = ler(caminho("NFCe/NFCeVenda/202601/" + chave + "-nfe.xml"));
        leitor.LerXml();
        return nfe;
    }

    AutoridadeNFCe autoridade;
    std::unique_ptr<TempTerminal> terminal;
    PromptScope prompt;
};

// The payment form's name as the register holds it, and what the document states.
TEST_F(PagamentoOutrosNFCe, APaymentOfTypeOutrosIsAuthorisedNamingItsForm)
{
    struct Caso {
        const char* nome;  // SQL literal of for_002
        const char* xPag;
    };
    const Caso casos[] = {
        {"'VALE DA CASA'", "VALE DA CASA"},
        {"'Cortesia: mesa nº 12 & bebidas'", "Cortesia: mesa nº 12 & bebidas"},
        {"'  PIX   DA   LOJA  '", "PIX DA LOJA"},
        // the layout takes 2 characters at least: a form without a name of its own says "Outros"
        {"'X'", "Outros"},
        {"null", "Outros"},
    };
    int id = 60, forma = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++forma;
        execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (%1, 1, %2, 10)")
                    .arg(forma)
                    .arg(QString::fromUtf8(c.nome)));
        venda(++id, {{forma, "26.00"}});
        const TNFe nfe = autorizada(id);
        ASSERT_EQ(nfe.pag.Count(), 1);
        EXPECT_EQ(nfe.pag[0].tPag, fpOutro);
        EXPECT_EQ(nfe.pag[0].xPag, c.xPag);
        EXPECT_EQ(nfe.pag[0].vPag.toString(2), "26.00");
    }
}

TEST_F(PagamentoOutrosNFCe, OnlyThePaymentOfTypeOutrosStatesADescription)
{
    execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values "
                           "(20, 1, 'CONVENIO EMPRESA', 10)"));
    venda(70, {{1, "6.00"}, {20, "20.00"}});
    const TNFe nfe = autorizada(70);
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].tPag, fpDinheiro);
    EXPECT_EQ(nfe.pag[0].xPag, "");
    EXPECT_EQ(nfe.pag[1].tPag, fpOutro);
    EXPECT_EQ(nfe.pag[1].xPag, "CONVENIO EMPRESA");
}

// Above the sub-limit the company declares CRT 2 and its NFC-e carries the CST groups: the
// taxed product's ICMS 00 and the other's 40, not the CSOSN the register also holds.
TEST_F(PagamentoOutrosNFCe, ACompanyAboveTheSubLimitIssuesWithTheProductsCst)
{
    execSql(QStringLiteral("update empresas set crt_codigo = 2 where emp_001 = 1"));
    venda(80, {{1, "26.00"}});
    const TNFe nfe = autorizada(80);
    EXPECT_EQ(nfe.Emit.CRT, crtSimplesExcessoReceita);
    ASSERT_EQ(nfe.Det.Count(), 2);
    const TICMS& taxado = nfe.Det[0].Imposto.ICMS;
    EXPECT_EQ(taxado.CST, cst00);
    EXPECT_EQ(taxado.vBC.toString(2), "20.00");
    EXPECT_EQ(taxado.vICMS.toString(2), "3.60");
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CST, cst40);
    EXPECT_EQ(nfe.Total.ICMSTot.vICMS.toString(2), "3.60");
}

// The shared tests' authority answers as the state does from the one table of codes: a denied
// document (302) holds its number, nothing authorised, and the sale is not issued; a document
// cancelled there is answered by its query as cancelled (101 and the event), so a sale whose
// send's answer was lost never takes it, but goes on under the next number.
TEST_F(PagamentoOutrosNFCe, TheSharedAuthorityAnswersADenialAndACancellationAsTheStateDoes)
{
    venda(90, {{1, "26.00"}});
    autoridade.denegaProximo(302);
    {
        issuing::GerarNFCe gerador;
        try {
            EXPECT_FALSE(gerador.Autorizar(90, 1, false));
            ADD_FAILURE() << "a denied document issued";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("A SEFAZ denegou o uso da NFC-e"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("302 - Uso Denegado"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(autoridade.autorizadas().empty());
    EXPECT_TRUE(texto(QStringLiteral("select motivo from nfce_numero_na_sefaz where numero = 1")).startsWith(
        QStringLiteral("Denegada: 302")));
    EXPECT_EQ(texto(QStringLiteral("select coalesce(ven_038, '') from venda where ven_001 = 90")), QString());

    // the send authorised, cancelled there at once, its answer lost on the way
    autoridade.comCaminho([this](const TlsTestServer::Request& r, const std::function<AutoridadeNFCe::Resposta()>& sefaz) -> AutoridadeNFCe::Resposta {
        const AutoridadeNFCe::Resposta resposta = sefaz();
        if (r.body.find("<enviNFe") == std::string::npos || !resposta
            || resposta->second.find("<cStat>100</cStat>") == std::string::npos || !autoridade.canceladas().empty())
            return resposta;
        const std::size_t id = r.body.find("Id=\"NFe");
        autoridade.cancelaNaSefaz(r.body.substr(id + 7, 44));
        return std::pair{502, std::string("Bad Gateway")};
    });
    venda(91, {{1, "26.00"}});
    issuing::GerarNFCe gerador;
    ASSERT_TRUE(gerador.Autorizar(91, 1, false)) << gerador.mensagem.toStdString();
    ASSERT_EQ(autoridade.canceladas().size(), 1u);
    const std::string cancelada = autoridade.canceladas()[0];
    const std::string chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = 91")).toStdString();
    EXPECT_NE(chave, cancelada);
    EXPECT_EQ(std::stoi(chave.substr(25, 9)), std::stoi(cancelada.substr(25, 9)) + 1) << "the next number";
    EXPECT_TRUE(texto(QStringLiteral("select concat_ws('|', chave, motivo) from nfce_numero_na_sefaz where numero = %1")
                          .arg(std::stoi(cancelada.substr(25, 9))))
                    .startsWith(QString::fromStdString(cancelada) + QStringLiteral("|Cancelada: 101")));
    EXPECT_TRUE(prompt->texts().join(QLatin1Char(' ')).contains(QString::fromStdString(cancelada)))
        << prompt->texts().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace qvx::test
