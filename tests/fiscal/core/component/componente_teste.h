#pragma once
// Pieces shared by the fiscal component tests: a small component derived from TQvxDFe, a
// fake mail component and a fake Integrador that record what they are asked, and a fixture
// that gives each test an empty program folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fiscal/core/component/qvx_dfe.h"

namespace qvx::test {

// An NF-e-like component: model "NFe", its namespace, the endpoint table named at its
// creation (as a descendant's configuration names it), and the schema names it is given.
class TComponenteTeste : public TQvxDFe {
public:
    explicit TComponenteTeste(std::string tabelaDeServicos = {}, TQvxComponent* AOwner = nullptr)
        : TQvxDFe(AOwner), tabelaDeServicos_(std::move(tabelaDeServicos))
    {
    }

    std::map<std::string, std::string> SchemaDoServico;

    std::string GetNomeModeloDFe() override { return "NFe"; }
    std::string GetNameSpaceURI() override { return "http://www.portalfiscal.inf.br/nfe"; }
    std::string NomeServicoToNomeSchema(const std::string& NomeServico) override
    {
        const auto it = SchemaDoServico.find(NomeServico);
        return it == SchemaDoServico.end() ? std::string() : it->second;
    }

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override
    {
        auto configuracoes = TQvxDFe::CreateConfiguracoes();
        if (!tabelaDeServicos_.empty())
            configuracoes->WebServices().ResourceName = tabelaDeServicos_;
        return configuracoes;
    }

private:
    std::string tabelaDeServicos_;
};

// Records every call as one line ("AddAddress(x@y, )", "Send", ...).
class FakeMail : public TQvxMail {
public:
    using TQvxMail::TQvxMail;

    std::vector<std::string> chamadas;

    void Clear() override { chamadas.push_back("Clear"); }
    void AddAddress(const std::string& email, const std::string& nome) override
    {
        chamadas.push_back("AddAddress(" + email + ", " + nome + ")");
    }
    void AddCC(const std::string& email) override { chamadas.push_back("AddCC(" + email + ")"); }
    void AddReplyTo(const std::string& email) override { chamadas.push_back("AddReplyTo(" + email + ")"); }
    void SetSubject(const std::string& assunto) override { chamadas.push_back("SetSubject(" + assunto + ")"); }
    void SetBody(const std::string& corpo) override { chamadas.push_back("SetBody(" + corpo + ")"); }
    void SetAltBody(const std::string& corpo) override { chamadas.push_back("SetAltBody(" + corpo + ")"); }
    void ClearAttachments() override { chamadas.push_back("ClearAttachments"); }
    void AddAttachment(std::istream& dados, const std::string& nome) override
    {
        std::string conteudo(std::istreambuf_iterator<char>(dados), {});
        chamadas.push_back("AddAttachment(" + nome + ": " + conteudo + ")");
    }
    void AddAttachment(const std::string& caminho) override { chamadas.push_back("AddAttachment(" + caminho + ")"); }
    void Send() override { chamadas.push_back("Send"); }
};

class FakeIntegrador : public TQvxIntegradorBase {
public:
    using TQvxIntegradorBase::TQvxIntegradorBase;

    void Clear() override
    {
        NomeComponente.clear();
        NomeMetodo.clear();
        Parametros.clear();
    }
    std::string Enviar(bool) override { return {}; }
};

// The message of the EQvxDFeException that `acao` raises, or "(nada levantado)".
std::string mensagemDe(const std::function<void()>& acao);

// A fresh program folder (ApplicationPath) per test, removed afterwards.
class PastaDoPrograma : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // `pasta_` + `relativo`.
    std::string caminho(const std::string& relativo) const { return (pasta_ / relativo).string(); }
    void gravar(const std::string& relativo, const std::string& conteudo) const;
    std::string ler(const std::string& caminhoCompleto) const;

    std::filesystem::path pasta_;

private:
    std::string anterior_;
};

}  // namespace qvx::test
