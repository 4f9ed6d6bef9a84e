/*
 * Issues a sale as a fiscal printer coupon: Autorizar first asks Estado, which reads the coupon
 * number from the sale's row, and calls the printer only if there is none.
 */
#include "fiscal/issuing/emissor_ecf.h"

#include "fiscal/issuing/gerar_ecf.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/funcao_db.h"

namespace qvx::issuing {

bool EmissorECF::Autorizar(int id_venda, int id_empresa, bool)
{
    if (Estado(id_venda, id_empresa) == EstadoEmissao::Autorizada)
        return true;
    GerarECF gerador;
    const bool impresso = gerador.Emitir(id_venda, id_empresa);
    // Copied on failure too, so that the caller can tell why nothing was printed.
    codigoRet = gerador.codigoRet;
    mensagem = gerador.mensagem;
    return impresso;
}

EstadoEmissao EmissorECF::Estado(int id_venda, int id_empresa)
{
    int cupom = 0;
    BuscaCampo(cupom,
               QStringLiteral("select coalesce(numero_cupom, 0) from venda"
                              " where ven_001 = :venda and emp_001 = :empresa and tipofiscal = 'ECF'"),
               {}, false, {{QStringLiteral("venda"), id_venda}, {QStringLiteral("empresa"), id_empresa}});
    // A null numero_cupom reads as 0 and so counts as not issued.
    return cupom > 0 ? EstadoEmissao::Autorizada : EstadoEmissao::Nenhuma;
}

void RegistraEmissorECF()
{
    RegistraEmissorFiscal(kRotaEcf, [] { return std::make_unique<EmissorECF>(); });
}

}  // namespace qvx::issuing
