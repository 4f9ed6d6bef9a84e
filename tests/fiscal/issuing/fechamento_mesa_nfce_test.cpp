// A table's closing issued as NFC-e through GerarNFCe to a loopback authority that judges
// each document as the state's does: the document with its payment and change; the closing's
// connection ended by the server at each of its writes, in a child process, and the sale then
// closed by the next closing with one authorisation or nothing of the attempt left; and two
// processes confirming one table at once, which close it once.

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
#include "restaurant/gravacao_fechamento_mesa.h"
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

namespace qvx::test {
namespace {

using issuing::GerarNFCe;
using restaurante::DesfechoFechamentoMesa;

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string achado(const std::string& texto, const char* padrao)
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

class FechamentoMesaNFCe : public AutoridadeDeTeste {
protected:
    // Judges each document; a key it authorised is a duplicate when sent again, and its
    // protocol is what the query of that key answers.
    struct Autoridade {
        std::mutex mutex;
        std::map<std::string, std::string> autorizadas;  // key -> digest
        std::vector<int> respostas;
        std::string ultimaNFe;
        // the process killed right after its document was authorised: the answer never arrives
        std::atomic<pid_t> matarAposAutorizar{0};

        static std::string protocolo(const std::string& chave, int cStat, const std::string& motivo,
                                     const std::string& digest)
        {
            return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>" + std::string(kVerAplic) +
                   "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + kRecebimento + "</dhRecbto>" +
                   (cStat == 100 ? "<nProt>135260000000001</nProt>" : "") +
                   (digest.empty() ? "" : "<digVal>" + digest + "</digVal>") + "<cStat>" + std::to_string(cStat) +
                   "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
        }

        std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido)
        {
            const std::string& corpo = pedido.body;
            std::lock_guard trava(mutex);
            if (corpo.find("<enviNFe") != std::string::npos) {
                const std::string chave = achado(corpo, "Id=\"NFe([0-9]{44})\"");
                const std::string digest = achado(corpo, "<DigestValue>([^<]+)</DigestValue>");
                std::string prot;
                if (autorizadas.count(chave)) {
                    respostas.push_back(204);
                    prot = protocolo(chave, 204, "Rejeição: Duplicidade de NF-e", "");
                } else {
                    ultimaNFe = NFeDoLote(corpo);
                    const Julgamento j = JulgaNFe(ultimaNFe);
                    respostas.push_back(j.cStat);
                    if (j.autorizada())
                        autorizadas[chave] = digest;
                    if (const pid_t p = matarAposAutorizar.exchange(0); p > 0 && j.autorizada()) {
                        ::kill(p, SIGKILL);
                        return std::pair{502, std::string("Bad Gateway")};
                    }
                    prot = protocolo(chave, j.cStat, j.xMotivo, j.autorizada() ? digest : "");
                }
                return std::pair{200, retEnviNFeSincrono(prot, false)};
            }
            if (corpo.find("<consSitNFe") != std::string::npos) {
                const std::string chave = achado(corpo, "<chNFe>([0-9]{44})</chNFe>");
                if (!autorizadas.count(chave))
                    return std::pair{200, retConsSitNFe(217, "Rejeição: NF-e não consta na base de dados da SEFAZ")};
                return std::pair{200, retConsSitNFe(100, "Autorizado o uso da NF-e",
                                                    "<chNFe>" + chave + "</chNFe>" +
                                                        protocolo(chave, 100, "Autorizado o uso da NF-e",
                                                                  autorizadas[chave]))};
            }
            return std::nullopt;
        }
    };

    void SetUp() override
    {
        AutoridadeDeTeste::SetUp();
        if (IsSkipped())
            return;
        sefaz->respond([this](const TlsTestServer::Request& r) { return autoridade.responde(r); });
        terminal = std::make_unique<TempTerminal>();
        pasta = qs(pasta_.string());
        environment::setBaseFolder(pasta);
        std::filesystem::create_directories(pasta_ / "NFCe");
        std::filesystem::create_directory_symlink(pastaSchemas(), pasta_ / "NFCe" / "Schemas");
        const TestPki& pki = TestPki::instance();
        configura("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        configura("EDNFCESENHACERTIFICADO", pki.senha);
        configura("CBNFCEUF", "SP");
        configura("EDNFCEIDTOKEN", "1");
        configura("EDNFCETOKEN", kCSCTeste);
        configura("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, settings::caminhoConfiguracaoTerminal());
        RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
        issuing::RegistraDANFCe([] { return std::make_unique<FakeDANFe>(); });
        RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<GerarNFCe>(); });

        testConnection();
        empresasLimpas();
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
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.iIDCaixa = 1;
    }

    void TearDown() override
    {
        if (!IsSkipped())
            execSql(QStringLiteral("drop function if exists teste_fim_conexao() cascade"));
        issuing::RegistraDANFCe({});
        RegistraEmissorFiscal(kRotaNfce, {});
        if (sefaz)
            sefaz->respond({});
        terminal.reset();
        AutoridadeDeTeste::TearDown();
    }

    static void configura(const char* chave, const std::string& valor)
    {
        GravaStringConfig(QLatin1String(chave), qs(valor), settings::caminhoConfiguracaoTerminal());
    }

    // An open table (the sale's own table) of a pizza of 80.00 and a soft drink of 9.00; the
    // fee 8.90 gives 97.90, paid with 100.00 in cash.
    static restaurante::FechamentoMesa mesaAberta(int id)
    {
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
        p.insereParcela(1, QStringLiteral("Dinheiro"), 100, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        return f;
    }

    static restaurante::ResultadoFechamentoMesa fecha(const restaurante::FechamentoMesa& f)
    {
        return restaurante::GravaFechamentoMesa(f, [id = f.id_venda](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, id, false, false);
        });
    }

    // The closing in a child process on its own connection (with qvx.morte set to `morte`):
    // 0 closed, 2 an earlier closing finished, 3 not closed, 81 closed elsewhere, 80 busy
    // elsewhere, 91 a database failure (the connection ended).
    pid_t fechaEmOutroProcesso(const restaurante::FechamentoMesa& f, const QString& morte = {})
    {
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        int codigo = 90;
        try {
            static db::Connection propria;
            propria.open(testDatabaseSettings());
            db::setMainConnection(&propria);
            if (!morte.isEmpty())
                propria.exec(QStringLiteral("select set_config('qvx.morte', :alvo, false)"),
                             {{QStringLiteral("alvo"), morte}});
            const auto r = fecha(f);
            codigo = r.desfecho == DesfechoFechamentoMesa::Encerrada        ? 0
                     : r.desfecho == DesfechoFechamentoMesa::EncerradaAntes ? 2
                                                                            : 3;
        } catch (const fechamento::VendaEmFinalizacao&) {
            codigo = 80;
        } catch (const fechamento::VendaJaEncerrada&) {
            codigo = 81;
        } catch (const std::exception&) {
            codigo = 91;
        }
        ::_exit(codigo);
    }

    static int espera(pid_t pid)
    {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
    }

    int autorizacoes()
    {
        std::lock_guard trava(autoridade.mutex);
        return static_cast<int>(autoridade.autorizadas.size());
    }
    static int conta(const char* sql, int venda) { return inteiro(QString::fromLatin1(sql).arg(venda)); }
    static int fechamentos(int v) { return conta("select count(*) from encerravenda where ven_001 = %1", v); }
    static int linhasPagamento(int v)
    {
        return conta("select count(*) from encerravendaitem i join encerravenda e using (enc_001, emp_001) "
                     "where e.ven_001 = %1",
                     v);
    }
    static int linhasCaixa(int v) { return conta("select count(*) from caixaitem where id_venda = %1", v); }
    static int movimentos(int v) { return conta("select count(*) from movimentoestoque where id_venda = %1", v); }
    static int situacao(int v) { return conta("select sit_001 from venda where ven_001 = %1", v); }

    Autoridade autoridade;
    std::unique_ptr<TempTerminal> terminal;
    QString pasta;
    PromptScope prompt;
};

TEST_F(FechamentoMesaNFCe, ATableIsAuthorisedWithTheCashReceivedAndTheChange)
{
    const restaurante::FechamentoMesa f = mesaAberta(101);
    const auto r = fecha(f);
    ASSERT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << prompt->texts().join(" | ").toStdString();
    ASSERT_EQ(autoridade.respostas, std::vector<int>{100});
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vPag>([0-9.]+)</vPag>"), "100.00");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vTroco>([0-9.]+)</vTroco>"), "2.10");
    EXPECT_EQ(achado(autoridade.ultimaNFe, "<vNF>([0-9.]+)</vNF>"), "97.90");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', i.ite_003, i.troco_dinheiro) from encerravendaitem i")),
              QStringLiteral("97.90:2.10"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor::text, ' ') from caixaitem where id_venda = 101")),
              QStringLiteral("97.90"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008) from venda where ven_001 = 101")),
              QStringLiteral("1:97.90:8.90"));
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 101")).size(), 44);
}

TEST_F(FechamentoMesaNFCe, AClosingWhoseConnectionEndsAtAnyWriteIsWholeOrAbsentAndClosedOnceNext)
{
    execSql(QString::fromLatin1(kFimDaConexao));
    // the recording, the document's own record before and after sending, the postings after it
    const char* const passos[] = {"venda:inicio",  "encerravenda", "encerravendaitem", "caixaitem",
                                  "nfce_emissao:INSERT", "nfce_emissao:UPDATE", "movimentoestoque", "vendaitem",
                                  "venda:fim"};
    int venda = 110;
    int mortas = 0;
    for (const char* passo : passos) {
        SCOPED_TRACE(passo);
        ++venda;
        const restaurante::FechamentoMesa f = mesaAberta(venda);
        const int antes = autorizacoes();
        const int codigo = espera(fechaEmOutroProcesso(f, QString::fromLatin1(passo)));
        EXPECT_EQ(codigo, 91) << "the closing's connection was to end";
        mortas += codigo == 91;

        // the recording is whole or absent, the postings too, and the sale closed only with them
        const int g = fechamentos(venda);
        EXPECT_TRUE((g == 0 && linhasPagamento(venda) == 0 && linhasCaixa(venda) == 0) ||
                    (g == 1 && linhasPagamento(venda) == 1 && linhasCaixa(venda) == 1));
        const int m = movimentos(venda);
        EXPECT_TRUE(m == 0 || m == 2) << m;
        EXPECT_EQ(situacao(venda) == 1, m == 2);

        // the next closing leaves it closed once, on one authorisation
        const auto r = fecha(f);
        EXPECT_TRUE(r.desfecho == DesfechoFechamentoMesa::Encerrada ||
                    r.desfecho == DesfechoFechamentoMesa::EncerradaAntes)
            << int(r.desfecho) << " " << prompt->texts().join(" | ").toStdString();
        prompt->clear();
        EXPECT_EQ(situacao(venda), 1);
        EXPECT_EQ(autorizacoes(), antes + 1);
        EXPECT_EQ(fechamentos(venda), 1);
        EXPECT_EQ(linhasPagamento(venda), 1);
        EXPECT_EQ(linhasCaixa(venda), 1);
        EXPECT_EQ(movimentos(venda), 2);
        EXPECT_EQ(texto(QStringLiteral("select chave from nfce_emissao where id_venda = %1").arg(venda)),
                  texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda)));
    }
    std::printf("[ conexoes encerradas ] %d de %d\n", mortas, int(std::size(passos)));
}

TEST_F(FechamentoMesaNFCe, TwoProcessesConfirmingOneTableCloseItOnce)
{
    const restaurante::FechamentoMesa f = mesaAberta(130);
    pid_t a = 0, b = 0;
    {
        // both wait on the sale's closing held here, then race for it
        const fechamento::TravaVenda trava(130, 1);
        a = fechaEmOutroProcesso(f);
        b = fechaEmOutroProcesso(f);
        ::usleep(300 * 1000);
    }
    const int ra = espera(a);
    const int rb = espera(b);
    EXPECT_EQ((ra == 0) + (rb == 0), 1) << ra << " " << rb;
    for (const int r : {ra, rb})
        EXPECT_TRUE(r == 0 || r == 81 || r == 80) << r;
    EXPECT_EQ(situacao(130), 1);
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(fechamentos(130), 1);
    EXPECT_EQ(linhasCaixa(130), 1);
    EXPECT_EQ(movimentos(130), 2);
}

TEST_F(FechamentoMesaNFCe, AnAttemptWhoseAnswerWasLostIsResentByItsKeyAndClosedOnce)
{
    const restaurante::FechamentoMesa f = mesaAberta(140);
    const pid_t p = fechaEmOutroProcesso(f);
    autoridade.matarAposAutorizar = p;
    EXPECT_EQ(espera(p), -SIGKILL);
    ASSERT_EQ(autorizacoes(), 1);
    EXPECT_EQ(GerarNFCe().Estado(140, 1), EstadoEmissao::Pendente);
    EXPECT_EQ(fechamentos(140), 1);  // kept for the next closing: its document may stand
    EXPECT_NE(situacao(140), 1);
    const std::string chave = autoridade.autorizadas.begin()->first;

    const auto r = fecha(f);
    EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::EncerradaAntes) << prompt->texts().join(" | ").toStdString();
    EXPECT_EQ(autorizacoes(), 1);
    EXPECT_EQ(texto(QStringLiteral("select ven_038 from venda where ven_001 = 140")).toStdString(), chave);
    EXPECT_EQ(situacao(140), 1);
    EXPECT_EQ(fechamentos(140), 1);
    EXPECT_EQ(linhasCaixa(140), 1);
    EXPECT_EQ(movimentos(140), 2);
}

}  // namespace
}  // namespace qvx::test
