/*
 * Turns a confirmed payment into a recorded closing and, on a fiscal route, into an issued
 * document. The payment is first mapped to the recorder's own structure, together with the line
 * that absorbs the change. Without a document, recording and conclusion share one transaction;
 * with one, the recording comes first and the outcome of the issue decides whether it is
 * concluded, undone or kept. The issue reaches the closing as a callback, which serves both the
 * recovery of an earlier attempt and the new one.
 */
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"

#include "platform/prompt.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "shell/db/db_error.h"
#include "shell/db/repeticao_transacao.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::restaurante {

using namespace fechamento;

namespace {

// Maps the screen's data without touching the database. The change line must already have been
// worked out by VerificaPagamentoMesa, as this only copies the result.
DadosFechamento restauranteDados(const FechamentoMesa& f, const DeducaoTroco& troco)
{
    const ValoresFechamentoMesa& v = f.valores;
    DadosFechamento d;
    d.id_venda = f.id_venda;
    d.nro_venda = f.nro_venda;
    d.id_caixa = f.id_caixa;
    d.id_cliente = f.id_cliente;
    d.cpf = f.cpf;
    d.rota = f.rota.isEmpty() ? kRotaNaoFiscal : f.rota;
    d.valor_venda = v.valor_total_venda();
    // Service fee and cover travel as one surcharge and again separately further down. A fee of
    // 10.00 with covers of 15.00 gives 25.00 here, 10.00 in taxa_servico and the 15.00 split
    // between the two couvert fields.
    d.acrescimos = round2(v.valor_tx + v.total_couvert());
    d.descontos = v.desconto;
    d.parcelas = f.parcelas;
    d.troco = v.valor_troco;
    // A negative linhaDeducao means there is no line to deduct from, so the change is tied to
    // linhaForma instead. linhaDeducao itself is still passed on unchanged, which keeps the two
    // cases distinguishable.
    d.linhaTroco = troco.linhaDeducao >= 0 ? troco.linhaDeducao : troco.linhaForma;
    d.linhaDeducao = troco.linhaDeducao;
    d.devolucaoCaixa = troco.devolucaoCaixa;
    d.itensCarregados = f.itens;
    d.antecipadosCarregados = f.antecipados;
    // read under the sale's lock whatever the caller listed
    d.confereAntecipadosAtivos = true;
    // These are the sale situations the recorder is told to accept as still open. A type other
    // than M, C or D leaves the list at its default.
    if (f.tipo_venda == QLatin1Char('M') || f.tipo_venda == QLatin1Char('C'))
        d.situacoesAbertas = {8, situacao::kPreFechada};
    else if (f.tipo_venda == QLatin1Char('D'))
        d.situacoesAbertas = {6, 8, 19};
    d.aguardaLiberacao = f.aguardaLiberacao;
    d.nome_cliente = f.nome_cliente;
    d.valor_couvert_m = v.nro_couvert_m * v.couvert_m;
    d.valor_couvert_f = v.nro_couvert_f * v.couvert_f;
    d.taxa_servico = round2(v.valor_tx);
    for (const ParcelaPagamento& p : f.parcelas) {
        // Several store-credit lines add up, while the account kept is that of the last one: 30.00
        // and 20.00 give 50.00 under the second line's id_conta.
        if (p.fiado) {
            d.valor_fiado += p.valor;
            d.id_conta_fiado = p.id_conta;
        }
        // the lines taken now are recorded as their forms were when the screen read them
        if (!p.antecipado)
            d.formasConferidas.append({p.id_formapgto, p.fiado, p.dinheiro});
    }
    // Rounded once after the loop, because sums of doubles leave residue: 0.1 + 0.2 is not exactly
    // 0.3.
    d.valor_fiado = round2(d.valor_fiado);
    d.parcelasFiado = f.parcelasFiado;
    return d;
}

// An empty route and kRotaNaoFiscal mean the same, matching the default set in restauranteDados.
// Any other text counts as fiscal, even one for which no emitter can be created.
bool restauranteRotaFiscal(const QString& rota) { return !rota.isEmpty() && rota != kRotaNaoFiscal; }

// One NFC-e attempt: true when issued, else the details a message or the contingency offer shows.
bool restauranteTentaNfce(EmissorFiscal& emissor, int id_venda, bool emContingencia, QString& detalhes, bool& lancou,
                          bool& doBanco)
{
    // Reset on entry because the contingency try reuses the caller's variables from the first try.
    lancou = false;
    doBanco = false;
    try {
        if (emissor.Autorizar(id_venda, RecProj.iEmp, emContingencia))
            return true;
        // A refusal returns normally and leaves its reason in the emitter; only an exception sets
        // lancou.
        detalhes = emissor.mensagem;
    } catch (const std::exception& e) {
        lancou = true;
        detalhes = TextoDoErro(e);
        // the next try meets the same database: no offline issue is offered for it
        doBanco = dynamic_cast<const db::DbError*>(&e) != nullptr;
    }
    return false;
}

// An exception leaves its text in detalhes, whereas a refusal is described by the emitter's own
// code and message. The emitter passed must therefore be the one that made the failed try.
void restauranteFalhaNfce(const EmissorFiscal& emissor, const QString& detalhes, bool lancou)
{
    if (lancou)
        mostrarErro(QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes);
    else
        avisar(QStringLiteral("Código erro NFCe: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem));
}

}  // namespace

VerificacaoPagamentoMesa VerificaPagamentoMesa(const ValoresFechamentoMesa& v, const QList<ParcelaPagamento>& parcelas,
                                               bool permiteTrocoTodasFormas)
{
    VerificacaoPagamentoMesa r;
    // The difference is rounded to cents before the comparison, so floating-point residue does not
    // refuse an exact payment. For a total of 50.00, 49.99 gives -0.01 and is refused, while a
    // shortfall of 0.004 rounds to zero and passes.
    if (round2(v.total_pago - v.valor_total_venda()) < -0.001) {
        r.recusa = QStringLiteral("O valor recebido é inferior ao valor da venda!");
        return r;
    }
    // Without change no line has to absorb it, and troco stays at its default.
    if (v.valor_troco > 0) {
        r.troco = DeduzTroco(parcelas, v.valor_troco, permiteTrocoTodasFormas);
        if (r.troco.recusa)
            r.recusa = r.troco.recusa->mensagem;
    }
    return r;
}

// The result starts as Falhou, so the paths that undo the recording return without setting an
// outcome. Exceptions from the recorder pass through to the caller.
ResultadoFechamentoMesa GravaFechamentoMesa(const FechamentoMesa& f, const EmiteDocumentoRetomada& emite)
{
    ResultadoFechamentoMesa r;
    // held from the recovery of an earlier attempt to the closed sale: a second terminal waits,
    // then finds it closed; the recovery takes it again without asking the server
    const TravaVenda trava(f.id_venda, RecProj.iEmp);
    // An earlier attempt has to be settled before anything new is recorded, otherwise one sale
    // could carry two closings.
    const RetomadaFechamento anterior = retomaFechamentoPendente(f.id_venda, emite);
    // The sale was closed with the earlier attempt's payments, so the lines confirmed now are not
    // recorded and enc_001 points to that earlier closing.
    if (anterior.desfecho == DesfechoRetomada::Concluida) {
        r.desfecho = DesfechoFechamentoMesa::EncerradaAntes;
        r.enc_001 = anterior.pendente.enc_001;
        return r;
    }
    if (anterior.desfecho == DesfechoRetomada::Mantida) {
        r.desfecho = DesfechoFechamentoMesa::Mantida;
        r.aviso = anterior.aviso;
        return r;
    }

    // Run again only to obtain the change line. The refusal is not consulted here, so callers must
    // stop on it before calling.
    const VerificacaoPagamentoMesa verificacao =
        VerificaPagamentoMesa(f.valores, f.parcelas, f.permiteTrocoTodasFormas);
    DadosFechamento d = restauranteDados(f, verificacao.troco);
    db::Connection& c = db::mainConnection();
    FechamentoGravado g;
    if (!restauranteRotaFiscal(f.rota)) {
        // a deadlock or a serialisation failure undid the whole unit: it runs again
        db::RepeteEmConflito(c, [&] {
            // Built inside the repeated block so that each run gets its own transaction, and g
            // keeps the numbers of the run that committed.
            db::Transaction transacao(c);
            g = GravaFechamento(d);
            ConcluiFechamento(f.id_venda, d.valor_venda, d.acrescimos, d.descontos, d.taxa_servico);
            transacao.commit();
        });
        r.desfecho = DesfechoFechamentoMesa::Encerrada;
        r.enc_001 = g.enc_001;
        r.numero_cupom = g.numero_cupom;
        return r;
    }

    // only the recording runs again: a document is issued once
    db::RepeteEmConflito(c, [&] { g = GravaFechamento(d); });
    // Copied before the issue, so a kept closing reports its numbers too.
    r.enc_001 = g.enc_001;
    r.numero_cupom = g.numero_cupom;
    std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(f.rota);
    // The recording already stands at this point, so a route without an emitter has to undo it
    // before returning.
    if (!emissor) {
        DesfazFechamento(f.id_venda, g.enc_001);
        r.aviso = QStringLiteral("A emissão fiscal desta rota não está disponível nesta versão do sistema!");
        return r;
    }
    if (!emite(*emissor, f.rota)) {
        // an authorised document is never rolled back: the next closing finishes it
        if (documentoPodeExistir(emissor->Estado(f.id_venda, RecProj.iEmp))) {
            r.desfecho = DesfechoFechamentoMesa::Mantida;
            return r;
        }
        DesfazFechamento(f.id_venda, g.enc_001);
        return r;
    }
    // The document exists from here on, so a failure in this step must not lead to
    // DesfazFechamento; the pending closing is left for retomaFechamentoPendente.
    ConcluiFechamento(f.id_venda, d.valor_venda, d.acrescimos, d.descontos, d.taxa_servico);
    r.desfecho = DesfechoFechamentoMesa::Encerrada;
    return r;
}

// The insert returns a row only when it really inserted, so the row count tells the first call
// from a repeated one. If two terminals give up the change of the same sale at once, one gets true
// and the other false. The conflict clause depends on a unique key over id_empresa and id_venda.
bool CedeTrocoGarcom(int id_caixa, int id_usuario, int id_venda, double valor)
{
    return db::mainConnection()
               .exec(QStringLiteral("insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) "
                                    "values (:caixa, :emp, :usuario, :venda, :valor) "
                                    "on conflict (id_empresa, id_venda) do nothing returning id_trocogarcom"),
                     {{QStringLiteral("caixa"), id_caixa},
                      {QStringLiteral("emp"), RecProj.iEmp},
                      {QStringLiteral("usuario"), id_usuario},
                      {QStringLiteral("venda"), id_venda},
                      {QStringLiteral("valor"), valor}})
               .rowCount() > 0;
}

// Issues and reports, but leaves the recording alone: the caller decides from the emitter's state
// what becomes of it.
bool EmiteDocumentoMesa(EmissorFiscal& emissor, const QString& rota, int id_venda, bool emContingencia,
                        bool sugerirContingencia)
{
    if (rota == kRotaNfce) {
        QString detalhes;
        bool lancou = false;
        bool doBanco = false;
        // never issued offline where the company's state refuses it at every resend; a waiting
        // attempt goes offline under its own number
        const bool offline = emContingencia && emissor.AdmiteContingenciaOffline(RecProj.iEmp);
        if (restauranteTentaNfce(emissor, id_venda, offline, detalhes, lancou, doBanco))
            return true;
        // whether the attempt was pending before this try, as the try itself read it
        switch (passoAposFalhaNFCe(emissor, id_venda, emissor.pendenteAoIniciar, emContingencia, sugerirContingencia,
                                   doBanco)) {
        case PassoAposFalhaNFCe::Aguarda: mostrarErro(mensagemNFCeAguardaResposta(emissor)); return false;
        case PassoAposFalhaNFCe::MostraFalha: restauranteFalhaNfce(emissor, detalhes, lancou); return false;
        case PassoAposFalhaNFCe::SemContingencia:
            mostrarErro(mensagemNFCeSemContingencia(emissor, id_venda, detalhes));
            return false;
        case PassoAposFalhaNFCe::PerguntaContingencia: break;
        }
        const QString pergunta =
            QStringLiteral("Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?\r\n\r\n"
                           "Se emitida em contingência, a NFCe deve ser enviada a SEFAZ em até 24 horas, certifique "
                           "se que este tipo de erro não ocorrerá no envio definitivo. Detalhes do erro:\r\n\r\n") +
            detalhes + QStringLiteral("\r\n\r\nEmitir em contingência?");
        // Any answer but Sim ends the issue without another message, since the question already
        // showed the details.
        if (prompt().ask(pergunta, kTituloAtencao, PromptButtons::SimNao, PromptAnswer::Nao, PromptIcon::Aviso) !=
            PromptAnswer::Sim)
            return false;
        // The second try gets a fresh emitter, free of the first one's state, and falls back to
        // the first if none can be created. Failures are then reported from whichever made the
        // try.
        std::unique_ptr<EmissorFiscal> contingencia = CriaEmissorFiscal(rota);
        EmissorFiscal& outro = contingencia ? *contingencia : emissor;
        if (restauranteTentaNfce(outro, id_venda, true, detalhes, lancou, doBanco))
            return true;
        restauranteFalhaNfce(outro, detalhes, lancou);
        return false;
    }
    // The remaining routes have no offline issue, so both contingency arguments are ignored here.
    try {
        if (emissor.Autorizar(id_venda, RecProj.iEmp, false))
            return true;
        if (rota == kRotaSat)
            avisar(QStringLiteral("Código erro SAT: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem));
        else
            avisar(emissor.mensagem);
    } catch (const std::exception& e) {
        mostrarErro((rota == kRotaSat ? QStringLiteral("Problema ao comunicar-se com o SAT. Detalhes do erro:\r\n")
                                      : QStringLiteral("Problema ao gerar cupom fiscal. Detalhes do erro:\r\n")) +
                    TextoDoErro(e));
    }
    return false;
}

}  // namespace qvx::restaurante
