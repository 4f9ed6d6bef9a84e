#pragma once
// Sales issued as NFC-e through GerarNFCe to the loopback authority that judges each document
// as the state's does: a terminal of São Paulo's homologation with the test PKI's certificate
// and CSC, the authority's addresses and the official schemas, the clock on 31/01/2026 and a
// DANFCe that prints nothing. Each test's fixture fills its registers in `cadastraVenda`.

#include <filesystem>
#include <memory>
#include <string>

#include "autoridade_teste.h"
#include "documentos_componente.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "platform/environment.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/autoridade_nfce.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {

class NFCeNaAutoridade : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        if (IsSkipped())
            return;
        terminal = std::make_unique<TempTerminal>();
        environment::setBaseFolder(QString::fromStdString(pasta_.string()));
        gravar("QvxNFeServicos.ini", TabelaDeServicosNFCeSP(autoridade.url()));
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
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
        issuing::RegistraDANFCe([] { return std::make_unique<FakeDANFe>(); });
        cadastraVenda();
    }

    void TearDown() override
    {
        issuing::RegistraDANFCe({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    // The company, products and payment forms the test's sales use.
    virtual void cadastraVenda() = 0;

    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), settings::caminhoConfiguracaoTerminal());
    }

    // The authorised document of the sale as it was stored.
    TNFe documento(int id)
    {
        const std::string chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(id)).toStdString();
        TNFe nfe;
        TNFeR leitor(nfe);
        leitor.Leitor.Arquivo = ler(caminho("NFCe/NFCeVenda/202601/" + chave + "-nfe.xml"));
        leitor.LerXml();
        return nfe;
    }

    AutoridadeNFCe autoridade;
    std::unique_ptr<TempTerminal> terminal;
    PromptScope prompt;
};

}  // namespace qvx::test
