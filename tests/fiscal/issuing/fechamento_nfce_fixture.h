/*
 * Answers the closing's web service requests from an in-memory authority and prepares the database
 * rows and settings that such a closing reads. SetUp connects the loopback server to that
 * authority, then writes the terminal settings and the shop's rows; the sale builders add a sale
 * and return the closing structure that matches it. Every request goes through one dispatcher,
 * which reads and updates the shared record of keys, numbers and events under one mutex. The
 * counting helpers read what a closing left behind. TearDown detaches the callbacks while the
 * fixture they point to still exists.
 */
#pragma once
// A closing issued as NFC-e through GerarNFCe to a loopback authority that judges each
// document as the state's does, answers the query of a key it authorised (with the events
// registered for it) and calls a key sent again, or another key of a number it authorised, a
// duplicate (204, 539), and an event registered before a duplicate event (573); the shop
// (company, products, cash form, open cash register) and a trigger that ends the closing's
// connection inside a chosen write. The table closing and the delivery finishing share it.

// The web services' headers name a member "emit", a Qt keyword: they come first.
#include "autoridade_teste.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "fiscal/core/data_hora.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "platform/environment.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "sales/fechamento/trava_venda.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/julgamento_nfe.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"


namespace qvx::test {

using issuing::GerarNFCe;

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns the first capture group of the first match, so the pattern needs one pair of
// parentheses. No match gives an empty string, which callers cannot tell from a group that matched
// nothing.
inline std::string achado(const std::string& texto, const char* padrao)
{
    std::smatch m;
    return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : std::string();
}

// Ends the connection of the session that set qvx.morte to the table (and operation) being
// written, inside the write: the closing's statement fails there and its connection is gone.
const char* const kFimDaConexao = R"SQL(
create function teste_fim_conexao() returns trigger language plpgsql as $$
declare
  alvo text := coalesce(current_setting('qvx.morte', true), '');
  aqui text := tg_table_name || ':' || tg_op;
begin
  if tg_table_name = 'venda' then
    aqui := case when new.sit_001 = 1 then 'venda:fim' else 'venda:inicio' end;
  end if;
  if alvo <> '' and (alvo = aqui or alvo = tg_table_name) then
    perform pg_terminate_backend(pg_backend_pid());
    perform pg_sleep(10);
  end if;
  return null;
end $$;
create trigger teste_fim_conexao after update on venda for each row execute function teste_fim_conexao();
create trigger teste_fim_conexao after insert on encerravenda for each row execute function teste_fim_conexao();
create trigger teste_fim_conexao after insert on encerravendaitem for each row execute function teste_fim_conexao();
create trigger teste_fim_conexao after insert on caixaitem for each row execute function teste_fim_conexao();
create trigger teste_fim_conexao after insert or update on nfce_emissao for each row
  execute function teste_fim_conexao();
create trigger teste_fim_conexao after insert on movimentoestoque for each row execute function teste_fim_conexao();
create trigger teste_fim_conexao after update on vendaitem for each row execute function teste_fim_conexao();
)SQL";

// The authority's state is a member, so it starts empty in each test. Tests may replace the
// server's responder with a script of their own and still call the authority's dispatcher for the
// real verdict.
class FechamentoNFCe : public AutoridadeDeTeste {
protected:
    // Judges each document; a key it authorised is a duplicate when sent again, and its
    // protocol is what the query of that key answers.
    struct Autoridade {
        // Held for the whole of a request and also taken by autorizacoes, so a count never sees a
        // document whose key is stored but whose number is not. Code that reads these containers
        // from a test needs it too.
        std::mutex mutex;
        std::map<std::string, std::string> autorizadas;  // key -> digest
        // Only authorised keys are registered here, so a number whose document was rejected can
        // still be used by a later document.
        NumeracaoAutorizada numeracao;
        // The cStat given to each document, in order of arrival, duplicates and rejections
        // included. Queries and events add nothing.
        std::vector<int> respostas;
        // The last document that reached the judgement. One refused as a duplicate does not
        // replace it.
        std::string ultimaNFe;
        // the process killed right after its document was authorised: the answer never arrives
        std::atomic<pid_t> matarAposAutorizar{0};
        // The events registered for each key, as the query lists them, and the keys of the
        // event requests received; the next event refused for its content (not registered).
        struct EventoRegistrado {
            std::string tipo;
            int sequencia = 1;
            std::string nProt;
            std::string evento;  // the signed <evento> as received
        };
        // Indexing with a key creates an empty list for it, even for a key that was never
        // authorised. An entry here therefore does not prove that an event was registered; only
        // the list's contents do.
        std::map<std::string, std::vector<EventoRegistrado>> eventos;
        // Filled before the event is judged, so refused and duplicate requests count as well.
        std::vector<std::string> pedidosDeEvento;
        // Used once: the first event that passes the key and duplicate checks takes this refusal
        // and clears it, and the same event sent again is then registered.
        std::optional<Julgamento> recusaEvento;

        // Tells the service by the root element found in the body, not by the address called. A
        // body that holds none of the three gives nullopt, leaving the answer to the server. The
        // lock stays held through registraEvento, which therefore must not lock the mutex itself.
        std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
        {
            const std::string& corpo = pedido.body;
            std::lock_guard trava(mutex);
            if (corpo.find("<enviNFe") != std::string::npos) {
                const std::string chave = achado(corpo, "Id=\"NFe([0-9]{44})\"");
                const std::string digest = achado(corpo, "<DigestValue>([^<]+)</DigestValue>");
                std::string prot;
                // The duplicate check comes before the judgement: a repeated document is answered
                // from its number and key alone, and neither the stored digest nor ultimaNFe
                // changes.
                if (const std::optional<Julgamento> duplicidade = numeracao.recusa(chave)) {
                    respostas.push_back(duplicidade->cStat);
                    prot = ProtocoloNFe(chave, duplicidade->cStat, duplicidade->xMotivo, "");
                } else {
                    ultimaNFe = NFeDoLote(corpo);
                    const Julgamento j = JulgaNFe(ultimaNFe);
                    respostas.push_back(j.cStat);
                    // Key and number are stored before the process may be killed below, so a later
                    // query finds the document although its sender never got the answer.
                    if (j.autorizada()) {
                        autorizadas[chave] = digest;
                        numeracao.registra(chave);
                    }
                    // exchange reads and clears the pid in one step, so one setting kills at most
                    // once. A rejected document also uses the setting up, without a kill.
                    if (const pid_t p = matarAposAutorizar.exchange(0); p > 0 && j.autorizada()) {
                        ::kill(p, SIGKILL);
                        return std::pair{502, std::string("Bad Gateway")};
                    }
                    // The digest goes back only with an authorisation; a rejection carries an
                    // empty one.
                    prot = ProtocoloNFe(chave, j.cStat, j.xMotivo, j.autorizada() ? digest : "");
                }
                // Rejections also travel with HTTP 200, because the verdict is in the XML. Only
                // the kill above answers with an HTTP error.
                return std::pair{200, retEnviNFeSincrono(prot, false)};
            }
            if (corpo.find("<envEvento") != std::string::npos)
                return std::pair{200, registraEvento(corpo)};
            if (corpo.find("<consSitNFe") != std::string::npos) {
                const std::string chave = achado(corpo, "<chNFe>([0-9]{44})</chNFe>");
                // A rejected document was never stored, so its query gives 217 just like a key
                // that was never sent.
                if (!autorizadas.count(chave))
                    return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
                // the document with its protocol and every event registered for it; a
                // cancellation registered makes it "cancelled"
                std::string procEventos;
                bool cancelada = false;
                for (const EventoRegistrado& e : eventos[chave]) {
                    // 110111 is the event type of a cancellation. One such event is enough,
                    // whatever its place in the list; other types are listed but leave the status
                    // at 100.
                    cancelada = cancelada || e.tipo == "110111";
                    procEventos += "<procEventoNFe versao=\"1.00\">" + e.evento +
                                   retEvento(chave, e.tipo, e.sequencia, 135, "Evento registrado e vinculado a NF-e",
                                             e.nProt) +
                                   "</procEventoNFe>";
                }
                // The protocol inside stays at 100 with the original digest even after a
                // cancellation; only the outer status becomes 101.
                const std::string corpoConsulta =
                    "<chNFe>" + chave + "</chNFe>" +
                    ProtocoloNFe(chave, 100, "Autorizado o uso da NF-e", autorizadas[chave]) + procEventos;
                return std::pair{200, cancelada ? retConsSitNFe(101, "Cancelamento de NF-e homologado", corpoConsulta)
                                                : retConsSitNFe(100, "Autorizado o uso da NF-e", corpoConsulta)};
            }
            return std::nullopt;
        }

        // One event: a key it never authorised (494), a key, type and sequence registered
        // already (573, saying nothing more), the content refusal the test set, or registered.
        std::string registraEvento(const std::string& corpo)
        {
            const std::string chave = achado(corpo, "<chNFe>([0-9]{44})</chNFe>");
            const std::string tipo = achado(corpo, "<tpEvento>([0-9]{6})</tpEvento>");
            const std::string seq = achado(corpo, "<nSeqEvento>([0-9]+)</nSeqEvento>");
            // A request without a sequence counts as sequence 1, which also avoids calling stoi on
            // an empty string.
            const int sequencia = seq.empty() ? 1 : std::stoi(seq);
            pedidosDeEvento.push_back(chave);
            int cStat = 135;
            std::string motivo = "Evento registrado e vinculado a NF-e";
            std::string nProt;
            bool duplicado = false;
            for (const EventoRegistrado& e : eventos[chave])
                duplicado = duplicado || (e.tipo == tipo && e.sequencia == sequencia);
            // The order of these checks decides the answer: an unknown key wins over a duplicate,
            // and a duplicate wins over the refusal set by the test, which then stays pending for
            // the next event.
            if (!autorizadas.count(chave)) {
                cStat = 494;
                motivo = "Rejeição: Chave de Acesso inexistente";
            } else if (duplicado) {
                cStat = 573;
                motivo = "Rejeição: Duplicidade de evento";
            } else if (recusaEvento) {
                cStat = recusaEvento->cStat;
                motivo = recusaEvento->xMotivo;
                recusaEvento.reset();
            } else {
                // Counts the events of all keys, so protocols differ across documents too. The
                // first event finds 0 registered and gets 13526000000 followed by 1001, fifteen
                // digits; the second ends in 1002.
                int registrados = 0;
                for (const auto& [k, lista] : eventos)
                    registrados += static_cast<int>(lista.size());
                nProt = "13526000000" + std::to_string(1000 + registrados + 1);
                // The space after the name makes the search stop at an opening tag with
                // attributes. The 9 added below is the length of the closing tag, so the slice
                // holds the whole element and its signature as received.
                const std::size_t inicio = corpo.find("<evento ");
                const std::size_t fim = corpo.rfind("</evento>");
                const std::string evento = inicio != std::string::npos && fim != std::string::npos && fim > inicio
                                               ? corpo.substr(inicio, fim + 9 - inicio)
                                               : std::string();
                eventos[chave].push_back({tipo, sequencia, nProt, evento});
            }
            // The outer 128 says only that the batch was processed. Whether the event was
            // registered is in the inner cStat, so a refused event also arrives inside a 128.
            return respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
                                "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1"
                                "</idLote><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cOrgao>35</cOrgao>"
                                "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>" +
                                    retEvento(chave, tipo, sequencia, cStat, motivo, nProt) + "</retEnvEvento>");
        }

        // Builds the result both for the reply to an event and for the query that lists it later,
        // so the two agree. An empty nProt leaves out the protocol and the registration date
        // together, as for a refused event.
        static std::string retEvento(const std::string& chave, const std::string& tipo, int sequencia, int cStat,
                                     const std::string& motivo, const std::string& nProt)
        {
            return "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                   "<cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
                   "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>" + tipo + "</tpEvento><nSeqEvento>" +
                   std::to_string(sequencia) + "</nSeqEvento>" +
                   (nProt.empty() ? std::string()
                                  : "<dhRegEvento>2026-01-31T12:00:05-03:00</dhRegEvento><nProt>" + nProt + "</nProt>") +
                   "</infEvento></retEvento>";
        }
    };

    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses the server.
        if (IsSkipped())
            return;
        sefaz->respond([this](const TlsTestServer::Request& r) { return autoridade.responde(r); });
        terminal = std::make_unique<TempTerminal>();
        pasta = qs(pasta_.string());
        environment::setBaseFolder(pasta);
        std::filesystem::create_directories(pasta_ / "NFCe");
        test::ligaPastaSchemas(pasta_ / "NFCe" / "Schemas", pastaSchemas());
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("EDNFCEIDTOKEN", "1");
        configura("EDNFCETOKEN", kCSCTeste);
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        // Freezes the clock of the documents. The access key contains the year and month of issue,
        // here 2601, so keys do not depend on the day of the run; events are dated five seconds
        // after this time.
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
        issuing::RegistraDANFCe([] { return std::make_unique<FakeDANFe>(); });
        // The route gets a factory, so each request for an issuer builds a new GerarNFCe and
        // nothing kept in one object reaches the next.
        RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<GerarNFCe>(); });

        testConnection();
        empresasLimpas();
        // Rows go in by dependency: the city before the company that points to it, the unit before
        // the products, the user before the cash register. The company takes the CNPJ of the test
        // certificate, so issuer and signer match.
        execSql(QString::fromStdString(
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
            "  on conflict do nothing;"
            "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
            "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
            "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
            "  where emp_001 = 1;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
            "  cst_consumidor, icms, pis_codigo_saida, cof_codigo_saida) values "
            "  (1, 1, 'PIZZA CALABRESA', 1, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (2, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 40, 0, 49, 49);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
            "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'CAIXA') on conflict do nothing;"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) "
            "  select n, 1, 'MESA ' || n, n from generate_series(1, 40) n;"));
        // These globals must name the rows inserted above: company 1, user 7 and cash register 1.
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.iIDCaixa = 1;
    }

    void TearDown() override
    {
        // The cascade also drops the triggers that call the function, and "if exists" covers tests
        // that never installed it. Left in place, they would remain on the tables for later tests.
        if (!IsSkipped())
            execSql(QStringLiteral("drop function if exists teste_fim_conexao() cascade"));
        issuing::RegistraDANFCe({});
        RegistraEmissorFiscal(kRotaNfce, {});
        // The responder captured this fixture, so it is removed before the members go. The pointer
        // is tested because a skipped test may have no server.
        if (sefaz)
            sefaz->respond({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), qs(valor), settings::caminhoConfiguracaoTerminal());
    }

    // Waits for the child and folds both endings into one number: a normal exit gives its code, 0
    // or more, and a signal gives its negative, so SIGKILL returns -9.
    static int espera(pid_t pid)
    {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
    }

    // A sale of the type ("M" table, "B" counter, "D" delivery) of a soft drink of 9.00 and a
    // pizza of 80.00 paid in cash (`insere` false: the sale's rows exist). (In homologation the
    // first item's description is the authority's notice: the pizza's is the second.)
    static restaurante::FechamentoMesa vendaAberta(int id, char tipo, const QString& cpf = {}, bool insere = true)
    {
        // With `insere` false the caller answers for rows that agree with the structure below: two
        // items, a total of 89 and the same id.
        if (insere)
            execSql(QStringLiteral(
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                    "  values (%1, 1, '%2', %3, %1, %1 - 100, 89);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 2, 1, 9, 9, 4), (1, %1, 2, 1, 1, 80, 80, 4);")
                    .arg(id)
                    .arg(QLatin1Char(tipo))
                    .arg(tipo == 'B' ? 0 : 8));  // a counter sale is open in 0, a table or delivery in 8
        restaurante::FechamentoMesa f;
        f.id_venda = id;
        f.nro_venda = id;
        f.tipo_venda = QLatin1Char(tipo);
        f.id_caixa = 1;
        f.cpf = cpf;
        f.valores.valor_venda = 89;
        f.itens = {2, 89};
        f.rota = kRotaNfce;
        fechamento::ParcelasPagamentos p;
        // The payment equals the total, 9 + 80 = 89, so there is no change. The amounts paid are
        // computed from these lines, so CalculaValorPago has to come after them.
        p.insereParcela(1, QStringLiteral("Dinheiro"), 89, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        return f;
    }

    // An open table (the sale's own table) of a pizza of 80.00 and a soft drink of 9.00; the
    // fee 8.90 gives 97.90, paid with 100.00 in cash.
    static restaurante::FechamentoMesa mesaComTaxa(int id)
    {
        // The items go in the reverse order of vendaAberta, pizza first. ven_009 keeps 89 without
        // the fee, which exists only in the closing structure.
        execSql(QStringLiteral(
                    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                    "  values (%1, 1, 'M', 8, %1, %1 - 100, 89);"
                    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                    "  values (1, %1, 1, 1, 1, 80, 80, 4), (1, %1, 2, 2, 1, 9, 9, 4);")
                    .arg(id));
        restaurante::FechamentoMesa f;
        f.id_venda = id;
        f.nro_venda = id;
        f.tipo_venda = QLatin1Char('M');
        f.id_caixa = 1;
        f.valores.valor_venda = 89;
        f.valores.valor_tx = 8.90;
        f.itens = {2, 89};
        f.rota = kRotaNfce;
        fechamento::ParcelasPagamentos p;
        // 89.00 + 8.90 = 97.90, so 100.00 in cash leaves 2.10 of change. This covers a payment
        // line larger than the amount due.
        p.insereParcela(1, QStringLiteral("Dinheiro"), 100, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        return f;
    }


    int autorizacoes()
    {
        std::lock_guard trava(autoridade.mutex);
        return static_cast<int>(autoridade.autorizadas.size());
    }
    // The SQL needs a %1 where the sale's id goes, and must return one integer.
    static int conta(const char* sql, int venda) { return inteiro(QString::fromLatin1(sql).arg(venda)); }
    static int fechamentos(int v) { return conta("select count(*) from encerravenda where ven_001 = %1", v); }
    // Payment lines carry no sale id, so they are reached through the closing. The join uses the
    // company as well as the closing's number.
    static int linhasPagamento(int v)
    {
        return conta("select count(*) from encerravendaitem i join encerravenda e using (enc_001, emp_001) "
                     "where e.ven_001 = %1",
                     v);
    }
    static int linhasCaixa(int v) { return conta("select count(*) from caixaitem where id_venda = %1", v); }
    static int movimentos(int v) { return conta("select count(*) from movimentoestoque where id_venda = %1", v); }
    // Gives 1 once the sale is closed; the builders above open theirs in 0 or 8.
    static int situacao(int v) { return conta("select sit_001 from venda where ven_001 = %1", v); }

    Autoridade autoridade;
    std::unique_ptr<TempTerminal> terminal;
    QString pasta;
    PromptScope prompt;
};

}  // namespace qvx::test
