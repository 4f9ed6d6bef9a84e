/*
 * Joins the settings form's fiscal actions to two components, one for the SAT equipment and one
 * for certificates and signing. The overrides pass their arguments on unchanged and return the
 * component's answer, except ConfiguracaoGravada, which calls const_sat instead. The shell
 * receives only a maker function, so it can build the object without knowing its class.
 */
#include "fiscal/issuing/acoes_fiscais.h"

#include "fiscal/issuing/certificado_configuracao.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/sat_configuracao.h"
#include "shell/configuracao/acoes_fiscais_configuracao.h"

namespace qvx::issuing {
namespace {

using namespace configuracao;

class AcoesFiscais final : public AcoesFiscaisConfiguracao {
public:
    QString AtivarSAT(const EmitenteSat& e) override { return sat_.AtivarSAT(e); }
    QString AtualizarSoftwareSAT(const EmitenteSat& e) override { return sat_.AtualizarSoftwareSAT(e); }
    QString ConsultarSAT(const EmitenteSat& e) override { return sat_.ConsultarSAT(e); }
    QString StatusOperacional(const EmitenteSat& e) override { return sat_.StatusOperacional(e); }
    void ExtrairLog(const EmitenteSat& e, QWidget* dono) override { sat_.ExtrairLog(e, dono); }
    QString TesteFimAFim(const EmitenteSat& e) override { return sat_.TesteFimAFim(e); }

    BibliotecasSsl DefineSSLLib(int posicao) override { return certificado_.DefineSSLLib(posicao); }
    std::optional<CertificadoEscolhido> SelecionarCertificado(QWidget* dono, const QString& caminho,
                                                              const QString& senha) override
    {
        return certificado_.SelecionarCertificado(dono, caminho, senha);
    }
    QString DadoDoCertificado(DadoCertificado dado, const QString& caminho, const QString& senha,
                              const QString& numeroSerie) override
    {
        return certificado_.DadoDoCertificado(dado, caminho, senha, numeroSerie);
    }
    // Neither component is told of the save here; what they hold stays as it was.
    void ConfiguracaoGravada() override { const_sat::lerDadosConfig(); }
    QString SHA256RSA(const QString& texto, bool assinar, const QString& caminho, const QString& senha) override
    {
        return certificado_.SHA256RSA(texto, assinar, caminho, senha);
    }

private:
    // Both components live inside the object, so anything they keep between calls lasts as long as
    // it does.
    SatDaConfiguracao sat_;
    CertificadoDaConfiguracao certificado_;
};

}  // namespace

void instalaAcoesFiscaisConfiguracao()
{
    // Nothing is built at installation; each call of the maker gives a new object, owned by
    // whoever asked for it.
    instalaAcoesFiscais([] { return std::make_unique<AcoesFiscais>(); });
}

}  // namespace qvx::issuing
