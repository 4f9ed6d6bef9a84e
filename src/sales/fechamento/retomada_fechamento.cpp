/*
 * Decides what becomes of a sale whose fiscal document was not confirmed, both right after a
 * failed NFC-e and when a later closing finds the sale half-way. The issuer's recorded state
 * steers both paths: the first picks the cashier's next step, the second completes, keeps or
 * undoes the closing. Each state is read for the login company in RecProj.iEmp.
 */
#include "sales/fechamento/retomada_fechamento.h"

#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/rec_proj.h"

namespace qvx::fechamento {

QString nomeDocumento(const QString& rota)
{
    if (rota == kRotaNfce)
        return QStringLiteral("NFC-e");
    if (rota == kRotaSat)
        return QStringLiteral("CF-e SAT");
    return QStringLiteral("cupom fiscal ECF");
}

bool nfceAguardaResposta(EmissorFiscal& emissor, int id_venda)
{
    return emissor.Estado(id_venda, RecProj.iEmp) == EstadoEmissao::Pendente;
}

QString mensagemNFCeAguardaResposta(const EmissorFiscal& emissor)
{
    return emissor.motivoPendente.isEmpty() ? mensagemNFCeAguardaResposta() : emissor.motivoPendente;
}

QString mensagemNFCeAguardaResposta()
{
    return QStringLiteral("A NFC-e desta venda foi enviada e aguarda a resposta da SEFAZ; tente novamente.");
}

QString mensagemNFCeSemContingencia(EmissorFiscal& emissor, int id_venda, const QString& detalhes)
{
    // nadaEnviado is tested first: when nothing was sent the state is not asked and the refusal
    // text with the details is used.
    if (!emissor.nadaEnviado && nfceAguardaResposta(emissor, id_venda))
        return mensagemNFCeAguardaResposta(emissor);
    return QStringLiteral("A NFC-e desta venda não foi autorizada e a SEFAZ do estado da empresa não admite NFC-e em "
                          "contingência off-line; a venda fica pendente: tente novamente.\r\nDetalhes do erro:\r\n") +
           detalhes;
}

PassoAposFalhaNFCe passoAposFalhaNFCe(EmissorFiscal& emissor, int id_venda, bool aguardava, bool emContingencia,
                                      bool sugerir, bool doBanco)
{
    const bool admite = emissor.AdmiteContingenciaOffline(RecProj.iEmp);
    // resent, or sent whole and not settled by the query: the authority may hold it
    const bool pendente = (aguardava || !emissor.nadaEnviado) && nfceAguardaResposta(emissor, id_venda);
    // A pending attempt passes this test only when the state admits offline issue, this try was
    // not offline already, the terminal suggests it and the database did not fail; it then reaches
    // the offline question at the end.
    if (pendente && (!admite || emContingencia || !sugerir || doBanco))
        return PassoAposFalhaNFCe::Aguarda;
    if (emContingencia || !sugerir || doBanco)
        return PassoAposFalhaNFCe::MostraFalha;
    if (!admite)
        return PassoAposFalhaNFCe::SemContingencia;
    return PassoAposFalhaNFCe::PerguntaContingencia;
}

bool documentoPodeExistir(EstadoEmissao estado)
{
    return estado == EstadoEmissao::Autorizada || estado == EstadoEmissao::Offline || estado == EstadoEmissao::Pendente;
}

RetomadaFechamento retomaFechamentoPendente(int id_venda, const EmiteDocumentoRetomada& emite)
{
    // Held until the function returns, so the state read, the issue and the completion or undoing
    // happen under one lock.
    const TravaVenda trava(id_venda, RecProj.iEmp);
    RetomadaFechamento r;
    // read under the lock: a terminal that held it may have finished the sale meanwhile
    const std::optional<FechamentoPendente> pendente = FechamentoPendenteDaVenda(id_venda);
    if (!pendente)
        return r;
    r.pendente = *pendente;
    std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(pendente->rota);
    if (!emissor) {
        // A known route without an issuer keeps its closing, as there is nothing to ask whether a
        // document exists; an unknown route has its closing undone.
        if (pendente->rota == kRotaNfce || pendente->rota == kRotaSat || pendente->rota == kRotaEcf) {
            r.desfecho = DesfechoRetomada::Mantida;
            r.aviso = QStringLiteral("A emissão de %1 não está disponível nesta versão do sistema!")
                          .arg(nomeDocumento(pendente->rota));
            return r;
        }
        DesfazFechamento(id_venda, pendente->enc_001);
        r.desfecho = DesfechoRetomada::Desfeita;
        return r;
    }
    if (!documentoPodeExistir(emissor->Estado(id_venda, RecProj.iEmp))) {
        DesfazFechamento(id_venda, pendente->enc_001);
        r.desfecho = DesfechoRetomada::Desfeita;
        return r;
    }
    if (!emite(*emissor, pendente->rota)) {
        // The state is read again because the failed issue may have changed it: an attempt now
        // pending must keep its closing, and only one that left no possible document is undone.
        if (documentoPodeExistir(emissor->Estado(id_venda, RecProj.iEmp))) {
            r.desfecho = DesfechoRetomada::Mantida;
            return r;
        }
        DesfazFechamento(id_venda, pendente->enc_001);
        r.desfecho = DesfechoRetomada::Desfeita;
        return r;
    }
    // Completed with the amounts stored in the waiting closing, and only after the document was
    // issued.
    ConcluiFechamento(id_venda, pendente->valor_venda, pendente->acrescimos, pendente->descontos);
    r.desfecho = DesfechoRetomada::Concluida;
    return r;
}

}  // namespace qvx::fechamento
