#pragma once
// What the fiscal sales console asks of the documents it lists: the NFC-e's DANFCe and
// cancellation, the CF-e's cancellation and page extract, the ECF coupon's cancellation and
// the voiding of NFC-e numbers. The program's generators answer them (CriaOperacoesFiscais);
// the console's tests answer them with a double.

#include <QString>
#include <memory>

#include "fiscal/issuing/frm_inutilizacao_nfce.h"
#include "fiscal/issuing/gerar_nfce.h"

namespace qvx::issuing {

struct RetornoFiscal {
    bool ok = false;
    int codigoRet = 0;
    QString mensagem;
};

class OperacoesFiscaisConsole {
public:
    virtual ~OperacoesFiscaisConsole() = default;

    // The sale's DANFCe on the printer, or with `imprimir_pdf` as the file `caminho_pdf`.
    virtual RetornoFiscal ImprimirNFCe(int id_venda, int id_empresa, bool imprimir_pdf, const QString& caminho_pdf) = 0;
    virtual RetornoFiscal CancelarNFCe(int id_venda, int id_empresa, const QString& justificativa) = 0;
    // The authority asked for the sale's offline NFC-e not marked as sent, before a
    // cancellation in the system only; the reason of an unanswered query in `mensagem`.
    virtual SituacaoContingencia ConsultarContingenciaNFCe(int /*id_venda*/, int /*id_empresa*/, QString& /*mensagem*/)
    {
        return SituacaoContingencia::Desconhecida;
    }
    // The SAT or MF-e cancellation of the sale's CF-e.
    virtual RetornoFiscal CancelarCFe(int id_venda, int id_empresa) = 0;
    // The ECF's cancellation of the sale's coupon, which must be the printer's last one.
    virtual RetornoFiscal CancelarECF(int id_venda, int id_empresa) = 0;
    // The page extract of the CF-e file: previewed with the printer dialog, or with a
    // `caminho_pdf` written as that PDF. May throw.
    virtual void ImprimirExtratoCFe(const QString& arquivo_cfe, const QString& caminho_pdf) = 0;
    virtual ResultadoInutilizacao Inutilizar(const PedidoInutilizacao& pedido) = 0;
};

// The operations on the program's own generators.
std::unique_ptr<OperacoesFiscaisConsole> CriaOperacoesFiscais();

}  // namespace qvx::issuing
