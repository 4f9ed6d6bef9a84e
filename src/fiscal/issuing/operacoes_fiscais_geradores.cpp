// The console's operations on the program's own generators, one generator per operation.

#include "fiscal/issuing/extrato_cfe.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/gerar_ecf.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/operacoes_fiscais_console.h"
#include "fiscal/sat/qvx_sat.h"
#include "fiscal/sat/qvx_sat_extrato.h"

namespace qvx::issuing {
namespace {

// Reads the code and message the generator holds after its operation, so callers run the operation
// first and pass its result as `ok`. Works for any generator with those two fields.
template <class Gerador>
RetornoFiscal retorno(bool ok, const Gerador& gerador)
{
    return {ok, gerador.codigoRet, gerador.mensagem};
}

// Holds no state: each operation creates its own generator, whose code and message therefore
// belong to that call alone.
class OperacoesFiscaisGeradores final : public OperacoesFiscaisConsole {
public:
    RetornoFiscal ImprimirNFCe(int id_venda, int id_empresa, bool imprimir_pdf, const QString& caminho_pdf) override
    {
        GerarNFCe gerador;
        const bool ok = gerador.Imprimir(id_venda, id_empresa, imprimir_pdf, caminho_pdf);
        return retorno(ok, gerador);
    }

    RetornoFiscal CancelarNFCe(int id_venda, int id_empresa, const QString& justificativa) override
    {
        GerarNFCe gerador;
        const bool ok = gerador.Cancelar(id_venda, id_empresa, justificativa);
        return retorno(ok, gerador);
    }

    SituacaoContingencia ConsultarContingenciaNFCe(int id_venda, int id_empresa, QString& mensagem) override
    {
        GerarNFCe gerador;
        const SituacaoContingencia situacao = gerador.ConsultarContingencia(id_venda, id_empresa);
        // Copied whatever the situation, replacing the caller's text; the generator ends with this
        // call.
        mensagem = gerador.mensagem;
        return situacao;
    }

    ResultadoInutilizacao Inutilizar(const PedidoInutilizacao& p) override
    {
        GerarNFCe gerador;
        // The request's fields go by position, with three neighbouring ints (ano, modelo, serie)
        // that the compiler would not tell apart if swapped.
        const bool ok =
            gerador.Inutilizar(p.justificativa, p.ano, p.modelo, p.serie, p.numeroInicial, p.numeroFinal);
        return {ok, gerador.codigoRet, gerador.mensagem};
    }

    RetornoFiscal CancelarCFe(int id_venda, int id_empresa) override
    {
        GerarCFe gerador;
        const bool ok = gerador.Cancelar(id_venda, id_empresa);
        return retorno(ok, gerador);
    }

    RetornoFiscal CancelarECF(int id_venda, int id_empresa) override
    {
        GerarECF gerador;
        const bool ok = gerador.Cancelar(id_venda, id_empresa);
        return retorno(ok, gerador);
    }

    void ImprimirExtratoCFe(const QString& arquivo_cfe, const QString& caminho_pdf) override
    {
        // The path alone picks the mode: empty gives preview and setup dialog, while "extrato.pdf"
        // sets GerarPDF, names the document and turns both dialogs off.
        const bool pdf = !caminho_pdf.isEmpty();
        OpcoesExtratoCFe opcoes;
        opcoes.GerarPDF = pdf;
        // Declared before `sat` and so destroyed after it: the page extract stays available while
        // `sat` has its address.
        const std::unique_ptr<ExtratosCFe> extratos = CriaExtratosCFe();
        TQvxSATExtrato& extrato = extratos->ExtratoPagina(opcoes);
        extrato.MargemSuperior = 2;
        extrato.MargemInferior = 20;
        extrato.MargemEsquerda = 0;
        extrato.MargemDireita = 2;
        extrato.MostraPreview = !pdf;
        extrato.MostraSetup = !pdf;
        if (pdf)
            extrato.SetNomeDocumento(caminho_pdf.toStdString());
        TQvxSAT sat;
        sat.SetExtrato(&extrato);
        // The extract is configured and attached, then the file loaded, before printing. There is
        // no result to return, and exceptions pass to the caller.
        sat.CFe().LoadFromFile(arquivo_cfe.toStdString());
        sat.ImprimirExtrato();
    }
};

}  // namespace

std::unique_ptr<OperacoesFiscaisConsole> CriaOperacoesFiscais()
{
    // The caller owns the object; every call makes a new one.
    return std::make_unique<OperacoesFiscaisGeradores>();
}

}  // namespace qvx::issuing
