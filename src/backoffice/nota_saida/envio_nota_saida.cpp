#include "backoffice/nota_saida/envio_nota_saida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/eventos/ret_env_evento_nfe.h"
#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/webservices/desfecho_evento.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/web_services.h"
#include <QDebug>

namespace qvx::backoffice {
namespace {

struct DatasDocumentoNFe {
    QDate emissao, saida;
};

DatasDocumentoNFe enDatas(const TNFe& nfe)
{
    DatasDocumentoNFe d;
    d.emissao = issuing::DataHoraQt(nfe.Ide.dEmi).date();
    d.saida = nfe.Ide.dSaiEnt == DataHoraOrigem ? d.emissao : issuing::DataHoraQt(nfe.Ide.dSaiEnt).date();
    return d;
}

// Records the authorisation; a failure keeps the key for the next send and says so.
ResultadoEnvioNFe enRegistra(db::Connection& conexao, int id, int empresa, int usuario, const QString& chave,
                             const DatasDocumentoNFe& datas, DesfechoEnvioNFe desfecho)
{
    ResultadoEnvioNFe r;
    r.chave = chave;
    r.cStat = 100;
    try {
        AutorizaNFE(conexao, id, empresa, chave, datas.emissao, datas.saida, usuario);
        r.desfecho = desfecho;
    } catch (const std::exception& e) {
        r.desfecho = DesfechoEnvioNFe::FalhaRegistro;
        r.mensagem = QStringLiteral("A NF-e foi autorizada (chave %1), mas não foi possível registrá-la: %2\r\n"
                                    "Ela será registrada no próximo envio desta nota.")
                         .arg(chave, QString::fromUtf8(e.what()));
        qWarning().noquote() << r.mensagem;
    }
    return r;
}

// The protocol query of a key sent before, read whole (LeSituacaoDaChave): authorised (100, or
// 150 authorised late) only when not cancelled, its events included; `falha` holds why the
// query itself failed (SemResposta then). The documents loaded stay in the component.
SituacaoDaChave enSituacaoNaSefaz(TQvxNFe& nfe, const QString& chave, QString& falha)
{
    try {
        TNFeConsulta& consulta = nfe.WebServices().Consulta;
        consulta.SetNFeChave(chave.toStdString());
        consulta.Executar();
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
        return SituacaoDaChave::SemResposta;
    }
    return LeSituacaoDaChave(LeituraDaConsulta(nfe.WebServices().Consulta));
}

QString enTextoConsulta(TQvxNFe& nfe)
{
    const TNFeConsulta& c = nfe.WebServices().Consulta;
    return QStringLiteral("%1 - %2").arg(c.cStat).arg(QString::fromStdString(c.XMotivo));
}

// The text as the event carries it, without diacritics, to compare a registered letter with
// the typed one.
QString semAcentos(const QString& texto)
{
    QString sem;
    for (const QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            sem.append(c);
    return sem;
}

void enDescarta(db::Connection& conexao, int id, int empresa, const QString& pasta, const QString& chave)
{
    LimpaEnvioNFe(conexao, id, empresa);
    QFile::remove(ArquivoEnvioNFe(pasta, chave));
}

// An answer that says the invoice's number is taken under a key that is not the one sent
// (named, or a 539 that names none): the number is the authority's for good.
bool enNumeroDeOutraChave(TQvxNFe& nfe, NotaFiscal& nota, int cStat, const QString& chave, bool reenvio)
{
    if (!NumeroOcupado(cStat))
        return false;
    const QString naResposta =
        QString::fromStdString(ChaveNaResposta(nfe.WebServices().Enviar.xMotivo + " " + nota.Msg()));
    return naResposta.isEmpty() ? cStat == 539 && !reenvio : naResposta != chave;
}

// The number the authority holds, as it said so (the key it named, or none).
struct NumeroNaSefazNFe {
    int numero = 0;
    QString chave;
    QString motivo;
};

// The invoice takes the next number of its series (the counter raised past the one the
// authority holds), under the row's lock and only while it is still unsent; the number it
// leaves is recorded as the authority's with its reason in the same transaction.
int enProximoNumero(db::Connection& conexao, int id, int empresa, int serie, const NumeroNaSefazNFe& deixado)
{
    db::Transaction t(conexao);
    const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Enviar, TravaNotaSaida(conexao, id, empresa));
    if (!recusa.isEmpty())
        throw ErroNotaSaida(recusa);
    conexao.exec(QStringLiteral("insert into nfe_numero_na_sefaz (id_empresa, serie, numero, chave, motivo, id_nota_saida)"
                                " values (:empresa, :serie, :numero, :chave, :motivo, :id)"
                                " on conflict (id_empresa, serie, numero) do update set chave = excluded.chave,"
                                "   motivo = excluded.motivo, id_nota_saida = excluded.id_nota_saida"),
                 {{QStringLiteral("empresa"), empresa},
                  {QStringLiteral("serie"), serie},
                  {QStringLiteral("numero"), deixado.numero},
                  {QStringLiteral("chave"), deixado.chave.isEmpty() ? QVariant() : QVariant(deixado.chave)},
                  {QStringLiteral("motivo"), deixado.motivo},
                  {QStringLiteral("id"), id}});
    const int numero = ReservaNumeroNFe(conexao, empresa, serie);
    conexao.exec(QStringLiteral("update nota_saida set numero = :numero where id_nota_saida = :id and id_empresa = :empresa"),
                 {{QStringLiteral("numero"), numero}, {QStringLiteral("id"), id}, {QStringLiteral("empresa"), empresa}});
    t.commit();
    return numero;
}

// A counter far behind the authority's is caught up a few numbers per send.
constexpr int kMaxNumerosPuladosNFe = 5;

ResultadoEnvioNFe enEnvia(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                          const std::function<void()>& gerar, const QString& pasta_xml, int pulados);

// The authority holds the invoice's number under another key: the document is dropped, the
// invoice goes on under the next number, and the message says so.
ResultadoEnvioNFe enSobOutroNumero(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                                   const std::function<void()>& gerar, const QString& pasta_xml, int pulados,
                                   const QString& chave, int cStat, const QString& motivo)
{
    const int numero = chave.mid(25, 9).toInt();
    const int serie = chave.mid(22, 3).toInt();
    enDescarta(conexao, id, empresa, pasta_xml, chave);
    const QString texto = QStringLiteral("A SEFAZ já tem NF-e de outra chave com o número %1 da série %2 (%3 - %4): o "
                                         "contador de NF-e da empresa está atrás do da SEFAZ e esse número não é usado "
                                         "de novo.")
                              .arg(numero)
                              .arg(serie)
                              .arg(cStat)
                              .arg(motivo);
    if (pulados + 1 >= kMaxNumerosPuladosNFe)
        return {DesfechoEnvioNFe::Rejeitada, chave, cStat,
                texto + QStringLiteral(" Envie a nota de novo para seguir aos próximos números.")};
    const QString naResposta = QString::fromStdString(ChaveNaResposta(motivo.toStdString()));
    const int novo = enProximoNumero(conexao, id, empresa, serie,
                                     {numero, naResposta == chave ? QString() : naResposta,
                                      QStringLiteral("%1 - %2").arg(cStat).arg(motivo)});
    ResultadoEnvioNFe r = enEnvia(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados + 1);
    const bool autorizada = r.desfecho == DesfechoEnvioNFe::Autorizada || r.desfecho == DesfechoEnvioNFe::AutorizadaPorConsulta;
    r.mensagem = texto + (autorizada ? QStringLiteral(" A NF-e foi emitida com o número %1.").arg(novo)
                                     : QStringLiteral(" A nota segue com o número %1.").arg(novo))
                 + (r.mensagem.isEmpty() ? QString() : QStringLiteral("\r\n") + r.mensagem);
    return r;
}

// The invoice's document is cancelled or denied at the authority: never its authorisation.
// The number stays the authority's under that key (kept with the answer), the document's XML
// stays in its folder, and the invoice goes on under the next number: sent again when its key
// was cancelled, left unsent when it was denied (a denial speaks of the parties, and the clerk
// must see it before anything else goes).
ResultadoEnvioNFe enDaSefaz(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                            const std::function<void()>& gerar, const QString& pasta_xml, int pulados,
                            const QString& chave, SituacaoDaChave situacao, const QString& motivo)
{
    const bool cancelada = situacao == SituacaoDaChave::Cancelada;
    const int numero = chave.mid(25, 9).toInt();
    const int serie = chave.mid(22, 3).toInt();
    LimpaEnvioNFe(conexao, id, empresa);
    const int novo = enProximoNumero(conexao, id, empresa, serie,
                                     {numero, chave, (cancelada ? QStringLiteral("Cancelada: ") : QStringLiteral("Denegada: "))
                                                         + motivo});
    const QString texto =
        cancelada ? QStringLiteral("A NF-e de chave %1, enviada antes para esta nota, está cancelada na SEFAZ (%2): ela não "
                                   "é o documento desta nota e o número %3 da série %4 fica com a SEFAZ.")
                        .arg(chave, motivo)
                        .arg(numero)
                        .arg(serie)
                  : QStringLiteral("A SEFAZ denegou o uso da NF-e de chave %1 (%2): o número %3 da série %4 fica com a "
                                   "SEFAZ e a nota não foi autorizada; ela segue com o número %5.")
                        .arg(chave, motivo)
                        .arg(numero)
                        .arg(serie)
                        .arg(novo);
    if (!cancelada || pulados + 1 >= kMaxNumerosPuladosNFe)
        return {DesfechoEnvioNFe::Rejeitada, chave, nfe.WebServices().Consulta.cStat, texto};
    ResultadoEnvioNFe r = enEnvia(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados + 1);
    const bool autorizada = r.desfecho == DesfechoEnvioNFe::Autorizada || r.desfecho == DesfechoEnvioNFe::AutorizadaPorConsulta;
    r.mensagem = texto + (autorizada ? QStringLiteral(" A NF-e foi emitida com o número %1.").arg(novo)
                                     : QStringLiteral(" A nota segue com o número %1.").arg(novo))
                 + (r.mensagem.isEmpty() ? QString() : QStringLiteral("\r\n") + r.mensagem);
    return r;
}

}  // namespace

QString ArquivoEnvioNFe(const QString& pasta_xml, const QString& chave)
{
    return QDir(pasta_xml).filePath(chave + QStringLiteral("-nfe.xml"));
}

ResultadoEnvioNFe EnviarNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                                  const std::function<void()>& gerar, const QString& pasta_xml)
{
    return enEnvia(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, 0);
}

namespace {

ResultadoEnvioNFe enEnvia(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                          const std::function<void()>& gerar, const QString& pasta_xml, int pulados)
{
    TNotasFiscais& notas = nfe.NotasFiscais();
    EnvioPendenteNFe pendente;
    {
        // Under the row's lock: still unsent, and either the send in flight to settle or a new
        // document recorded before anything leaves, so two terminals never send two documents.
        db::Transaction t(conexao);
        const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Enviar, TravaNotaSaida(conexao, id, empresa));
        if (!recusa.isEmpty())
            throw ErroNotaSaida(recusa);
        pendente = LeEnvioPendenteNFe(conexao, id, empresa);
        if (pendente.chave.isEmpty()) {
            notas.Clear();
            gerar();
            if (notas.Count() != 1)
                throw ErroNotaSaida(QStringLiteral("Erro ao gerar NFe!"));
            // a CFOP of the wrong family for the operation is refused here, never sent
            const std::string recusaRegras = RecusaAntesDoEnvio(notas[0].NFe(), {});
            if (!recusaRegras.empty())
                throw ErroNotaSaida(QString::fromStdString(recusaRegras));
            notas.Assinar();
            NotaFiscal& nota = notas[0];
            const QString chave = QString::fromStdString(nota.NumID());
            QDir().mkpath(pasta_xml);
            QFile arquivo(ArquivoEnvioNFe(pasta_xml, chave));
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || arquivo.write(QByteArray::fromStdString(nota.XMLAssinado())) < 0 || !arquivo.flush())
                throw ErroNotaSaida(QStringLiteral("Não foi possível gravar o XML da NF-e em %1!").arg(arquivo.fileName()));
            arquivo.close();
            RegistraEnvioNFe(conexao, id, empresa, chave, issuing::DataHoraQt(nota.NFe().Ide.dEmi));
        }
        t.commit();
    }

    if (!pendente.chave.isEmpty()) {
        // An earlier send had no answer: ask what became of that very document.
        const QString arquivo = ArquivoEnvioNFe(pasta_xml, pendente.chave);
        notas.Clear();
        if (QFile::exists(arquivo))
            notas.LoadFromFile(arquivo.toStdString(), false);
        DatasDocumentoNFe datas{pendente.emissao.date(), pendente.emissao.date()};
        if (notas.Count() == 1)
            datas = enDatas(notas[0].NFe());
        QString falha;
        const SituacaoDaChave situacao = enSituacaoNaSefaz(nfe, pendente.chave, falha);
        if (situacao == SituacaoDaChave::Autorizada)
            return enRegistra(conexao, id, empresa, usuario, pendente.chave, datas,
                              DesfechoEnvioNFe::AutorizadaPorConsulta);
        if (!falha.isEmpty())
            return {DesfechoEnvioNFe::SemResposta, pendente.chave, 0,
                    QStringLiteral("Não foi possível consultar a NF-e enviada antes (chave %1): %2")
                        .arg(pendente.chave, falha)};
        if (situacao == SituacaoDaChave::Cancelada || situacao == SituacaoDaChave::Denegada)
            return enDaSefaz(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados, pendente.chave, situacao,
                             enTextoConsulta(nfe));
        const int cStat = nfe.WebServices().Consulta.cStat;
        if (situacao != SituacaoDaChave::Desconhecida)  // anything but "not in its database" leaves it pending
            return {DesfechoEnvioNFe::SemResposta, pendente.chave, cStat,
                    QString::fromStdString(nfe.WebServices().Consulta.XMotivo)};
        if (notas.Count() != 1) {
            // no document of it here: only a new one can go
            enDescarta(conexao, id, empresa, pasta_xml, pendente.chave);
            return enEnvia(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados);
        }
        // not known there (yet: a request in process is not in its database): that same
        // document goes again, so a key the authority may hold is never replaced by another
    }

    NotaFiscal& nota = notas[0];
    // a resend of the document sent before: no answer to this request is final until the
    // query of its key has spoken (a rejection may answer this request only, the first one
    // standing there), and the query's status left on the document is no answer to the send
    const bool reenvio = !pendente.chave.isEmpty();
    nota.NFe().procNFe = TProcNFe();
    const QString chave = QString::fromStdString(nota.NumID());
    const DatasDocumentoNFe datas = enDatas(nota.NFe());
    QString falha;
    try {
        nfe.Enviar(std::to_string(id), false, true);
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    if (nota.Confirmada())
        return enRegistra(conexao, id, empresa, usuario, chave, datas, DesfechoEnvioNFe::Autorizada);
    // refused by the local schema check: nothing left, so nothing waits for an answer
    if (!nota.ErroValidacao().empty()) {
        enDescarta(conexao, id, empresa, pasta_xml, chave);
        return {DesfechoEnvioNFe::Rejeitada, chave, 0, falha};
    }
    // the document's answer: its protocol's, or in a synchronous batch the batch's own
    const int cStat = nota.cStat() > 0 ? nota.cStat() : nfe.WebServices().Enviar.cStat;
    const QString motivoEnvio =
        QString::fromStdString(nota.Msg().empty() ? nfe.WebServices().Enviar.xMotivo : nota.Msg());
    // a number taken under a key that is not the one sent: the authority's for good (a resend's
    // 539 naming no key may answer the document itself: its query settles it)
    if (enNumeroDeOutraChave(nfe, nota, cStat, chave, reenvio))
        return enSobOutroNumero(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados, chave, cStat, motivoEnvio);
    const DesfechoResposta desfecho = LeDesfechoResposta(cStat, reenvio, !nota.NFe().procNFe.nProt.empty());
    if (desfecho == DesfechoResposta::Recusada) {
        enDescarta(conexao, id, empresa, pasta_xml, chave);
        const QString motivo = QString::fromStdString(nota.Msg());
        return {DesfechoEnvioNFe::Rejeitada, chave, cStat, motivo.isEmpty() ? falha : motivo};
    }
    if (desfecho == DesfechoResposta::Denegada)
        return enDaSefaz(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados, chave, SituacaoDaChave::Denegada,
                         QStringLiteral("%1 - %2").arg(cStat).arg(motivoEnvio));
    // the request went whole and no answer told the document's fate (none, an HTTP error, an
    // empty reply, one about the service, the batch or the request, a duplicate): the
    // authority may hold the document, so it is asked at once
    QString falhaConsulta;
    if (nfe.SSL().PedidoEnviado() || reenvio) {
        const SituacaoDaChave situacao = enSituacaoNaSefaz(nfe, chave, falhaConsulta);
        if (situacao == SituacaoDaChave::Autorizada)
            return enRegistra(conexao, id, empresa, usuario, chave, datas, DesfechoEnvioNFe::AutorizadaPorConsulta);
        if (situacao == SituacaoDaChave::Cancelada || situacao == SituacaoDaChave::Denegada)
            return enDaSefaz(conexao, nfe, id, empresa, usuario, gerar, pasta_xml, pulados, chave, situacao,
                             enTextoConsulta(nfe));
    }
    const QString resposta = cStat > 0 ? QStringLiteral("%1 - %2").arg(cStat).arg(motivoEnvio) : falha;
    return {DesfechoEnvioNFe::SemResposta, chave, 0,
            QStringLiteral("Sem resposta da SEFAZ que decida a NF-e de chave %1: %2\r\nA NF-e continua pendente com "
                           "esta chave e o próximo envio consultará esta NF-e.")
                .arg(chave, resposta.isEmpty() ? falha : resposta)};
}

}  // namespace

ResultadoCancelamentoNFe CancelarNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                                           const QString& justificativa, const QString& arquivo_xml,
                                           const std::function<void(const QDate&)>& imprimir)
{
    {
        db::Transaction t(conexao);
        const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Cancelar, TravaNotaSaida(conexao, id, empresa));
        if (!recusa.isEmpty())
            throw ErroNotaSaida(recusa);
        t.commit();
    }
    const QString texto = RecusaJustificativa(AcaoNotaSaida::Cancelar, justificativa);
    if (!texto.isEmpty())
        throw ErroNotaSaida(texto);
    if (!QFile::exists(arquivo_xml))
        throw ErroNotaSaida(QStringLiteral("O XML da NF-e autorizada não foi encontrado: %1").arg(arquivo_xml));

    ResultadoCancelamentoNFe r;
    TNotasFiscais& notas = nfe.NotasFiscais();
    notas.Clear();
    try {
        notas.LoadFromFile(arquivo_xml.toStdString(), false);
    } catch (const std::exception& e) {
        r.mensagem = QString::fromUtf8(e.what());
        return r;
    }
    if (notas.Count() != 1) {
        r.mensagem = QStringLiteral("Erro ao abrir o XML da NF-e: %1").arg(arquivo_xml);
        return r;
    }
    nfe.EventoNFe().Evento.Clear();
    TInfEvento& pedido = nfe.EventoNFe().Evento.New().InfEvento;
    pedido.chNFe = notas[0].NumID();
    pedido.CNPJ = notas[0].NFe().Emit.CNPJCPF;
    pedido.dhEvento = RelogioDFe::agora();
    pedido.tpEvento = teCancelamento;
    pedido.detEvento.xJust = justificativa.trimmed().toStdString();
    // an answer about the service or the request, or none, is settled by the protocol query: a
    // cancellation the authority registered is recorded even when its answer was lost
    const ResultadoEvento evento = EnviaEventoAteSaber(nfe, 1);
    r.cStat = evento.cStat;
    r.mensagem = QString::fromStdString(evento.mensagem);
    if (evento.desfecho != DesfechoEvento::Registrado)
        return r;
    // recorded as soon as the authority registered it, whatever the printout does next
    const QString arquivo = QString::fromStdString(evento.nomeArquivo);
    r.chave_cancelamento = !arquivo.isEmpty()      ? QFileInfo(arquivo).completeBaseName()
                           : !evento.nProt.empty() ? QString::fromStdString(evento.nProt)
                                                   : QString::fromStdString(evento.idEvento);
    // a duplicate the query could not date is dated by this request
    r.data_cancelamento =
        issuing::DataHoraQt(evento.dhRegEvento != DataHoraOrigem ? evento.dhRegEvento : pedido.dhEvento).date();
    RegistraCancelamentoNFe(conexao, id, empresa, r.chave_cancelamento, r.data_cancelamento, usuario);
    r.cancelada = true;
    if (imprimir) {
        try {
            imprimir(r.data_cancelamento);
        } catch (const std::exception& e) {
            r.falha_impressao = QString::fromUtf8(e.what());
        }
    }
    return r;
}

ResultadoCartaCorrecaoNFe CartaCorrecaoNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa,
                                                 const QString& correcao,
                                                 const std::function<void(const QDate&)>& imprimir)
{
    QString chave;
    int sequencia = 1;
    {
        db::Transaction t(conexao);
        const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::CartaCorrecao, TravaNotaSaida(conexao, id, empresa));
        if (!recusa.isEmpty())
            throw ErroNotaSaida(recusa);
        const db::Result r = conexao.exec(
            QStringLiteral("select chave_autorizacao, coalesce(carta_correcao_sequencial, 0) + 1 from nota_saida"
                           " where id_nota_saida = :id and id_empresa = :empresa"),
            {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), empresa}});
        chave = r.value(0, 0).toString();
        sequencia = r.value(0, 1).toInt();
        t.commit();
    }
    const QString texto = RecusaJustificativa(AcaoNotaSaida::CartaCorrecao, correcao);
    if (!texto.isEmpty())
        throw ErroNotaSaida(texto);

    ResultadoCartaCorrecaoNFe r;
    r.sequencia = sequencia;
    TEventoNFe& cce = nfe.CartaCorrecao().CCe;
    cce.Evento.Clear();
    TInfEvento& evento = cce.Evento.New().InfEvento;
    evento.chNFe = chave.toStdString();
    evento.CNPJ = chave.mid(6, 14).toStdString();
    evento.SetcOrgao(chave.left(2).toInt());
    evento.tpAmb = nfe.Configuracoes().WebServices().Ambiente();
    evento.dhEvento = RelogioDFe::agora();
    evento.nSeqEvento = sequencia;
    evento.tpEvento = teCCe;
    evento.detEvento.xCorrecao = correcao.trimmed().toStdString();
    // the batch is the component's event batch, as EnviarCartaCorrecao copies it
    nfe.EventoNFe().Evento.Clear();
    TInfEvento& pedido = nfe.EventoNFe().Evento.New().InfEvento;
    pedido = evento;
    const ResultadoEvento ret = EnviaEventoAteSaber(nfe, id);
    r.cStat = ret.cStat;
    r.mensagem = QString::fromStdString(ret.mensagem);
    if (ret.desfecho != DesfechoEvento::Registrado)
        return r;
    // this sequence registered by an earlier request, whose text the query tells: that letter is
    // the one recorded, and the new text is still to be sent under the next sequence
    QString registrada = ret.xCorrecao.empty() ? correcao.trimmed() : QString::fromStdString(ret.xCorrecao).trimmed();
    // the letter goes without accents: the typed text is the one registered when only they differ
    if (semAcentos(registrada) == semAcentos(correcao.trimmed()))
        registrada = correcao.trimmed();
    const int naNota = RegistraCartaCorrecaoNFe(conexao, id, empresa, sequencia, registrada);
    r.registrada = true;
    r.data_registro = issuing::DataHoraQt(ret.dhRegEvento != DataHoraOrigem ? ret.dhRegEvento : pedido.dhEvento).date();
    if (semAcentos(registrada) != semAcentos(correcao.trimmed())) {
        // another terminal's letter took this sequence, and maybe later ones: the next is
        // the one after the highest the invoice holds
        r.registrada = false;
        r.mensagem = QStringLiteral("A carta de correção %1 já estava registrada na SEFAZ com o texto \"%2\"%3. Envie "
                                    "a nova correção de novo: ela irá como a carta %4.")
                         .arg(sequencia)
                         .arg(registrada)
                         .arg(naNota > sequencia ? QStringLiteral(", e a nota já tem a carta %1").arg(naNota)
                                                 : QStringLiteral(", e foi gravada assim"))
                         .arg(naNota + 1);
        return r;
    }
    if (imprimir) {
        try {
            imprimir(r.data_registro);
        } catch (const std::exception& e) {
            r.falha_impressao = QString::fromUtf8(e.what());
        }
    }
    return r;
}

}  // namespace qvx::backoffice
