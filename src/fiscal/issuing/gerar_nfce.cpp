#include "fiscal/issuing/gerar_nfce.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "platform/mutacoes.h"
#include "fiscal/issuing/aritmetica_venda.h"
#include "fiscal/issuing/dados_venda.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "fiscal/issuing/documento_nfce.h"
#include "fiscal/issuing/impostos_itens_venda.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/issuing/textos_emissao.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/regras/tabelas_regras.h"
#include "fiscal/nfe/webservices/desfecho_evento.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/nfe_consulta.h"
#include "fiscal/nfe/webservices/registro_protocolo.h"
#include "fiscal/nfe/webservices/web_services.h"
#include "platform/files/whole_file.h"
#include "platform/prompt.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"

namespace qvx::issuing {
namespace {

FabricaDANFCe& fabricaDANFCe()
{
    static FabricaDANFCe fabrica;
    return fabrica;
}

QString numerico(Amount a) { return QString::fromStdString(a.toString(4)); }

void RestauraArquivo(const QString& caminho, const RegistroEmissaoNFCe& r);

// The component of one operation (TNFCe): configured from the settings, with the DANFCe
// the program registered linked to it.
class TNFCe {
public:
    TNFCe() : perfil(LerPerfilNFCe()), pastas(CriaPastasNFCe()), nfe(CriarComponente<TQvxNFe>())
    {
        ConfiguraNFCe(*nfe, perfil, pastas);
        if (fabricaDANFCe()) {
            danfce = fabricaDANFCe()();
            ConfiguraDANFCe(*danfce, perfil);
            nfe->SetDANFE(danfce.get());
        }
    }
    ~TNFCe()
    {
        if (danfce)
            nfe->SetDANFE(nullptr);
    }
    TNFCe(const TNFCe&) = delete;
    TNFCe& operator=(const TNFCe&) = delete;

    // The DANFCe `numero_vias_impressao` times; a printer that fails ends the printing.
    void imprime(NotaFiscal& nota)
    {
        for (int i = 0; i < perfil.numero_vias_impressao; ++i) {
            try {
                nota.Imprimir();
            } catch (const std::exception&) {
                return;
            }
        }
    }

    NotaFiscal& carrega(const QString& caminho)
    {
        nfe->NotasFiscais().Clear();
        if (!nfe->NotasFiscais().LoadFromFile(s(caminho)) || nfe->NotasFiscais().Count() == 0)
            throw std::runtime_error(s(QStringLiteral("Erro ao abrir o arquivo XML! Caminho: ") + caminho));
        return nfe->NotasFiscais()[0];
    }

    // The document kept in the attempt's record, as a file of this terminal's folders would be.
    NotaFiscal& carregaDoRegistro(const RegistroEmissaoNFCe& r, const QString& caminho)
    {
        RestauraArquivo(caminho, r);
        return carrega(caminho);
    }

    // Where the signed document of an issue is stored.
    void documentosEm(const QString& pasta) { nfe->Configuracoes().Arquivos().PathNFe = s(pasta); }

    PerfilNFCe perfil;
    PastasNFCe pastas;
    std::unique_ptr<TQvxNFe> nfe;
    std::unique_ptr<TQvxDFeDANFeReport> danfce;
};

void registraNoLog(const PastasNFCe& pastas, const QString& texto)
{
    QFile arquivo(pastas.logs + QStringLiteral("emissao_nfce.log"));
    if (!arquivo.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream(&arquivo) << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << " - "
                          << texto << '\n';
}

// A terminal that did not issue the document has no file of it: the file is written from the
// attempt's record, so every terminal prints, resends and cancels the same document.
void RestauraArquivo(const QString& caminho, const RegistroEmissaoNFCe& r)
{
    if (QFile::exists(caminho) || r.documento.empty())
        return;
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    files::writeWholeFile(s(caminho), r.documento);
}

// How long the authority is given to process a request before a key it did not know is
// asked again: the processing time its answer gave (tMed), else a few seconds, never less
// than the receipt polling's wait. A single second is shorter than an authority under load
// takes, and a query asked again too soon reads a document in process as never received.
constexpr std::chrono::seconds kProcessamentoSemTMed{3};

std::chrono::milliseconds esperaDeProcessamento(TQvxNFe& nfe)
{
    auto& ws = nfe.Configuracoes().WebServices();
    const int tMed = nfe.WebServices().Enviar.TMed;
    const std::chrono::milliseconds daSefaz = tMed > 0 ? std::chrono::milliseconds(std::chrono::seconds(tMed))
                                                       : std::chrono::milliseconds(kProcessamentoSemTMed);
    return std::max({daSefaz, std::chrono::milliseconds(ws.IntervaloTentativas()),
                     std::chrono::milliseconds(ws.AguardarConsultaRet)});
}

// The authority's protocol query of the key: true only when it answers that it does not
// know it (217), and again after its processing time, so that a request still in process is
// not taken for one that never arrived. Any other answer, or none, keeps the attempt.
bool chaveDesconhecida(TQvxNFe& nfe, const QString& chave, QString& motivo)
{
    for (int consulta = 0; consulta < 2; ++consulta) {
        if (consulta > 0)
            EsperaDFe::esperar(esperaDeProcessamento(nfe));
        motivo.clear();
        int cStat = 0;
        try {
            nfe.Consultar(s(chave));
            cStat = nfe.WebServices().Consulta.cStat;
        } catch (const std::exception& e) {
            motivo = QString::fromUtf8(e.what());
        }
        if (motivo.isEmpty())
            motivo = q(nfe.WebServices().Consulta.XMotivo);
        if (cStat != 217)
            return false;
    }
    return true;
}

// What the protocol query of a document's key found at the authority, read whole
// (LeSituacaoDaChave): a cancelled document still carries its protocol of 100.
using SituacaoNaSefaz = SituacaoDaChave;

// The protocol query of the document's key, as the recovery asks it. Authorised there (and not
// cancelled) with the document's own digest, its protocol joins the document (the nfeProc
// stored), as the send's answer would have; the component's status is put back after it.
// Cancelled or denied, `motivo` holds the authority's reason; nothing joins the document.
SituacaoNaSefaz consultaDocumento(TQvxNFe& nfe, NotaFiscal& nota, QString& motivo)
{
    const TStatusQvxNFe status = nfe.Status();
    TNFeConsulta consulta(nfe, nullptr);
    bool respondeu = false;
    try {
        consulta.SetNFeChave(nota.NumID());
        consulta.Executar();
        respondeu = consulta.cStat != 0;
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    }
    nfe.SetStatus(status);
    if (!respondeu)
        return SituacaoNaSefaz::SemResposta;
    motivo = QStringLiteral("%1 - %2").arg(consulta.cStat).arg(q(consulta.XMotivo));
    const SituacaoNaSefaz situacao = LeSituacaoDaChave(LeituraDaConsulta(consulta));
    const TProcNFe& p = consulta.protNFe;
    if (situacao == SituacaoNaSefaz::Denegada && consulta.cStat != p.cStat && p.cStat > 0)
        motivo += QStringLiteral(" (%1 - %2)").arg(p.cStat).arg(q(p.xMotivo));
    if (situacao != SituacaoNaSefaz::Autorizada)
        return situacao;
    const std::string& digest = nota.NFe().signature.DigestValue;
    if (digest.empty() || p.digVal != digest)
        return SituacaoNaSefaz::SemResposta;
    ProtocoloRecebido protocolo;
    protocolo.tpAmb = p.tpAmb;
    protocolo.verAplic = p.verAplic;
    protocolo.chNFe = p.chNFe;
    protocolo.dhRecbto = p.dhRecbto;
    protocolo.dhRecbtoFuso = p.dhRecbtoFuso;
    protocolo.nProt = p.nProt;
    protocolo.digVal = p.digVal;
    protocolo.cStat = p.cStat;
    protocolo.xMotivo = p.xMotivo;
    protocolo.XML = consulta.XMLprotNFe;
    RegistroDeProtocolos registro(nfe, nfe.NotasFiscais(), p.Versao.empty() ? std::string("4.00") : p.Versao);
    registro.Registrar(protocolo, nota);
    registro.Concluir();
    return nota.Confirmada() ? SituacaoNaSefaz::Autorizada : SituacaoNaSefaz::SemResposta;
}

// The protocol query as a send's outcome is settled by it: a key the authority does not know
// is asked again after its processing time before it is taken as never received.
SituacaoNaSefaz consultaAteSaber(TQvxNFe& nfe, NotaFiscal& nota, QString& motivo)
{
    const SituacaoNaSefaz primeira = consultaDocumento(nfe, nota, motivo);
    if (primeira != SituacaoNaSefaz::Desconhecida)
        return primeira;
    EsperaDFe::esperar(esperaDeProcessamento(nfe));
    return consultaDocumento(nfe, nota, motivo);
}

QString chaveNaResposta(const std::string& motivo) { return q(ChaveNaResposta(motivo)); }

// A reply that authorises another document than the one sent is no authorisation of ours.
void recusaOutraChave(TQvxNFe& nfe, const QString& chave)
{
    const QString outra = q(nfe.WebServices().Enviar.chNFe());
    if (!outra.isEmpty() && outra != chave)
        throw std::runtime_error(
            s(QStringLiteral("A resposta da SEFAZ trata da chave %1, e não da chave enviada %2: a NFC-e não foi "
                             "dada como autorizada e continua pendente.")
                  .arg(outra, chave)));
}

QString caminhoDoRegistro(const PastasNFCe& pastas, const RegistroEmissaoNFCe& r)
{
    const bool naContingencia = r.contingencia && r.estado != EstadoEmissao::Autorizada;
    return CaminhoDocumentoNFCe(naContingencia ? pastas.contingencia : pastas.venda, r.emissao, r.chave);
}

// The status that speaks of the document after a send: its protocol's when it has one, else
// the reply's (a synchronous batch refused whole, a service paused); 0 without an answer.
int codigoDoEnvio(TQvxNFe& nfe, const NotaFiscal& nota)
{
    return nota.cStat() > 0 ? nota.cStat() : nfe.WebServices().Enviar.cStat;
}

struct DadosFiscaisVenda {
    QDateTime emissao;
    QString chave;
    bool contingencia = false;
    bool enviada = false;
};

DadosFiscaisVenda dadosFiscaisDaVenda(int id_venda, int id_empresa)
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select ven_037, coalesce(ven_038, ''), nfce_contingencia, nfce_contingencia_enviada"
                       "  from venda where ven_001 = :venda and emp_001 = :empresa"),
        {{QStringLiteral("venda"), id_venda}, {QStringLiteral("empresa"), id_empresa}});
    if (r.rowCount() == 0)
        throw std::runtime_error(s(QStringLiteral("Venda %1 não encontrada.").arg(id_venda)));
    return {r.value(0, 0).toDateTime(), r.text(0, 1), r.value(0, 2).toBool(), r.value(0, 3).toBool()};
}

// A closing is concluded only as its document declares it: a sale whose items or total are no
// longer the ones of the document it sent (changed behind the writers' hold) is refused, the
// attempt kept, the cashier told which document waits.
void recusaVendaAlterada(db::Connection& con, int venda, int empresa, const TNFe& doc, const QString& chave)
{
    const VendaCalculada agora = CalculaVenda(ObterDadosVenda(con, venda, empresa), RoundingMode::HalfEven, true, true);
    if (agora.produtos.size() == doc.Det.Count() && agora.totalNota == doc.Total.ICMSTot.vNF)
        return;
    throw std::runtime_error(s(QStringLiteral("Os itens ou o total desta venda (%1 itens, %2) não são mais os da NFC-e de "
                                              "chave %3, enviada à SEFAZ (%4 itens, %5): o fechamento não é concluído. "
                                              "A NFC-e aguarda a SEFAZ; desfaça a alteração da venda para concluí-lo.")
                                   .arg(agora.produtos.size())
                                   .arg(reais(agora.totalNota))
                                   .arg(chave)
                                   .arg(doc.Det.Count())
                                   .arg(reais(doc.Total.ICMSTot.vNF))));
}

// One issue: the component, the sale, and the record of its attempt.
class Emissao {
public:
    Emissao(GerarNFCe& gerador, TNFCe& componente) : g_(gerador), c_(componente), con_(db::mainConnection()) {}

    // The sale rows: the counter raised to the number, the sale, its closing, items and
    // payments and the record, all or nothing. False (with the message) when it failed.
    bool gravaResultado(const TNFe& doc, RegistroEmissaoNFCe& r)
    {
        try {
            // one statement: alone it is a transaction of its own; inside a caller's a
            // savepoint keeps the caller's work usable after a failure caught here
            if (con_.transactionDepth() == 0) {
                gravaVenda(doc, r);
            } else {
                db::Transaction t(con_);
                gravaVenda(doc, r);
                t.commit();
            }
            r.gravada = true;
            return true;
        } catch (const std::exception& e) {
            g_.codigoRet = doc.procNFe.cStat;
            g_.mensagem = QStringLiteral("A NFC-e de chave %1 foi %2, mas os dados da venda não foram gravados: %3\r\n"
                                         "Eles serão gravados na próxima tentativa de fechamento da venda.")
                              .arg(r.chave, r.contingencia ? QStringLiteral("emitida em contingência")
                                                           : QStringLiteral("autorizada"),
                                   QString::fromUtf8(e.what()));
            registraNoLog(c_.pastas, g_.mensagem);
            return false;
        }
    }

    // The document of the sale under a new number, recorded as pending before anything is
    // sent; the document's own errors record nothing.
    NotaFiscal& constroi(bool contingencia, RegistroEmissaoNFCe* pendente, RegistroEmissaoNFCe& registro)
    {
        const DadosVenda dados = ObterDadosVenda(con_, g_.id_venda, g_.id_empresa);
        const VendaCalculada venda = CalculaVenda(dados, RoundingMode::HalfEven, true, true);
        c_.nfe->NotasFiscais().Clear();
        NotaFiscal& nota = c_.nfe->NotasFiscais().Add();
        const auto preenche = [&](int numero) {
            IdentificacaoNFCe id;
            id.numero = numero;
            id.serie = dados.cabecalho.SERIE_NFCE;
            id.cNF = GerarCodigoDFe(numero);
            id.emissao = RelogioDFe::agora();
            id.ambiente = c_.perfil.iAmbiente == 1 ? taHomologacao : taProducao;
            id.contingencia = contingencia;
            id.justificativaContingencia = c_.perfil.justificativa_contingencia;
            id.respTecCNPJ = c_.perfil.respTecCNPJ;
            id.respTecContato = c_.perfil.respTecContato;
            id.respTecEmail = c_.perfil.respTecEmail;
            id.respTecTelefone = c_.perfil.respTecTelefone;
            PreencheNFCe(nota.NFe(), dados.cabecalho, venda, id);
            nota.GerarXML();
            return DocumentoNumerado{q(nota.NumID()), DataHoraQt(id.emissao)};
        };
        if (pendente) {
            const DocumentoNumerado d = preenche(pendente->numero);
            registro = *pendente;
            registro.chave = d.chave;
            registro.emissao = d.emissao;
        } else {
            registro = RegistraTentativa(con_, g_.id_venda, g_.id_empresa, dados.cabecalho.SERIE_NFCE, contingencia,
                                         preenche);
        }
        if (c_.danfce) {
            c_.danfce->vTribEst = venda.vTribEst;
            c_.danfce->vTribFed = venda.vTribFed;
            c_.danfce->vTribMun = venda.vTribMun;
        }
        return nota;
    }

    // Signed (and stored) and checked against the schemas; a failure means nothing was sent.
    void assinaValida(NotaFiscal& nota, const RegistroEmissaoNFCe& registro, bool gravado)
    {
        try {
            // the rules no document is sent without: the CFOP family, the consumer above the limit
            const std::string recusa = RecusaAntesDoEnvio(nota.NFe(), {});
            if (!recusa.empty())
                throw std::runtime_error(recusa);
            nota.Assinar();
            nota.Validar();
        } catch (...) {
            if (gravado)
                ApagaTentativa(con_, registro, false);
            QFile::remove(caminhoDoRegistro(c_.pastas, registro));
            throw;
        }
    }

    bool emiteOffline(RegistroEmissaoNFCe* pendente)
    {
        c_.documentosEm(c_.pastas.contingencia);
        RegistroEmissaoNFCe r;
        NotaFiscal& nota = constroi(true, pendente, r);
        r.contingencia = true;
        r.estado = EstadoEmissao::Offline;
        assinaValida(nota, r, pendente == nullptr);
        if (pendente)
            TrocaPorContingencia(con_, *pendente, r.chave, r.emissao);
        MarcaEstadoComDocumento(con_, r, EstadoEmissao::Offline, nota.XMLAssinado());
        g_.codigoRet = 0;
        g_.mensagem.clear();
        const bool gravou = gravaResultado(nota.NFe(), r);
        c_.imprime(nota);
        return gravou;
    }

    // One send of the attempt's document and what it settles. `reenvio`: the same document
    // went before and its outcome is unknown, so no answer to this request is final until
    // the protocol query of the key has spoken.
    bool envia(NotaFiscal& nota, RegistroEmissaoNFCe& r, bool reenvio)
    {
        std::string falha;
        try {
            c_.nfe->Enviar("1", false, true, false);
        } catch (const std::exception& e) {
            falha = e.what();
        }
        mensagemDoRetorno();
        recusaOutraChave(*c_.nfe, r.chave);
        if (nota.Confirmada())
            return autorizada(nota, r);
        const int codigo = codigoDoEnvio(*c_.nfe, nota);
        const std::string motivo = !nota.Msg().empty() ? nota.Msg()
                                   : !falha.empty()    ? falha
                                                       : c_.nfe->WebServices().Enviar.xMotivo;
        const QString comCodigo = codigo > 0 ? QStringLiteral("%1 - %2").arg(codigo).arg(q(motivo)) : q(motivo);
        if (codigo > 0)
            g_.codigoRet = codigo;
        if (NumeroOcupado(codigo)) {
            // "this number is taken": under a key that is none of the sale's (named, or a 539
            // naming none on a first send, which by its code is not the key sent) the number is
            // the authority's and the sale goes on under the next one; under the sale's own key
            // it is its document, which the query of that key settles below. A resend's 539
            // naming no key may answer the document itself: the query settles it, and no second
            // document is issued meanwhile.
            const QString naResposta = chaveNaResposta(c_.nfe->WebServices().Enviar.xMotivo + " " + nota.Msg());
            const bool daVenda = naResposta == r.chave || (!r.chave_anterior.isEmpty() && naResposta == r.chave_anterior);
            if (!daVenda && !naResposta.isEmpty())
                return chaveNaoLocalizada(r, naResposta, comCodigo);
            if (!daVenda && codigo == 539 && r.chave_anterior.isEmpty() && !reenvio)
                return numeroDaSefaz(r, naResposta);
        }
        if (CodigoRelogio(codigo) && !reenvio)
            recusadaPeloRelogio(r, comCodigo);
        switch (LeDesfechoResposta(codigo, reenvio, !nota.NFe().procNFe.nProt.empty())) {
        case DesfechoResposta::Recusada:
            ApagaTentativa(con_, r, true);
            QFile::remove(caminhoDoRegistro(c_.pastas, r));
            throw std::runtime_error(s(comCodigo));
        case DesfechoResposta::Denegada:
            denegada(r, comCodigo);
        default:
            return resolvePelaConsulta(nota, r, reenvio, codigo, comCodigo);
        }
    }

    // The authority denied the document (110, 301 to 303): it keeps the number under this key,
    // never given again nor voided, and the sale is not closed; its reason is the cashier's.
    [[noreturn]] void denegada(RegistroEmissaoNFCe& r, const QString& motivo)
    {
        MarcaNumeroNaSefaz(con_, r, r.chave, QStringLiteral("Denegada: ") + motivo);
        QFile::remove(caminhoDoRegistro(c_.pastas, r));
        g_.nadaEnviado = false;
        const QString texto = QStringLiteral("A SEFAZ denegou o uso da NFC-e de chave %1: %2\r\nO número %3 da série %4 "
                                             "fica com a SEFAZ e a venda não foi encerrada.")
                                  .arg(r.chave, motivo)
                                  .arg(r.numero)
                                  .arg(r.serie);
        registraNoLog(c_.pastas, texto);
        throw std::runtime_error(s(texto));
    }

    // The document's key was authorised and then cancelled at the authority: it is never the
    // sale's. The number stays the authority's under that key and the sale is issued under
    // the next one; the cashier is told which key was cancelled.
    bool canceladaNaSefaz(RegistroEmissaoNFCe& r, const QString& consulta)
    {
        MarcaNumeroNaSefaz(con_, r, r.chave, QStringLiteral("Cancelada: ") + consulta);
        QFile::remove(caminhoDoRegistro(c_.pastas, r));
        canceladas_.append(r.chave);
        registraNoLog(c_.pastas, QStringLiteral("NFC-e %1 da venda %2 cancelada na SEFAZ (%3): o número %4 fica com ela")
                                     .arg(r.chave)
                                     .arg(g_.id_venda)
                                     .arg(consulta)
                                     .arg(r.numero));
        if (canceladas_.size() > kMaxNumerosPulados)
            throw std::runtime_error(s(textoCanceladas()));
        RegistroEmissaoNFCe novo;
        NotaFiscal& nota = constroi(false, nullptr, novo);
        assinaValida(nota, novo, true);
        GuardaDocumento(con_, novo, nota.XMLAssinado());
        r = novo;
        return envia(nota, r, false);
    }

    // The key that holds the number was the sale's and is cancelled at the authority.
    void chaveCancelada(const QString& chave) { canceladas_.append(chave); }

    QString textoCanceladas() const
    {
        return QStringLiteral("A NFC-e de chave %1, enviada antes para esta venda, está cancelada na SEFAZ: ela não é "
                              "o documento desta venda e o seu número fica com a SEFAZ.")
            .arg(canceladas_.join(QStringLiteral(", ")));
    }

    // 703, 704: the issue time the terminal wrote is ahead of or behind the authority's clock.
    // The authority holds nothing under the number: the attempt keeps it for the sale's next
    // try, whose document is built again with the corrected time. The cashier is told how far
    // the terminal's clock is from the authority's (its answer's own receipt time).
    [[noreturn]] void recusadaPeloRelogio(RegistroEmissaoNFCe& r, const QString& motivo)
    {
        const TDateTime recebimento = c_.nfe->WebServices().Enviar.dhRecbtoSincrono();
        QString diferenca;
        if (recebimento != DataHoraOrigem && r.emissao.isValid()) {
            const qint64 segundos = DataHoraQt(recebimento).secsTo(r.emissao);
            const qint64 minutos = (std::llabs(segundos) + 30) / 60;
            diferenca = segundos == 0 ? QStringLiteral("O relógio deste terminal está com a hora da SEFAZ")
                        : QStringLiteral("O relógio deste terminal está %1 %2 %3 em relação ao da SEFAZ")
                              .arg(minutos > 0 ? QString::number(minutos) : QString::number(std::llabs(segundos)))
                              .arg(minutos > 0 ? (minutos == 1 ? QStringLiteral("minuto") : QStringLiteral("minutos"))
                                               : QStringLiteral("segundos"))
                              .arg(segundos > 0 ? QStringLiteral("adiantado") : QStringLiteral("atrasado"));
            diferenca += QStringLiteral(" (emissão %1, SEFAZ %2).")
                             .arg(r.emissao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                  DataHoraQt(recebimento).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        } else {
            diferenca = QStringLiteral("A data e a hora deste terminal não conferem com as da SEFAZ.");
        }
        const QString texto = QStringLiteral("A SEFAZ recusou a NFC-e pela data e hora de emissão (%1).\r\n%2\r\n"
                                             "Acerte a data e a hora do computador e feche a venda de novo: ela segue com "
                                             "o número %3 da série %4.")
                                  .arg(motivo, diferenca)
                                  .arg(r.numero)
                                  .arg(r.serie);
        MarcaRecusaRelogio(con_, r, texto);
        g_.motivoPendente = texto;
        QFile::remove(caminhoDoRegistro(c_.pastas, r));
        registraNoLog(c_.pastas, texto);
        g_.nadaEnviado = false;
        throw std::runtime_error(s(texto));
    }

    // A 539 or 204 naming a key that is none of this attempt's: the shop may have lost it (a
    // restored backup, the attempt's row gone). The key is asked of the authority: a key
    // whose signed document is in this terminal's folder with this sale's content is the
    // sale's, adopted when authorised there; a cancelled or denied one holds the number; any
    // other is the authority's number under another key, the message naming it as possibly an
    // earlier attempt of this sale.
    bool chaveNaoLocalizada(RegistroEmissaoNFCe& r, const QString& outra, const QString& motivo)
    {
        const QString arquivo = documentoNaPasta(outra);
        if (!arquivo.isEmpty()) {
            const std::string atual = conteudoDaVenda(c_.nfe->NotasFiscais()[0].NFe());
            TNFCe outro;
            ForcaConfiguracaoEnvio(*outro.nfe);
            NotaFiscal& anterior = outro.carrega(arquivo);
            if (conteudoDaVenda(anterior.NFe()) == atual) {
                QString consulta;
                const SituacaoNaSefaz situacao = consultaDocumento(*outro.nfe, anterior, consulta);
                if (situacao == SituacaoNaSefaz::Autorizada) {
                    // the sale's own earlier document: the attempt takes its key and is done
                    QFile::remove(caminhoDoRegistro(c_.pastas, r));
                    TrocaChave(con_, r, outra, DataHoraQt(anterior.NFe().Ide.dEmi), false);
                    registraNoLog(c_.pastas, QStringLiteral("NFC-e %1 da venda %2 achada na pasta e autorizada na SEFAZ "
                                                            "(%3)")
                                                 .arg(outra)
                                                 .arg(g_.id_venda)
                                                 .arg(motivo));
                    g_.codigoRet = anterior.cStat();
                    g_.mensagem.clear();
                    MarcaEstadoComDocumento(con_, r, EstadoEmissao::Autorizada, anterior.XMLOriginal());
                    const bool gravou = gravaResultado(anterior.NFe(), r);
                    outro.imprime(anterior);
                    anunciaNumerosPulados(r);
                    return gravou;
                }
                if (situacao == SituacaoNaSefaz::Cancelada) {
                    canceladas_.append(outra);
                    return numeroDaSefaz(r, outra, QStringLiteral("Cancelada: ") + consulta);
                }
                if (situacao != SituacaoNaSefaz::Denegada)
                    throw std::runtime_error(s(
                        QStringLiteral("A SEFAZ tem o número %1 da série %2 sob a chave %3, que é de uma tentativa "
                                       "anterior desta venda (o documento está na pasta deste terminal), mas a "
                                       "consulta dessa chave não confirmou a autorização: %4\r\nA venda aguarda; "
                                       "tente novamente.")
                            .arg(r.numero)
                            .arg(r.serie)
                            .arg(outra, consulta)));
            }
        }
        possivelDaVenda_.append(outra);
        return numeroDaSefaz(r, outra);
    }

    // This terminal's signed or processed document of the key, in any month's folder.
    QString documentoNaPasta(const QString& chave) const
    {
        QDir raiz(c_.pastas.venda);
        const QString nome = chave + QStringLiteral("-nfe.xml");
        if (QFile::exists(raiz.filePath(nome)))
            return raiz.filePath(nome);
        for (const QString& mes : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFile::exists(raiz.filePath(mes + QLatin1Char('/') + nome)))
                return raiz.filePath(mes + QLatin1Char('/') + nome);
        return {};
    }

    // What makes a document this sale's: the recipient, every item's product, quantity, unit
    // price and value, and the total (not the key, number or issue time).
    static std::string conteudoDaVenda(const TNFe& doc)
    {
        std::string c = doc.Dest.CNPJCPF + "|" + std::to_string(doc.Det.Count());
        for (int i = 0; i < doc.Det.Count(); ++i) {
            const TProd& p = const_cast<TNFe&>(doc).Det[i].Prod;
            c += "|" + p.cProd + ";" + p.qCom.toString(4) + ";" + std::to_string(std::llround(p.vUnCom * 1e6)) + ";" + p.vProd.toString(2);
        }
        return c + "|" + doc.Total.ICMSTot.vNF.toString(2);
    }

    // The authority authorised the document: the sale's, written back and printed.
    bool autorizada(NotaFiscal& nota, RegistroEmissaoNFCe& r)
    {
        MarcaEstadoComDocumento(con_, r, EstadoEmissao::Autorizada, nota.XMLOriginal());
        const bool gravou = gravaResultado(nota.NFe(), r);
        c_.imprime(nota);
        anunciaNumerosPulados(r);
        return gravou;
    }

    // No answer told the document's fate (none, an HTTP error, an unreadable reply, one about
    // the service, the batch or the request, a duplicate, a rejection of a resend): the
    // authority is asked for the key before anything else happens. Authorised there, the
    // document is the sale's. Unknown there, asked again after the authority's processing
    // time, the attempt is released only when the authority judged this request's content
    // (its number then kept out of use): a request that went out unjudged may still be in
    // process there, however often its query answers 217, so its key stays the sale's and the
    // next closing sends that same document again (a duplicate of it settles it). Anything
    // else, the attempt stays pending and the cashier is told it waits for the authority: the
    // sale is never issued under another number meanwhile.
    bool resolvePelaConsulta(NotaFiscal& nota, RegistroEmissaoNFCe& r, bool reenvio, int codigo, const QString& motivo)
    {
        if (codigo == 0 && !c_.nfe->SSL().PedidoEnviado()) {
            // nothing left this time: the document is kept for its resend; offline is open
            // only when no earlier request of it may stand at the authority
            g_.nadaEnviado = !reenvio;
            throw std::runtime_error(s(motivo));
        }
        QString consulta;
        const SituacaoNaSefaz situacao = consultaAteSaber(*c_.nfe, nota, consulta);
        if (situacao == SituacaoNaSefaz::Autorizada) {
            registraNoLog(c_.pastas, QStringLiteral("NFC-e %1 (%2) autorizada pela consulta").arg(r.chave, motivo));
            g_.codigoRet = nota.cStat();
            g_.mensagem.clear();
            return autorizada(nota, r);
        }
        registraNoLog(c_.pastas, QStringLiteral("NFC-e %1 (%2); consulta: %3").arg(r.chave, motivo, consulta));
        if (situacao == SituacaoNaSefaz::Cancelada)
            return canceladaNaSefaz(r, consulta);
        if (situacao == SituacaoNaSefaz::Denegada)
            denegada(r, consulta);
#ifdef QVX_MUTACOES
        // broken on purpose: a request that went out unjudged gives its number back
        if (mutacao_ativa("numero_liberado_na_resposta_perdida") && situacao == SituacaoNaSefaz::Desconhecida) {
            ApagaTentativa(con_, r, false);
            QFile::remove(caminhoDoRegistro(c_.pastas, r));
            g_.nadaEnviado = true;
            throw std::runtime_error(s(motivo));
        }
#endif
        if (situacao == SituacaoNaSefaz::Desconhecida && RecusaDoConteudo(codigo)) {
            ApagaTentativa(con_, r, true);
            QFile::remove(caminhoDoRegistro(c_.pastas, r));
            g_.nadaEnviado = true;
            throw std::runtime_error(s(motivo + QStringLiteral("\r\nA SEFAZ não recebeu a NFC-e de chave %1 (%2).")
                                                .arg(r.chave, consulta)));
        }
        g_.nadaEnviado = false;
        throw std::runtime_error(s(QStringLiteral("A NFC-e de chave %1 foi enviada e aguarda a resposta da SEFAZ; "
                                                  "tente novamente.\r\n%2\r\nConsulta: %3")
                                       .arg(r.chave, motivo, consulta)));
    }

    // The authority holds the attempt's number under another key (the counter behind its own,
    // as after restoring an older backup): the number is kept out of use for good and the sale
    // is issued under the next free one. A counter far behind is caught up a few numbers per
    // closing.
    // An offline document keeps its file: it is what was printed for the customer.
    // `outra` empty: the authority's answer named no key.
    bool numeroDaSefaz(RegistroEmissaoNFCe& r, const QString& outra, const QString& motivo = {})
    {
        MarcaNumeroNaSefaz(con_, r, outra, motivo);
        if (!r.contingencia)
            QFile::remove(caminhoDoRegistro(c_.pastas, r));
        registraNoLog(c_.pastas, QStringLiteral("Número %1 da série %2 já é da NFC-e %3 na SEFAZ")
                                     .arg(r.numero)
                                     .arg(r.serie)
                                     .arg(outra.isEmpty() ? QStringLiteral("de chave não informada") : outra));
        pulados_.append(r.numero);
        if (pulados_.size() > kMaxNumerosPulados)
            throw std::runtime_error(s(QStringLiteral("A SEFAZ já tem NFC-e de outra chave com os números %1 da série %2: o "
                                                      "contador de NFC-e da empresa está atrás do da SEFAZ. Tente "
                                                      "novamente para seguir aos próximos números.")
                                           .arg(textoPulados(), QString::number(r.serie))));
        RegistroEmissaoNFCe novo;
        NotaFiscal& nota = constroi(false, nullptr, novo);
        assinaValida(nota, novo, true);
        GuardaDocumento(con_, novo, nota.XMLAssinado());
        r = novo;
        return envia(nota, r, false);
    }

    QString textoPulados() const
    {
        QStringList numeros;
        for (int n : pulados_)
            numeros << QString::number(n);
        return numeros.join(QStringLiteral(", "));
    }

    void anunciaNumerosPulados(const RegistroEmissaoNFCe& r)
    {
        if (!canceladas_.isEmpty()) {
            prompt().show(textoCanceladas() + QStringLiteral(" A NFC-e desta venda foi emitida com o número %1.").arg(r.numero),
                          kTituloAtencao, PromptIcon::Aviso);
            // a cancelled key's number is told here, not as a counter behind the authority's
            for (const QString& k : canceladas_)
                pulados_.removeAll(k.mid(25, 9).toInt());
            canceladas_.clear();
        }
        if (pulados_.isEmpty())
            return;
        if (!possivelDaVenda_.isEmpty()) {
            prompt().show(QStringLiteral("A SEFAZ já tinha o(s) número(s) %1 da série %2 sob a(s) chave(s) %3, que este "
                                         "terminal não conhece: pode ser uma NFC-e desta venda enviada antes de um backup "
                                         "restaurado, ou o contador de NFC-e da empresa estava atrás do da SEFAZ. "
                                         "Confira a(s) chave(s) na SEFAZ. A NFC-e desta venda foi emitida com o número %4.")
                              .arg(textoPulados())
                              .arg(r.serie)
                              .arg(possivelDaVenda_.join(QStringLiteral(", ")))
                              .arg(r.numero),
                          kTituloAtencao, PromptIcon::Aviso);
            pulados_.clear();
            possivelDaVenda_.clear();
            return;
        }
        prompt().show(QStringLiteral("A SEFAZ já tinha NFC-e de outra chave com o(s) número(s) %1 da série %2: o contador "
                                     "de NFC-e da empresa estava atrás do da SEFAZ. A NFC-e desta venda foi emitida com o "
                                     "número %3.")
                          .arg(textoPulados())
                          .arg(r.serie)
                          .arg(r.numero),
                      kTituloAtencao, PromptIcon::Aviso);
        pulados_.clear();
    }

    // Step 6 of every send: the batch-result reply's figures.
    void mensagemDoRetorno()
    {
        const TNFeRetRecepcao& retorno = c_.nfe->WebServices().Retorno;
        g_.mensagem = QStringLiteral("Motivo: ") + q(retorno.xMotivo) + QStringLiteral("\r\nMensagem: ") + q(retorno.xMsg)
                      + QStringLiteral("(%1)").arg(retorno.cMsg) + QStringLiteral("\r\nProtocolo: ") + q(retorno.Protocolo);
        g_.codigoRet = retorno.cStat;
    }

private:
    // One call of the server function, which takes the rows in the order they always were
    // taken (counter, sale, closing, items, payment lines, record): a statement of its own
    // stands or falls whole.
    void gravaVenda(const TNFe& doc, const RegistroEmissaoNFCe& r)
    {
        db::Params p = ParamsImpostosItensVenda(impostosItens(doc));
        p.set(QStringLiteral("venda"), g_.id_venda)
            .set(QStringLiteral("empresa"), g_.id_empresa)
            .set(QStringLiteral("numero"), r.numero)
            .set(QStringLiteral("chave"), r.chave)
            .set(QStringLiteral("emissao"), r.emissao)
            .set(QStringLiteral("contingencia"), r.contingencia)
            .set(QStringLiteral("crt"), static_cast<int>(doc.Emit.CRT));
        con_.execPrepared(QStringLiteral("select fn_grava_venda_nfce(:empresa, :venda, :numero, :chave, :emissao::timestamp,"
                                         " :contingencia, :crt, ") +
                              ArgumentosImpostosItensVenda() + QLatin1Char(')'),
                          p);
    }

    // Item i of the document is the i-th live item of the sale, as it was read.
    static QList<ImpostosItemVenda> impostosItens(const TNFe& doc)
    {
        const bool normal = doc.Emit.CRT == crtRegimeNormal;
        QList<ImpostosItemVenda> itens;
        for (int i = 0; i < doc.Det.Count(); ++i) {
            const TDetCollectionItem& det = const_cast<TNFe&>(doc).Det[i];
            const TICMS& icms = det.Imposto.ICMS;
            ImpostosItemVenda item;
            item.origem = q(OrigToStr(icms.orig)).toInt();
            item.cst = normal ? QVariant(q(CSTICMSToStr(icms.CST)).toInt()) : QVariant();
            item.csosn = normal ? QVariant() : QVariant(q(CSOSNIcmsToStr(icms.CSOSN)).toInt());
            item.picms = numerico(icms.pICMS);
            item.vicms = numerico(icms.vICMS);
            item.pis = q(CSTPISToStr(det.Imposto.PIS.CST)).toInt();
            item.ppis = numerico(det.Imposto.PIS.pPIS);
            item.vpis = numerico(det.Imposto.PIS.vPIS);
            item.cofins = q(CSTCOFINSToStr(det.Imposto.COFINS.CST)).toInt();
            item.pcofins = numerico(det.Imposto.COFINS.pCOFINS);
            item.vcofins = numerico(det.Imposto.COFINS.vCOFINS);
            item.cfop = q(det.Prod.CFOP);
            itens.append(item);
        }
        return itens;
    }

    static constexpr int kMaxNumerosPulados = 5;

    GerarNFCe& g_;
    TNFCe& c_;
    db::Connection& con_;
    QList<int> pulados_;  // numbers found held by the authority under another key
    QStringList canceladas_;  // keys of the sale's documents found cancelled at the authority
    QStringList possivelDaVenda_;  // keys holding the numbers that no record of the shop places
};

// A sale's offline document as the resend and the query both find it: the component set for
// sending, and the document's path, the file put back from the issuing record when missing.
struct ContingenciaDaVenda {
    DadosFiscaisVenda dados;
    QString caminho;
    std::optional<RegistroEmissaoNFCe> registro;
};

ContingenciaDaVenda preparaContingencia(TNFCe& componente, db::Connection& con, int venda, int empresa)
{
    ContingenciaDaVenda c{dadosFiscaisDaVenda(venda, empresa), {}, {}};
    ForcaConfiguracaoEnvio(*componente.nfe);
    componente.documentosEm(componente.pastas.venda);
    c.caminho = CaminhoDocumentoNFCe(componente.pastas.contingencia, c.dados.emissao, c.dados.chave);
    c.registro = LerRegistroEmissao(con, venda, empresa);
    if (c.registro && c.registro->chave == c.dados.chave)
        RestauraArquivo(c.caminho, *c.registro);
    return c;
}

// A resend that failed after its request went whole with no readable answer: true when the
// protocol query finds the document authorised (its protocol joined to it).
bool autorizadaPelaConsulta(TQvxNFe& nfe, NotaFiscal* enviada)
{
    if (!enviada || !nfe.SSL().PedidoEnviado()
        || LeDesfechoResposta(codigoDoEnvio(nfe, *enviada), false) == DesfechoResposta::Recusada)
        return false;
    QString motivo;
    return consultaDocumento(nfe, *enviada, motivo) == SituacaoNaSefaz::Autorizada;
}

// The earlier online document of the attempt, as the authority holds it: the signed document
// kept when the sale went offline, its protocol joined by the query of its key (its digest
// checked against the authority's). Written to its file and returned; empty, with the reason in
// the message, when the authority does not confirm it.
std::string documentoAnteriorAutorizado(GerarNFCe& g, TNFCe& componente, const RegistroEmissaoNFCe& registro,
                                        bool& cancelada)
{
    const QString caminho = CaminhoDocumentoNFCe(componente.pastas.venda, registro.emissao, registro.chave_anterior);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    files::writeWholeFile(s(caminho), registro.documento_anterior);
    NotaFiscal& nota = componente.carrega(caminho);
    QString motivo;
    const SituacaoNaSefaz situacao = consultaDocumento(*componente.nfe, nota, motivo);
    if (situacao != SituacaoNaSefaz::Autorizada) {
        cancelada = situacao == SituacaoNaSefaz::Cancelada;
        g.mensagem += QStringLiteral("\r\n") + motivo;
        return {};
    }
    const std::string autorizado = nota.XMLOriginal();
    files::writeWholeFile(s(caminho), autorizado);
    g.codigoRet = nota.cStat();
    return autorizado;
}

// An offline document's resend answered as a duplicate of the number: the sale's document is
// the attempt's earlier online key, once the authority confirms that key; the stored document
// becomes the one the authority authorised, so any terminal reprints and cancels that one.
bool trocaPelaChaveAnterior(GerarNFCe& g, TNFCe& componente, db::Connection& con, const db::Params& chave,
                            RegistroEmissaoNFCe& registro, bool& cancelada)
{
    const QString anterior = registro.chave_anterior;
    // the duplicate settles the sale only as the attempt's own earlier document
    const QString naResposta = chaveNaResposta(componente.nfe->WebServices().Enviar.xMotivo);
    if (!naResposta.isEmpty() && naResposta != anterior) {
        g.mensagem += QStringLiteral("\r\nA SEFAZ tem a chave %1 para este número, que não é a chave anterior desta "
                                     "venda (%2).")
                          .arg(naResposta, anterior);
        return false;
    }
    std::string autorizado;
    try {
        if (!registro.documento_anterior.empty()) {
            autorizado = documentoAnteriorAutorizado(g, componente, registro, cancelada);
            if (autorizado.empty())
                return false;
        } else {
            // an attempt recorded before the earlier document was kept: the key's query alone,
            // read whole (a cancelled key still carries its protocol of 100)
            componente.nfe->Consultar(s(anterior));
            const TNFeConsulta& consulta = componente.nfe->WebServices().Consulta;
            const SituacaoNaSefaz situacao = LeSituacaoDaChave(LeituraDaConsulta(consulta));
            if (situacao != SituacaoNaSefaz::Autorizada) {
                cancelada = situacao == SituacaoNaSefaz::Cancelada;
                g.mensagem += QStringLiteral("\r\n%1 - %2").arg(consulta.cStat).arg(q(consulta.XMotivo));
                return false;
            }
            g.codigoRet = consulta.cStat;
        }
    } catch (const std::exception& consulta) {
        g.mensagem += QStringLiteral("\r\n") + QString::fromUtf8(consulta.what());
        return false;
    }
    db::Params p = chave;
    p.set(QStringLiteral("chave"), anterior);
    db::Transaction t(con);
    con.execPrepared(QStringLiteral("update venda set ven_038 = :chave where ven_001 = :venda and emp_001 = :empresa"), p);
    const QString offline = registro.chave;
    TrocaChave(con, registro, anterior, registro.emissao, false);
    if (!autorizado.empty())
        GuardaDocumento(con, registro, autorizado);
    t.commit();
    g.chaveAnteriorAdotada = anterior;
    g.mensagem = QStringLiteral("A NFC-e desta venda é a de chave %1, enviada antes da contingência e autorizada pela "
                                "SEFAZ; o documento emitido em contingência (chave %2) não vale.")
                     .arg(anterior, offline);
    registraNoLog(componente.pastas, g.mensagem);
    return true;
}

// An offline document whose number the authority holds under another key is refused at every
// resend (539): the number is kept out of use for good (never voided) and the sale is issued
// online under the next free one, the cashier and the console told so. The offline file stays.
bool reemiteSobOutroNumero(GerarNFCe& g, TNFCe& componente, std::optional<RegistroEmissaoNFCe>& registro,
                           const QString& outra, bool cancelada = false)
{
    Emissao emissao(g, componente);
    if (cancelada)
        emissao.chaveCancelada(outra);
    componente.documentosEm(componente.pastas.venda);
    try {
        if (registro && registro->chave != outra)
            return emissao.numeroDaSefaz(*registro, outra,
                                         cancelada ? QStringLiteral("Cancelada: a NFC-e anterior desta venda") : QString());
        // the attempt is gone already (its number marked before): the sale's new document
        RegistroEmissaoNFCe novo;
        NotaFiscal& nota = emissao.constroi(false, nullptr, novo);
        emissao.assinaValida(nota, novo, true);
        GuardaDocumento(db::mainConnection(), novo, nota.XMLAssinado());
        return emissao.envia(nota, novo, false);
    } catch (const std::exception& e) {
        g.mensagem = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace

void RegistraDANFCe(FabricaDANFCe fabrica) { fabricaDANFCe() = std::move(fabrica); }

void RegistraEmissaoNFCe(FabricaDANFCe danfce)
{
    RegistraDANFCe(std::move(danfce));
    RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<GerarNFCe>(); });
    RegistraReenvioContingenciaNFCe();
}

EstadoEmissao GerarNFCe::Estado(int venda, int empresa)
{
    const auto r = LerRegistroEmissao(db::mainConnection(), venda, empresa);
    return r ? r->estado : EstadoEmissao::Nenhuma;
}

bool GerarNFCe::AdmiteContingenciaOffline(int empresa)
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select coalesce(est.est_003, '') from empresas em"
                       " left join cidades cid on cid.cid_001 = em.cid_001"
                       " left join estados est on est.est_001 = cid.est_001 where em.emp_001 = :empresa"),
        {{QStringLiteral("empresa"), empresa}});
    return r.rowCount() == 0 || !regras::UFRecusaContingenciaOffLine(s(r.text(0, 0).trimmed().toUpper()));
}

bool GerarNFCe::Autorizar(int venda, int empresa, bool em_contingencia)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    nadaEnviado = false;
    motivoPendente.clear();
    mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    db::Connection& con = db::mainConnection();
    pendenteAoIniciar = false;
    auto registro = LerRegistroEmissao(con, venda, empresa);
    pendenteAoIniciar = registro && registro->estado == EstadoEmissao::Pendente;
    const bool emitida = registro && registro->estado != EstadoEmissao::Pendente;
    if (emitida && registro->gravada) {
        codigoRet = 0;
        mensagem.clear();
        return true;
    }

    TNFCe componente;
    Emissao emissao(*this, componente);
    if (emitida) {
        // issued already: nothing is sent; the write-back that failed is done now
        codigoRet = 0;
        mensagem.clear();
        NotaFiscal& nota = componente.carregaDoRegistro(*registro, caminhoDoRegistro(componente.pastas, *registro));
        return emissao.gravaResultado(nota.NFe(), *registro);
    }

    ForcaConfiguracaoEnvio(*componente.nfe);
    if (registro && registro->documento.empty()) {
        // The document is kept before it is sent, so this one most likely never left; the
        // number is freed only when the authority says it does not know the key (an attempt
        // still under its reserved key never had a document at all).
        QString motivo;
        if (ChaveDeDocumento(registro->chave) && !chaveDesconhecida(*componente.nfe, registro->chave, motivo)) {
            mensagem = QStringLiteral("A NFC-e de chave %1 continua pendente: a consulta à SEFAZ não confirmou que ela "
                                      "não foi recebida.\r\n%2")
                           .arg(registro->chave, motivo);
            return false;
        }
        ApagaTentativa(con, *registro, false);
        registro.reset();
    }
    if (registro && registro->contingencia) {
        // signed offline, then interrupted before it was marked
        NotaFiscal& nota = componente.carregaDoRegistro(*registro, caminhoDoRegistro(componente.pastas, *registro));
        MarcaEstado(con, *registro, EstadoEmissao::Offline);
        codigoRet = 0;
        mensagem.clear();
        return emissao.gravaResultado(nota.NFe(), *registro);
    }
    if (em_contingencia)
        return emissao.emiteOffline(registro ? &*registro : nullptr);
    if (registro && !registro->recusa_relogio.isEmpty()) {
        // refused for its issue time: the authority holds nothing under the number, so the
        // sale's document is built again under it, with the time the terminal reads now
        componente.documentosEm(componente.pastas.venda);
        RegistroEmissaoNFCe novo;
        NotaFiscal& nota = emissao.constroi(false, &*registro, novo);
        emissao.assinaValida(nota, novo, false);
        {
            db::Transaction t(con);
            TrocaChave(con, novo, novo.chave, novo.emissao, false);
            MarcaRecusaRelogio(con, novo, {});
            GuardaDocumento(con, novo, nota.XMLAssinado());
            t.commit();
        }
        return emissao.envia(nota, novo, false);
    }
    if (registro) {
        // sent before, outcome unknown: the same document again, a duplicate settled by query
        componente.documentosEm(componente.pastas.venda);
        NotaFiscal& nota = componente.carregaDoRegistro(*registro, caminhoDoRegistro(componente.pastas, *registro));
        try {
            recusaVendaAlterada(con, venda, empresa, nota.NFe(), registro->chave);
        } catch (const std::exception& e) {
            motivoPendente = QString::fromUtf8(e.what());
            throw;
        }
        return emissao.envia(nota, *registro, true);
    }
    RegistroEmissaoNFCe novo;
    componente.documentosEm(componente.pastas.venda);
    NotaFiscal& nota = emissao.constroi(false, nullptr, novo);
    emissao.assinaValida(nota, novo, true);
    GuardaDocumento(con, novo, nota.XMLAssinado());
    return emissao.envia(nota, novo, false);
}

bool GerarNFCe::TransmitirContingencia(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    mensagem.clear();
    TNFCe componente;
    db::Connection& con = db::mainConnection();
    ContingenciaDaVenda contingencia = preparaContingencia(componente, con, venda, empresa);
    const DadosFiscaisVenda& dados = contingencia.dados;
    const QString& caminho = contingencia.caminho;
    auto& registro = contingencia.registro;
    if (!QFile::exists(caminho)) {
        mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + caminho;
        return false;
    }
    const db::Params chave{{QStringLiteral("venda"), venda}, {QStringLiteral("empresa"), empresa}};
    if (registro && registro->chave != dados.chave && registro->estado == EstadoEmissao::Pendente
        && !registro->contingencia)
        // the sale is being issued again under another number (its offline number was the
        // authority's): that attempt is resumed, never a third document
        return Autorizar(venda, empresa, false);
    NotaFiscal* enviada = nullptr;
    try {
        NotaFiscal& nota = componente.carrega(caminho);
        enviada = &nota;
        componente.nfe->Enviar("1", false, true, false);
        recusaOutraChave(*componente.nfe, dados.chave);
        if (!nota.Confirmada())
            throw std::runtime_error(nota.Msg().empty() ? componente.nfe->WebServices().Enviar.xMotivo : nota.Msg());
        Emissao(*this, componente).mensagemDoRetorno();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
        if (!autorizadaPelaConsulta(*componente.nfe, enviada)) {
            const int codigo = enviada ? codigoDoEnvio(*componente.nfe, *enviada) : componente.nfe->WebServices().Enviar.cStat;
            if (codigo != 539)
                return false;
            const QString naResposta = chaveNaResposta(componente.nfe->WebServices().Enviar.xMotivo + " "
                                                       + (enviada ? enviada->Msg() : std::string()));
            const bool doAnterior = registro && !registro->chave_anterior.isEmpty()
                                    && (naResposta.isEmpty() || naResposta == registro->chave_anterior);
            if (!doAnterior && !naResposta.isEmpty() && naResposta != dados.chave)
                // the authority holds the number under a key that is none of this sale's
                return reemiteSobOutroNumero(*this, componente, registro, naResposta);
            // the number is held by the earlier online attempt: its key is the sale's document,
            // unless the authority says it is cancelled: then it holds the number for good and
            // the sale is issued under the next one
            bool cancelada = false;
            if (!doAnterior)
                return false;
            if (!trocaPelaChaveAnterior(*this, componente, con, chave, *registro, cancelada)) {
                if (!cancelada)
                    return false;
                return reemiteSobOutroNumero(*this, componente, registro, registro->chave_anterior, true);
            }
        } else {
            codigoRet = enviada->cStat();
            mensagem.clear();
            if (registro && registro->chave == dados.chave)
                GuardaDocumento(con, *registro, enviada->XMLOriginal());
        }
    }
    con.execPrepared(QStringLiteral("update venda set nfce_contingencia_enviada = true where ven_001 = :venda and emp_001 = :empresa"),
             chave);
    if (registro)
        MarcaEstado(con, *registro, EstadoEmissao::Autorizada);
    QFile::remove(caminho);
    return true;
}

SituacaoContingencia GerarNFCe::ConsultarContingencia(int venda, int empresa)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    mensagem.clear();
    TNFCe componente;
    db::Connection& con = db::mainConnection();
    ContingenciaDaVenda contingencia = preparaContingencia(componente, con, venda, empresa);
    const DadosFiscaisVenda& dados = contingencia.dados;
    const QString& caminho = contingencia.caminho;
    auto& registro = contingencia.registro;
    try {
        NotaFiscal& nota = componente.carrega(caminho);
        QString motivo;
        const SituacaoNaSefaz situacao = consultaDocumento(*componente.nfe, nota, motivo);
        mensagem = motivo;
        if (situacao == SituacaoNaSefaz::Desconhecida)
            return SituacaoContingencia::Desconhecida;
        if (situacao != SituacaoNaSefaz::Autorizada) {
            // cancelled or denied there: never the sale's document; the resend settles it
            if (situacao != SituacaoNaSefaz::SemResposta)
                mensagem = QStringLiteral("A NFC-e de chave %1 está %2 na SEFAZ (%3).")
                               .arg(q(nota.NumID()), QString::fromLatin1(TextoSituacaoDaChave(situacao)), motivo);
            return SituacaoContingencia::SemResposta;
        }
        // authorised: what the resend would have recorded
        con.execPrepared(
            QStringLiteral("update venda set nfce_contingencia_enviada = true where ven_001 = :venda and emp_001 = :empresa"),
            {{QStringLiteral("venda"), venda}, {QStringLiteral("empresa"), empresa}});
        if (registro && registro->chave == dados.chave)
            MarcaEstadoComDocumento(con, *registro, EstadoEmissao::Autorizada, nota.XMLOriginal());
        QFile::remove(caminho);
        codigoRet = nota.cStat();
        return SituacaoContingencia::Autorizada;
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
        return SituacaoContingencia::SemResposta;
    }
}

bool GerarNFCe::Cancelar(int venda, int empresa, const QString& justificativa)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    mensagem.clear();
    const DadosFiscaisVenda dados = dadosFiscaisDaVenda(venda, empresa);
    const auto registro = LerRegistroEmissao(db::mainConnection(), venda, empresa);
    if (dados.chave.isEmpty()) {
        // no document written back to the sale: one pending is the authority's to settle first
        mensagem = registro && registro->estado == EstadoEmissao::Pendente
                       ? QStringLiteral("A NFC-e desta venda (chave %1) aguarda a SEFAZ: ela não pode ser cancelada "
                                        "antes que o fechamento da venda seja concluído.")
                             .arg(registro->chave)
                       : QStringLiteral("A venda %1 não tem NFC-e emitida.").arg(venda);
        return false;
    }
    TNFCe componente;
    const QString caminho = CaminhoDocumentoNFCe(componente.pastas.venda, dados.emissao, dados.chave);
    if (registro && registro->chave == dados.chave && registro->estado == EstadoEmissao::Autorizada)
        RestauraArquivo(caminho, *registro);
    if (!QFile::exists(caminho)) {
        mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + caminho;
        return false;
    }
    // the layout the sending speaks: the protocol query that settles the event needs its address
    ForcaConfiguracaoEnvio(*componente.nfe);
    componente.carrega(caminho);
    TEventoNFe& lote = componente.nfe->EventoNFe();
    lote.Evento.Clear();
    lote.idLote = 1;
    TInfEvento& evento = lote.Evento.New().InfEvento;
    evento.chNFe = s(dados.chave);
    evento.dhEvento = RelogioDFe::agora();
    evento.tpEvento = teCancelamento;
    evento.detEvento.xJust = s(justificativa);
    // an answer about the service or the request, or none, is settled by the protocol query of
    // the key: a cancellation the authority registered is the sale's even when its answer was lost
    const ResultadoEvento resultado = EnviaEventoAteSaber(*componente.nfe, 1);
    codigoRet = resultado.cStat;
    mensagem = q(resultado.mensagem);
    if (resultado.desfecho != DesfechoEvento::Registrado) {
        registraNoLog(componente.pastas, QStringLiteral("Cancelamento da NFC-e %1: %2").arg(dados.chave, mensagem));
        return false;
    }
    if (resultado.pelaConsulta)
        registraNoLog(componente.pastas, QStringLiteral("Cancelamento da NFC-e %1: %2").arg(dados.chave, mensagem));
    // the cancellation is the sale's before anything else can fail; the printout and the
    // file move only report their failures
    // a duplicate the query could not detail still proves it: the document's key names it then
    const QString protocolo = resultado.nProt.empty() ? dados.chave : q(resultado.nProt);
    db::mainConnection().execPrepared(
        QStringLiteral("update venda set ven_036 = '', ven_034 = :protocolo where ven_001 = :venda and emp_001 = :empresa"),
        {{QStringLiteral("protocolo"), protocolo}, {QStringLiteral("venda"), venda}, {QStringLiteral("empresa"), empresa}});
    try {
        componente.nfe->ImprimirEvento();
    } catch (const std::exception& e) {
        mensagem += QStringLiteral("\r\nFalha ao imprimir o cancelamento: ") + QString::fromUtf8(e.what());
    }
    const QString arquivo = q(resultado.nomeArquivo);
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) {
        const QString destino =
            componente.pastas.cancelamento + DataHoraQt(resultado.dhRegEvento).toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
        QDir().mkpath(destino);
        const QString copia = destino + QFileInfo(arquivo).fileName();
        QFile::remove(copia);
        if (QFile::copy(arquivo, copia))
            QFile::remove(arquivo);
        else
            mensagem += QStringLiteral("\r\nO arquivo do cancelamento não foi copiado para ") + destino;
    }
    return true;
}

bool GerarNFCe::Imprimir(int venda, int empresa, bool imprimir_pdf, const QString& caminho_pdf)
{
    id_venda = venda;
    id_empresa = empresa;
    codigoRet = -1;
    mensagem.clear();
    try {
        const DadosFiscaisVenda dados = dadosFiscaisDaVenda(venda, empresa);
        TNFCe componente;
        const bool pendente = dados.contingencia && !dados.enviada;
        const QString caminho = CaminhoDocumentoNFCe(pendente ? componente.pastas.contingencia : componente.pastas.venda,
                                                     dados.emissao, dados.chave);
        if (!QFile::exists(caminho)) {
            mensagem = QStringLiteral("Arquivo XML não encontrado! Caminho: ") + caminho;
            return false;
        }
        NotaFiscal& nota = componente.carrega(caminho);
        if (!componente.danfce)
            throw std::runtime_error("Componente DANFCe não associado.");
        if (imprimir_pdf) {
            componente.danfce->SetPathPDF(s(QFileInfo(caminho_pdf).absolutePath() + QLatin1Char('/')));
            componente.danfce->MostraPreview = false;
            nota.ImprimirPDF();
            const QString produzido = q(componente.danfce->ArquivoPDF());
            if (produzido != caminho_pdf) {
                QFile::remove(caminho_pdf);
                if (!QFile::rename(produzido, caminho_pdf))
                    throw std::runtime_error(s(QStringLiteral("Não foi possível gravar o PDF em ") + caminho_pdf));
            }
        } else {
            componente.danfce->MostraPreview = true;
            nota.Imprimir();
        }
        codigoRet = 1;
        return true;
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = QString::fromUtf8(e.what());
        return false;
    }
}

bool GerarNFCe::Inutilizar(const QString& justificativa, int ano, int modelo, int serie, int numero_inicial,
                           int numero_final)
{
    codigoRet = -1;
    mensagem.clear();
    try {
        TNFCe componente;
        // The voiding speaks the layout the sending speaks, whatever the terminal's setting
        // (its default, 2.00, has no voiding address).
        ForcaConfiguracaoEnvio(*componente.nfe);
        id_empresa = RecProj.iEmp;
        const db::Result r = db::mainConnection().execPrepared(QStringLiteral("select emp_004 from empresas where emp_001 = :empresa"),
                                                       {{QStringLiteral("empresa"), id_empresa}});
        const QString cnpj = r.rowCount() ? r.text(0, 0) : QString();
        const ResultadoInutilizacaoDFe r2 = InutilizaAteSaber(*componente.nfe, s(cnpj), s(justificativa), ano, modelo,
                                                              serie, numero_inicial, numero_final);
        codigoRet = r2.cStat;
        mensagem = q(r2.mensagem);
        return r2.inutilizada;
    } catch (const std::exception& e) {
        codigoRet = -1;
        mensagem = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace qvx::issuing
