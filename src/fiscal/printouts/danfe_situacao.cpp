/*
 * Decides what the header, banners and optional boxes of a DANFE show, from the printout
 * component's options and the document's own data. Situacao starts from the defaults of TSituacao,
 * lets DefinirStatus set the status line and protocol caption, then lets DefinirCabecalhoDireita
 * fill in the values by emission type. That order matters, because the second step overwrites
 * captions and visibility the first one chose.
 */
#include "fiscal/printouts/danfe_situacao.h"

#include "fiscal/core/chave_acesso.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/danfe_formatos.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"

namespace qvx::danfe {

namespace {

bool contingenciaFS(TpcnTipoEmissao t) { return t == teContingencia || t == teFSDA; }

void DefinirStatus(TSituacao& status, const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    const int cStat = ANFe.procNFe.cStat;
    const TpcnTipoEmissao tpEmis = ANFe.Ide.tpEmis;
    status.protocoloTitulo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    // Cancelada wins over whatever cStat says, so a document still at 100 prints as cancelled once
    // the component is told.
    if (ADANFe.Cancelada) {
        status.xMotivo = QStringLiteral("NF-e CANCELADA");
        status.protocoloTitulo = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO");
        status.faixaCancelada = QStringLiteral("NF-e CANCELADA");
    } else if (cStat < 1) {
        // Other emission types keep the defaults here; their header texts come from
        // DefinirCabecalhoDireita.
        if (tpEmis == teNormal || tpEmis == teSCAN) {
            status.xMotivo = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            status.protocoloVisivel = false;
        }
    } else if (cStat == 100) {
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        status.xMotivo = QStringLiteral("NF-e CANCELADA");
        status.protocoloTitulo = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO");
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        status.xMotivo = QStringLiteral("NF-e DENEGADA");
        status.protocoloTitulo = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO");
        status.faixaCancelada = QStringLiteral("NF-e DENEGADA");
    } else {
        status.xMotivo = q(ANFe.procNFe.xMotivo);
        status.protocoloVisivel = false;
    }
}

void DefinirCabecalhoDireita(TSituacao& status, const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    const TpcnTipoEmissao tpEmis = ANFe.Ide.tpEmis;
    const TProcNFe& proc = ANFe.procNFe;
    if (tpEmis != teNormal)
        status.faixaContingencia = QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    if (contingenciaFS(tpEmis)) {
        // The contingency key takes the protocol's place, so visibility is switched back on in
        // case DefinirStatus cleared it for an unlisted cStat.
        status.protocoloTitulo = QStringLiteral("DADOS DA NF-E");
        status.protocoloValor = q(FormatarChaveAcesso(TQvxNFe::GerarChaveContingencia(ANFe)));
        status.protocoloVisivel = true;
        status.chaveContingencia = true;
    } else if (tpEmis == teDPEC) {
        status.autenticidade[0] = status.autenticidade[1] = true;
        // Until the NF-e has its own protocol the registration number comes from the component;
        // afterwards the banner set above is taken back and the caption from DefinirStatus stays.
        if (proc.nProt.empty()) {
            status.faixaContingencia = QStringLiteral(
                "DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
            status.protocoloTitulo = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            status.protocoloValor = q(ADANFe.Protocolo);
            status.protocoloVisivel = true;
        } else {
            status.faixaContingencia.clear();
            status.protocoloValor = q(proc.nProt) + QLatin1Char(' ') + dataHora(proc.dhRecbto);
        }
    } else if (tpEmis != teOffLine) {
        if (proc.cStat > 0)
            status.autenticidade[0] = status.autenticidade[1] = status.autenticidade[2] = true;
        status.protocoloValor = danfe::protocolo(ADANFe.Protocolo, ANFe);
    }
}

}  // namespace

TSituacao Situacao(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    TSituacao status;
    DefinirStatus(status, ADANFe, ANFe);
    DefinirCabecalhoDireita(status, ADANFe, ANFe);
    return status;
}

bool MostrarFaturaReal(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    if (!ADANFe.ExibeCampoFatura)
        return false;
    const bool temFatura = !ANFe.Cobr.Fat.nFat.empty();
    // From version 4.0 the payment indicator no longer counts: with ipVista and no invoice number,
    // a 3.10 document shows the box and a 4.00 one does not.
    if (ANFe.infNFe.GetVersao() >= 4.0)
        return temFatura;
    return ANFe.Ide.indPag == ipVista || ANFe.Ide.indPag == ipPrazo || temFatura;
}

bool MostrarISSQN(const TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe)
{
    const TISSQNtot& iss = ANFe.Total.ISSQNtot;
    // Without the option, the box needs both a sum above zero and a filled Emit.IM.
    return ADANFe.ExibeDadosISSQN ||
           ((iss.vServ + iss.vBC + iss.vISS).toDouble() > 0 && !ANFe.Emit.IM.empty());
}

}  // namespace qvx::danfe
