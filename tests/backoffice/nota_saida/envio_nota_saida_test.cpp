// The outgoing invoice's send against the loopback authority with the test PKI: an
// authorisation recorded with the document's own dates, stock and the user; a rejection that
// leaves the invoice unsent without its XML; a time-out settled by the next send's query
// with one document and one stock posting; a failing record settled the same way; and an
// invoice another terminal authorised, which is not sent again.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QPlainTextEdit>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <regex>
#include <set>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "backoffice/nota_saida/envio_nota_saida.h"
#include "backoffice/nota_saida/frm_controle_nota_fiscal_saida.h"
#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/nota_saida/numero_nfe.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/nfe/webservices/autoridade_teste.h"
#include "fiscal/printouts/qvx_nfe_danfe_rl_class.h"
#include "shell/db/connection.h"
#include "shell/email/frm_envio_email.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_memo.h"
#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// Sends one stored invoice through EnviarNotaSaida to a scripted authority and reads the result
// back from the database. The responder and the test body share the last key and digest and the
// registered events through mutex_ and the atomic flags; the counters of builds, sends and event
// requests then show whether an outcome came from a new document, a resend or a query.
class EnvioNotaSaida : public AutoridadeDeTeste {
protected:
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        testConnection();
        empresasLimpas();
        // Two users, so that the one who saves the invoice (7) and the one who sends it (9) can be
        // told apart in the stock postings.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA'), (9, 'GERENTE') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, id_setor) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0, 1);"));
        RecProj.iEmp = 1;
        id = novaNota();
        pasta = caminho("NFe/NFeVenda");
    }

    // An unsent invoice of 20 January 2026 with one item of 2 × 5,00.
    static int novaNota()
    {
        // Saved by user 7 and dated 20 January. Neither the sender nor the document's date matches
        // these, so a value taken from the wrong place shows up in linha() or movimentos().
        const QVariantMap h{{QStringLiteral("id_cliente"), 1}, {QStringLiteral("id_usuario"), 7},
                            {QStringLiteral("cfop"), QStringLiteral("5102")}, {QStringLiteral("finalidade"), 0},
                            {QStringLiteral("data_emissao"), QDate(2026, 1, 20)}};
        const int nota = SalvaNotaSaida(testConnection(), 1, 0, h).id_nota_saida;
        // The header goes through the program's own save and the item straight into its table. Its
        // quantity of 2 is the 2 in the "1:2:S:9" that the tests expect from movimentos().
        execSql(QStringLiteral("insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn,"
                               "  quantidade, valor_unitario, valor_total, cst_pis, cst_cofins, ncm, unidade)"
                               " values (%1, 1, 1, 1, 0, 102, 2, 5, 10, 1, 1, '', 'UN')")
                    .arg(nota));
        return nota;
    }

    // The document built 23:59:59 on 31 January 2026.
    std::function<void()> gerador()
    {
        return [this] {
            // Counts the builds. A test that expects 1 after two sends proves that the second one
            // worked from the stored document instead of generating another.
            ++construcoes;
            // The number in the document is fixed at 41 whatever number the invoice has. Tests
            // that depend on the number use a builder of their own that reads it from the
            // database.
            NotaFiscal& n = adicionarNFCe(41);
            n.NFe().Ide.dEmi = EncodeDateTime(2026, 1, 31, 23, 59, 59);
            // No departure date is given. The record is still expected to show 2026-01-31 as
            // data_saida, the day of emission.
            n.NFe().Ide.dSaiEnt = DataHoraOrigem;
        };
    }
    ResultadoEnvioNFe envia()
    {
        // Company 1 and user 9; a fresh builder is handed over each time, but it runs only if the
        // send needs a new document.
        return EnviarNotaSaida(testConnection(), *nfe, id, 1, 9, gerador(), QString::fromStdString(pasta));
    }
    // The authority authorises every document sent and answers each query with it, by the key
    // and digest of the documents it received (or that the test hands it, for one it swallowed).
    static std::string trecho(const std::string& texto, const char* padrao)
    {
        // Returns the first capture group of the first match, so a pattern needs one group. No
        // match gives an empty string, not an error.
        std::smatch m;
        return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : std::string();
    }
    static std::string protocolo(const std::string& chave, const std::string& digest, int cStat, const std::string& motivo)
    {
        // The nProt element is written only for status 100. The digest is the caller's: it echoes
        // the document received, or is left empty where the answer is about a document the
        // authority did not accept.
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) +
               "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + kRecebimento + "</dhRecbto>" +
               (cStat == 100 ? "<nProt>135260000001041</nProt>" : "") + "<digVal>" + digest + "</digVal><cStat>" +
               std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
    }
    void responde(int cStat, const std::string& motivo)
    {
        // Tells the requests apart by the element in the body: a send, an event or a status query.
        // Anything else returns nullopt and is not answered here. Calling responde again replaces
        // the whole script.
        sefaz->respond([this, cStat, motivo](const TlsTestServer::Request& r)
                           -> std::optional<std::pair<int, std::string>> {
            if (r.body.find("<enviNFe") != std::string::npos) {
                // The key and digest are stored before the answer is chosen, so a send whose
                // answer is then broken is already known to the later query.
                std::lock_guard trava(mutex_);
                chave_ = trecho(r.body, "Id=\"NFe([0-9]{44})\"");
                digest_ = trecho(r.body, "<DigestValue>([^<]+)</DigestValue>");
                // The exchange clears the flag as it reads it, so one send gets the 502 and the
                // following ones are answered normally.
                if (quebraEnvio.exchange(false))  // authorised, the gateway's answer broken
                    return std::pair{502, std::string("Bad Gateway")};
                return std::pair{200, retEnviNFeSincrono(protocolo(chave_, digest_, cStat, motivo), false)};
            }
            if (r.body.find("<envEvento") != std::string::npos) {
                // Runs before the lock is taken, so the hook is free to use the database or the
                // fixture. It is emptied before it is called and therefore runs for one request
                // only.
                if (antesDoEvento_)
                    std::exchange(antesDoEvento_, {})();
                std::lock_guard trava(mutex_);
                const std::string chave = trecho(r.body, "<chNFe>([0-9]{44})</chNFe>");
                const std::string tipo = trecho(r.body, "<tpEvento>([0-9]{6})</tpEvento>");
                const std::string seq = trecho(r.body, "<nSeqEvento>([0-9]+)</nSeqEvento>");
                // Counts each request that arrives, whether it is registered, refused or left
                // without a proper answer.
                ++pedidosDeEvento_;
                // an event of a key, type and sequence registered before is a duplicate
                int cStat = eventoCStat_;
                // Goes over eventoCStat_: once letter 1 is registered, another letter with
                // sequence 1 gets 573 even while the script says 135. The key is not compared, as
                // each test registers events for one invoice only.
                for (const EventoRegistrado& e : eventos_)
                    if (e.tipo == tipo && e.seq == seq)
                        cStat = 573;
                // Only a registered event is remembered. A 501 or a 573 leaves the list as it was,
                // and later queries do not show it.
                if (cStat == 135) {
                    // Keeps the event element exactly as it was received, closing tag included
                    // (the 9 is the length of </evento>), so that the query can give back the text
                    // the authority registered and not the one the program holds.
                    const std::size_t inicio = r.body.find("<evento ");
                    const std::size_t fim = r.body.rfind("</evento>");
                    eventos_.push_back({tipo, seq,
                                        inicio < fim && fim != std::string::npos ? r.body.substr(inicio, fim + 9 - inicio)
                                                                                 : std::string()});
                }
                // Comes after the event was stored: the authority has it, and just the answer is
                // lost.
                if (perdeEvento_.exchange(false))  // registered, the gateway's answer broken
                    return std::pair{502, std::string("Bad Gateway")};
                return std::pair{200, retEnvEvento(chave, cStat, tipo, seq)};
            }
            if (r.body.find("<consSitNFe") != std::string::npos) {
                std::lock_guard trava(mutex_);
                // Counts down, so a test states how many queries in a row get a 503 before the
                // authority answers again.
                if (consultasCaladas_ > 0) {
                    --consultasCaladas_;
                    return std::pair{503, std::string("Service Unavailable")};
                }
                // Every registered event is listed with the request received and a 135 answer,
                // which is how the program can learn of an event whose own answer never came.
                std::string procEventos;
                for (const EventoRegistrado& e : eventos_)
                    procEventos += "<procEventoNFe versao=\"1.00\">" + e.evento +
                                   retEvento(chave_, 135, e.tipo, e.seq) + "</procEventoNFe>";
                // Answers with the stored key and digest without looking at the key asked, so a
                // send or recebeu() must have filled them in first. The status stays 100 after a
                // cancellation; only the event listed with it tells.
                return std::pair{200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                                    "<chNFe>" + chave_ + "</chNFe>" +
                                                        protocolo(chave_, digest_, 100, "Autorizado o uso da NF-e") +
                                                        procEventos)};
            }
            return std::nullopt;
        });
    }
    void autoriza() { responde(100, "Autorizado o uso da NF-e"); }
    // The document the silent authority received, as it would have recorded it.
    void recebeu()
    {
        // A silent server runs no responder, so nothing has stored the key and digest. They are
        // taken from the document the component still holds, which means this must be called after
        // the failed send and before another document replaces it.
        std::lock_guard trava(mutex_);
        chave_ = nfe->NotasFiscais()[0].NumID();
        digest_ = nfe->NotasFiscais()[0].NFe().signature.DigestValue;
    }
    // The authority's answer to an event: its key, type and sequence, the protocol only
    // when registered.
    static std::string retEvento(const std::string& chave, int cStat, const std::string& tipo, const std::string& seq)
    {
        // Any status other than 135 and 573 gets the text of the deadline refusal, so a test that
        // sets another code still reads this reason.
        const std::string motivo = cStat == 135   ? "Evento registrado e vinculado a NF-e"
                                   : cStat == 573 ? "Rejeição: Duplicidade de evento"
                                                  : "Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação";
        // The registration date of 2 March differs from the emission in January, so a test can see
        // which of the two was recorded or used for filing. The protocol number ends in the
        // sequence: event 1 gives 135260000000091.
        return "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic>"
               "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" +
               chave + "</chNFe><tpEvento>" + tipo + "</tpEvento><nSeqEvento>" + seq + "</nSeqEvento><dhRegEvento>"
               "2026-03-02T10:00:05-03:00</dhRegEvento>" +
               (cStat == 135 ? "<nProt>13526000000009" + seq + "</nProt>" : std::string()) + "</infEvento></retEvento>";
    }
    static std::string retEnvEvento(const std::string& chave, int cStat, const std::string& tipo, const std::string& seq)
    {
        // The batch itself is reported as processed (128) even when its event is refused; the
        // verdict is the status inside retEvento.
        return respostaSoap(
            "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
            "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
            "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
            "<xMotivo>Lote de evento processado</xMotivo>" + retEvento(chave, cStat, tipo, seq) + "</retEnvEvento>");
    }
    // Type and sequence are kept as the text found in the request, and evento as the whole
    // element, ready to be placed in a query's answer.
    struct EventoRegistrado {
        std::string tipo, seq, evento;
    };
    std::vector<EventoRegistrado> eventos_;
    std::function<void()> antesDoEvento_;  // once, as the next event request arrives
    // Lets a test tell an event settled by a query, which adds nothing here, from one that was
    // sent again.
    int pedidosDeEvento_ = 0;
    int consultasCaladas_ = 0;
    std::atomic<bool> perdeEvento_{false};
    // Guards the key, the digest and the events. The flags a test sets just before a request are
    // atomic instead, so they can be set without it.
    std::mutex mutex_;
    std::string chave_, digest_;
    std::atomic<bool> quebraEnvio{false};
    // The status for an event not registered before: 135 registers it, any other value refuses it.
    int eventoCStat_ = 135;
    int envios() const
    {
        int n = 0;
        // Counts the bodies that carry a send; queries and events go to the same server and are
        // not counted.
        for (const std::string& c : corpos())
            n += c.find("<enviNFe") != std::string::npos;
        return n;
    }
    QString linha() const
    {
        // The fields are status, authorisation key, emission date, departure date and the key of a
        // send still open. An unsent invoice reads "0||2026-01-20||" and an authorised one
        // "11|key|2026-01-31|2026-01-31|". Each nullable column is coalesced, because in SQL a
        // single null would turn the whole joined text into null.
        return texto(QStringLiteral("select id_situacao || '|' || coalesce(chave_autorizacao, '') || '|' ||"
                                    " coalesce(data_emissao::text, '') || '|' || coalesce(data_saida::text, '') || '|'"
                                    " || coalesce(chave_envio, '') from nota_saida where id_nota_saida = :id"),
                     {{QStringLiteral("id"), id}});
    }
    static QString movimentos()
    {
        // One entry for each posting in the order made, as material:quantity:type:user. A sale
        // followed by its cancellation reads "1:2:S:9 1:2:E:9"; with no posting the coalesce gives
        // an empty text, since string_agg over no rows is null.
        return texto(QStringLiteral("select coalesce(string_agg(id_material || ':' || quantidade::numeric(15,0) || ':'"
                                    " || tipo_movimento || ':' || id_usuario, ' ' order by id_movimento), '')"
                                    " from movimentoestoque"));
    }

    int id = 0;
    // Starts at 0 for each test; the longer test also resets it between its blocks.
    int construcoes = 0;
    std::string pasta;
};

TEST_F(EnvioNotaSaida, AnAuthorisationIsRecordedWithTheDocumentsDatesStockAndTheUser)
{
    // The server's clock stands six seconds after the document's emission, which already makes it
    // another day and another month.
    RelogioServidor relogio(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 5)));
    autoriza();
    const ResultadoEnvioNFe r = envia();
    ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::Autorizada) << r.mensagem.toStdString();
    EXPECT_EQ(r.chave.size(), 44);
    EXPECT_EQ(linha(), QStringLiteral("11|%1|2026-01-31|2026-01-31|").arg(r.chave))
        << "the document's dates, not the server's day";
    // The posting carries user 9, who sent the invoice, not user 7, who saved it.
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9"));
    EXPECT_THROW(envia(), ErroNotaSaida) << "an authorised invoice is not sent again";
    // Still one send after the second attempt, so the refusal came before anything went to the
    // authority.
    EXPECT_EQ(envios(), 1);
}

TEST_F(EnvioNotaSaida, ARejectionLeavesTheInvoiceUnsentWithoutItsXml)
{
    // The reason is asserted further down in the message, as the clerk needs the authority's own
    // words to correct the invoice.
    responde(610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    const ResultadoEnvioNFe r = envia();
    EXPECT_EQ(r.desfecho, DesfechoEnvioNFe::Rejeitada) << r.mensagem.toStdString();
    EXPECT_EQ(r.cStat, 610);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("Total da NF difere"))) << r.mensagem.toStdString();
    // The date is still the one typed, and the last field is empty: a rejected document is not
    // left as an open send, so the next attempt builds a new one.
    EXPECT_EQ(linha(), QStringLiteral("0||2026-01-20||"));
    EXPECT_FALSE(QFile::exists(ArquivoEnvioNFe(QString::fromStdString(pasta), r.chave)));
    EXPECT_EQ(movimentos(), QString());
}

// A CFOP between states on a sale within the state, as the clerk typed it, is refused before
// anything is recorded or sent, naming the rule.
TEST_F(EnvioNotaSaida, ACfopOfTheWrongFamilyIsRefusedBeforeAnythingIsSent)
{
    responde(100, "Autorizado o uso da NF-e");
    const auto comCfop = [this](const char* cfop) {
        return [this, cfop] {
            // Builds the usual document first and then changes the CFOP of its first item, which
            // leaves that field as the only difference between the refused call and the accepted
            // one.
            gerador()();
            nfe->NotasFiscais()[0].NFe().Det[0].Prod.CFOP = cfop;
        };
    };
    try {
        EnviarNotaSaida(testConnection(), *nfe, id, 1, 9, comCfop("6102"), QString::fromStdString(pasta));
        // Reached only if the send returned, which would mean the rule did not stop it.
        ADD_FAILURE() << "sent";
    } catch (const ErroNotaSaida& e) {
        EXPECT_TRUE(e.mensagem().contains(
            QStringLiteral("523-Rejeição: CFOP não é de Operação Estadual e UF emitente igual a UF destinatário [nItem: 1]")))
            << e.mensagem().toStdString();
    }
    // No request of any kind arrived, so the refusal was decided locally even though its text
    // quotes the authority's rule 523.
    EXPECT_TRUE(corpos().empty());
    EXPECT_EQ(linha(), QStringLiteral("0||2026-01-20||"));
    // The same invoice goes through with the right CFOP, so the refusal left nothing behind that
    // blocks it.
    const ResultadoEnvioNFe r =
        EnviarNotaSaida(testConnection(), *nfe, id, 1, 9, comCfop("5102"), QString::fromStdString(pasta));
    EXPECT_EQ(r.desfecho, DesfechoEnvioNFe::Autorizada) << r.mensagem.toStdString();
}

// The authority holds the invoice's number under another key (the counter behind its own):
// its 539, naming that key or none, keeps the number out of use and the invoice is issued under
// the next one at once, the clerk told so; never "no answer" and the same number for ever.
TEST_F(EnvioNotaSaida, ANumberTheAuthorityHoldsUnderAnotherKeyIsSkippedAndTheInvoiceIssuedUnderTheNext)
{
    // Read from the database at each call, because the send may move the invoice to another number
    // while it runs.
    const auto numero = [this] {
        return texto(QStringLiteral("select numero from nota_saida where id_nota_saida = :id"), {{QStringLiteral("id"), id}})
            .toInt();
    };
    // the document of the invoice's own number, as the program builds it
    const auto doNumero = [&] {
        // Takes the invoice's number at the moment of the build. When the send gives the invoice
        // the next number and builds again, the new document carries it without the test doing
        // anything.
        ++construcoes;
        NotaFiscal& n = adicionarNFCe(numero());
        n.NFe().Ide.dEmi = EncodeDateTime(2026, 1, 31, 23, 59, 59);
        n.NFe().Ide.dSaiEnt = DataHoraOrigem;
    };
    for (const bool nomeiaChave : {true, false}) {
        SCOPED_TRACE(nomeiaChave ? "539 com a chave" : "539 sem chave");
        // The first invoice is already authorised by then and could not be sent again.
        if (!nomeiaChave)
            id = novaNota();  // a new invoice for the second case
        // Read before the send: it is the number the scripted authority treats as taken, and the
        // one later looked up as held.
        const int ocupado = numero();
        std::map<std::string, std::string> autorizadas;  // key -> digest
        std::vector<int> respostas;
        sefaz->respond([&](const TlsTestServer::Request& r) -> std::optional<std::pair<int, std::string>> {
            std::lock_guard trava(mutex_);
            const std::string chave = trecho(r.body, "Id=\"NFe([0-9]{44})\"");
            if (r.body.find("<enviNFe") != std::string::npos) {
                const std::string digest = trecho(r.body, "<DigestValue>([^<]+)</DigestValue>");
                // In the 44-digit key the nine digits from index 25 are the invoice number, so
                // only documents under the taken number get the 539.
                if (std::stoi(chave.substr(25, 9)) == ocupado) {
                    std::string outra = chave;
                    // Changes the eight digits of the numeric code from index 35. The result is a
                    // different key that still has the same number, which is just what a 539
                    // reports.
                    outra.replace(35, 8, "77777777");
                    respostas.push_back(539);
                    return std::pair{200, retEnviNFeSincrono(
                                              protocolo(chave, "", 539,
                                                        "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso" +
                                                            (nomeiaChave ? " [chNFe:" + outra + "]" : std::string())),
                                              false)};
                }
                respostas.push_back(100);
                autorizadas[chave] = digest;
                return std::pair{200, retEnviNFeSincrono(protocolo(chave, digest, 100, "Autorizado o uso da NF-e"), false)};
            }
            if (r.body.find("<consSitNFe") != std::string::npos) {
                const std::string consultada = trecho(r.body, "<chNFe>([0-9]{44})</chNFe>");
                // A key that was not authorised is answered 217. If the program asks about the
                // refused document, it learns that the authority does not have it.
                if (!autorizadas.count(consultada))
                    return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
                return std::pair{200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                                    "<chNFe>" + consultada + "</chNFe>" +
                                                        protocolo(consultada, autorizadas[consultada], 100,
                                                                  "Autorizado o uso da NF-e"))};
            }
            return std::nullopt;
        });
        const ResultadoEnvioNFe r =
            EnviarNotaSaida(testConnection(), *nfe, id, 1, 9, doNumero, QString::fromStdString(pasta));
        ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::Autorizada) << r.mensagem.toStdString();
        // Two sends in a single call, the refused one and the one under the next number, with no
        // repeat of the taken number in between.
        EXPECT_EQ(respostas, (std::vector<int>{539, 100}));
        EXPECT_EQ(numero(), ocupado + 1);
        EXPECT_EQ(std::stoi(r.chave.toStdString().substr(25, 9)), ocupado + 1);
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("A SEFAZ já tem NF-e de outra chave com o número %1").arg(ocupado)))
            << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("A NF-e foi emitida com o número %1.").arg(ocupado + 1)))
            << r.mensagem.toStdString();
        // The company's counter has to move as well as the invoice, or the next new invoice would
        // run into the same number.
        EXPECT_GE(inteiro(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), ocupado + 1)
            << "the number held is never given again";
        EXPECT_EQ(linha().section(QLatin1Char('|'), 0, 1), QStringLiteral("11|") + r.chave);
        // the number left is recorded as the authority's, with the key it named and its answer,
        // and no voiding takes it
        const int serie = r.chave.mid(22, 3).toInt();
        // The key is coalesced to an empty text because concat_ws leaves nulls out: without it a
        // row with no key would give two parts and the reason would be read as the key.
        const QString guardado = texto(QStringLiteral("select concat_ws('|', coalesce(chave, ''), motivo, id_nota_saida) "
                                                      "from nfe_numero_na_sefaz where id_empresa = 1 and serie = :serie "
                                                      "and numero = :numero"),
                                       {{QStringLiteral("serie"), serie}, {QStringLiteral("numero"), ocupado}});
        const QStringList partes = guardado.split(QLatin1Char('|'));
        ASSERT_EQ(partes.size(), 3) << guardado.toStdString();
        if (nomeiaChave) {
            // The key recorded is the one the authority named: 44 digits, the same number, but not
            // the key the invoice was finally issued with.
            EXPECT_EQ(partes[0].size(), 44);
            EXPECT_EQ(partes[0].mid(25, 9).toInt(), ocupado);
            EXPECT_NE(partes[0], r.chave);
        } else {
            EXPECT_EQ(partes[0], QString());
        }
        EXPECT_TRUE(partes[1].startsWith(QStringLiteral("539 - Rejeição: Duplicidade de NF-e"))) << guardado.toStdString();
        EXPECT_EQ(partes[2].toInt(), id);
        // A range of one number, from ocupado to ocupado. The text returned is the reason this
        // number may not be voided.
        EXPECT_TRUE(issuing::NumeroEmUsoNaFaixa(testConnection(), 1, 55, serie, ocupado, ocupado)
                        .contains(QStringLiteral("que a SEFAZ tem sob outra chave")));
    }
    // a series whose counter and invoices are behind a number the authority holds gives the
    // number after it
    execSql(QStringLiteral("update empresas set numero_nfe = 0 where emp_001 = 1;"
                           "insert into nfe_numero_na_sefaz (id_empresa, serie, numero, motivo) "
                           "  values (1, 9, 50, '539 - Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso')"));
    db::Transaction t(testConnection());
    // The counter is at 0 and the authority is known to hold 50 in series 9, so the next number is
    // 50 + 1 = 51.
    EXPECT_EQ(ReservaNumeroNFe(testConnection(), 1, 9), 51);
}

TEST_F(EnvioNotaSaida, ATimeOutWhoseDocumentWasAuthorisedIsSettledByTheNextSendsQuery)
{
    // A short limit, so that the silent server does not keep the test waiting for long.
    nfe->Configuracoes().WebServices().SetTimeOut(300);
    sefaz->silent();
    const ResultadoEnvioNFe primeiro = envia();
    ASSERT_EQ(primeiro.desfecho, DesfechoEnvioNFe::SemResposta);
    // The clerk gets the key, by which the document can be looked up at the authority.
    EXPECT_TRUE(primeiro.mensagem.contains(primeiro.chave));
    // The stored XML is what the next send works from, so it must remain for as long as the
    // outcome is unknown.
    EXPECT_TRUE(QFile::exists(ArquivoEnvioNFe(QString::fromStdString(pasta), primeiro.chave))) << "kept";
    // Status 0 together with the key in the last field marks a send that is still open. The second
    // call starts from it and asks about that key.
    EXPECT_TRUE(linha().startsWith(QStringLiteral("0|")));
    EXPECT_TRUE(linha().endsWith(primeiro.chave));

    // the authority had received and authorised it
    recebeu();
    sefaz->answer(500, "");
    autoriza();
    const ResultadoEnvioNFe segundo = envia();
    ASSERT_EQ(segundo.desfecho, DesfechoEnvioNFe::AutorizadaPorConsulta) << segundo.mensagem.toStdString();
    EXPECT_EQ(segundo.chave, primeiro.chave);
    EXPECT_EQ(construcoes, 1) << "no second document built";
    // The one send counted is the first, whose body the silent server did receive.
    EXPECT_EQ(envios(), 1) << "nor sent";
    EXPECT_EQ(linha(), QStringLiteral("11|%1|2026-01-31|2026-01-31|").arg(primeiro.chave));
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9")) << "one stock posting";
}

// A gateway's 502, 504, 500 or empty 200 after the authority authorised: asked at once.
TEST_F(EnvioNotaSaida, ABrokenAnswerAfterTheAuthorisationIsSettledByTheQueryAtOnce)
{
    autoriza();
    // The authority stores the document and then answers 502, so at this point the program cannot
    // tell whether it was authorised.
    quebraEnvio = true;
    const ResultadoEnvioNFe r = envia();
    // Settled within the same call: the query that follows the broken answer finds the document,
    // and the clerk does not have to send again.
    ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::AutorizadaPorConsulta) << r.mensagem.toStdString();
    EXPECT_EQ(envios(), 1);
    EXPECT_EQ(linha(), QStringLiteral("11|%1|2026-01-31|2026-01-31|").arg(r.chave));
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9"));
}

// The authority's whole answer on the outgoing NF-e, each build of the document under a fresh
// numeric code (cNF) as the program draws it, so a rebuilt document would carry a new key:
// - the send's answer lost and the query answering 217 three times: the invoice keeps its key
//   and resends that same document (its duplicate settled by the query), never a second one;
// - the first document found cancelled at the authority (the query's 101 and its event): never
//   the invoice's, its number held and the invoice sent under the next;
// - a denial (110, 301, 302): never authorised, the number held with the denial, its reason shown;
// - a 100 without its protocol number: settled by the query.
TEST_F(EnvioNotaSaida, TheAuthoritysWholeAnswerDecidesTheInvoice)
{
    const auto numero = [this] {
        return texto(QStringLiteral("select numero from nota_saida where id_nota_saida = :id"), {{QStringLiteral("id"), id}})
            .toInt();
    };
    const auto constroi = [&] {
        ++construcoes;
        NotaFiscal& n = adicionarNFCe(numero());
        // Without this, a rebuilt document could come out with the same key and the tests could
        // not see the rebuild. The first build gets 10000001 and the second 10000002, so the two
        // keys differ even under one number.
        n.NFe().Ide.cNF = 10000000 + construcoes;  // a fresh code for each build, as the program draws one
        n.NFe().Ide.dEmi = EncodeDateTime(2026, 1, 31, 23, 59, 59);
        n.NFe().Ide.dSaiEnt = DataHoraOrigem;
    };
    // A small model of the authority that lasts through all the blocks below, so numbers taken by
    // an earlier invoice stay taken. perde, denega and semNProt act on one send and clear
    // themselves; consultasSem counts down over the queries.
    struct Autoridade {
        std::map<std::string, std::string> autorizadas;  // key -> digest
        // Filled by authorised and denied documents alike, since both use up their number.
        std::map<int, std::string> numeros;              // number -> key it holds
        std::set<std::string> canceladas;
        std::map<std::string, int> denegadas;
        bool perde = false;
        int consultasSem = 0;
        int denega = 0;
        bool semNProt = false;
        // The status decided for each send in order, including one whose answer never reached the
        // program.
        std::vector<int> respostas;
    } a;
    sefaz->respond([&](const TlsTestServer::Request& r) -> std::optional<std::pair<int, std::string>> {
        std::lock_guard trava(mutex_);
        if (r.body.find("<enviNFe") != std::string::npos) {
            const std::string chave = trecho(r.body, "Id=\"NFe([0-9]{44})\"");
            const std::string digest = trecho(r.body, "<DigestValue>([^<]+)</DigestValue>");
            const int n = std::stoi(chave.substr(25, 9));
            // A number already in use is checked before anything else. The same key gives 204, a
            // plain duplicate, and another key gives 539; the key held is named in either case.
            if (const auto tem = a.numeros.find(n); tem != a.numeros.end()) {
                const bool mesma = tem->second == chave;
                a.respostas.push_back(mesma ? 204 : 539);
                return std::pair{200, retEnviNFeSincrono(
                                          protocolo(chave, "", mesma ? 204 : 539,
                                                    std::string(mesma ? "Rejeição: Duplicidade de NF-e"
                                                                      : "Rejeição: Duplicidade de NF-e, com diferença na "
                                                                        "Chave de Acesso") +
                                                        " [chNFe:" + tem->second + "]"),
                                          false)};
            }
            // A denial registers the document and takes the number. Sending that document again
            // would be answered as a duplicate, not judged anew.
            if (a.denega) {
                const int codigo = std::exchange(a.denega, 0);
                a.numeros[n] = chave;
                a.denegadas[chave] = codigo;
                a.respostas.push_back(codigo);
                return std::pair{200, retEnviNFeSincrono(protocolo(chave, digest, codigo, "Uso Denegado"), false)};
            }
            // Recorded before the answer is dropped, so the document is authorised although the
            // program is told nothing.
            a.numeros[n] = chave;
            a.autorizadas[chave] = digest;
            a.respostas.push_back(100);
            if (std::exchange(a.perde, false))
                return std::pair{502, std::string("Bad Gateway")};
            std::string resposta = retEnviNFeSincrono(protocolo(chave, digest, 100, "Autorizado o uso da NF-e"), false);
            // Only the answer to the send loses its protocol number. The query builds its own
            // protocol and includes it.
            if (std::exchange(a.semNProt, false))
                resposta = std::regex_replace(resposta, std::regex("<nProt>[0-9]+</nProt>"), "");
            return std::pair{200, resposta};
        }
        if (r.body.find("<consSitNFe") != std::string::npos) {
            const std::string chave = trecho(r.body, "<chNFe>([0-9]{44})</chNFe>");
            // Comes before every lookup: while the count lasts, even an authorised document is
            // reported as unknown, like an authority whose query lags behind its reception.
            if (a.consultasSem > 0) {
                --a.consultasSem;
                return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
            }
            if (const auto d = a.denegadas.find(chave); d != a.denegadas.end())
                return std::pair{200, retConsSitNFe(d->second, "Uso Denegado",
                                                    "<chNFe>" + chave + "</chNFe>" +
                                                        protocolo(chave, "", d->second, "Uso Denegado"))};
            if (!a.autorizadas.count(chave))
                return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
            const std::string prot = protocolo(chave, a.autorizadas[chave], 100, "Autorizado o uso da NF-e");
            // A cancelled document still shows its original protocol with status 100. The 101 and
            // the cancellation event beside it are what say that it no longer counts.
            if (a.canceladas.count(chave))
                return std::pair{200, retConsSitNFe(101, "Cancelamento de NF-e homologado",
                                                    "<chNFe>" + chave + "</chNFe>" + prot +
                                                        "<procEventoNFe versao=\"1.00\">" + retEvento(chave, 135, "110111", "1") +
                                                        "</procEventoNFe>")};
            return std::pair{200, retConsSitNFe(100, "Autorizado o uso da NF-e", "<chNFe>" + chave + "</chNFe>" + prot)};
        }
        return std::nullopt;
    });
    const auto envio = [&] { return EnviarNotaSaida(testConnection(), *nfe, id, 1, 9, constroi, QString::fromStdString(pasta)); };
    const auto numeroNaSefaz = [&](int n) {
        // The outer coalesce turns "no such row" into an empty text, so isEmpty() means the number
        // was not recorded as held. A row reads as key|reason.
        return texto(QStringLiteral("select coalesce((select concat_ws('|', coalesce(chave, ''), motivo) from "
                                    "nfe_numero_na_sefaz where id_empresa = 1 and numero = :numero), '')"),
                     {{QStringLiteral("numero"), n}});
    };

    {
        SCOPED_TRACE("a resposta perdida e a consulta 217 enquanto a SEFAZ não a mostra");
        // every query of the first two sends answers 217 (the one before the resend, the
        // duplicate's inside the send, the one after it), and the next send's first one too
        a.perde = true;
        // One query after the broken answer of the first send, three in the second send and one at
        // the start of the third make five. The third send's resend is then answered 204, and the
        // query after it finds the document.
        a.consultasSem = 5;
        const int n = numero();
        const ResultadoEnvioNFe primeiro = envio();
        ASSERT_EQ(primeiro.desfecho, DesfechoEnvioNFe::SemResposta) << primeiro.mensagem.toStdString();
        const ResultadoEnvioNFe segundo = envio();
        ASSERT_EQ(segundo.desfecho, DesfechoEnvioNFe::SemResposta) << segundo.mensagem.toStdString();
        EXPECT_EQ(segundo.chave, primeiro.chave) << "the key kept";
        EXPECT_TRUE(QFile::exists(ArquivoEnvioNFe(QString::fromStdString(pasta), primeiro.chave))) << "and its XML";
        // The 204 arrives with a text that begins with "Rejeição", but it speaks of the program's
        // own document and must not be shown to the clerk as a rejection.
        EXPECT_FALSE(segundo.mensagem.contains(QStringLiteral("Rejeitada"))) << segundo.mensagem.toStdString();
        const ResultadoEnvioNFe terceiro = envio();
        // Both outcomes are accepted: what matters is that the invoice ends authorised under its
        // first key, not which step settled it.
        ASSERT_TRUE(terceiro.desfecho == DesfechoEnvioNFe::Autorizada
                    || terceiro.desfecho == DesfechoEnvioNFe::AutorizadaPorConsulta)
            << terceiro.mensagem.toStdString();
        EXPECT_EQ(a.respostas, (std::vector<int>{100, 204, 204})) << "the same document each time";
        EXPECT_EQ(terceiro.chave, primeiro.chave);
        EXPECT_EQ(construcoes, 1) << "one document built";
        EXPECT_EQ(numero(), n);
        // Three sends have left a single document at the authority, so the goods were not invoiced
        // twice.
        EXPECT_EQ(a.autorizadas.size(), 1u) << "one document at the authority";
        EXPECT_TRUE(numeroNaSefaz(n).isEmpty());
        EXPECT_EQ(linha().section(QLatin1Char('|'), 0, 1), QStringLiteral("11|") + primeiro.chave);
    }
    {
        SCOPED_TRACE("a primeira NF-e cancelada na SEFAZ");
        id = novaNota();
        // Back to 0 so that the builds of this invoice are numbered from the start. Its keys still
        // differ from the earlier ones through the invoice number.
        construcoes = 0;
        a.perde = true;
        // Enough for the query right after the lost answer, so the first send ends without a
        // result. The next query is answered from the model.
        a.consultasSem = 1;
        const int n = numero();
        const ResultadoEnvioNFe primeiro = envio();
        ASSERT_EQ(primeiro.desfecho, DesfechoEnvioNFe::SemResposta) << primeiro.mensagem.toStdString();
        // meanwhile that document is cancelled at the authority (its portal, another program)
        a.canceladas.insert(primeiro.chave.toStdString());
        // One call does it all: the query reports 101, the old number is recorded as held, and a
        // new document is built and sent under the next.
        const ResultadoEnvioNFe r = envio();
        ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::Autorizada) << r.mensagem.toStdString();
        EXPECT_NE(r.chave, primeiro.chave) << "never the cancelled one";
        EXPECT_EQ(numero(), n + 1);
        EXPECT_EQ(std::stoi(r.chave.toStdString().substr(25, 9)), n + 1);
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("está cancelada na SEFAZ"))) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(primeiro.chave)) << r.mensagem.toStdString();
        // Held under the cancelled document's key, with a reason that starts with "Cancelada".
        EXPECT_TRUE(numeroNaSefaz(n).startsWith(primeiro.chave + QStringLiteral("|Cancelada"))) << numeroNaSefaz(n).toStdString();
        EXPECT_EQ(linha().section(QLatin1Char('|'), 0, 1), QStringLiteral("11|") + r.chave);
    }
    for (const int codigo : {110, 301, 302}) {
        SCOPED_TRACE("denegada " + std::to_string(codigo));
        id = novaNota();
        construcoes = 0;
        // Applies to the next send only; after it the model authorises again.
        a.denega = codigo;
        const int n = numero();
        const ResultadoEnvioNFe r = envio();
        // The outcome is the same as for a rejection, but the effects differ: a rejected invoice
        // keeps its number and loses its XML, while here the number moves on and the XML stays.
        ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::Rejeitada) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("A SEFAZ denegou o uso da NF-e de chave %1").arg(r.chave)))
            << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QStringLiteral("%1 - Uso Denegado").arg(codigo))) << r.mensagem.toStdString();
        EXPECT_NE(r.cStat, 100);
        // The denied key must not be left in the authorisation field, where it would pass for a
        // valid invoice.
        EXPECT_TRUE(linha().startsWith(QStringLiteral("0||"))) << "not authorised: " << linha().toStdString();
        EXPECT_TRUE(numeroNaSefaz(n).startsWith(r.chave + QStringLiteral("|Denegada"))) << numeroNaSefaz(n).toStdString();
        EXPECT_EQ(numero(), n + 1) << "the invoice goes on under the next number";
        EXPECT_TRUE(QFile::exists(ArquivoEnvioNFe(QString::fromStdString(pasta), r.chave))) << "the denied XML kept";
    }
    {
        SCOPED_TRACE("100 sem nProt");
        id = novaNota();
        construcoes = 0;
        a.semNProt = true;
        const ResultadoEnvioNFe r = envio();
        // A 100 without a protocol number does not prove the authorisation, so the result is taken
        // from the query, which has the number.
        ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::AutorizadaPorConsulta) << r.mensagem.toStdString();
        EXPECT_EQ(construcoes, 1);
    }
}

TEST_F(EnvioNotaSaida, AFailingRecordShowsTheKeyAndTheNextSendSettlesIt)
{
    autoriza();
    // The constraint makes the posting of 2 units fail inside the program's own recording. "not
    // valid" skips the check of rows already in the table, so adding it cannot fail on them.
    execSql(QStringLiteral("alter table movimentoestoque add constraint falha_teste check (quantidade < 0) not valid"));
    const ResultadoEnvioNFe r = envia();
    // Dropped before the first ASSERT, which could otherwise end the test and leave the constraint
    // on the table.
    execSql(QStringLiteral("alter table movimentoestoque drop constraint falha_teste"));
    ASSERT_EQ(r.desfecho, DesfechoEnvioNFe::FalhaRegistro);
    EXPECT_TRUE(r.mensagem.contains(r.chave)) << r.mensagem.toStdString();
    // The document is authorised at the authority, yet the invoice still has status 0: the status
    // and the stock are recorded together or not at all.
    EXPECT_TRUE(linha().startsWith(QStringLiteral("0|"))) << "nothing half recorded";

    const ResultadoEnvioNFe depois = envia();
    // With the table back to normal the query finds the authorisation and the recording is done
    // then, with no new document and no second send.
    EXPECT_EQ(depois.desfecho, DesfechoEnvioNFe::AutorizadaPorConsulta) << depois.mensagem.toStdString();
    EXPECT_EQ(envios(), 1);
    EXPECT_EQ(construcoes, 1);
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9"));
}

TEST_F(EnvioNotaSaida, ACancellationIsRecordedAtOnceWithTheReverseStockEvenWhenThePrintFails)
{
    autoriza();
    const ResultadoEnvioNFe envio = envia();
    ASSERT_EQ(envio.desfecho, DesfechoEnvioNFe::Autorizada) << envio.mensagem.toStdString();
    const QString xml = ArquivoEnvioNFe(QString::fromStdString(pasta), envio.chave);
    const QString justificativa = QStringLiteral("Cliente desistiu da compra");
    QList<QDate> impressas;
    const auto imprime = [&impressas](const QDate& data) {
        // The date is noted before the throw, so the test can see what was to be printed even
        // though each print fails.
        impressas << data;
        throw std::runtime_error("impressora desligada");
    };

    // a refusal of its content changes nothing
    eventoCStat_ = 501;
    const ResultadoCancelamentoNFe recusado =
        CancelarNotaSaida(testConnection(), *nfe, id, 1, 9, justificativa, xml, imprime);
    EXPECT_FALSE(recusado.cancelada);
    EXPECT_EQ(recusado.cStat, 501);
    // Status and reason joined as "501 - reason", with nothing added by the program.
    EXPECT_EQ(recusado.mensagem,
              QStringLiteral("501 - Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação"));
    EXPECT_TRUE(linha().startsWith(QStringLiteral("11|")));
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9"));
    // A refused cancellation does not even try to print.
    EXPECT_TRUE(impressas.isEmpty());

    eventoCStat_ = 135;
    const ResultadoCancelamentoNFe r = CancelarNotaSaida(testConnection(), *nfe, id, 1, 9, justificativa, xml, imprime);
    EXPECT_TRUE(r.cancelada) << r.mensagem.toStdString();
    // Comes from the authority's dhRegEvento, not from the server's clock.
    EXPECT_EQ(r.data_cancelamento, QDate(2026, 3, 2)) << "the registration's date";
    // The print failure has a field of its own and does not turn cancelada to false: the authority
    // has registered the event, and a failing printer cannot undo that.
    EXPECT_TRUE(r.falha_impressao.contains(QStringLiteral("impressora"))) << "reported apart";
    EXPECT_EQ(texto(QStringLiteral("select id_situacao || '|' || data_cancelamento || '|' ||"
                                   " (chave_cancelamento <> '') from nota_saida where id_nota_saida = :id"),
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("2|2026-03-02|true"));
    // The original outgoing posting stays and an incoming one of the same quantity follows it, so
    // the history shows both movements.
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9 1:2:E:9")) << "the stock back, the print failing";
    EXPECT_EQ(impressas, QList<QDate>{QDate(2026, 3, 2)}) << "printed under the cancellation's month, not January's";

    EXPECT_THROW(CancelarNotaSaida(testConnection(), *nfe, id, 1, 9, justificativa, xml, imprime), ErroNotaSaida)
        << "a cancelled invoice is not cancelled again";
    EXPECT_THROW(
        CancelarNotaSaida(testConnection(), *nfe, id, 1, 9, QStringLiteral("curta"), xml, imprime), ErroNotaSaida);
}

TEST_F(EnvioNotaSaida, CorrectionLettersAreNumberedAndRecordedOnlyWhenRegistered)
{
    autoriza();
    ASSERT_EQ(envia().desfecho, DesfechoEnvioNFe::Autorizada);
    const QString correcao = QStringLiteral("Corrige o endereço do destinatário para Rua B, 10");
    // The empty last argument means that no printing is asked for.
    const ResultadoCartaCorrecaoNFe primeira = CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, correcao, {});
    EXPECT_TRUE(primeira.registrada) << primeira.mensagem.toStdString();
    EXPECT_EQ(primeira.sequencia, 1);
    eventoCStat_ = 501;
    const ResultadoCartaCorrecaoNFe recusada =
        CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, QStringLiteral("Outra correção qualquer aqui"), {});
    EXPECT_FALSE(recusada.registrada);
    EXPECT_EQ(recusada.cStat, 501);
    eventoCStat_ = 135;
    const ResultadoCartaCorrecaoNFe segunda =
        CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, QStringLiteral("Corrige a marca dos volumes: QVX"),
                               [](const QDate&) { throw std::runtime_error("sem papel"); });
    EXPECT_TRUE(segunda.registrada);
    // The sequence advances on registration alone: letter 1 registered, one refused, and the next
    // goes as 2.
    EXPECT_EQ(segunda.sequencia, 2) << "the refused letter took no number";
    EXPECT_EQ(segunda.falha_impressao, QStringLiteral("sem papel"));
    // The invoice keeps only the latest letter's number and text; the first correction is no
    // longer in this row.
    EXPECT_EQ(texto(QStringLiteral("select carta_correcao_sequencial || '|' || carta_correcao from nota_saida"
                                   " where id_nota_saida = :id"),
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("2|Corrige a marca dos volumes: QVX"));
    EXPECT_THROW(CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, QStringLiteral("curta"), {}), ErroNotaSaida);
}


// Two terminals' letters at once: this one read sequence 1, and while its letter was on its
// way the other terminal registered and recorded letters 1 and 2. Its 573 for sequence 1 never
// takes the invoice back to letter 1, and the clerk is told the next is letter 3.
TEST_F(EnvioNotaSaida, TwoCorrectionLettersAtOnceNeverTakeTheSequenceBack)
{
    autoriza();
    ASSERT_EQ(envia().desfecho, DesfechoEnvioNFe::Autorizada);
    const QString segunda = QStringLiteral("Corrige a marca dos volumes para QVX");
    // the other terminal's letters 1 and 2, registered by the authority
    ASSERT_TRUE(CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1,
                                       QStringLiteral("Corrige o endereco do destinatario para Rua B, 10"), {})
                    .registrada);
    ASSERT_TRUE(CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, segunda, {}).registrada);
    // this terminal reads the sequence before the other recorded them, which it does while
    // this one's letter is on its way
    execSql(QStringLiteral("update nota_saida set carta_correcao_sequencial = null, carta_correcao = null"));
    // A connection of its own, so the update made during the request belongs to another session,
    // as a second terminal's would.
    db::Connection outroTerminal;
    outroTerminal.open(testDatabaseSettings());
    // Set after the first two letters, so it fires on the third request. By then the program has
    // already read an empty sequence and sent its letter as number 1.
    antesDoEvento_ = [&] {
        outroTerminal.exec(QStringLiteral("update nota_saida set carta_correcao_sequencial = 2, carta_correcao = :texto"
                                          " where id_nota_saida = :id"),
                           {{QStringLiteral("texto"), segunda}, {QStringLiteral("id"), id}});
    };
    const ResultadoCartaCorrecaoNFe carta = CartaCorrecaoNotaSaida(
        testConnection(), *nfe, id, 1, QStringLiteral("Corrige o peso bruto dos volumes para 12 kg"), {});
    // The result reports the sequence that was tried, not the one the invoice has now.
    EXPECT_EQ(carta.sequencia, 1) << "read before the other terminal recorded";
    EXPECT_FALSE(carta.registrada);
    EXPECT_EQ(texto(QStringLiteral("select carta_correcao_sequencial || '|' || carta_correcao from nota_saida"
                                   " where id_nota_saida = :id"),
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("2|") + segunda)
        << "letter 2 stays";
    // The message must give both facts: which letter the invoice already has, and the number under
    // which this text will go if it is sent again.
    EXPECT_TRUE(carta.mensagem.contains(QStringLiteral("a nota já tem a carta 2"))) << carta.mensagem.toStdString();
    EXPECT_TRUE(carta.mensagem.contains(QStringLiteral("ela irá como a carta 3"))) << carta.mensagem.toStdString();
    // sent again, it goes as letter 3
    const ResultadoCartaCorrecaoNFe terceira = CartaCorrecaoNotaSaida(
        testConnection(), *nfe, id, 1, QStringLiteral("Corrige o peso bruto dos volumes para 12 kg"), {});
    EXPECT_TRUE(terceira.registrada) << terceira.mensagem.toStdString();
    // The sequence is read anew and is now 2, so the letter goes as 3, which the authority has not
    // seen before.
    EXPECT_EQ(terceira.sequencia, 3);
}

// An event whose answer was lost: the protocol query of the key lists it, and it is recorded
// without a second request; with the query silent too it waits, and the resend's "duplicate
// event" proves it. A correction letter found so keeps the text the authority registered.
TEST_F(EnvioNotaSaida, AnEventWhoseAnswerWasLostIsSettledByTheQueryOrTheDuplicate)
{
    autoriza();
    const ResultadoEnvioNFe envio = envia();
    ASSERT_EQ(envio.desfecho, DesfechoEnvioNFe::Autorizada) << envio.mensagem.toStdString();
    const QString correcao = QStringLiteral("Corrige o endereço do destinatário para Rua B, 10");
    const auto carta = [&](const QString& texto) { return CartaCorrecaoNotaSaida(testConnection(), *nfe, id, 1, texto, {}); };
    // Reads "0|" while no letter is recorded, so a letter that is still waiting can be told from
    // one that was accepted.
    const auto gravada = [&] {
        return texto(QStringLiteral("select coalesce(carta_correcao_sequencial, 0) || '|' || coalesce(carta_correcao, '')"
                                    " from nota_saida where id_nota_saida = :id"),
                     {{QStringLiteral("id"), id}});
    };

    // letter 1 registered, its answer lost, the query silent: it waits
    perdeEvento_ = true;
    // Silences the one query that would settle the lost answer at once, so the letter has to be
    // left waiting.
    consultasCaladas_ = 1;
    const ResultadoCartaCorrecaoNFe espera = carta(correcao);
    EXPECT_FALSE(espera.registrada);
    EXPECT_TRUE(espera.mensagem.contains(QStringLiteral("A carta de correção da chave %1 foi enviada e aguarda a "
                                                        "resposta da SEFAZ; tente novamente")
                                             .arg(envio.chave)))
        << espera.mensagem.toStdString();
    // An event without a confirmed outcome is not written to the invoice; the clerk is only told
    // to try again.
    EXPECT_EQ(gravada(), QStringLiteral("0|"));
    // sent again with another text: 573 for sequence 1, recorded with the text registered
    const ResultadoCartaCorrecaoNFe outra = carta(QStringLiteral("Corrige a marca dos volumes: QVX"));
    // The letter goes with sequence 1 again, as nothing was recorded. The 573 shows that the
    // earlier text holds that number, so the new text is reported as not registered.
    EXPECT_FALSE(outra.registrada) << "the new text is not the registered one";
    EXPECT_EQ(gravada(), QStringLiteral("1|Corrige o endereco do destinatario para Rua B, 10"))
        << "as the authority holds it (the letter goes without accents)";
    EXPECT_TRUE(outra.mensagem.contains(QStringLiteral("ela irá como a carta 2"))) << outra.mensagem.toStdString();
    // One request for each call. The queries in between are not event requests and do not count.
    EXPECT_EQ(pedidosDeEvento_, 2);

    // a cancellation registered, its answer lost: the query finds it, one request
    perdeEvento_ = true;
    const ResultadoCancelamentoNFe r =
        CancelarNotaSaida(testConnection(), *nfe, id, 1, 9, QStringLiteral("Cliente desistiu da compra"),
                          ArquivoEnvioNFe(QString::fromStdString(pasta), envio.chave), {});
    EXPECT_TRUE(r.cancelada) << r.mensagem.toStdString();
    // Only one more request: the query lists the cancellation, so it is not sent a second time.
    EXPECT_EQ(pedidosDeEvento_, 3);
    EXPECT_EQ(texto(QStringLiteral("select id_situacao || '|' || data_cancelamento || '|' || chave_cancelamento"
                                   " from nota_saida where id_nota_saida = :id"),
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("2|2026-03-02|135260000000091"));
    // The reverse posting is made once, although the cancellation was confirmed by the query and
    // not by its own answer.
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9 1:2:E:9"));
}

// The list screen offscreen on the same authority: each action's guard and text, the send,
// the print, the cancellation and the correction through the form's own flow.
class TelaNotaSaida : public EnvioNotaSaida {
protected:
    // Puts the list screen on top of the prepared invoice, with printing replaced by counters.
    void SetUp() override
    {
        EnvioNotaSaida::SetUp();
        if (IsSkipped())
            return;
        tela = std::make_unique<TfrmControleNotaFiscalSaida>(nullptr, 9);
        // The screen works with the fixture's component and builder, so its sends go to the
        // scripted authority and its builds are counted in construcoes.
        tela->usaComponente(nfe.get(), [this](int) { gerador()(); });
        tela->imprimeDanfe = [this](TQvxNFe&) { ++danfes; };
        tela->imprimeEvento = [this](TQvxNFe&) {
            // Counted before the possible throw: a print that fails is still an attempt, which the
            // cancellation test relies on.
            ++eventos;
            if (falhaImpressao)
                throw std::runtime_error("impressora desligada");
        };
        // The period covers the whole of 2026, so the invoice stays in the list when its date
        // moves from 20 to 31 January.
        tela->dtpDataInicial->setDate(QDate(2026, 1, 1));
        tela->dtpDataFinal->setDate(QDate(2026, 12, 31));
        tela->Filtrar();
        // Drops whatever was shown while the screen opened, so each test counts only the prompts
        // of its own actions.
        prompt_->clear();
    }
    void TearDown() override
    {
        // The screen uses the component owned by the fixture, so it has to go before the base
        // class takes that down.
        tela.reset();
        EnvioNotaSaida::TearDown();
    }
    void justifica(const QString& texto)
    {
        // Must be called before the action, since the action opens the memo form modally and does
        // not return until it closes. The text is captured by value because the handler runs after
        // this method has ended. Correction letters use the same form.
        modal_.answerAs<TfrmMemo>([texto](TfrmMemo& m) {
            m.mmJustificativa->setPlainText(texto);
            m.btConfirmaClick();
        });
    }
    QString ultima() { return prompt_->texts().isEmpty() ? QString() : prompt_->texts().last(); }

    // As members these exist before SetUp runs, so they also catch what the screen shows while it
    // is being opened.
    PromptScope prompt_;
    ModalScope modal_;
    std::unique_ptr<TfrmControleNotaFiscalSaida> tela;
    int danfes = 0, eventos = 0;
    bool falhaImpressao = false;
};

TEST_F(TelaNotaSaida, AnEmptyListAndAWrongConfigurationStopEveryActionWithItsText)
{
    using Acao = void (TfrmControleNotaFiscalSaida::*)();
    // a component whose settings failed sends, cancels, corrects and prints nothing
    tela->componente().b_config_nfe_ok = false;
    // All four actions depend on the component's settings and must stop with one and the same
    // warning.
    for (const Acao a : {&TfrmControleNotaFiscalSaida::Enviar, &TfrmControleNotaFiscalSaida::Cancelar,
                         &TfrmControleNotaFiscalSaida::CartaCorrecao, &TfrmControleNotaFiscalSaida::Imprimir}) {
        prompt_->clear();
        (tela.get()->*a)();
        // An ASSERT, because the title of the first call is read just below.
        ASSERT_EQ(prompt_->calls().size(), 1);
        EXPECT_TRUE(ultima().startsWith(QStringLiteral("As configurações da NFE não estão corretas")));
        EXPECT_EQ(prompt_->calls()[0].title, QStringLiteral("Atenção"));
    }
    EXPECT_EQ(envios(), 0);

    execSql(QStringLiteral("delete from nota_saida_item; delete from nota_saida;"));
    // Reloads the list after the rows were deleted behind the screen's back; until then it would
    // still show the old invoice.
    tela->Filtrar();
    // Here Excluir and Alterar join the four. The configuration flag is not set back in this test,
    // yet the expected text is about the selection, so the empty list is reported first.
    for (const Acao a : std::initializer_list<Acao>{
             &TfrmControleNotaFiscalSaida::Enviar, &TfrmControleNotaFiscalSaida::Cancelar,
             &TfrmControleNotaFiscalSaida::CartaCorrecao, &TfrmControleNotaFiscalSaida::Imprimir,
             &TfrmControleNotaFiscalSaida::Excluir, &TfrmControleNotaFiscalSaida::Alterar}) {
        prompt_->clear();
        (tela.get()->*a)();
        EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Nenhuma nota selecionada!")});
    }
    prompt_->clear();
    tela->EnviarPorEmail();
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("Não existem notas para o envio!")});
    prompt_->clear();
    tela->EditarCliente();
    EXPECT_TRUE(prompt_->texts().isEmpty()) << "the client edit does nothing";
}

TEST_F(TelaNotaSaida, SendPrintCancelAndPrintAgainFromTheList)
{
    // The clock is in February while the document is dated January, so the folder that is checked
    // below shows which of the two dates was used.
    RelogioServidor relogio(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 5)));
    autoriza();
    // an unsent invoice cannot be cancelled, corrected or printed
    tela->Cancelar();
    EXPECT_EQ(ultima(), QStringLiteral("Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!"));
    tela->Imprimir();
    EXPECT_EQ(ultima(), QStringLiteral("Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!"));
    prompt_->clear();

    tela->Enviar();
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(tela->qrNotas.rowCount(), 1);
    // Read from the reloaded list, which also shows that the screen refreshed itself after the
    // send.
    const QString chave = tela->qrNotas.value(0, tela->qrNotas.columnIndex(QStringLiteral("chave_autorizacao"))).toString();
    EXPECT_EQ(linha(), QStringLiteral("11|%1|2026-01-31|2026-01-31|").arg(chave));
    EXPECT_EQ(danfes, 1) << "the DANFE of the authorised document";
    EXPECT_TRUE(QFile::exists(ArquivoNFeAutorizada(tela->pasta_nfe, QDate(2026, 1, 31), chave)))
        << "filed under the month of its own emission, built in January, recorded in February";

    tela->Enviar();
    EXPECT_EQ(ultima(), QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!"));
    tela->Excluir();
    EXPECT_EQ(ultima(), QStringLiteral("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"));
    // Neither the second send nor the refused deletion reached the authority as a send.
    EXPECT_EQ(envios(), 1);
    tela->Imprimir();
    EXPECT_EQ(danfes, 2);

    // 14 characters are refused, 15 go
    justifica(QStringLiteral("  12345678901234  "));
    tela->Cancelar();
    // The text given has 18 characters, but only 14 once the spaces around it are removed, so the
    // length is judged on the trimmed text.
    EXPECT_EQ(ultima(), QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!"));
    EXPECT_TRUE(linha().startsWith(QStringLiteral("11|")));
    // a refusal of its content changes nothing and shows its status and reason
    eventoCStat_ = 501;
    // Exactly 15 characters, the shortest text accepted. It gets past the form, so this time the
    // refusal is the authority's.
    justifica(QStringLiteral("123456789012345"));
    tela->Cancelar();
    EXPECT_EQ(ultima(), QStringLiteral("Erro ao cancelar NFe! Detalhes do erro:\r\nCódigo do erro: 501\r\n"
                                       "Rejeição: Prazo de Cancelamento Superior ao Previsto na Legislação"));
    EXPECT_TRUE(linha().startsWith(QStringLiteral("11|")));
    eventoCStat_ = 135;
    falhaImpressao = true;
    prompt_->clear();
    justifica(QStringLiteral("123456789012345"));
    tela->Cancelar();
    EXPECT_TRUE(linha().startsWith(QStringLiteral("2|"))) << "recorded although the print failed";
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9 1:2:E:9"));
    // A single prompt, and it is about the printer: the cancellation itself went through and is
    // not reported as an error.
    ASSERT_EQ(prompt_->texts().size(), 1);
    EXPECT_TRUE(ultima().contains(QStringLiteral("impressora desligada"))) << ultima().toStdString();
    EXPECT_EQ(eventos, 1);

    // the cancellation printed again, found under the month it was registered in (March)
    falhaImpressao = false;
    prompt_->clear();
    tela->Imprimir();
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    // The second print of the event: the failed attempt was the first.
    EXPECT_EQ(eventos, 2);
    tela->Cancelar();
    EXPECT_EQ(ultima(), QStringLiteral("Esta nota já foi cancelada!"));
}

TEST_F(TelaNotaSaida, ARejectionIsShownWithTheAuthoritysReasonAndTheInvoiceStaysUnsent)
{
    responde(610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    tela->Enviar();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Erro ao transmitir NFe! Detalhes do erro:\r\n610")))
        << ultima().toStdString();
    // A rejection is something the clerk can correct, and it is shown with the warning icon.
    EXPECT_EQ(prompt_->calls()[0].icon, PromptIcon::Aviso);
    EXPECT_EQ(linha(), QStringLiteral("0||2026-01-20||"));
    EXPECT_EQ(danfes, 0);

    // an unsent invoice is deleted after the question; its number is not given back
    prompt_->clear();
    // The answer is queued before the action, as the question is asked inside Excluir.
    prompt_->answer(PromptAnswer::Sim);
    tela->Excluir();
    EXPECT_EQ(ultima(), QStringLiteral("Nota excluída com sucesso!"));
    EXPECT_EQ(tela->qrNotas.rowCount(), 0);
    // The counter stays at 1 after the deletion, so the next invoice takes 2 and the number 1 is
    // not used again.
    EXPECT_EQ(texto(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), QStringLiteral("1"));
}

TEST_F(TelaNotaSaida, ACorrectionLetterIsNumberedAndTheScreenFitsTheScreen)
{
    autoriza();
    tela->Enviar();
    // The answer for the memo form that CartaCorrecao opens, the same form the cancellation uses
    // for its reason.
    justifica(QStringLiteral("Corrige o endereço do destinatário"));
    prompt_->clear();
    tela->CartaCorrecao();
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texto(QStringLiteral("select carta_correcao_sequencial from nota_saida where id_nota_saida = :id"),
                    {{QStringLiteral("id"), id}}),
              QStringLiteral("1"));
    EXPECT_EQ(eventos, 1);
    // Five characters are below the minimum, and the text shown speaks of a correction where the
    // cancellation's speaks of a justification.
    justifica(QStringLiteral("curta"));
    tela->CartaCorrecao();
    EXPECT_EQ(ultima(), QStringLiteral("É necessário uma correção com  mais 15 caracteres!"));

    tela->show();
    // The frame with its borders and title bar, not only the client area, has to fit in 1024 ×
    // 768.
    EXPECT_LE(tela->frameGeometry().width(), 1024);
    EXPECT_LE(tela->frameGeometry().height(), 768);
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("NFe 4.0"));
}


TEST_F(TelaNotaSaida, TheEmailCarriesTheDanfePdfAndTheXmlAndThePdfGoesAfterwards)
{
    tela->EnviarPorEmail();
    // Checked while the invoice is still unsent: without an authorisation there is no document to
    // attach.
    EXPECT_EQ(ultima(), QStringLiteral("Essa nota não foi autorizada, não será possível o envio!"));
    autoriza();
    tela->Enviar();
    execSql(QStringLiteral("update clientes set email = 'cliente@exemplo.com.br' where cli_001 = 1"));
    // The address was set after the list was loaded, so the list is read again before the e-mail
    // is prepared.
    tela->Filtrar();
    // the DANFE of the form's own component writes the PDF
    nfe->SetDANFE(&tela->componente().QvxNFeDANFeRL1());
    QStringList anexos;
    QString pdf;
    bool pdfExistia = false;
    modal_.answerAs<TfrmEnvioEmail>([&](TfrmEnvioEmail& e) {
        EXPECT_EQ(e.edtDestinatario->text(), QStringLiteral("cliente@exemplo.com.br"));
        EXPECT_EQ(e.edtAssunto->text(), QStringLiteral("Envio de Nota fiscal Eletrônica"));
        EXPECT_TRUE(e.memMensagem->toPlainText().contains(QStringLiteral("Segue anexo o arquivo Danfe da nota fiscal  1")));
        for (int i = 0; i < e.lvAnexos->count(); ++i)
            anexos << e.lvAnexos->item(i)->text();
        if (!e.anexos().rows.isEmpty()) {
            pdf = e.anexos().rows[0].value(0).toString();
            // Has to be checked while the dialog is open, as the PDF is expected to be gone after
            // it closes.
            pdfExistia = QFile::exists(pdf);
        }
        // Closes the dialog without sending, so no e-mail leaves the test.
        e.done(QDialog::Rejected);
    });
    prompt_->clear();
    tela->EnviarPorEmail();
    // The DANFE belongs to the form's component, which TearDown destroys before the fixture's. The
    // pointer is taken back so that the fixture's component is not left with a dead one.
    nfe->SetDANFE(nullptr);
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(anexos.size(), 2) << anexos.join(QStringLiteral(", ")).toStdString();
    // The order is fixed, with the PDF first and the XML second; the path read in the dialog above
    // relies on it.
    EXPECT_TRUE(anexos[0].endsWith(QStringLiteral("-nfe.pdf"))) << anexos[0].toStdString();
    EXPECT_TRUE(anexos[1].endsWith(QStringLiteral("-nfe.xml"))) << anexos[1].toStdString();
    EXPECT_TRUE(pdfExistia) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("/tmp/"))) << pdf.toStdString();
    EXPECT_FALSE(QFile::exists(pdf)) << "the PDF is deleted once the dialog closes";
}


TEST_F(TelaNotaSaida, ATimeOutBeforeMidnightIsSettledAfterItAndTheXmlFiledUnderItsMonth)
{
    nfe->Configuracoes().WebServices().SetTimeOut(300);
    sefaz->silent();
    {
        // The first clock lives only in this block, so that the second one, after midnight, can
        // take its place.
        RelogioServidor relogio(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 58)));
        tela->Enviar();
    }
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_TRUE(ultima().startsWith(QStringLiteral("Erro ao transmitir NFe!"))) << ultima().toStdString();
    // Nothing is authorised yet; the invoice waits with its key for the next attempt.
    EXPECT_TRUE(linha().startsWith(QStringLiteral("0|")));

    // Gives the scripted authority the key and digest of the document that it received in silence,
    // before autoriza starts to answer queries with them.
    recebeu();
    sefaz->answer(500, "");
    autoriza();
    prompt_->clear();
    RelogioServidor relogio(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 30)));
    tela->Enviar();
    EXPECT_TRUE(prompt_->texts().isEmpty()) << prompt_->texts().join(QStringLiteral(" | ")).toStdString();
    const QString chave = tela->qrNotas.value(0, tela->qrNotas.columnIndex(QStringLiteral("chave_autorizacao"))).toString();
    EXPECT_EQ(linha(), QStringLiteral("11|%1|2026-01-31|2026-01-31|").arg(chave));
    EXPECT_EQ(envios(), 1) << "settled by the query, not sent again";
    EXPECT_EQ(construcoes, 1);
    // Filed under January, the month of the document's emission, although both the query and the
    // recording took place in February.
    EXPECT_TRUE(QFile::exists(ArquivoNFeAutorizada(tela->pasta_nfe, QDate(2026, 1, 31), chave)));
    tela->Imprimir();
    EXPECT_EQ(danfes, 2) << "printed after the authorisation and again from the list";
}

}  // namespace
}  // namespace qvx::test
