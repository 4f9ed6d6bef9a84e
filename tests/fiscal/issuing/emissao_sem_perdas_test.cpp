// No fiscal document lost or doubled when a closing is interrupted: the closing's own
// routines run in child processes (fork) on their own database connections and program
// folders, killed with SIGKILL at the moment the case names, and the interrupted closing is
// then finished by another "terminal" (another folder, another connection). The loopback tax
// authority journals what it authorised by number; the fake SAT device journals the CF-e it
// issued in a file, because each process holds its own copy of the device's library.

// The web services' headers name a member "emit", a Qt keyword: they come first.
#include "autoridade_teste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/reenvio_contingencia_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "amostras_cfe.h"
#include "fakesat/fakesat.h"
#include "platform/environment.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/contem.h"
#include "support/dados_negocio.h"
#include "support/disco_cheio.h"
#include "support/fake_danfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::test {
namespace {

using fechamento::DesfechoRetomada;
using issuing::GerarNFCe;
namespace fs = std::filesystem;

QString t(const std::string& s) { return QString::fromStdString(s); }

// Returns the first capture group of `padrao`, so the pattern needs one pair of parentheses. No
// match gives an empty string, which callers see as an absent element.
std::string primeiro(const std::string& texto, const char* padrao)
{
    std::smatch m;
    return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : std::string();
}

// The child's side: its own connection to the test database and its own program folder. It
// never returns into the test runner and never closes the parent's connection.
template <class Trabalho>
pid_t filho(const QString& pasta, Trabalho trabalho)
{
    // The parent leaves here at once with the child's pid. The lines below run in the child alone,
    // on a copy of the parent's memory: the registered emitters, the frozen clock and RecProj are
    // already there, and nothing the child changes comes back.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The exit code is the child's only answer to the test: whatever `trabalho` returns, 80 when
    // another process is finishing the sale, 81 when it is already closed, 91 for another
    // exception, printed to stderr first. `_exit` skips destructors and atexit handlers, so the
    // inherited connection is not shut down from here.
    int codigo = 90;
    try {
        // Static, so the connection outlives the try block and `_exit` never destroys it. The
        // parent never reaches this line, so a child builds a fresh one.
        static db::Connection propria;
        propria.open(testDatabaseSettings());
        // Routines that use the main connection must find the child's own. Two processes talking
        // over one inherited database socket would mix their traffic.
        db::setMainConnection(&propria);
        environment::setBaseFolder(pasta);
        codigo = trabalho();
    } catch (const fechamento::VendaEmFinalizacao&) {
        codigo = 80;
    } catch (const fechamento::VendaJaEncerrada&) {
        codigo = 81;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "filho: %s\n", e.what());
        codigo = 91;
    }
    ::_exit(codigo);
}

// A well-formed key of the company's series 1 for `numero`.
QString chaveDeTeste(int numero)
{
    // Apart from `numero` all the parts are fixed, so the same number gives the same key again.
    return t(GerarChaveAcesso(35, EncodeDateTime(2026, 1, 31, 23, 0, 0), TestPki::instance().cnpj, 1, numero, 1, 12345678, 65));
}

// Blocks until the child ends. A normal exit gives its code, 0 or more; a death by signal gives
// the negated signal number, -9 for SIGKILL, so the two cannot be confused.
int espera(pid_t pid, bool* morto = nullptr)
{
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    // WTERMSIG has a meaning only after WIFSIGNALED holds. Another signal, such as SIGSEGV, leaves
    // `morto` false, so a crash does not pass for the planned kill.
    if (morto)
        *morto = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
}

// Runs NFC-e closings against a tax authority whose state lives in the parent process. Killing a
// child therefore loses nothing of the journal, and the test compares what the authority holds
// with what the database holds. Terminals A and B are two program folders; the parent acts as
// either one by switching its base folder.
class EmissaoSemPerdas : public AutoridadeDeTeste {
protected:
    // The authority journals by number; `matar` names the process to kill with SIGKILL when
    // a document arrives, before (NaoRecebe) or after (AposAutorizar) it is authorised.
    struct Autoridade {
        enum class Morte { Nenhuma, NaoRecebe, AposAutorizar };
        std::mutex mutex;
        // Armed for one document: `envio` takes the value and puts Nenhuma back, so the recovery's
        // resend is answered normally.
        Morte morte = Morte::Nenhuma;
        // The test stores the pid without taking the mutex, while the server's handler loads it.
        std::atomic<pid_t> matar{0};
        // Makes `envio` answer with a protocol for a key that differs from the sent one in one
        // digit. Nothing is journalled meanwhile, so a later resend of the document is still new
        // to the authority.
        bool outraChave = false;
        std::map<std::string, std::string> autorizadas;  // key -> digest
        std::map<int, std::string> numeros;              // number -> key
        int envios = 0;

        // Chooses the answer by the element found in the body: a document to authorise, a query by
        // key or an event. Anything else gives nullopt and is left to the server. The mutex is
        // held for the whole request, so `envio` must not lock it again.
        std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
        {
            const std::string& corpo = pedido.body;
            std::lock_guard trava(mutex);
            if (contem(corpo, "<enviNFe"))
                return envio(corpo);
            if (contem(corpo, "<consSitNFe")) {
                // The query answers from the journal: 217 for a key never authorised, otherwise
                // 100 with a protocol that carries the digest stored when the key was authorised.
                const std::string chave = primeiro(corpo, "<chNFe>([0-9]{44})</chNFe>");
                if (!autorizadas.count(chave))
                    return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
                return std::pair{200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                                    "<chNFe>" + chave + "</chNFe>" +
                                                        ProtocoloNFe(chave, 100, "Autorizado o uso da NF-e",
                                                                  autorizadas[chave]))};
            }
            if (contem(corpo, "<envEvento")) {
                // The event is accepted for whatever key it names, and the journal stays as it
                // was. A cancelled document still counts in `autorizacoes()`.
                const std::string chave = primeiro(corpo, "<chNFe>([0-9]{44})</chNFe>");
                return std::pair{200, respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
                                                   "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                   "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) +
                                                       "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                                                       "evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento "
                                                       "Id=\"ID135260000000099\"><tpAmb>2</tpAmb><verAplic>" + kVerAplic +
                                                       "</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento "
                                                       "registrado e vinculado a NF-e</xMotivo><chNFe>" + chave +
                                                       "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                                                       "<dhRegEvento>2026-02-01T10:00:05-03:00</dhRegEvento><nProt>"
                                                       "135260000000099</nProt></infEvento></retEvento></retEnvEvento>")};
            }
            return std::nullopt;
        }

        // Called with the mutex held. The order of the checks is the authority's rule: a known key
        // is a plain duplicate (204), a known number under another key is 539 naming the first
        // key, and only a new key with a new number is authorised.
        std::pair<int, std::string> envio(const std::string& corpo)
        {
            const std::string chave = primeiro(corpo, "Id=\"NFe([0-9]{44})\"");
            const std::string digest = primeiro(corpo, "<DigestValue>([^<]+)</DigestValue>");
            const int numero = std::stoi(primeiro(corpo, "<nNF>([0-9]+)</nNF>"));
            // Read and reset in one step, before the kill, so the order cannot strike the process
            // that later recovers the sale.
            const Morte agora = std::exchange(morte, Morte::Nenhuma);
            // The process dies before anything is journalled, so for the authority the document
            // never existed. The 502 goes to a connection whose client is gone.
            if (agora == Morte::NaoRecebe) {
                ::kill(matar, SIGKILL);
                return {502, "Bad Gateway"};
            }
            ++envios;
            std::string prot;
            if (outraChave) {
                std::string outra = chave;
                // Position 40 lies in the key's numeric code, so issuer, series and number stay
                // the same. A 9 wraps to 0 and other digits go up by one, 4 to 5 for example,
                // which keeps the key at 44 digits.
                outra[40] = outra[40] == '9' ? '0' : static_cast<char>(outra[40] + 1);
                prot = ProtocoloNFe(outra, 100, "Autorizado o uso da NF-e", digest);
            } else if (autorizadas.count(chave)) {
                prot = ProtocoloNFe(chave, 204, "Rejeição: Duplicidade de NF-e", "");
            } else if (numeros.count(numero)) {
                prot = ProtocoloNFe(chave, 539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:" +
                                                 numeros[numero] + "]",
                                 "");
            } else {
                // Both maps are filled together: the first recognises a resend of the same
                // document, the second a new document that reuses a number.
                autorizadas[chave] = digest;
                numeros[numero] = chave;
                prot = ProtocoloNFe(chave, 100, "Autorizado o uso da NF-e", digest);
            }
            // The document is already in the journal when the process dies, and its reply is never
            // read. This is the state in which a careless retry would issue a second document.
            if (agora == Morte::AposAutorizar) {
                ::kill(matar, SIGKILL);
                return {502, "Bad Gateway"};
            }
            return {200, retEnviNFeSincrono(prot, false)};
        }
    };

    // The order matters: the base folder is set before the settings are written, terminal A's
    // settings are complete before they are copied to B, and the emitters and the clock are in
    // place before a test forks.
    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // The base fixture may skip the test. TearDown still runs after a skip, which is why it
        // checks `sefaz` before using it.
        if (IsSkipped())
            return;
        sefaz->respond([this](const TlsTestServer::Request& r) { return autoridade.responde(r); });
        terminal = std::make_unique<TempTerminal>();
        pastaA = t(pasta_.string());
        // Terminal B is a subfolder of A's folder, with its own CONF and NFCe, so a document file
        // kept by A is not in B's folder.
        pastaB = t((pasta_ / "terminal_b").string());
        environment::setBaseFolder(pastaA);
        fs::create_directories(pasta_ / "NFCe");
        test::ligaPastaSchemas(pasta_ / "NFCe" / "Schemas", pastaSchemas());
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("EDNFCEIDTOKEN", "1");
        configura("EDNFCETOKEN", kCSCTeste);
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        // the second terminal: the same settings in another program folder
        fs::create_directories(pasta_ / "terminal_b" / "NFCe");
        test::ligaPastaSchemas(pasta_ / "terminal_b" / "NFCe" / "Schemas", pastaSchemas());
        // Copied once, after the last setting is written. A setting added below this line would
        // reach terminal A alone.
        fs::copy(pasta_ / "CONF", pasta_ / "terminal_b" / "CONF", fs::copy_options::recursive);
        for (const char* servicos : {"QvxNFeServicos.ini"})
            if (fs::exists(pasta_ / servicos))
                fs::copy_file(pasta_ / servicos, pasta_ / "terminal_b" / servicos);
        // Frozen, and inherited by the children, so the first attempt and its recovery on another
        // terminal see the same instant.
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 23, 59, 59); });
        issuing::RegistraDANFCe([] { return std::make_unique<FakeDANFe>(); });
        RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<GerarNFCe>(); });
        RegistraEmissorFiscal(kRotaSat, [] { return std::make_unique<issuing::GerarCFe>(); });

        testConnection();
        empresasLimpas();
        // The ids are the ones the rest of the fixture counts on: company 1, products 1 to 4,
        // payment method 1, user 7 and cash session 1. `on conflict do nothing` lets the city and
        // the user be there already.
        execSql(QString::fromStdString(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
            "', emp_005 = '111111111111', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
            "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
            "  where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
            "  cst_consumidor, icms, pis_codigo_saida, cof_codigo_saida) values "
            "  (1, 1, 'X-BURGUER', 1, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (2, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 40, 0, 49, 49),"
            "  (3, 1, 'BATATA', 1, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (4, 1, 'SUCO', 1, '22021000', '5102', 0, 40, 0, 49, 49);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
            "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'CAIXA') on conflict do nothing;"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        // These process-wide values must name the rows inserted above. Children receive them with
        // the copied memory.
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.iIDCaixa = 1;
    }

    void TearDown() override
    {
        // A pid stays in `vivos` only while `interrompe` waits for it, so whatever is left here
        // belongs to a wait that did not finish.
        for (const pid_t p : vivos)
            ::kill(p, SIGKILL);
        issuing::RegistraDANFCe({});
        RegistraEmissorFiscal(kRotaNfce, {});
        RegistraEmissorFiscal(kRotaSat, {});
        // The handler captures this fixture, so it is taken off the server before the fixture is
        // destroyed.
        if (sefaz)
            sefaz->respond({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), t(valor), settings::caminhoConfiguracaoTerminal());
    }

    // An open sale of two items (2 x 12.50, 1 x 6.00) whose closing was written for `rota`
    // (its payment and cash line included), as GravaFechamento leaves it before the document.
    void vendaFechadaAte(int id, const QString& rota, int item1 = 1, int item2 = 2)
    {
        // The text has no %2. QString::arg fills the lowest marker still left, so `id` goes to %1,
        // `item1` to %3 and `item2` to %4. The two line totals, 25 and 6, add up to the sale's 31.
        execSql(QStringLiteral(
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (%1, 1, 'P', 0, 31);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
                    "  (1, %1, 1, %3, 2, 12.5, 25, 4), (1, %1, 2, %4, 1, 6, 6, 4);")
                    .arg(id)
                    .arg(item1)
                    .arg(item2));
        // The value and the single cash payment must both match the sale's 31. The rows are
        // written through the parent's connection before a child is forked, because the child
        // reads them through another one.
        fechamento::DadosFechamento d;
        d.id_venda = id;
        d.nro_venda = id;
        d.id_caixa = 1;
        d.rota = rota;
        d.valor_venda = 31;
        d.linhas[0].id_formapgto = 1;
        d.linhas[0].valor = 31;
        d.linhas[0].dinheiro = true;
        fechamento::GravaFechamento(d);
    }

    // The closing's road after its rows: the document, then the postings.
    static int emiteEConclui(int venda)
    {
        // Runs in the child. The postings come strictly after a successful authorisation, so a
        // process killed inside Autorizar leaves the document pending and the postings undone. A
        // refusal exits with 70, which cannot be mistaken for success.
        std::unique_ptr<EmissorFiscal> e = CriaEmissorFiscal(kRotaNfce);
        if (!e->Autorizar(venda, 1, false))
            return 70;
        fechamento::ConcluiFechamento(venda, 31, 0, 0);
        return 0;
    }

    // The next closing's recovery, as a terminal runs it; its outcome as the exit code.
    static int retoma(int venda)
    {
        // The callback authorises the same sale again with the emitter the recovery hands over.
        // The outcome is returned as an int so that the routine serves both directly in the parent
        // and as a child's exit code; there an exception becomes 80, 81 or 91 instead.
        const auto r = fechamento::retomaFechamentoPendente(
            venda, [venda](EmissorFiscal& e, const QString&) { return e.Autorizar(venda, 1, false); });
        return static_cast<int>(r.desfecho);
    }

    // A closing killed as `morte` says, on terminal A.
    void interrompe(int venda, Autoridade::Morte morte)
    {
        {
            // Armed before the fork, so the child's document cannot arrive ahead of the order. The
            // inner scope frees the mutex before the wait below; held any longer, the handler
            // would block in `responde` and the child would never be killed.
            std::lock_guard trava(autoridade.mutex);
            autoridade.morte = morte;
        }
        const pid_t p = filho(pastaA, [venda] { return emiteEConclui(venda); });
        autoridade.matar = p;
        // Listed while it runs, so that TearDown can kill it if the wait is cut short.
        vivos.push_back(p);
        bool morto = false;
        espera(p, &morto);
        vivos.pop_back();
        ++mortes;
        // A child that ended by itself, authorised or refused, never reached the interruption, and
        // the checks that follow would prove nothing.
        ASSERT_TRUE(morto) << "the closing was to be killed";
        // The recovery starts from this pending record, so it must have outlived the process that
        // wrote it.
        ASSERT_EQ(fechamento::FechamentoPendenteDaVenda(venda).has_value(), true);
    }

    int inteiroSql(const QString& sql) { return inteiro(sql); }
    // A sale without a key reads as an empty string, whether the column is null or blank. The
    // tests compare it with `chaveDoRegistro`: the sale and the emission record must end with the
    // same key.
    QString chaveDa(int id) { return texto(QStringLiteral("select coalesce(ven_038, '') from venda where ven_001 = %1").arg(id)); }
    QString chaveDoRegistro(int id) { return texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(id)); }
    // Takes the mutex because the server's handler may be changing the map. It counts keys over
    // the whole test, so a test with several sales compares it with an earlier reading.
    int autorizacoes()
    {
        std::lock_guard trava(autoridade.mutex);
        return static_cast<int>(autoridade.autorizadas.size());
    }
    int movimentos(int venda) { return inteiro(QStringLiteral("select count(*) from movimentoestoque where id_venda = %1").arg(venda)); }
    int linhasCaixa(int venda) { return inteiro(QStringLiteral("select count(*) from caixaitem where id_venda = %1").arg(venda)); }
    bool fechada(int venda) { return inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)) == 1; }

    Autoridade autoridade;
    std::unique_ptr<TempTerminal> terminal;
    QString pastaA, pastaB;
    std::vector<pid_t> vivos;
    int mortes = 0;
    PromptScope prompt;
};

// Each case: how the first closing dies, then terminal B finishes it.
TEST_F(EmissaoSemPerdas, AnInterruptedNFCeIsFinishedOnAnotherTerminalWithOneAuthorisationAndCanBeCancelledThere)
{
    struct Caso {
        const char* nome;
        Autoridade::Morte morte;
    };
    // The two deaths look the same from the terminal: an attempt recorded and no reply. The
    // recovery has to tell them apart by asking the authority.
    const Caso casos[] = {{"killed after the authority authorised", Autoridade::Morte::AposAutorizar},
                          {"killed before the authority received it", Autoridade::Morte::NaoRecebe}};
    int venda = 20;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++venda;
        vendaFechadaAte(venda, kRotaNfce);
        // The journal keeps the previous case's key, so the check below is on the difference.
        const int antes = autorizacoes();
        interrompe(venda, caso.morte);
        EXPECT_EQ(GerarNFCe().Estado(venda, 1), EstadoEmissao::Pendente);

        // From here the parent itself plays terminal B, on its own connection and without the
        // files in A's folder.
        environment::setBaseFolder(pastaB);
        EXPECT_EQ(retoma(venda), static_cast<int>(DesfechoRetomada::Concluida));
        // The same total for both cases, reached differently: after AposAutorizar the dead process
        // had already added the key and the recovery must add none; after NaoRecebe the recovery
        // adds it.
        EXPECT_EQ(autorizacoes(), antes + 1) << "one authorisation";
        const QString chave = chaveDa(venda);
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(chaveDoRegistro(venda), chave);
        EXPECT_TRUE(fechada(venda));
        // Two stock movements, one for each item line, and one cash line for the single payment.
        // Higher counts would mean that the recovery posted again.
        EXPECT_EQ(movimentos(venda), 2);
        EXPECT_EQ(linhasCaixa(venda), 1);
        // The cancellation is asked on B too, which shows that the terminal that finished the sale
        // holds what it needs to cancel a document started elsewhere.
        GerarNFCe cancela;
        EXPECT_TRUE(cancela.Cancelar(venda, 1, QStringLiteral("Cliente desistiu da compra")))
            << cancela.mensagem.toStdString();
        // The next case writes its sale and reads its state as terminal A.
        environment::setBaseFolder(pastaA);
    }
    std::printf("[ mortes ] %d processos mortos, %d execuções\n", mortes, 2);
}

TEST_F(EmissaoSemPerdas, APendingAttemptTheAuthorityDoesNotKnowIsDroppedAfterTheQueryAndItsNumberUsedAgain)
{
    vendaFechadaAte(30, kRotaNfce);
    // the attempt recorded, its document never kept (the process died before it): nothing sent
    const auto r = issuing::RegistraTentativa(testConnection(), 30, 1, 1, false, [](int numero) {
        // RegistraTentativa passes in the number it took for the attempt, and the key has to be
        // built from that number.
        return issuing::DocumentoNumerado{chaveDeTeste(numero), QDateTime(QDate(2026, 1, 31), QTime(23, 0))};
    });
    environment::setBaseFolder(pastaB);
    // The authority answers 217 for the recorded key, which proves that the attempt was never
    // authorised. That makes it possible to drop it and issue a new document.
    EXPECT_EQ(retoma(30), static_cast<int>(DesfechoRetomada::Concluida));
    EXPECT_EQ(autorizacoes(), 1);
    // The number goes to the new document, leaving no gap in the series, while the key is a new
    // one.
    EXPECT_EQ(inteiro("select numero_cupom from venda where ven_001 = 30"), r.numero);
    EXPECT_NE(chaveDa(30), r.chave);
    EXPECT_EQ(chaveDoRegistro(30), chaveDa(30));

    // an attempt without its document that the query cannot settle is kept
    vendaFechadaAte(31, kRotaNfce);
    const auto segunda = issuing::RegistraTentativa(testConnection(), 31, 1, 1, false, [](int numero) {
        return issuing::DocumentoNumerado{chaveDeTeste(numero), QDateTime(QDate(2026, 1, 31), QTime(23, 0))};
    });
    {
        std::lock_guard trava(autoridade.mutex);
        // Now the authority knows the key, with a digest that belongs to no real document. The
        // query says authorised, yet no terminal has the document to go with it.
        autoridade.autorizadas[segunda.chave.toStdString()] = "x";
    }
    // Neither outcome may be assumed: dropping the attempt could issue a second document, and
    // concluding would close a sale without its own. The attempt stays pending and the sale open.
    EXPECT_EQ(retoma(31), static_cast<int>(DesfechoRetomada::Mantida));
    EXPECT_EQ(GerarNFCe().Estado(31, 1), EstadoEmissao::Pendente);
    EXPECT_FALSE(fechada(31));
}

TEST_F(EmissaoSemPerdas, TwoProcessesFinishingOneInterruptedClosingPostItOnceWithOneDocument)
{
    int venda = 40;
    int execucoes = 0;
    // Sales 41 and 42: first both processes share one program folder, then they have one each, so
    // the exclusion may not depend on a common folder.
    for (const bool duasPastas : {false, true}) {
        SCOPED_TRACE(duasPastas ? "two folders" : "one folder");
        ++venda;
        vendaFechadaAte(venda, kRotaNfce);
        interrompe(venda, Autoridade::Morte::AposAutorizar);
        // Both children are started before either is waited for, so they can overlap. Nothing
        // fixes which comes first, and the checks below accept either order.
        const pid_t a = filho(pastaB, [venda] { return retoma(venda); });
        const pid_t b = filho(duasPastas ? pastaA : pastaB, [venda] { return retoma(venda); });
        const int ra = espera(a);
        const int rb = espera(b);
        execucoes += 2;
        const int concluida = static_cast<int>(DesfechoRetomada::Concluida);
        // The comparisons add up as 0 or 1 each, so exactly one process may report that it
        // concluded the closing.
        EXPECT_EQ((ra == concluida) + (rb == concluida), 1) << ra << " " << rb;
        // The loser has two valid endings: it came after the winner and found nothing pending, or
        // it met the sale while it was being finished and left with 80. Codes such as 81 or 91
        // fail here.
        for (const int r : {ra, rb})
            EXPECT_TRUE(r == concluida || r == static_cast<int>(DesfechoRetomada::SemPendencia) || r == 80) << r;
        EXPECT_TRUE(fechada(venda));
        EXPECT_EQ(movimentos(venda), 2) << "stock posted once";
        EXPECT_EQ(linhasCaixa(venda), 1) << "cash posted once";
        EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nfce_emissao where id_venda = %1").arg(venda)), 1);
        EXPECT_EQ(chaveDoRegistro(venda), chaveDa(venda));
    }
    // One authorisation for each of the two sales, both made by the closings that were killed. The
    // four recoveries added none.
    EXPECT_EQ(autorizacoes(), 2);
    std::printf("[ mortes ] %d processos mortos, %d execuções concorrentes\n", mortes, execucoes);
}

TEST_F(EmissaoSemPerdas, AReplyAuthorisingAnotherKeyIsRefusedNamingBothAndTheAttemptStaysPending)
{
    vendaFechadaAte(50, kRotaNfce);
    autoridade.outraChave = true;
    GerarNFCe gerador;
    std::string erro;
    // Run in the parent so that the message can be read. If nothing is thrown, `erro` stays empty
    // and the text checks below fail.
    try {
        gerador.Autorizar(50, 1, false);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    // The key is read from the emission record, because the sale itself must not have received
    // one.
    const std::string chave = chaveDoRegistro(50).toStdString();
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_TRUE(contem(erro, "A resposta da SEFAZ trata da chave ")) << erro;
    EXPECT_TRUE(contem(erro, "e não da chave enviada " + chave)) << erro;
    EXPECT_FALSE(contem(erro, "Autorizado o uso")) << erro;
    EXPECT_EQ(gerador.Estado(50, 1), EstadoEmissao::Pendente);
    EXPECT_EQ(chaveDa(50), QString());

    // the next closing resends the same document and it is settled
    autoridade.outraChave = false;
    // The authority journalled nothing while it answered for the other key, so the resend is
    // authorised as new. The equal key below shows that the recorded document was sent again, not
    // a new one built.
    EXPECT_EQ(retoma(50), static_cast<int>(DesfechoRetomada::Concluida));
    EXPECT_EQ(chaveDa(50).toStdString(), chave);
}

TEST_F(EmissaoSemPerdas, SixConnectionsClosingSalesOverTheSameFourProductsCloseEachOnceWithoutAnError)
{
    execSql(QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'LOJA') "
                           "  on conflict do nothing;"
                           "update materiais set id_setor = 1 where emp_001 = 1;"));
    constexpr int kRodadas = 4;
    constexpr int kTerminais = 6;
    int venda = 100;
    int execucoes = 0;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        // every terminal's sale holds all four products, in an order of its own
        std::vector<int> vendas;
        for (int i = 0; i < kTerminais; ++i) {
            ++venda;
            // The non-fiscal route leaves just the postings to compete. With the lines added
            // below, terminal 0 sells products 1, 4, 2, 3 and terminal 2 sells 3, 2, 4, 1, so
            // simultaneous closings reach the same stock in opposite orders, the classic way into
            // a deadlock.
            vendaFechadaAte(venda, kRotaNaoFiscal, 1 + (i % 4), 4 - (i % 4));
            execSql(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                   "  sit_001) values (1, %1, 3, %2, 1, 1, 1, 4), (1, %1, 4, %3, 1, 1, 1, 4);")
                        .arg(venda)
                        .arg(1 + ((i + 1) % 4))
                        .arg(1 + ((i + 2) % 4)));
            vendas.push_back(venda);
        }
        // The pipe is a starting gate and carries no data. A read on it blocks while some process
        // still holds the write end open, and returns end of file to all the readers once the last
        // one is closed.
        int pronto[2];
        ASSERT_EQ(::pipe(pronto), 0);
        std::vector<pid_t> filhos;
        for (const int v : vendas)
            filhos.push_back(filho(pastaA, [v, &pronto] {
                // The child closes its own copy of the write end first; otherwise its read would
                // wait for itself. `filho` has opened the database connection by now, so the time
                // to connect does not spread the starts.
                char c;
                ::close(pronto[1]);
                (void)::read(pronto[0], &c, 1);  // all start together
                fechamento::ConcluiFechamento(v, 31, 0, 0);
                return 0;
            }));
        ::close(pronto[0]);
        ::close(pronto[1]);
        // A zero means that ConcluiFechamento returned normally. A deadlock or lock error thrown
        // by the database would arrive as 91.
        for (const pid_t p : filhos) {
            EXPECT_EQ(espera(p), 0) << "a closing met an error";
            ++execucoes;
        }
        for (const int v : vendas) {
            EXPECT_TRUE(fechada(v));
            EXPECT_EQ(movimentos(v), 4);
        }
    }
    // 4 rounds of 6 sales with 4 lines make 96 movements over the whole table, so a posting under
    // a wrong sale would show as well.
    EXPECT_EQ(inteiro("select count(*) from movimentoestoque"), kRodadas * kTerminais * 4);
    std::printf("[ concorrência ] %d fechamentos em %d rodadas de %d conexões\n", execucoes, kRodadas, kTerminais);
}

TEST_F(EmissaoSemPerdas, TheResendLogOfAFullDiskIsShownAndTwoResendsInAMinuteKeepBothLogs)
{
    vendaFechadaAte(60, kRotaNfce);
    environment::setClock([] { return QDateTime(QDate(2026, 2, 1), QTime(9, 5, 7)); });
    const QString chave = chaveDeTeste(60);
    // The key is made up and no document was kept under it, so the resend of sale 60 fails and
    // there is an error line to log.
    const QVector<VendaContingencia> lista{{60, false, chave, 3}};
    // The texts shown to the user are joined and thrown, which brings them out of the full-disk
    // helper as the message it returns.
    const std::string mensagem = mensagemComDiscoCheio([&] {
        prompt->clear();
        issuing::EnviaNFCeContingencia(lista);
        throw std::runtime_error(prompt->texts().join(QLatin1Char('|')).toStdString());
    });
    EXPECT_TRUE(contem(mensagem, "Não foi possível gravar o arquivo de log da transmissão das NFCe's")) << mensagem;
    // With the log file lost, the sale, its key and the error must still reach the user on the
    // screen. The offer to open the file makes no sense then and must be absent.
    EXPECT_TRUE(contem(mensagem, "Venda 60, Chave " + chave.toStdString() + " . Erro : ")) << mensagem;
    EXPECT_FALSE(contem(mensagem, "Gostaria de abrir o arquivo")) << mensagem;

    // Answers the question about opening the log. A second answer is queued before the second
    // resend.
    prompt->answer(PromptAnswer::Nao);
    issuing::EnviaNFCeContingencia(lista);
    // Same minute, 34 seconds later: a log name built only to the minute would make the second
    // file overwrite the first.
    environment::setClock([] { return QDateTime(QDate(2026, 2, 1), QTime(9, 5, 41)); });
    prompt->answer(PromptAnswer::Nao);
    issuing::EnviaNFCeContingencia(lista);
    environment::resetClock();
    const QStringList logs = QDir(pastaA + QStringLiteral("/NFCe/NFCeContingencia"))
                                 .entryList({QStringLiteral("log_transmissao*.txt")}, QDir::Files, QDir::Name);
    EXPECT_EQ(logs, (QStringList{QStringLiteral("log_transmissao01_02_2026_09_05_07.txt"),
                                 QStringLiteral("log_transmissao01_02_2026_09_05_41.txt")}));
}

// The CF-e: the device's library is faked per process, so what it issued is journalled in a
// file that both processes read; the session query answers from it.
class CFeSemPerdas : public ::testing::Test {
protected:
    // The settings are saved before the module is started and reads them, and the fake device's
    // answers are set before a test forks, so children start with the same answers.
    void SetUp() override
    {
        diario = terminal_.path(QStringLiteral("diario_sat.txt")).toStdString();
        environment::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(14, 30)); });
        {
            // The block ends the store's life before the module reads the same settings file.
            settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
            store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(CaminhoFakeSat()));
            store.setText(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"));
            store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(kSignAC));
            store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
            store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
            store.setNumber(QStringLiteral("CXMODOIMPCAIXA"), 0);
            store.save();
        }
        const_sat::iniciarModulo();
        const_sat::lerDadosConfig();
        // The serial number is held for the whole process, so a value left by an earlier test is
        // cleared.
        const_sat::NUM_SERIE_EQUIP.clear();
        issuing::InstalaExtratosCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });
        // no printer: the extract goes to a page report nobody reads
        fake_.Gerar("ConsultarStatusOperacional", [](const std::string&) { return StatusOperacionalSat(); });
        // The handlers capture the path by value and do not depend on the fixture's member.
        const std::string arquivo = diario;
        fake_.Gerar("EnviarDadosVenda", [arquivo](const std::string& c) { return emite(arquivo, c); });
        fake_.Gerar("ConsultarNumeroSessao", [arquivo](const std::string& c) -> std::string {
            // The session asked for is the text after the call's last bar. Searching for it
            // together with the bar that follows keeps session 12 from matching a line of session
            // 123.
            const std::string sessao = c.substr(c.rfind('|') + 1);
            std::ifstream entrada(arquivo);
            for (std::string linha; std::getline(entrada, linha);)
                if (linha.starts_with(sessao + "|"))
                    return linha;
            // An unknown session is how the device says it never got the sale, which lets the
            // recovery send it.
            return std::string("{sessao}|11003|Sessão não existe||");
        });
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "update empresas set emp_004 = '08.723.218/0001-86', emp_005 = '562.377.111.111', emp_006 = '123', "
            "  crt_codigo = 3 where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
            "  icms, redbasecalcicms, redbasecalcst, pis_codigo_saida, pis, cof_codigo_saida, cofins) values"
            "  (1, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 20, 18, 33.33, 5, 1, 1.65, 1, 7.6);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
            "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'CAIXA') on conflict do nothing;"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.iIDCaixa = 1;
        RegistraEmissorFiscal(kRotaSat, [] { return std::make_unique<issuing::GerarCFe>(); });
    }
    void TearDown() override
    {
        RegistraEmissorFiscal(kRotaSat, {});
        issuing::InstalaExtratosCFe({});
        environment::resetClock();
    }

    void venda(int id)
    {
        // One item of 8, paid in cash with 8. As in the NFC-e fixture, the rows stop just before
        // the document.
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (%1, 1, 'P', 0, 8);"
                               "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                               "  values (1, %1, 1, 1, 1, 8, 8, 4);")
                    .arg(id));
        fechamento::DadosFechamento d;
        d.id_venda = id;
        d.nro_venda = id;
        d.id_caixa = 1;
        d.rota = kRotaSat;
        d.valor_venda = 8;
        d.linhas[0].id_formapgto = 1;
        d.linhas[0].valor = 8;
        d.linhas[0].dinheiro = true;
        fechamento::GravaFechamento(d);
    }
    // The device issues the CF-e of the call and journals its answer under the call's session.
    static std::string emite(const std::string& arquivo, const std::string& chamada)
    {
        // The ready-made reply begins with the marker {sessao}. It is replaced by the call's
        // second field, the text between its first two bars, because the journal needs the real
        // session number for the later query to find the line.
        std::string resposta = VendaCompletadaPeloSat(chamada, RTRegimeNormal);
        const std::size_t inicio = chamada.find('|') + 1;
        resposta.replace(0, std::string("{sessao}").size(), chamada.substr(inicio, chamada.find('|', inicio) - inicio));
        // The temporary stream is flushed and closed at the end of this statement. The line is
        // thus in the file before a caller kills its own process, which would throw away buffered
        // text.
        std::ofstream(arquivo, std::ios::app) << resposta << '\n';
        return resposta;
    }

    // Counts the non-empty lines, one for each CF-e issued by any process. Before the first one
    // the file does not exist and the count is 0.
    int emitidos() const
    {
        std::ifstream entrada(diario);
        int n = 0;
        for (std::string linha; std::getline(entrada, linha);)
            n += !linha.empty();
        return n;
    }

    TempTerminal terminal_;
    PromptScope prompt_;
    FakeSat fake_;
    std::string diario;
};

TEST_F(CFeSemPerdas, AKilledClosingTakesTheDevicesCFeOrSendsOnceWhenTheDeviceNeverGotIt)
{
    struct Caso {
        const char* nome;
        bool dispositivoRecebeu;
    };
    int id = 70;
    int mortes = 0;
    // Sales 71 and 72. Both leave a pending attempt; they differ in whether the journal has a line
    // for its session.
    for (const Caso caso : {Caso{"killed after the device answered", true}, Caso{"killed before the device got it", false}}) {
        SCOPED_TRACE(caso.nome);
        ++id;
        venda(id);
        const int antes = emitidos();
        const std::string arquivo = diario;
        const bool recebeu = caso.dispositivoRecebeu;
        // The child works in the parent's folder: here the same terminal recovers after a restart.
        const pid_t p = filho(terminal_.path(QString()), [this, id, arquivo, recebeu] {
            // Replaces the handler in the child's copy of the library alone. The parent keeps the
            // one from SetUp, which answers the recovery.
            fake_.Gerar("EnviarDadosVenda", [arquivo, recebeu](const std::string& c) {
                // The journal is written before the kill, as a device that issued the CF-e just
                // before the program died. The return below is there for the compiler.
                if (recebeu)
                    emite(arquivo, c);
                ::kill(::getpid(), SIGKILL);
                return std::string();
            });
            issuing::GerarCFe().Autorizar(id, 1);
            return 0;
        });
        bool morto = false;
        espera(p, &morto);
        ASSERT_TRUE(morto);
        ++mortes;
        EXPECT_EQ(issuing::GerarCFe().Estado(id, 1), EstadoEmissao::Pendente);

        // In the first case the session query finds the journalled line and its CF-e is taken; in
        // the second it gets 11003 and the sale is sent for the first time.
        const auto r = fechamento::retomaFechamentoPendente(
            id, [id](EmissorFiscal& e, const QString&) { return e.Autorizar(id, 1, false); });
        EXPECT_EQ(r.desfecho, DesfechoRetomada::Concluida);
        // One more line in both cases, written by the child in the first and by the recovery in
        // the second.
        EXPECT_EQ(emitidos(), antes + 1) << "one CF-e at the device";
        EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(id)).size(), 44);
        EXPECT_EQ(inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(id)), 1);
        EXPECT_EQ(issuing::GerarCFe().Estado(id, 1), EstadoEmissao::Autorizada);
    }
    std::printf("[ mortes ] %d processos mortos, %d execuções\n", mortes, 2);
}

}  // namespace
}  // namespace qvx::test
