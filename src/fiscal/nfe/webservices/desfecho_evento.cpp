/*
 * Finds out what became of an event or a number-range invalidation sent to the authority, even
 * when the reply was lost or says that it was done before. For an event, the code of the sending
 * is classified first; unless it registers the event outright or nothing was sent, the document's
 * key is then queried and the two answers are combined. The invalidation has no such query and is
 * judged by its code and by whether the request went out. Exceptions from the sending and the
 * query are caught and become message text.
 */
#include "fiscal/nfe/webservices/desfecho_evento.h"

#include <exception>
#include <string>

#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/nfe_consulta.h"
#include "fiscal/nfe/webservices/web_services.h"

namespace qvx {
namespace {

constexpr int kEventoDuplicado = 573;
constexpr int kJaCancelada = 420;  // "Cancelamento para NF-e já cancelada"

// Codes that register the event itself. 573 and 420 are left out because they only point to an
// earlier registration, whose protocol has to come from the query.
bool codigoDeRegistro(int cStat) { return cStat == 135 || cStat == 136 || cStat == 155; }

// "O cancelamento", "A carta de correção": the event named in the user's messages.
std::string nomeDoEvento(TpcnTpEvento tipo)
{
    switch (tipo) {
    case teCancelamento: return "O cancelamento";
    case teCCe: return "A carta de correção";
    default: return "O evento";
    }
}

// "o" or "a": the participles agree with the event's name
std::string genero(TpcnTpEvento tipo) { return tipo == teCCe ? "a" : "o"; }

// Without a code there was no answer, and the reason, often an exception's text, stands alone.
// With one, 573 and "Duplicidade" give "573 - Duplicidade".
std::string comCodigo(int cStat, const std::string& motivo)
{
    return cStat > 0 ? std::to_string(cStat) + " - " + motivo : motivo;
}

// The event as the protocol query of the document's key finds it at the authority.
enum class NaConsulta { Registrado, Ausente, SemResposta };

// Fills r only when it returns Registrado. In the other cases motivo carries the outcome: the
// exception's text, or the query's code and reason.
NaConsulta consultaEvento(TQvxNFe& nfe, const TInfEvento& evento, ResultadoEvento& r, std::string& motivo)
{
    // The query runs on the same component as the sending, so the status is saved here and put
    // back afterwards, also when the query throws.
    const TStatusQvxNFe status = nfe.Status();
    TNFeConsulta consulta(nfe, nullptr);
    bool respondeu = false;
    try {
        consulta.SetNFeChave(evento.chNFe);
        consulta.Executar();
        respondeu = consulta.cStat != 0;
    } catch (const std::exception& e) {
        motivo = e.what();
    }
    nfe.SetStatus(status);
    if (!respondeu)
        return NaConsulta::SemResposta;
    motivo = comCodigo(consulta.cStat, consulta.XMotivo);
    for (int i = 0; i < consulta.procEventoNFe.Count(); ++i) {
        const TRetEventoNFe& proc = consulta.procEventoNFe[i].RetEventoNFe;
        for (int j = 0; j < proc.retEvento.Count(); ++j) {
            const TRetInfEvento& ret = proc.retEvento[j].RetInfEvento;
            // The type must match exactly, but a sequence of 0 or an empty key in the reply counts
            // as not stated and does not rule the event out. For an event with sequence 2, a reply
            // with 2 or 0 matches and one with 1 does not.
            const bool esteEvento = ret.tpEvento == evento.tpEvento
                                    && (ret.nSeqEvento == 0 || ret.nSeqEvento == evento.nSeqEvento)
                                    && (ret.chNFe.empty() || ret.chNFe == evento.chNFe);
            if (!esteEvento || !codigoDeRegistro(ret.cStat))
                continue;
            r.cStat = ret.cStat;
            r.xMotivo = ret.xMotivo;
            r.nProt = ret.nProt;
            r.dhRegEvento = ret.dhRegEvento;
            // The text is taken from the event found at the authority, not from the one just sent,
            // since the two may differ.
            r.xCorrecao = proc.InfEvento.detEvento.xCorrecao;
            return NaConsulta::Registrado;
        }
    }
    // a query that reports the document cancelled without listing the event still settles a
    // cancellation: there is no other way to cancel it
    const SituacaoDaChave situacao = LeSituacaoDaChave(LeituraDaConsulta(consulta));
    if (evento.tpEvento == teCancelamento && situacao == SituacaoDaChave::Cancelada) {
        r.cStat = consulta.cStat;
        r.xMotivo = consulta.XMotivo;
        r.nProt = consulta.Protocolo;
        r.dhRegEvento = consulta.DhRecbto;
        return NaConsulta::Registrado;
    }
    // a query about the service or a broken one says nothing of the event
    // (the one reading of the key: authorised, denied or unknown there, the event is not)
    return situacao == SituacaoDaChave::Autorizada || situacao == SituacaoDaChave::Denegada
                   || situacao == SituacaoDaChave::Desconhecida || CodigoAutorizacao(consulta.cStat)
               ? NaConsulta::Ausente
               : NaConsulta::SemResposta;
}

}  // namespace

// Registration is tested first, so a duplicate is never classed as a refusal. 420 proves something
// only for a cancellation; for a correction letter it goes on to the content test. What neither
// test claims, including 0 for no answer, is pending.
DesfechoEvento LeDesfechoEvento(int cStat, TpcnTpEvento tipo)
{
    if (codigoDeRegistro(cStat) || cStat == kEventoDuplicado || (tipo == teCancelamento && cStat == kJaCancelada))
        return DesfechoEvento::Registrado;
    if (RecusaDoConteudo(cStat))
        return DesfechoEvento::Recusado;
    return DesfechoEvento::Pendente;
}

ResultadoEvento EnviaEventoAteSaber(TQvxNFe& nfe, std::int64_t idLote)
{
    ResultadoEvento r;
    std::string falha;
    // An exception does not settle the outcome: the codes left in the service and in the event are
    // still read below, and the text serves only for the messages.
    try {
        nfe.EnviarEvento(idLote);
    } catch (const std::exception& e) {
        falha = e.what();
    }
    TNFeEnvEvento& servico = nfe.WebServices().EnvEvento;
    // With no event there is no key to query, so the error text is all that can be returned.
    if (nfe.EventoNFe().Evento.Count() == 0) {
        r.mensagem = falha;
        return r;
    }
    // Only the first event is judged, so a batch sent through here should hold just one.
    const TInfEventoCollectionItem& item = nfe.EventoNFe().Evento[0];
    const TInfEvento& evento = item.InfEvento;
    const TRetInfEvento& proprio = item.RetInfEvento;
    // the event's own answer when the reply had one for it, else the batch's
    const int cStat = proprio.cStat > 0 ? proprio.cStat : servico.cStat;
    const std::string motivo = proprio.cStat > 0 ? proprio.xMotivo : !servico.xMotivo.empty() ? servico.xMotivo : falha;
    r.cStat = cStat;
    r.xMotivo = motivo;
    const std::string nome = nomeDoEvento(evento.tpEvento);
    const std::string chave = evento.chNFe;
    const std::string o = genero(evento.tpEvento);
    const std::string sequencia = std::to_string(evento.nSeqEvento);
    // The sequence is padded to at least two digits: 3 becomes "03" and 12 stays "12". The size
    // test comes before the subtraction because 2 - 3 in an unsigned type would wrap to a huge
    // count.
    r.idEvento = "ID" + evento.TipoEvento() + chave + std::string(sequencia.size() < 2 ? 2 - sequencia.size() : 0, '0') + sequencia;

    const DesfechoEvento lido = LeDesfechoEvento(cStat, evento.tpEvento);
    // The second condition keeps 573 and 420 out: they also read as Registrado, but the protocol
    // and date of the earlier registration still have to be looked up.
    if (lido == DesfechoEvento::Registrado && codigoDeRegistro(cStat)) {
        r.desfecho = DesfechoEvento::Registrado;
        r.nProt = proprio.nProt;
        r.dhRegEvento = proprio.dhRegEvento;
        r.nomeArquivo = proprio.NomeArquivo;
        r.xCorrecao = evento.detEvento.xCorrecao;
        r.mensagem = motivo;
        return r;
    }
    // PedidoEnviado is asked before consultaEvento, which sends a request of its own through the
    // same component.
    if (lido == DesfechoEvento::Pendente && cStat == 0 && !nfe.SSL().PedidoEnviado()) {
        // nothing left this time: nothing may stand at the authority from this request
        r.mensagem = nome + " da chave " + chave + " não foi enviad" + o + " à SEFAZ: " + falha + "\r\nTente novamente.";
        return r;
    }

    std::string consulta;
    const NaConsulta achado = consultaEvento(nfe, evento, r, consulta);
    // The query outweighs the code of the sending: a repeat that was refused still ends as
    // registered when the authority lists the event.
    if (achado == NaConsulta::Registrado || lido == DesfechoEvento::Registrado) {
        // a duplicate proves it even when the query could not say more
        if (achado != NaConsulta::Registrado) {
            r.cStat = cStat;
            r.xMotivo = motivo;
        }
        r.desfecho = DesfechoEvento::Registrado;
        // Also set when the query found nothing and the duplicate code alone proved the
        // registration.
        r.pelaConsulta = true;
        r.mensagem = nome + " da chave " + chave + " já estava registrad" + o + " na SEFAZ (" + comCodigo(cStat, motivo) + ").";
        return r;
    }
    r.cStat = cStat;
    r.xMotivo = motivo;
    if (lido == DesfechoEvento::Recusado) {
        // the content refused, and the authority holds no such event from an earlier request
        r.desfecho = DesfechoEvento::Recusado;
        r.mensagem = comCodigo(cStat, motivo);
        return r;
    }
    r.desfecho = DesfechoEvento::Pendente;
    const std::string doEnvio = comCodigo(cStat, motivo.empty() ? std::string("sem resposta") : motivo);
    // Both branches stay pending and differ only in the message: here the query answered and the
    // event is not there, below nobody could say.
    if (achado == NaConsulta::Ausente)
        r.mensagem = nome + " da chave " + chave + " não foi registrad" + o + " pela SEFAZ (" + doEnvio + "; consulta: " +
                     consulta + "). Tente novamente.";
    else
        r.mensagem = nome + " da chave " + chave + " foi enviad" + o + " e aguarda a resposta da SEFAZ; tente novamente.\r\n" +
                     doEnvio + "\r\nConsulta: " + (consulta.empty() ? std::string("sem resposta") : consulta);
    return r;
}

ResultadoInutilizacaoDFe InutilizaAteSaber(TQvxNFe& nfe, const std::string& cnpj, const std::string& justificativa,
                                           int ano, int modelo, int serie, int inicial, int final)
{
    ResultadoInutilizacaoDFe r;
    TNFeInutilizacao& servico = nfe.WebServices().Inutilizacao;
    std::string falha;
    try {
        r.inutilizada = nfe.WebServices().Inutiliza(cnpj, justificativa, ano, modelo, serie, inicial, final);
    } catch (const std::exception& e) {
        falha = e.what();
    }
    // Read after the catch, so that a code the service holds counts even when the call threw.
    r.cStat = servico.cStat;
    // 563 means that the range was already invalidated. Counting it as success lets the caller
    // repeat a request whose answer was lost and still end with the range registered.
    if (r.inutilizada || servico.cStat == 563) {
        r.inutilizada = true;
        r.mensagem = servico.xMotivo;
    } else if (servico.cStat != 0) {
        // The order of the cases matters: a code is the authority's own answer and its reason is
        // shown; only without one does it count whether the request went out, which separates an
        // unknown outcome from a purely local failure.
        r.mensagem = servico.xMotivo;
    } else if (nfe.SSL().PedidoEnviado()) {
        r.mensagem = "A inutilização foi enviada e a SEFAZ não respondeu: ela pode ter sido feita. Envie a mesma "
                     "faixa de novo; se a SEFAZ já a inutilizou, ela responde assim e a faixa fica registrada.\r\n" +
                     falha;
    } else {
        r.mensagem = falha;
    }
    return r;
}

}  // namespace qvx
