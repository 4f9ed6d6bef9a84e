#include "noite/noite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <libpq-fe.h>
#include <QRegularExpression>

#include <filesystem>
#include <mutex>
#include <regex>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/contas/contas_receber.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/registro_emissao_nfce.h"
#include "noite/gerador_noite.h"
#include "noite/terminal_filho.h"
#include "platform/environment.h"
#include "platform/escpos/porta_tcp.h"
#include "platform/rounding.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/fechamento/gravacao_fechamento_mesa.h"
#include "restaurant/itens/juncao_vendas.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/mesas/estados_mesa.h"
#include "restaurant/mesas/pagamento_antecipado.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/caixa/impressao_abertura_fechamento.h"
#include "sales/caixa/sessao_caixa.h"
#include "sales/caixa/status_caixa.h"
#include "sales/devolucoes/devolucao.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/fechamento/gravacao_fechamento.h"
#include "sales/fechamento/retomada_fechamento.h"
#include "sales/fechamento/telas_fechamento.h"
#include "sales/pdv/item_pdv.h"
#include "sales/seletores/rota_fiscal.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/db/db_error.h"
#include "shell/db/recusa_banco.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/cancela_venda.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/users/senha_hash.h"
#include "support/autoridade_nfce.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/fake_printer_port.h"
#include "support/impressoes_ao_lado.h"
#include "support/impressora_status.h"
#include "support/porta_calada.h"
#include "support/proxy_calado.h"
#include "support/scripted_prompt.h"
#include "support/sefaz_test_server.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx::noite {
namespace {

using Centavos = long long;
Centavos centavos(double v) { return std::llround(v * 100.0); }
QString reais(Centavos c) { return QString::number(static_cast<double>(c) / 100.0, 'f', 2); }

constexpr int kEmpresa = 1;
constexpr int kDinheiro = 1, kFiado = 2, kCartao = 3, kDevolucao = 5;
constexpr int kPrimeiroUsuario = 7;
constexpr int kClientes[] = {7, 8};
constexpr Centavos kLimiteFiado = 30000;
constexpr int kProdutos = 3;
constexpr Centavos kPrecos[kProdutos] = {450, 1290, 2735};
constexpr int kContasPagar = 30;
const QString kJustificativa = QStringLiteral("Cliente desistiu da compra");

// What the night expects of one cash session: what the drawer holds (fn_saldo_caixa: every
// form but store credit) and its cash (fn_dinheiro_caixa), and the total stored at closing.
struct SessaoModelo {
    Centavos saldo = 0, dinheiro = 0;
    std::optional<Centavos> fechadaCom;
};

struct VendaModelo {
    int id = 0;
    int cliente = 0;
    Centavos total = 0;
    int modo = 0;  // how it is paid (Noite::dadosFechamento)
    Centavos dinheiro = 0, cartao = 0, fiado = 0;  // what each form kept (cash less change)
    bool fechadaAntes = false;  // closed before its terminal died
    bool cancelaItem = false;   // its last item taken back before the closing
    int produto0 = 0;
    double quantidade0 = 0, devolvida0 = 0;
    std::vector<std::pair<int, double>> itens;  // product, quantity
    bool cancelada = false;
    bool devolvida = false;
    bool recebida = false;  // its store credit received
    bool nfce = false;      // closed with an NFC-e
    // the session whose drawer holds the money of its closing kept waiting for the authority
    int caixaDoPendente = 0;
};

// What stands between the shop and the authority at the next send of an NFC-e.
enum class FalhaSefaz {
    Nenhuma,
    RespostaPerdida,   // judged (and authorised) there, the gateway answers 502
    Paralisada108,     // the service paused for a while: nothing judged
    Paralisada109,     // paused with no forecast
    NumeroOutraChave,  // another program's document holds the number: 539 naming its key
    NumeroSemChave,    // the same, the 539's text naming no key
    DuplicadaOutra,    // the same, told as 204 naming the other key
    Erro500,           // the service fails before it judges anything
    Erro503Recebida,   // the request taken whole and judged, then 503
};
const char* const kNomesFalhaSefaz[] = {"",
                                        "resposta da SEFAZ perdida",
                                        "SEFAZ 108",
                                        "SEFAZ 109",
                                        "SEFAZ 539 com outra chave",
                                        "SEFAZ 539 sem chave",
                                        "SEFAZ 204 com outra chave",
                                        "SEFAZ 500",
                                        "SEFAZ 503 depois de receber"};

// A line a waiter ordered on a table or tab: its observation carries the night's mark, which
// the kitchen ticket prints ("OBS.: K00012"), so each line is found on the printer's jobs.
struct LinhaMesa {
    int produto = 0;
    double quantidade = 0;
    QString marca;
};

// An open table or tab sale as the night expects it.
struct ContaMesa {
    int id = 0;
    bool mesa = true;  // else a tab
    int lugar = 0;     // the table (mes_001) or the tab's number
    std::vector<LinhaMesa> linhas;
    Centavos antecipado = 0;
    QList<int> antecipados;  // the active advance payments, in key order
    std::map<int, Centavos> valoresAntecipados;
    Centavos total() const
    {
        Centavos t = 0;
        for (const LinhaMesa& l : linhas)
            t += kPrecos[l.produto - 1] * static_cast<Centavos>(l.quantidade);
        return t;
    }
    QString descricao() const
    {
        return mesa ? QStringLiteral("MESA %1").arg(lugar, 2, 10, QLatin1Char('0')) : QStringLiteral("COMANDA %1").arg(lugar);
    }
};
constexpr int kMesas = 4;
constexpr int kComandas[] = {41, 42, 43};
constexpr int kSetorCozinha = 2;

// What the kitchen printer does during one pass of a station.
enum class Cozinha { Responde, Atrasada, ForaDeLinha, Calada, Reinicia, Ausente };
const char* const kNomesCozinha[] = {"", "impressora da cozinha atrasada", "impressora da cozinha fora de linha",
                                     "impressora da cozinha calada", "impressora da cozinha reiniciada",
                                     "impressora da cozinha desligada"};

struct Terminal {
    QString nome;
    int usuario = 0;
    int id_caixa = 0;
    db::Connection conexao;
    // the print station's queue on this terminal's session (ended before the session)
    std::unique_ptr<restaurante::FilaCozinha> fila;
};

// Every text shown to a clerk is Portuguese: its first line (the next ones may carry the
// server's own words under "Detalhes do erro:") has none of the English words a raw
// library or server text starts with, and is not empty.
bool EmPortugues(const QString& texto)
{
    const QString primeira = texto.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (primeira.isEmpty())
        return false;
    static const QRegularExpression ingles(
        QStringLiteral("\\b(the|error|failed|failure|could not|cannot|canceling|terminating|connection|server|"
                       "timeout|deadlock|violates|duplicate|invalid|permission|denied|unexpected|lock|"
                       "statement|relation|column|syntax|null value)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !ingles.match(primeira).hasMatch();
}

// The cash desk's receipt printer at the place "CAIXA" printing text (CXMODOIMPCAIXA 1), its
// shared component closed so that the next print opens a port as the act made them.
void CaixaImprimeTexto()
{
    PerfilImpressora perfil;
    perfil.MODELO = 1;
    perfil.PORTA = QStringLiteral("COM1");
    perfil.COLUNAS = 48;
    perfil.TRADUZIRTAGS = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, settings::caminhoConfiguracaoTerminal());
    QvxPosPrinter1().Desativar();
}

class Noite {
public:
    // the reprints draw from a stream of their own of the same seed: the acts and faults of
    // the night's stream stay where they were, and with them the seeds that catch each fault
    explicit Noite(const Parametros& p) : p_(p), dado_(p.semente), dadoReimpressao_(p.semente ^ 0x9e3779b97f4a7c15ULL) {}

    Relatorio roda();

private:
    // ---- the shop before the night
    void prepara();
    // ---- running an act on a terminal, as that terminal's program would
    template <typename F>
    auto noTerminal(Terminal& t, F&& f);
    // An act's refusal as the screen shows it; nothing when it went through.
    template <typename F>
    std::optional<QString> tenta(const QString& inicio, F&& f);
    void anota(const QString& mensagem);

    // ---- acts: each returns a short description for the log
    QString abreCaixa(Terminal& t);
    QString vende(Terminal& t);
    QString quedaNaVenda(Terminal& t);
    VendaModelo sorteiaCesta();
    void criaVenda(Terminal& t, VendaModelo& v);
    fechamento::DadosFechamento dadosFechamento(const Terminal& t, VendaModelo& v);
    std::optional<QString> fechaVenda(Terminal& t, VendaModelo& v, int morre);
    void registraFechada(Terminal& t, const VendaModelo& v);
    QString retomaAberta(Terminal& t);
    QString suprimento(Terminal& t);
    QString retirada(Terminal& t);
    QString cancelaVenda(Terminal& t);
    QString devolve(Terminal& t);
    QString recebeFiado(Terminal& t);
    QString pagaConta(Terminal& t);
    QString fechaCaixa(Terminal& t);
    QString vendeComNFCe(Terminal& t);

    QString importaNota(Terminal& t);
    // A closed sale's receipt printed again as the reprint screen does, the cash printer
    // working or stopped; run after an act, now and then, on the same terminal.
    void talvezReimprima(Terminal& t);
    void registraAto(const Terminal& t, const QString& nome, const QString& falha, const QElapsedTimer& relogio,
                     const QString& feito);
    QString reimprime(Terminal& t, const VendaModelo& v, bool parada, test::PortaCalada::Onde onde);
    std::set<int> notasImportadas_;

    // ---- the dining room: tables and tabs, the kitchen
    void preparaSalao();
    ContaMesa* sorteiaConta(const std::function<bool(const ContaMesa&)>& serve);
    QString pedeNaMesa(Terminal& t);
    QString passeCozinha(Terminal& t);
    QString preConta(Terminal& t);
    QString transfereOuJunta(Terminal& t);
    QString antecipa(Terminal& t);
    QString fechaMesa(Terminal& t);
    // One pass of the terminal's print station with the printer as drawn; the prompts it
    // showed are read by the caller.
    void rodaPasse(Terminal& t, Cozinha modo);
    void perfilCozinha(bool ligada);
    void confereCozinha(const Terminal* estacao, Cozinha modo, size_t trabalhosAntes);
    void confereContas();
    std::vector<int> contasTocadas_;

    // ---- the NFC-e: the terminal's settings, its authority and the faults on its way
    void preparaNFCe();
    test::AutoridadeNFCe::Resposta caminhoDaSefaz(const test::TlsTestServer::Request& pedido,
                                                  const std::function<test::AutoridadeNFCe::Resposta()>& autoridade);
    std::optional<QString> fechaNFCe(Terminal& t, VendaModelo& v);
    std::optional<QString> fechaNFCeDaVenda(Terminal& t, VendaModelo& v);
    bool emiteNFCe(EmissorFiscal& emissor, int venda, QString& aviso);
    void confereNFCe();
    void acompanhaPendente(Terminal& t, VendaModelo& v);
    bool sefazSemFalha();
    void desfazPendente(VendaModelo& v);

    // ---- faults struck before an act
    QString sorteiaFalha(Terminal& t);
    void encerraFalha();
    void reabreConexoesDaNoite();

    // ---- invariants
    // After each act its own rows; now and then the sums over the whole night; at the end
    // every session's status list too.
    enum class Conferencia { DoAto, Periodica, Final };
    void confere(Conferencia nivel);
    void quebra(const QString& invariante, const QString& detalhe);
    bool quebrado() const { return r_.quebrou; }

    VendaModelo* sorteiaVenda(const std::function<bool(const VendaModelo&)>& serve);

    Parametros p_;
    Gerador dado_;
    Gerador dadoReimpressao_;
    Relatorio r_;
    std::vector<std::unique_ptr<Terminal>> terminais_;
    db::Connection adversario_;  // the other program of the faults: holds rows, cuts sessions
    bool travaAberta_ = false;
    bool semConexoes_ = false;
    bool servidorParado_ = false;
    db::Connection porteiro_;  // on the server's own database: a database refuses its own lock-out
    QString nomeBanco_;  // the night's database (program text: the test's own name)
    int caixaTocado_ = 0;  // the session of the terminal of the last act
    std::set<int> tocadas_;  // the sales the last act wrote
    bool fechouAgora_ = false;  // the last act closed its session
    QString falhaAtiva_;
    std::map<int, SessaoModelo> sessoes_;
    std::vector<VendaModelo> vendas_;
    std::map<QString, VendaModelo> abertas_;  // the sale each terminal left open
    std::map<int, double> estoque_;
    std::map<int, Centavos> saldoCliente_;
    std::map<int, Centavos> aPagar_;  // open payables by id
    std::map<int, ContaMesa> contas_;  // the open table and tab sales by id
    int marcas_ = 0;                   // the kitchen marks given
    std::unique_ptr<test::ImpressoraStatus> impressoraCozinha_;
    // the marks each of which went out on a ticket the printer confirmed, or named unconfirmed
    std::set<QString> marcasNomeadas_;
    std::deque<QString> ultimos_;
    int ato_ = 0;
    std::unique_ptr<test::PromptScope> prompt_;
    std::unique_ptr<test::AutoridadeNFCe> autoridade_;
    std::mutex sefazMutex_;
    FalhaSefaz falhaSefaz_ = FalhaSefaz::Nenhuma;
    int consultasSem_ = 0;  // queries answered 217 while the authority holds the document
    bool foraDoAr_ = false;  // Parametros::sefazForaDoArDesde reached

    // ---- the way to the server and the terminal's own process: a silent server and a slow
    // session open, both through the tests' proxy, and a terminal killed in a process of its
    // own. Drawn from a stream of their own of the same seed, so the night's other draws stay
    // where they were.
public:
    // In the child process (terminal_filho.h): the act the parent drew on the night's
    // database (a sale made and closed until the drawn statement kills the process, or a
    // withdrawal). Its exit code.
    int atoDoFilho(const QString& pedido);

private:
    QString sorteiaFalhaDeRede(Terminal& t);
    void encerraFalhaDeRede();
    void depoisDoAto(Terminal& t);
    void poeNoProxy(Terminal& t);
    void voltaAoSocket(Terminal& t);
    void esperaFimDaSessao(int processo);
    void talvezMateTerminal(Terminal& t);
    QString mataTerminal(Terminal& t);
    void talvezRetireEmDois(Terminal& t);
    void rodaAtoAposAto(Terminal& t, const QString& nome, const QString& falha, QString (Noite::*ato)(Terminal&));
    QString retiraEmDois(Terminal& t);
    std::optional<QString> vendaDoFilho(Terminal& t, std::map<QString, QString>& a);
    Gerador dadoRede_{p_.semente ^ 0xd6e8feb86659fd93ULL};
    std::unique_ptr<test::ProxyCalado> proxy_;
    Terminal* noProxy_ = nullptr;              // the terminal whose session goes through the proxy
    db::ConnectionSettings doSocket_;          // its settings before
    bool calado_ = false, lenta_ = false;      // this act's fault on the proxy
    bool atoLimpo_ = false;                    // no fault of any kind on this act
    bool aguardaVolta_ = false;                // the proxied terminal's next clean act must work
    QStringList mensagensDoAto_;

    // ---- the counter, the closing receipts and the printed pre-bill at the cash printer
    // What the cash printer does with one receipt or pre-bill handed beside the window.
    enum class Impressao { Responde, NaoRecebe, NaoResponde, Atrasada };
    void preparaBalcao();
    QString vendeNoBalcao(Terminal& t);
    // The counter screen's closing as the clerk confirms it; true when it closed.
    bool fechaNoBalcao(balcao::TfrmVendaBalcao& tela, Terminal& t, VendaModelo& v);
    QString preContaImpressa(Terminal& t);
    // The cash session's opening or closing slip as its screen prints it, once stored.
    QString imprimeComprovanteCaixa(Terminal& t, int id_caixa, bool fechamento, const caixa::ValoresInformados& valores,
                                    Centavos inicial);
    // The table closing screen's receipt, once its closing was recorded.
    QString imprimeCupomDaMesa(Terminal& t, const ContaMesa& conta, const restaurante::FechamentoMesa& f);
    Impressao sorteiaImpressao();
    void ligaImpressoraCaixa(Impressao modo);
    // After an act that handed `documento` (or refused before it): the stopped printer held
    // the printing thread, not the window's; once let go, a document printed went out once
    // with nothing said, one not printed was named. True when it printed.
    bool confereImpressaoCaixa(const QString& invariante, const QString& documento, bool entregue);
    // the cash printer's faults draw from a stream of their own of the same seed, as the
    // reprints do: the acts and faults of the night's stream stay where they were
    Gerador dadoImpressao_{p_.semente ^ 0xc2b2ae3d27d4eb4fULL};
    Impressao impressao_ = Impressao::Responde;
    std::shared_ptr<test::FakePrinterLog> logCaixa_;
    std::shared_ptr<test::PortaCalada::Estado> caladaCaixa_;
};
// Every receipt or cash slip handed to the cash printer printed once, or named to the clerk.
const QString kImpressoOuNomeado = QStringLiteral("cupom ou comprovante do caixa impresso ou nomeado");
// The printing's message when a paper printed and what follows it could not be written.
const QString kImpressoSemGravar = QStringLiteral("Impresso: ");
const char* const kNomesImpressao[] = {"", "impressora do caixa não recebe", "impressora do caixa não responde",
                                       "impressora do caixa atrasada"};

void Noite::prepara()
{
    test::empresasLimpas();
    test::execSql(QStringLiteral("delete from usuarios"));
    for (int i = 0; i < p_.terminais; ++i) {
        auto t = std::make_unique<Terminal>();
        t->nome = QStringLiteral("CAIXA%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        t->usuario = kPrimeiroUsuario + i;
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) values "
                           "  (:id, :nome, :login, :s, true)"),
            {{QStringLiteral("id"), t->usuario},
             {QStringLiteral("nome"), t->nome},
             {QStringLiteral("login"), t->nome.toLower()},
             {QStringLiteral("s"), geraHashSenha(QStringLiteral("s"), 1000)}});
        db::ConnectionSettings s = test::testDatabaseSettings();
        // a held row answers within the act, not after the shop's 4 s
        s.lockTimeoutMs = 150;
        s.reopenPauseMs = 0;
        t->conexao.open(s);
        terminais_.push_back(std::move(t));
    }
    adversario_.open(test::testDatabaseSettings());
    nomeBanco_ = test::testDatabaseSettings().database;
    db::ConnectionSettings servidor = test::testDatabaseSettings();
    servidor.database = QStringLiteral("postgres");
    porteiro_.open(servidor);
    test::execSql(QStringLiteral(
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado) values "
        "  (7, 1, 'MARIA SILVA', 'MARIA', 0, 300, true), (8, 1, 'JOSE SOUZA', 'JOSE', 0, 300, true);"
        "insert into materiais (mat_001, emp_001, mat_003, id_setor) values "
        "  (1, 1, 'PASTEL', 1), (2, 1, 'PORCAO DE FRITAS', 1), (3, 1, 'PICANHA', 1);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
        "  (1, 1, 'DINHEIRO', 1, false, false), (2, 1, 'FIADO', 5, true, false), "
        "  (3, 1, 'CARTAO', 3, false, false), (5, 1, 'DEVOLUCAO', 1, false, true);"
        "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj) values "
        "  (1, 1, 'DISTRIBUIDORA SUL', 'DISTRIBUIDORA SUL LTDA', '11222333000181');"
        "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL');"
        "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"));
    for (int i = 1; i <= kContasPagar; ++i) {
        const Centavos valor = 1000 + 137 * i;
        test::testConnection().exec(
            QStringLiteral("insert into cpagar (id_cpagar, id_empresa, id_fornecedor, data, id_conta, valor, "
                           "  id_situacao, data_vencimento) values (:id, 1, 1, localtimestamp, 1, :valor, 4, "
                           "  current_date + 10)"),
            {{QStringLiteral("id"), i}, {QStringLiteral("valor"), static_cast<double>(valor) / 100.0}});
        aPagar_[i] = valor;
    }
    // the supplier's invoices' payables take the keys after the night's own, and their account
    test::execSql(QStringLiteral("select setval(pg_get_serial_sequence('cpagar', 'id_cpagar'), 1000);"
                                 "update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = 1"));
    for (int c : kClientes)
        saldoCliente_[c] = 0;
    for (int m = 1; m <= kProdutos; ++m)
        estoque_[m] = 0;
}

template <typename F>
auto Noite::noTerminal(Terminal& t, F&& f)
{
    db::setMainConnection(&t.conexao);
    RecProj.iEmp = kEmpresa;
    RecProj.iIDCaixa = t.id_caixa;
    RecProj.iUsuario = t.usuario;
    RecProj.sUsuario = t.nome;
    environment::setComputerName(t.nome);
    struct Volta {
        ~Volta() { db::setMainConnection(&test::testConnection()); }
    } volta;
    return f();
}

void Noite::anota(const QString& mensagem)
{
    if (!r_.mensagens.contains(mensagem))
        r_.mensagens << mensagem;
    mensagensDoAto_ << mensagem;
    if (!EmPortugues(mensagem))
        quebra(QStringLiteral("mensagem em português"), QStringLiteral("o caixa leu: %1").arg(mensagem));
}

template <typename F>
std::optional<QString> Noite::tenta(const QString& inicio, F&& f)
{
    try {
        f();
        return std::nullopt;
    } catch (const devolucoes::DevolucaoRecusada& e) {
        return e.mensagem();
    } catch (const backoffice::ErroContas& e) {
        return e.mensagem();
    } catch (const db::DbError& e) {
        // what the screens show of a failed write
        return db::MensagemFalhaGravacao(inicio, e);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

VendaModelo* Noite::sorteiaVenda(const std::function<bool(const VendaModelo&)>& serve)
{
    // half the time among the last sales of the night: a cancellation or a return mostly
    // follows its sale closely
    const size_t recentes = 3;
    const size_t inicio = dado_.chance(500) && vendas_.size() > recentes ? vendas_.size() - recentes : 0;
    std::vector<VendaModelo*> candidatas;
    for (size_t i = inicio; i < vendas_.size(); ++i)
        if (serve(vendas_[i]))
            candidatas.push_back(&vendas_[i]);
    if (candidatas.empty())
        return nullptr;
    return candidatas[static_cast<size_t>(dado_.abaixo(static_cast<int>(candidatas.size())))];
}

QString Noite::abreCaixa(Terminal& t)
{
    const Centavos inicial = 5000 + 1000 * dado_.abaixo(16);
    caixa::NovaSessaoCaixa nova;
    nova.id_empresa = kEmpresa;
    nova.id_usuario = t.usuario;
    nova.valor_inicial = static_cast<double>(inicial) / 100.0;
    nova.periodo = caixa::Noite;
    nova.terminal = t.nome;
    std::optional<caixa::ResultadoAbertura> aberto;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível abrir o caixa."),
                     [&] { aberto = caixa::AbreSessaoCaixa(t.conexao, nova); });
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        return QStringLiteral("abertura recusada: ") + *recusa;
    }
    if (const auto* r = std::get_if<caixa::Recusa>(&*aberto)) {
        anota(r->mensagem);
        ++r_.recusas;
        if (t.id_caixa == 0)
            quebra(QStringLiteral("abertura de caixa"),
                   QStringLiteral("o terminal %1 sem caixa teve a abertura recusada: %2").arg(t.nome, r->mensagem));
        return QStringLiteral("abertura recusada: ") + r->mensagem;
    }
    if (t.id_caixa != 0)
        quebra(QStringLiteral("abertura de caixa"),
               QStringLiteral("o terminal %1 abriu um segundo caixa com o %2 aberto").arg(t.nome).arg(t.id_caixa));
    t.id_caixa = std::get<caixa::CaixaAberto>(*aberto).id_caixa;
    sessoes_[t.id_caixa] = {inicial, inicial, std::nullopt};
    return QStringLiteral("caixa %1 aberto com %2; ").arg(t.id_caixa).arg(reais(inicial)) +
           imprimeComprovanteCaixa(t, t.id_caixa, false, {}, inicial);
}

// The customer's basket: one to three items of the products, and how he pays.
VendaModelo Noite::sorteiaCesta()
{
    VendaModelo v;
    const int itens = dado_.entre(1, 3);
    for (int i = 0; i < itens; ++i) {
        const int produto = dado_.entre(1, kProdutos);
        const double quantidade = dado_.entre(1, 3);
        v.itens.emplace_back(produto, quantidade);
        v.total += kPrecos[produto - 1] * static_cast<Centavos>(quantidade);
    }
    v.produto0 = v.itens[0].first;
    v.quantidade0 = v.itens[0].second;
    v.modo = dado_.abaixo(5);
    v.cancelaItem = dado_.chance(150);
    if (v.modo == 4)
        v.cliente = kClientes[dado_.abaixo(2)];
    return v;
}

// The point of sale's items: the sale row and one insert per item, as the item entry writes.
void Noite::criaVenda(Terminal& t, VendaModelo& v)
{
    NovaVenda nova;
    nova.id_usuario = t.usuario;
    nova.id_caixa = t.id_caixa;
    nova.terminal = t.nome;
    v.id = InsereVenda(nova, t.conexao);
    for (size_t i = 0; i < v.itens.size(); ++i) {
        pdv::ItemPdv item;
        item.id_venda = v.id;
        item.id_material = v.itens[i].first;
        item.ite_001 = static_cast<int>(i) + 1;
        item.quantidade = v.itens[i].second;
        item.valor_unit = static_cast<double>(kPrecos[v.itens[i].first - 1]) / 100.0;
        item.valor_total = roundCents(item.quantidade * item.valor_unit);
        pdv::InsereItemPdv(item);
    }
    // now and then the clerk takes an item back before the closing, as the point of sale does
    if (v.itens.size() > 1 && v.cancelaItem) {
        const size_t ultimo = v.itens.size() - 1;
        if (!CancelaItemVenda(v.id, static_cast<int>(ultimo) + 1, t.usuario))
            throw std::runtime_error("O item não foi cancelado.");
        AtualizaTotalVenda(v.id);
        v.total -= kPrecos[v.itens[ultimo].first - 1] * static_cast<Centavos>(v.itens[ultimo].second);
        v.itens.pop_back();
    }
}

// What the closing screen confirms for the payment chosen: cash exact or with change, card,
// half cash and half card, store credit.
fechamento::DadosFechamento Noite::dadosFechamento(const Terminal& t, VendaModelo& v)
{
    fechamento::DadosFechamento d;
    const auto valor = [](Centavos c) { return static_cast<double>(c) / 100.0; };
    v.dinheiro = v.cartao = v.fiado = 0;
    if (v.modo == 0 || v.modo == 1) {
        const Centavos entregue = v.modo == 0 ? v.total : ((v.total / 5000) + 1) * 5000;
        d.linhas[0] = {kDinheiro, valor(entregue), true, false};
        if (entregue > v.total) {
            d.linhaTroco = 0;
            d.troco = valor(entregue - v.total);
        }
        v.dinheiro = v.total;
    } else if (v.modo == 2) {
        d.linhas[0] = {kCartao, valor(v.total), false, false};
        v.cartao = v.total;
    } else if (v.modo == 3) {
        v.dinheiro = v.total / 2;
        v.cartao = v.total - v.dinheiro;
        d.linhas[0] = {kDinheiro, valor(v.dinheiro), true, false};
        d.linhas[1] = {kCartao, valor(v.cartao), false, false};
    } else {
        v.fiado = v.total;
        d.linhas[0] = {kFiado, valor(v.total), false, true};
        d.id_cliente = v.cliente;
        d.valor_fiado = valor(v.total);
        d.parcelasFiado = {{QStringLiteral("%1/1").arg(v.id), QDate::currentDate().addDays(30), valor(v.total)}};
    }
    d.id_venda = v.id;
    d.nro_venda = v.id;
    d.id_caixa = t.id_caixa;
    d.valor_venda = valor(v.total);
    return d;
}

// The closing screen's confirmation: the recording, then (no fiscal document on this till)
// its conclusion; the recording undone when the sale could not be finished. The refusal
// shown, or nothing when the sale closed. `morre` (0 to 2) stops the program after that many
// steps, as a terminal switched off in the middle.
std::optional<QString> Noite::fechaVenda(Terminal& t, VendaModelo& v, int morre)
{
    if (v.nfce)
        return fechaNFCe(t, v);
    fechamento::DadosFechamento d = dadosFechamento(t, v);
    std::optional<fechamento::FechamentoGravado> gravado;
    if (morre == 0)
        return QString();
    if (auto r = tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                       [&] { gravado = fechamento::GravaFechamento(d); }))
        return r;
    if (morre == 1)
        return QString();
    if (auto r = tenta(QStringLiteral("Não foi possível concluir a venda."),
                       [&] { fechamento::ConcluiFechamento(v.id, d.valor_venda, 0, 0); })) {
        tenta(QStringLiteral("Não foi possível desfazer o fechamento."),
              [&] { fechamento::DesfazFechamento(v.id, gravado->enc_001); });
        return r;
    }
    return std::nullopt;
}

// What a closed sale leaves in the night's books.
void Noite::registraFechada(Terminal& t, const VendaModelo& v)
{
    if (v.fiado > 0 && saldoCliente_[v.cliente] - v.fiado < -kLimiteFiado)
        quebra(QStringLiteral("limite de fiado"),
               QStringLiteral("fiado de %1 aceito para o cliente %2 com saldo %3 e limite %4")
                   .arg(reais(v.fiado))
                   .arg(v.cliente)
                   .arg(reais(saldoCliente_[v.cliente]), reais(kLimiteFiado)));
    for (const auto& [produto, quantidade] : v.itens)
        estoque_[produto] -= quantidade;
    // a closing that waited for the authority put its money in the drawer when it was recorded
    SessaoModelo& s = sessoes_[v.caixaDoPendente ? v.caixaDoPendente : t.id_caixa];
    if (!v.caixaDoPendente) {
        s.saldo += v.dinheiro + v.cartao;
        s.dinheiro += v.dinheiro;
    }
    if (v.fiado > 0)
        saldoCliente_[v.cliente] -= v.fiado;
    vendas_.push_back(v);
    tocadas_.insert(v.id);
}

// The sale's live items and total as the books hold them.
void LeItensDaVenda(db::Connection& c, VendaModelo& v)
{
    const db::Result itens =
        c.exec(QStringLiteral("select mat_001, ite_002::float8, ite_005::float8 from vendaitem "
                              "where ven_001 = :v and emp_001 = 1 and sit_001 = 4 order by ite_001"),
               {{QStringLiteral("v"), v.id}});
    v.itens.clear();
    v.total = 0;
    for (int i = 0; i < itens.rowCount(); ++i) {
        v.itens.emplace_back(itens.value(i, 0).toInt(), itens.value(i, 1).toDouble());
        v.total += centavos(itens.value(i, 2).toDouble());
    }
}

// A sale the terminal left open (refused, or the program died in it) is taken up again as
// the point of sale does when it opens: its closing recorded and not finished is undone by
// the recovery (no fiscal document can exist on this till), and the sale is closed in cash.
QString Noite::retomaAberta(Terminal& t)
{
    VendaModelo v = abertas_[t.nome];
    tocadas_.insert(v.id);
    std::optional<int> aberta;
    bool vazia = false;
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível retomar a venda."), [&] {
                aberta = VendaAbertaDoTerminal(t.nome);
                // an NFC-e sale's closing is taken up by its own closing, which issues the document
                if (aberta && !v.nfce)
                    fechamento::retomaFechamentoPendente(*aberta, [](EmissorFiscal&, const QString&) { return false; });
            }))
            return r;
        if (!aberta || *aberta != v.id)
            return std::nullopt;
        // the grid shows the items the sale holds (an item the fault stopped is not there)
        LeItensDaVenda(t.conexao, v);
        if (v.itens.empty()) {
            vazia = ExcluiVendaSemItens(v.id, {}, t.conexao);
            return vazia ? std::nullopt : std::optional<QString>(QStringLiteral("A venda %1 não tem itens.").arg(v.id));
        }
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
        v.modo = 0;
        return fechaVenda(t, v, 3);
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        if (v.nfce && aberta && *aberta == v.id) {
            acompanhaPendente(t, v);
            abertas_[t.nome] = v;
        }
        return QStringLiteral("venda %1 retomada e recusada: %2").arg(v.id).arg(*recusa);
    }
    abertas_.erase(t.nome);
    if (vazia)
        return QStringLiteral("venda %1 sem itens excluída").arg(v.id);
    if (!aberta || *aberta != v.id) {
        // it had closed before the program died
        if (!v.fechadaAntes)
            quebra(QStringLiteral("uma venda fechada por venda entregue"),
                   QStringLiteral("a venda %1 aberta no %2 não foi achada na retomada (achada: %3)")
                       .arg(v.id)
                       .arg(t.nome)
                       .arg(aberta.value_or(0)));
        registraFechada(t, v);
        return QStringLiteral("venda %1 já fechada antes da queda").arg(v.id);
    }
    if (v.fechadaAntes)
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("a venda %1 fechada antes da queda voltou aberta").arg(v.id));
    registraFechada(t, v);
    return QStringLiteral("venda %1 retomada e fechada em dinheiro (%2)").arg(v.id).arg(reais(v.total));
}

QString Noite::vende(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        // a refusal leaves the sale open, and the clerk tries again once the fault is over
        std::optional<QString> r = fechaVenda(t, v, 3);
        if (r) {
            anota(*r);
            encerraFalha();
            r = fechaVenda(t, v, 3);
        }
        return r;
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        // a store credit above the limit is the one refusal the night expects of a closing
        if (v.fiado > 0 && saldoCliente_[v.cliente] - v.fiado >= -kLimiteFiado && v.id > 0)
            quebra(QStringLiteral("limite de fiado"),
                   QStringLiteral("fiado de %1 dentro do limite recusado: %2").arg(reais(v.fiado), *recusa));
        // the sale stays open on the terminal with its items: the next sale takes it up
        if (v.id > 0)
            abertas_[t.nome] = v;
        tocadas_.insert(v.id);
        return QStringLiteral("venda %1 de %2 recusada: %3").arg(v.id).arg(reais(v.total)).arg(*recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda %1 de %2 (modo %3)").arg(v.id).arg(reais(v.total)).arg(v.modo);
}

// The terminal is switched off in the middle of a sale (after its items, after the closing's
// recording, or after its conclusion) and started again: its session to the server ends with
// whatever it held, and the point of sale takes up what it left, as at start-up.
QString Noite::quedaNaVenda(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    // store credit more often here: its undo is what the recovery has to give back
    if (dado_.chance(300)) {
        v.modo = 4;
        v.cliente = kClientes[dado_.abaixo(2)];
    }
    const int ponto = dado_.abaixo(3);
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        return fechaVenda(t, v, ponto == 2 ? 3 : ponto);
    });
    if (recusa && !recusa->isEmpty()) {
        anota(*recusa);
        ++r_.recusas;
        if (v.id > 0)
            abertas_[t.nome] = v;
        return QStringLiteral("venda %1 recusada antes da queda: %2").arg(v.id).arg(*recusa);
    }
    v.fechadaAntes = !recusa;
    t.conexao.close();
    t.conexao.open(t.conexao.settings());
    abertas_[t.nome] = v;
    return QStringLiteral("terminal %1 desligado no passo %2 da venda %3; ").arg(t.nome).arg(ponto).arg(v.id) +
           retomaAberta(t);
}

// A cash line of the drawer's own (a supply, a withdrawal) as the cash movement form writes it.
CaixaItem LinhaDinheiro(const Terminal& t, Centavos valor, const QString& tipo, const QString& classificacao)
{
    CaixaItem linha;
    linha.id_caixa = t.id_caixa;
    linha.id_formapgto = kDinheiro;
    linha.valor = static_cast<double>(valor) / 100.0;
    linha.tipo_mov = tipo;
    linha.classificacao_mov = classificacao;
    return linha;
}

QString Noite::suprimento(Terminal& t)
{
    const Centavos valor = 1000 * dado_.entre(1, 10);
    const CaixaItem linha = LinhaDinheiro(t, valor, QStringLiteral("E"), classificacao_caixa::kSuprimento);
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o suprimento."), [&] { InserirCaixaItem(linha); });
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        return QStringLiteral("suprimento recusado: ") + *recusa;
    }
    sessoes_[t.id_caixa].saldo += valor;
    sessoes_[t.id_caixa].dinheiro += valor;
    return QStringLiteral("suprimento de %1 no caixa %2").arg(reais(valor)).arg(t.id_caixa);
}

QString Noite::retirada(Terminal& t)
{
    SessaoModelo& s = sessoes_[t.id_caixa];
    // now and then more than the drawer holds
    const Centavos valor = std::max<Centavos>(100, (s.dinheiro * dado_.entre(10, 130)) / 100);
    const CaixaItem linha = LinhaDinheiro(t, valor, QStringLiteral("S"), classificacao_caixa::kRetirada);
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar a retirada."), [&] { InserirSaidaDinheiroCaixa(linha); });
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        if (valor <= s.dinheiro && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("dinheiro da gaveta"),
                   QStringLiteral("retirada de %1 recusada com %2 na gaveta: %3").arg(reais(valor), reais(s.dinheiro), *recusa));
        return QStringLiteral("retirada de %1 recusada: %2").arg(reais(valor), *recusa);
    }
    if (valor > s.dinheiro)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("retirada de %1 aceita com %2 na gaveta do caixa %3")
                   .arg(reais(valor), reais(s.dinheiro))
                   .arg(t.id_caixa));
    s.saldo -= valor;
    s.dinheiro -= valor;
    return QStringLiteral("retirada de %1 do caixa %2").arg(reais(valor)).arg(t.id_caixa);
}

QString Noite::cancelaVenda(Terminal& t)
{
    // a sale with nothing returned and its store credit still open; now and then one already
    // cancelled, which must be refused
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return !x.devolvida && !x.recebida && !x.nfce; });
    if (!v)
        return vende(t);
    const bool jaCancelada = v->cancelada;
    // the reversals go into the session of the terminal that cancels, which pays the sale's
    // cash back only out of cash it holds
    SessaoModelo& s = sessoes_[t.id_caixa];
    const bool cobre = v->dinheiro <= s.dinheiro;
    tocadas_.insert(v->id);
    bool cancelou = false;
    bool semDinheiro = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível cancelar a venda."),
                     [&] { cancelou = CancelaVenda(v->id, t.usuario, kJustificativa, true, true, true); });
    });
    for (const QString& m : (*prompt_)->texts()) {
        anota(m);
        semDinheiro = semDinheiro || m.contains(QStringLiteral("dinheiro suficiente"));
    }
    if (erro)
        anota(*erro);
    if (!cancelou) {
        ++r_.recusas;
        if (semDinheiro && cobre && !jaCancelada)
            quebra(QStringLiteral("dinheiro da gaveta"),
                   QStringLiteral("cancelamento da venda %1 (%2 em dinheiro) recusado com %3 na gaveta")
                       .arg(v->id)
                       .arg(reais(v->dinheiro), reais(s.dinheiro)));
        return QStringLiteral("cancelamento da venda %1 recusado").arg(v->id);
    }
    if (jaCancelada)
        quebra(QStringLiteral("venda cancelada uma vez"), QStringLiteral("a venda %1 foi cancelada de novo").arg(v->id));
    if (!cobre)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("cancelamento da venda %1 aceito pagando %2 em dinheiro com %3 na gaveta do caixa %4")
                   .arg(v->id)
                   .arg(reais(v->dinheiro), reais(s.dinheiro))
                   .arg(t.id_caixa));
    v->cancelada = true;
    for (const auto& [produto, quantidade] : v->itens)
        estoque_[produto] += quantidade;
    s.saldo -= v->dinheiro + v->cartao;
    s.dinheiro -= v->dinheiro;
    if (v->fiado > 0)
        saldoCliente_[v->cliente] += v->fiado;
    return QStringLiteral("venda %1 cancelada no caixa %2").arg(v->id).arg(t.id_caixa);
}

QString Noite::devolve(Terminal& t)
{
    // one unit of the first item of a sale paid in cash or card, back in cash; now and then of
    // a sale cancelled or returned whole, which must be refused
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return x.fiado == 0; });
    if (!v)
        return vende(t);
    const bool cabe = !v->cancelada && v->devolvida0 + 1 <= v->quantidade0;
    // a cash refund is paid only out of cash the drawer holds
    const bool cobre = kPrecos[v->produto0 - 1] <= sessoes_[t.id_caixa].dinheiro;
    tocadas_.insert(v->id);
    double devolvido = 0;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar a devolução."), [&] {
            devolucoes::ListaDevolucao lista;
            lista.seleciona(devolucoes::ItensVendaDevolucao(kEmpresa, v->id), 0);
            lista.setQuantidade(0, 1);
            devolucoes::Devolucao d;
            d.id_empresa = kEmpresa;
            d.id_venda = v->id;
            d.id_usuario = t.usuario;
            d.id_caixa = t.id_caixa;
            d.credito_cliente = false;
            d.id_formapgto_devolucao = kDevolucao;
            d.linhas = lista.linhas();
            devolvido = devolucoes::EfetuaDevolucao(d);
        });
    });
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        // refused exactly when it does not fit the sale or the drawer, and then for that
        if (cabe && falhaAtiva_.isEmpty() && (cobre || !recusa->contains(QStringLiteral("dinheiro suficiente"))))
            quebra(QStringLiteral("devolução"),
                   QStringLiteral("devolução de 1 da venda %1 recusada com %2 devolvida(s) de %3 e %4 na gaveta: %5")
                       .arg(v->id)
                       .arg(v->devolvida0)
                       .arg(v->quantidade0)
                       .arg(reais(sessoes_[t.id_caixa].dinheiro), *recusa));
        return QStringLiteral("devolução da venda %1 recusada: %2").arg(v->id).arg(*recusa);
    }
    if (!cabe)
        quebra(QStringLiteral("devolução"), QStringLiteral("devolução aceita da venda %1 (cancelada: %2, devolvida %3 de %4)")
                                                 .arg(v->id)
                                                 .arg(v->cancelada)
                                                 .arg(v->devolvida0)
                                                 .arg(v->quantidade0));
    if (!cobre)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("devolução de %1 aceita com %2 na gaveta do caixa %3")
                                                         .arg(reais(kPrecos[v->produto0 - 1]))
                                                         .arg(reais(sessoes_[t.id_caixa].dinheiro))
                                                         .arg(t.id_caixa));
    const Centavos valor = centavos(devolvido);
    v->devolvida = true;
    v->devolvida0 += 1;
    estoque_[v->produto0] += 1;
    SessaoModelo& s = sessoes_[t.id_caixa];
    s.saldo -= valor;
    s.dinheiro -= valor;
    // the item's price: the sales here carry no discount, so a unit is given back at it
    if (valor != kPrecos[v->produto0 - 1])
        quebra(QStringLiteral("devolução"), QStringLiteral("a unidade de %1 da venda %2 foi devolvida por %3")
                                                 .arg(reais(kPrecos[v->produto0 - 1]))
                                                 .arg(v->id)
                                                 .arg(reais(valor)));
    return QStringLiteral("devolução de 1 da venda %1 por %2 no caixa %3").arg(v->id).arg(reais(valor)).arg(t.id_caixa);
}

QString Noite::recebeFiado(Terminal& t)
{
    VendaModelo* v = sorteiaVenda([&](const VendaModelo& x) { return x.fiado > 0; });
    if (!v)
        return suprimento(t);
    const bool aberta = !v->cancelada && !v->recebida;
    int recebidas = 0;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o recebimento."), [&] {
            // the receipt screen lists the customer's instalments; this one is the sale's
            const db::Result ids = t.conexao.exec(
                QStringLiteral("select id_creceber from creceber where id_venda = :v and id_empresa = 1 order by 1"),
                {{QStringLiteral("v"), v->id}});
            QList<int> lista;
            for (int i = 0; i < ids.rowCount(); ++i)
                lista << ids.value(i, 0).toInt();
            const auto dados = backoffice::CarregaParcelasRecebimento(lista);
            if (dados.parcelas.isEmpty())
                throw backoffice::ErroContas(QStringLiteral("Nenhuma parcela em aberto."));
            recebidas = backoffice::RecebeParcelas(dados.parcelas, t.id_caixa, kDinheiro);
        });
    });
    if (recusa || recebidas == 0) {
        if (recusa)
            anota(*recusa);
        ++r_.recusas;
        if (aberta && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("recebimento"), QStringLiteral("o fiado aberto da venda %1 não foi recebido: %2")
                                                      .arg(v->id)
                                                      .arg(recusa.value_or(QStringLiteral("nada recebido"))));
        return QStringLiteral("recebimento da venda %1 recusado").arg(v->id);
    }
    if (!aberta)
        quebra(QStringLiteral("recebimento"),
               QStringLiteral("o fiado da venda %1 (cancelada: %2, recebida: %3) foi recebido de novo")
                   .arg(v->id)
                   .arg(v->cancelada)
                   .arg(v->recebida));
    v->recebida = true;
    SessaoModelo& s = sessoes_[t.id_caixa];
    s.saldo += v->fiado;
    s.dinheiro += v->fiado;
    saldoCliente_[v->cliente] += v->fiado;
    return QStringLiteral("fiado de %1 da venda %2 recebido no caixa %3").arg(reais(v->fiado)).arg(v->id).arg(t.id_caixa);
}

QString Noite::pagaConta(Terminal& t)
{
    const int conta = dado_.entre(1, kContasPagar);
    const auto aberta = aPagar_.find(conta);
    const Centavos valor = aberta != aPagar_.end() ? aberta->second : 1000 + 137 * conta;
    backoffice::PagamentoContas p;
    p.rota = backoffice::RotaPagamento::Caixa;
    p.id_caixa = t.id_caixa;
    p.id_formapgto = kDinheiro;
    p.id_usuario = t.usuario;
    backoffice::PagamentoContaPagar linha;
    linha.id_cpagar = conta;
    linha.id_conta = 1;  // the row's account, as the payment form reads it
    linha.valor_pago = static_cast<double>(valor) / 100.0;
    p.linhas << linha;
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível efetuar o pagamento. Nada foi gravado."),
                     [&] { backoffice::PagaContasPagar(p); });
    });
    SessaoModelo& s = sessoes_[t.id_caixa];
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        if (aberta != aPagar_.end() && valor <= s.dinheiro && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("conta a pagar"), QStringLiteral("a conta %1 aberta de %2 com %3 na gaveta foi recusada: %4")
                                                         .arg(conta)
                                                         .arg(reais(valor), reais(s.dinheiro), *recusa));
        return QStringLiteral("pagamento da conta %1 recusado: %2").arg(conta).arg(*recusa);
    }
    if (aberta == aPagar_.end())
        quebra(QStringLiteral("conta a pagar"), QStringLiteral("a conta %1 já paga foi paga de novo").arg(conta));
    if (valor > s.dinheiro)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("a conta %1 de %2 foi paga com %3 na gaveta")
                                                          .arg(conta)
                                                          .arg(reais(valor), reais(s.dinheiro)));
    if (aberta != aPagar_.end())
        aPagar_.erase(aberta);
    s.saldo -= valor;
    s.dinheiro -= valor;
    return QStringLiteral("conta %1 de %2 paga pelo caixa %3").arg(conta).arg(reais(valor)).arg(t.id_caixa);
}

QString Noite::fechaCaixa(Terminal& t)
{
    const SessaoModelo& s = sessoes_[t.id_caixa];
    caixa::FechamentoSessaoCaixa f;
    f.id_empresa = kEmpresa;
    f.id_caixa = t.id_caixa;
    f.id_usuario = t.usuario;
    f.periodo = caixa::Noite;
    // the clerk counts the drawer: the cash, and the card slips
    f.valores.dinheiro = static_cast<double>(s.dinheiro) / 100.0;
    f.valores.cartao = static_cast<double>(s.saldo - s.dinheiro) / 100.0;
    bool fechou = false;
    // a sale whose closing in this session waits for the authority holds the session open
    const bool pendente = std::any_of(abertas_.begin(), abertas_.end(),
                                      [&](const auto& a) { return a.second.caixaDoPendente == t.id_caixa; });
    const auto recusa = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível fechar o caixa."),
                     [&] { fechou = caixa::FechaSessaoCaixa(t.conexao, f); });
    });
    if (recusa || !fechou) {
        if (recusa)
            anota(*recusa);
        ++r_.recusas;
        if (falhaAtiva_.isEmpty() && !pendente)
            quebra(QStringLiteral("fechamento de caixa"), QStringLiteral("o caixa %1 aberto não fechou: %2")
                                                               .arg(t.id_caixa)
                                                               .arg(recusa.value_or(QStringLiteral("fechado antes"))));
        return QStringLiteral("fechamento do caixa %1 recusado").arg(t.id_caixa);
    }
    if (pendente)
        quebra(QStringLiteral("fechamento de caixa"),
               QStringLiteral("o caixa %1 fechou com o fechamento de uma venda aguardando a SEFAZ").arg(t.id_caixa));
    sessoes_[t.id_caixa].fechadaCom = s.saldo;
    fechouAgora_ = true;
    const int fechado = t.id_caixa;
    const QString comprovante = imprimeComprovanteCaixa(t, fechado, true, f.valores, 0);
    t.id_caixa = 0;
    return QStringLiteral("caixa %1 fechado com %2; %3").arg(fechado).arg(reais(s.saldo)).arg(comprovante);
}

QString Noite::sorteiaFalha(Terminal& t)
{
    // the server restarted before the act, or stopped through it (rarely: a restart takes a
    // second)
    if (p_.falhas && dado_.chance(6)) {
        const bool durante = dado_.chance(500);
        if (!p_.paraServidor)
            return {};
        p_.paraServidor();
        if (durante) {
            servidorParado_ = true;
            return QStringLiteral("servidor parado durante o ato");
        }
        p_.iniciaServidor();
        reabreConexoesDaNoite();
        return QStringLiteral("servidor reiniciado antes do ato");
    }
    if (!p_.falhas || !dado_.chance(120))
        return {};
    switch (dado_.abaixo(4)) {
    case 2:
        // the server takes no new session (its connection limit reached) while the terminal's
        // own was cut: the act cannot reach the server at all
        porteiro_.exec(QStringLiteral("alter database \"%1\" allow_connections false").arg(nomeBanco_));
        semConexoes_ = true;
        adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                         {{QStringLiteral("pid"), t.conexao.serverProcess()}});
        return QStringLiteral("servidor sem conexões livres");
    case 3: {
        // another program holds the row of a sale the act may touch (the last closed sale)
        if (vendas_.empty())
            return {};
        adversario_.exec(QStringLiteral("begin"));
        adversario_.exec(QStringLiteral("select 1 from venda where ven_001 = :v and emp_001 = 1 for update"),
                         {{QStringLiteral("v"), vendas_.back().id}});
        travaAberta_ = true;
        return QStringLiteral("venda presa por outra sessão");
    }
    case 0:
        // the terminal's server session ends under it (an administrator, a network cut): the
        // next statement opens it again
        adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                         {{QStringLiteral("pid"), t.conexao.serverProcess()}});
        return QStringLiteral("sessão cortada");
    default:
        // another program holds the terminal's cash session past the lock timeout
        if (t.id_caixa == 0)
            return {};
        adversario_.exec(QStringLiteral("begin"));
        adversario_.exec(QStringLiteral("select 1 from caixa where id_caixa = :c and id_empresa = 1 for update"),
                         {{QStringLiteral("c"), t.id_caixa}});
        travaAberta_ = true;
        return QStringLiteral("caixa preso por outra sessão");
    }
}

// The night's own sessions (its books, the other program, the server's doorman) met the
// restart: the first statement tells the session was lost, the next opens it again.
void Noite::reabreConexoesDaNoite()
{
    for (db::Connection* c : {&test::testConnection(), &adversario_, &porteiro_}) {
        try {
            c->exec(QStringLiteral("select 1"));
        } catch (const db::DbError&) {
            c->exec(QStringLiteral("select 1"));
        }
    }
}

void Noite::encerraFalha()
{
    encerraFalhaDeRede();
    if (servidorParado_) {
        p_.iniciaServidor();
        servidorParado_ = false;
        reabreConexoesDaNoite();
    }
    {
        // a send's fault strikes that send; the query's 217s last their while
        std::lock_guard trava(sefazMutex_);
        falhaSefaz_ = FalhaSefaz::Nenhuma;
    }
    if (semConexoes_) {
        porteiro_.exec(QStringLiteral("alter database \"%1\" allow_connections true").arg(nomeBanco_));
        semConexoes_ = false;
    }
    if (travaAberta_) {
        adversario_.exec(QStringLiteral("rollback"));
        travaAberta_ = false;
    }
    falhaAtiva_.clear();
}

void Noite::quebra(const QString& invariante, const QString& detalhe)
{
    if (r_.quebrou)
        return;
    r_.quebrou = true;
    r_.invariante = invariante;
    r_.atoNumero = ato_;
    QStringList ultimos;
    for (const QString& a : ultimos_)
        ultimos << QStringLiteral("  ") + a;
    r_.detalhe = QStringLiteral("semente %1, ato %2: invariante \"%3\" quebrado: %4\núltimos atos:\n%5")
                     .arg(p_.semente)
                     .arg(ato_)
                     .arg(invariante, detalhe, ultimos.join(QLatin1Char('\n')));
}

void Noite::confere(Conferencia nivel)
{
    const bool tudo = nivel != Conferencia::DoAto;
    db::Connection& c = test::testConnection();
    // the drawer of every session, its cash and the closing's total, in one read
    const db::Result caixas = c.exec(QStringLiteral(
        "select id_caixa, fn_saldo_caixa(id_caixa, 1)::float8, fn_dinheiro_caixa(id_caixa, 1)::float8, "
        "  coalesce(valor_total::float8, -1) from caixa "
        "where id_empresa = 1 and (:tudo or data_fechamento is null or id_caixa = :tocado) order by 1"),
        {{QStringLiteral("tudo"), tudo}, {QStringLiteral("tocado"), caixaTocado_}});
    if (tudo && caixas.rowCount() != static_cast<int>(sessoes_.size()))
        return quebra(QStringLiteral("gaveta = movimentos"), QStringLiteral("%1 caixas no banco, %2 abertos pela noite")
                                                                  .arg(caixas.rowCount())
                                                                  .arg(sessoes_.size()));
    for (int i = 0; i < caixas.rowCount(); ++i) {
        const int id = caixas.value(i, 0).toInt();
        const SessaoModelo& s = sessoes_[id];
        const Centavos saldo = centavos(caixas.value(i, 1).toDouble());
        const Centavos dinheiro = centavos(caixas.value(i, 2).toDouble());
        if (saldo != s.saldo || dinheiro != s.dinheiro)
            return quebra(QStringLiteral("gaveta = movimentos"),
                          QStringLiteral("caixa %1: saldo %2 e dinheiro %3 no banco, %4 e %5 entregues")
                              .arg(id)
                              .arg(reais(saldo), reais(dinheiro), reais(s.saldo), reais(s.dinheiro)));
        if (s.fechadaCom && centavos(caixas.value(i, 3).toDouble()) != *s.fechadaCom)
            return quebra(QStringLiteral("total do fechamento = gaveta"),
                          QStringLiteral("caixa %1 fechado com %2 gravado, %3 na gaveta")
                              .arg(id)
                              .arg(reais(centavos(caixas.value(i, 3).toDouble())), reais(*s.fechadaCom)));
        // the status list the closing reads (a read of some tens of milliseconds): at each
        // closing of a session, and for all now and then
        const bool aberta = !s.fechadaCom;
        if (!(nivel == Conferencia::Final || (nivel == Conferencia::Periodica && aberta) ||
              (fechouAgora_ && id == caixaTocado_)))
            continue;
        const caixa::StatusCaixa lista = caixa::StatusCaixa::daLinha(caixa::FigurasDoCaixa(id, kEmpresa), 0);
        if (centavos(lista.saldo) != s.saldo)
            return quebra(QStringLiteral("lista do caixa = gaveta"),
                          QStringLiteral("caixa %1: a lista mostra %2, a gaveta tem %3")
                              .arg(id)
                              .arg(reais(centavos(lista.saldo)), reais(s.saldo)));
    }
    // each product's stock: the night's, the balance rows' and the movements'
    const db::Result estoque = c.exec(QStringLiteral(
        "select m.mat_001, coalesce((select sum(quantidade)::float8 from setor_estoque_material s "
        "    where s.id_material = m.mat_001 and s.id_empresa = 1), 0), "
        "  case when :tudo then coalesce((select sum(case when tipo_movimento = 'E' then quantidade "
        "    else -quantidade end)::float8 from movimentoestoque e where e.id_material = m.mat_001 "
        "    and e.id_empresa = 1), 0) end "
        "from materiais m where m.emp_001 = 1 order by 1"),
        {{QStringLiteral("tudo"), tudo}});
    for (int i = 0; i < estoque.rowCount(); ++i) {
        const int produto = estoque.value(i, 0).toInt();
        const double quantidade = estoque_[produto];
        if (std::abs(estoque.value(i, 1).toDouble() - quantidade) > 1e-6 ||
            (tudo && std::abs(estoque.value(i, 2).toDouble() - quantidade) > 1e-6))
            return quebra(QStringLiteral("estoque = movimentos"),
                          QStringLiteral("produto %1: saldo %2, movimentos %3, a noite vendeu e recebeu até %4")
                              .arg(produto)
                              .arg(estoque.value(i, 1).toDouble())
                              .arg(estoque.value(i, 2).toDouble())
                              .arg(quantidade));
    }
    // each customer's balance: the night's, the row's, the account movements', and what he
    // owes in open receivables
    const db::Result clientes = c.exec(QStringLiteral(
        "select cli_001, coalesce(saldo_atual, 0)::float8, "
        "  case when :tudo then coalesce((select sum(case when tipo_movimento = 'E' then valor else -valor end)"
        "    ::float8 from movimentocontacliente m where m.id_cliente = cli_001 and m.id_empresa = 1), 0) end, "
        "  coalesce((select sum(valor - coalesce(valor_pago, 0))::float8 from creceber r "
        "    where r.id_cliente = cli_001 and r.id_empresa = 1 and r.id_situacao = 4), 0) "
        "from clientes where emp_001 = 1 order by 1"),
        {{QStringLiteral("tudo"), tudo}});
    for (int i = 0; i < clientes.rowCount(); ++i) {
        const int cliente = clientes.value(i, 0).toInt();
        const Centavos saldo = saldoCliente_[cliente];
        const Centavos linha = centavos(clientes.value(i, 1).toDouble());
        const Centavos movimentos = tudo ? centavos(clientes.value(i, 2).toDouble()) : saldo;
        const Centavos aReceber = centavos(clientes.value(i, 3).toDouble());
        if (linha != saldo || movimentos != saldo || aReceber != -saldo)
            return quebra(QStringLiteral("cliente = movimentos + a receber"),
                          QStringLiteral("cliente %1: saldo %2, movimentos %3, a receber %4; a noite espera %5")
                              .arg(cliente)
                              .arg(reais(linha), reais(movimentos), reais(aReceber), reais(saldo)));
    }
    // the supplier: his open payables
    {
        Centavos esperado = 0;
        for (const auto& [id, valor] : aPagar_)
            esperado += valor;
        const Centavos aPagar = centavos(test::numero(QStringLiteral(
            "select coalesce(sum(valor), 0)::float8 from cpagar where id_empresa = 1 and id_situacao = 4")));
        if (aPagar != esperado)
            return quebra(QStringLiteral("fornecedor = contas a pagar abertas"),
                          QStringLiteral("a pagar %1 no banco, %2 na noite").arg(reais(aPagar), reais(esperado)));
    }
    // each sale: closed with one live closing, or cancelled; none left open on a terminal
    {
        QStringList ids;
        for (int id : tocadas_)
            ids << QString::number(id);
        const QString tocadas = QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')));
        const db::Result r = c.exec(QStringLiteral(
            "select v.ven_001, v.sit_001, (select count(*) from encerravenda e where e.ven_001 = v.ven_001 "
            "  and e.emp_001 = v.emp_001 and e.sit_001 = 1) from venda v "
            "where v.emp_001 = 1 and (:tudo or v.ven_001 = any(:tocadas::int[])) order by 1"),
            {{QStringLiteral("tudo"), tudo}, {QStringLiteral("tocadas"), tocadas}});
        std::map<int, const VendaModelo*> modelo;
        for (const VendaModelo& v : vendas_)
            modelo[v.id] = &v;
        for (int i = 0; i < r.rowCount(); ++i) {
            const int id = r.value(i, 0).toInt();
            const int situacao = r.value(i, 1).toInt();
            const int encerramentos = r.value(i, 2).toInt();
            const auto m = modelo.find(id);
            if (m == modelo.end()) {
                // a closing kept while the authority may hold its NFC-e is the one it may have
                const bool pendente = std::any_of(abertas_.begin(), abertas_.end(), [id](const auto& a) {
                    return a.second.id == id && a.second.caixaDoPendente != 0;
                });
                if (situacao == 1 || encerramentos > (pendente ? 1 : 0))
                    return quebra(QStringLiteral("uma venda fechada por venda entregue"),
                                  QStringLiteral("a venda %1 recusada está no estado %2 com %3 fechamento(s)")
                                      .arg(id)
                                      .arg(situacao)
                                      .arg(encerramentos));
                continue;
            }
            const int esperado = m->second->cancelada ? 2 : 1;
            if (situacao != esperado || (esperado == 1 && encerramentos != 1))
                return quebra(QStringLiteral("uma venda fechada por venda entregue"),
                              QStringLiteral("a venda %1 está no estado %2 com %3 fechamento(s); esperado o estado %4")
                                  .arg(id)
                                  .arg(situacao)
                                  .arg(encerramentos)
                                  .arg(esperado));
        }
    }
    confereNFCe();
    if (tudo)
        for (const auto& [id, conta] : contas_)
            contasTocadas_.push_back(id);
    if (!quebrado())
        confereContas();
}

// ---- the NFC-e

// The terminal issues NFC-e in São Paulo's homologation with the tests' certificate, at the
// loopback authority; the company, its city and the products carry what the document needs.
// The waits between the authority's queries are counted, not slept.
void Noite::preparaNFCe()
{
    autoridade_ = std::make_unique<test::AutoridadeNFCe>();
    autoridade_->comCaminho([this](const test::TlsTestServer::Request& pedido, const auto& autoridade) {
        return caminhoDaSefaz(pedido, autoridade);
    });
    const QString base = environment::baseFolder();
    QFile ini(base + QStringLiteral("/QvxNFeServicos.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("QvxNFeServicos.ini");
    ini.write(QByteArray::fromStdString(test::TabelaDeServicosNFCeSP(autoridade_->url())));
    ini.close();
    const std::filesystem::path pasta = base.toStdString();
    std::filesystem::create_directories(pasta / "NFCe");
    test::ligaPastaSchemas(pasta / "NFCe" / "Schemas");
    const test::TestPki& pki = test::TestPki::instance();
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    const auto texto = [&cfg](const char* chave, const std::string& valor) {
        GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), cfg);
    };
    texto("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
    texto("EDNFCESENHACERTIFICADO", pki.senha);
    texto("CBNFCEUF", "SP");
    texto("EDNFCEIDTOKEN", "1");
    texto("EDNFCETOKEN", test::kCSCAutoridade);
    texto("NFCE_ARQUIVO_CA", pki.caPem);
    // The authority's way answers or fails at once (its faults are answers, none is silence);
    // a request takes about 0,1 s on a quiet machine. 15 s is far above what a loaded machine
    // adds and rules out only an authority that stopped answering, so the night's course
    // follows its seed, not the machine's load.
    texto("EDNFCETIMEOUT", "15000");
    GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, cfg);
    RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
    EsperaDFe::definir([](std::chrono::milliseconds) {});
    issuing::RegistraDANFCe([] { return std::make_unique<test::FakeDANFe>(); });
    RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<issuing::GerarNFCe>(); });
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    SetApplicationPath(base.toStdString());
    test::execSql(QString::fromStdString(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
        "  on conflict do nothing;"
        "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
        "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
        "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
        "  where emp_001 = 1;"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN') on conflict do nothing;"
        "update materiais set uni_001 = 1, ncm = '21069090', cfop_consumidor = '5102', orm_codigo = 0, "
        "  cst_consumidor = 0, icms = 18, pis_codigo_saida = 49, cof_codigo_saida = 49 where emp_001 = 1;"));
}

test::AutoridadeNFCe::Resposta Noite::caminhoDaSefaz(const test::TlsTestServer::Request& pedido,
                                                     const std::function<test::AutoridadeNFCe::Resposta()>& autoridade)
{
    const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
    const bool consulta = pedido.body.find("<consSitNFe") != std::string::npos;
    FalhaSefaz falha;
    {
        std::lock_guard trava(sefazMutex_);
        if (foraDoAr_) {
            // the queries that meet the outage spend a lag drawn before it too: else the night
            // would wait for ever for a closing with nothing in the way
            if (consulta && consultasSem_ > 0)
                --consultasSem_;
            return std::pair{503, std::string("Service Unavailable")};
        }
        if (consulta && consultasSem_ > 0) {
            --consultasSem_;
            return std::pair{200, test::respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                                               "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                               "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>217"
                                               "</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ"
                                               "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-31T12:00:01-03:00</dhRecbto>"
                                               "</retConsSitNFe>")};
        }
        if (!envio)
            return autoridade();
        falha = std::exchange(falhaSefaz_, FalhaSefaz::Nenhuma);
    }
    const auto paralisada = [](int cStat, const char* motivo) {
        return std::pair{200, test::respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
                                           std::string("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                       "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>") +
                                               std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
                                               "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-31T12:00:01-03:00</dhRecbto>"
                                               "</retEnviNFe>")};
    };
    switch (falha) {
    case FalhaSefaz::Nenhuma: return autoridade();
    case FalhaSefaz::RespostaPerdida: autoridade(); return std::pair{502, std::string("Bad Gateway")};
    case FalhaSefaz::Erro503Recebida: autoridade(); return std::pair{503, std::string("Service Unavailable")};
    case FalhaSefaz::Erro500: return std::pair{500, std::string("Internal Server Error")};
    case FalhaSefaz::Paralisada108: return paralisada(108, "Serviço Paralisado Momentaneamente (curto prazo)");
    case FalhaSefaz::Paralisada109: return paralisada(109, "Serviço Paralisado sem Previsão");
    default: break;
    }
    // another program's document holds the number sent (the same number, another random code)
    std::smatch m;
    if (std::regex_search(pedido.body, m, std::regex("Id=\"NFe([0-9]{44})\"")))
        autoridade_->registraOutroDocumento(m[1].str().substr(0, 35) + "777777771");
    auto resposta = autoridade();
    if (!resposta)
        return resposta;
    if (falha == FalhaSefaz::NumeroSemChave)
        resposta->second = std::regex_replace(resposta->second, std::regex(" \\[chNFe:[0-9]{44}\\]"), "");
    if (falha == FalhaSefaz::DuplicadaOutra)
        resposta->second = std::regex_replace(
            std::regex_replace(resposta->second, std::regex("<cStat>539</cStat>"), "<cStat>204</cStat>"),
            std::regex("Duplicidade de NF-e, com diferença na Chave de Acesso"), "Duplicidade de NF-e");
    return resposta;
}

// The point of sale's issue of the sale's NFC-e and what it tells the clerk when it fails,
// as the closing screen decides it (this terminal offers no offline issue: São Paulo admits
// none).
bool Noite::emiteNFCe(EmissorFiscal& emissor, int venda, QString& aviso)
{
    QString detalhes, falha;
    bool doBanco = false;
    const bool aguardava = fechamento::nfceAguardaResposta(emissor, venda);
    try {
        if (emissor.Autorizar(venda, kEmpresa, false))
            return true;
        detalhes = QStringLiteral("Código erro NFCe: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem);
        falha = detalhes;
    } catch (const std::exception& e) {
        detalhes = QString::fromUtf8(e.what());
        falha = QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes;
        doBanco = dynamic_cast<const db::DbError*>(&e) != nullptr;
    }
    switch (fechamento::passoAposFalhaNFCe(emissor, venda, aguardava, false, true, doBanco)) {
    case fechamento::PassoAposFalhaNFCe::Aguarda: aviso = fechamento::mensagemNFCeAguardaResposta(); break;
    case fechamento::PassoAposFalhaNFCe::SemContingencia:
        aviso = fechamento::mensagemNFCeSemContingencia(emissor, venda, detalhes);
        break;
    default: aviso = falha; break;
    }
    return false;
}

// The closing of a sale with its NFC-e, and what it must settle: with nothing in the way
// (no fault of the server, the session or the authority, its query no longer lagging) the
// authority answers every request, and each of its answers settles a waiting attempt
// (authorised, its own document found by the query, its number found taken and the next one
// used). One left waiting then waits for an answer no later closing gets: the terminal's
// sales would stop there for the rest of the night.
std::optional<QString> Noite::fechaNFCe(Terminal& t, VendaModelo& v)
{
    const bool semFalha = sefazSemFalha();
    std::optional<QString> recusa = fechaNFCeDaVenda(t, v);
    if (recusa && semFalha && v.id > 0
        && test::testConnection()
                   .exec(QStringLiteral("select count(*) from nfce_emissao where id_empresa = 1 and id_venda = :v "
                                        "  and estado = 'pendente'"),
                         {{QStringLiteral("v"), v.id}})
                   .value(0, 0)
                   .toInt() > 0)
        quebra(QStringLiteral("venda aguardando a SEFAZ resolvida quando ela responde"),
               QStringLiteral("a venda %1 no %2 continua aguardando a SEFAZ depois de um fechamento sem falha: %3")
                   .arg(v.id)
                   .arg(t.nome, *recusa));
    return recusa;
}

// Whether nothing stands between this closing and the authority's answer.
bool Noite::sefazSemFalha()
{
    std::lock_guard trava(sefazMutex_);
    return falhaAtiva_.isEmpty() && falhaSefaz_ == FalhaSefaz::Nenhuma && consultasSem_ == 0;
}

// A closing an earlier attempt left waiting is finished first (as every closing screen
// does), else the closing is recorded, the document issued and the closing concluded; a
// document that cannot exist has its closing undone.
std::optional<QString> Noite::fechaNFCeDaVenda(Terminal& t, VendaModelo& v)
{
    QString aviso;
    const auto emite = [&](EmissorFiscal& e, const QString&) { return emiteNFCe(e, v.id, aviso); };
    fechamento::RetomadaFechamento retomada;
    if (auto r = tenta(QStringLiteral("Não foi possível retomar a venda."),
                       [&] { retomada = fechamento::retomaFechamentoPendente(v.id, emite); }))
        return r;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Concluida)
        return std::nullopt;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Mantida)
        return aviso.isEmpty() ? retomada.aviso : aviso;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Desfeita)
        desfazPendente(v);
    fechamento::DadosFechamento d = dadosFechamento(t, v);
    d.rota = kRotaNfce;
    std::optional<fechamento::FechamentoGravado> gravado;
    if (auto r = tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                       [&] { gravado = fechamento::GravaFechamento(d); }))
        return r;
    bool emitida = false;
    if (auto r = tenta(QStringLiteral("Não foi possível emitir a NFC-e."), [&] {
            std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(kRotaNfce);
            emitida = emiteNFCe(*emissor, v.id, aviso);
            if (!emitida && !fechamento::documentoPodeExistir(emissor->Estado(v.id, kEmpresa)))
                fechamento::DesfazFechamento(v.id, gravado->enc_001);
            if (emitida)
                fechamento::ConcluiFechamento(v.id, d.valor_venda, 0, 0);
        }))
        return r;
    if (!emitida)
        return aviso;
    return std::nullopt;
}

// A point-of-sale sale closed in cash with its NFC-e; now and then the authority's way
// fails at its send, or its query lags behind it for a few answers.
QString Noite::vendeComNFCe(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    v.nfce = true;
    v.modo = dado_.abaixo(2);  // cash, exact or with change
    v.cliente = 0;
    QString falha;
    if (p_.falhas && dado_.chance(400)) {
        const auto f = static_cast<FalhaSefaz>(dado_.entre(1, 8));
        int sem = 0;
        if (f == FalhaSefaz::RespostaPerdida || f == FalhaSefaz::Erro503Recebida)
            sem = dado_.abaixo(4);  // the query lags: 217 for a while
        {
            std::lock_guard trava(sefazMutex_);
            falhaSefaz_ = f;
            consultasSem_ = sem;
        }
        falha = QString::fromUtf8(kNomesFalhaSefaz[static_cast<int>(f)]) +
                (sem ? QStringLiteral(", consulta 217 %1 vez(es)").arg(sem) : QString());
        ++r_.falhas[QString::fromUtf8(kNomesFalhaSefaz[static_cast<int>(f)])];
        if (sem)
            ++r_.falhas[QStringLiteral("consulta 217 por um tempo")];
    }
    (*prompt_)->clear();
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        // a refusal leaves the sale open, and the clerk tries again once the fault is over
        std::optional<QString> r = fechaNFCe(t, v);
        if (r) {
            anota(*r);
            encerraFalha();
            r = fechaNFCe(t, v);
        }
        return r;
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    const QString sob = falha.isEmpty() ? QString() : QStringLiteral(" sob ") + falha;
    if (recusa) {
        anota(*recusa);
        ++r_.recusas;
        if (v.id > 0) {
            acompanhaPendente(t, v);
            abertas_[t.nome] = v;
        }
        tocadas_.insert(v.id);
        return QStringLiteral("venda %1 com NFC-e de %2 recusada%3: %4").arg(v.id).arg(reais(v.total)).arg(sob, *recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda %1 com NFC-e de %2%3").arg(v.id).arg(reais(v.total)).arg(sob);
}

// A sale left open whose closing waits for the authority keeps that closing's money in the
// drawer of the session that recorded it; one whose closing was undone has it no more.
void Noite::acompanhaPendente(Terminal& t, VendaModelo& v)
{
    const bool pendente = noTerminal(t, [&] { return fechamento::FechamentoPendenteDaVenda(v.id).has_value(); });
    if (pendente && !v.caixaDoPendente) {
        v.caixaDoPendente = t.id_caixa;
        SessaoModelo& s = sessoes_[t.id_caixa];
        s.saldo += v.dinheiro + v.cartao;
        s.dinheiro += v.dinheiro;
    } else if (!pendente) {
        desfazPendente(v);
    }
}

void Noite::desfazPendente(VendaModelo& v)
{
    if (!v.caixaDoPendente)
        return;
    SessaoModelo& s = sessoes_[v.caixaDoPendente];
    s.saldo -= v.dinheiro + v.cartao;
    s.dinheiro -= v.dinheiro;
    v.caixaDoPendente = 0;
}

// One authorised document per closed NFC-e sale and none for an open one (a sale whose
// attempt waits for the authority may have one there: its own key); the numbers of the series
// contiguous, each used by an attempt, given back (then the authority holds nothing under it),
// listed for voiding (nothing there either), or held by the authority under another key.
void Noite::confereNFCe()
{
    db::Connection& c = test::testConnection();
    const std::map<std::string, std::string> autorizadas = autoridade_->autorizadas();
    std::map<int, std::string> autorizadaDoNumero;
    for (const auto& [chave, digest] : autorizadas) {
        const int numero = std::stoi(chave.substr(25, 9));
        if (autorizadaDoNumero.count(numero))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a SEFAZ autorizou duas NFC-e de número %1: %2 e %3")
                              .arg(numero)
                              .arg(QString::fromStdString(autorizadaDoNumero[numero]), QString::fromStdString(chave)));
        autorizadaDoNumero[numero] = chave;
    }
    const db::Result tentativas = c.exec(QStringLiteral(
        "select e.numero, e.chave, e.estado, e.id_venda, v.sit_001, coalesce(v.ven_038, '') from nfce_emissao e "
        "join venda v on v.ven_001 = e.id_venda and v.emp_001 = e.id_empresa where e.id_empresa = 1 and e.serie = 1"));
    std::set<std::string> daLoja;
    std::set<int> usados;
    std::map<int, int> tentativaDaVenda;
    for (int i = 0; i < tentativas.rowCount(); ++i) {
        const int numero = tentativas.value(i, 0).toInt();
        const std::string chave = tentativas.value(i, 1).toString().toStdString();
        const QString estado = tentativas.value(i, 2).toString();
        const int venda = tentativas.value(i, 3).toInt();
        const int situacao = tentativas.value(i, 4).toInt();
        usados.insert(numero);
        tentativaDaVenda[venda] = numero;
        daLoja.insert(chave);
        const bool naSefaz = autorizadas.count(chave) > 0;
        if (situacao == 1 && (estado != QLatin1String("autorizada") || !naSefaz ||
                              tentativas.value(i, 5).toString().toStdString() != chave))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 fechada tem a tentativa %2 (%3), na SEFAZ: %4, na venda: %5")
                              .arg(venda)
                              .arg(QString::fromStdString(chave), estado)
                              .arg(naSefaz)
                              .arg(tentativas.value(i, 5).toString()));
        if (situacao != 1 && naSefaz && estado != QLatin1String("pendente") && estado != QLatin1String("autorizada"))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 aberta tem a NFC-e %2 autorizada na SEFAZ (tentativa %3)")
                              .arg(venda)
                              .arg(QString::fromStdString(chave), estado));
    }
    for (const auto& [chave, digest] : autorizadas)
        if (!daLoja.count(chave))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a SEFAZ autorizou a NFC-e %1, que nenhuma venda tem")
                              .arg(QString::fromStdString(chave)));
    for (const VendaModelo& v : vendas_)
        if (v.nfce && !tentativaDaVenda.count(v.id))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 fechada com NFC-e não tem documento").arg(v.id));
    // the numbers of the series, from 1 to the highest the shop gave
    std::map<int, QString> razao;
    for (int n : usados)
        razao[n] = QStringLiteral("usado");
    const db::Result livres = c.exec(QStringLiteral(
        "select numero, enviado from nfce_numero_livre where id_empresa = 1 and serie = 1"));
    for (int i = 0; i < livres.rowCount(); ++i) {
        const int n = livres.value(i, 0).toInt();
        if (!razao.count(n))
            razao[n] = livres.value(i, 1).toBool() ? QStringLiteral("a inutilizar") : QStringLiteral("devolvido");
    }
    for (const auto& [inicial, final] : issuing::NumerosNaSefazNFCe(c, kEmpresa, 1))
        for (int n = inicial; n <= final; ++n)
            razao[n] = QStringLiteral("na SEFAZ sob outra chave");
    for (const auto& [inicial, final] : issuing::NumerosSemDocumentoNFCe(c, kEmpresa, 1))
        for (int n = inicial; n <= final; ++n)
            if (!razao.count(n))
                razao[n] = QStringLiteral("a inutilizar");
    const int maior = razao.empty() ? 0 : razao.rbegin()->first;
    for (int n = 1; n <= maior; ++n) {
        const auto r = razao.find(n);
        if (r == razao.end())
            return quebra(QStringLiteral("números da série da NFC-e contíguos"),
                          QStringLiteral("o número %1 da série 1 não foi usado, listado nem guardado (até %2)").arg(n).arg(maior));
        const auto doc = autorizadaDoNumero.find(n);
        if (doc != autorizadaDoNumero.end() && r->second != QLatin1String("usado"))
            return quebra(QStringLiteral("números da série da NFC-e contíguos"),
                          QStringLiteral("o número %1 está %2 e a SEFAZ tem nele a NFC-e %3")
                              .arg(n)
                              .arg(r->second, QString::fromStdString(doc->second)));
    }
}

// ---- the supplier's invoice

// The supplier's NF-e as its file reads (CarregaNotaXML's datasets: the reading and its
// signature are the import tests' own): number `numero` of series 1, two items under the
// supplier's codes, and two instalments.
backoffice::NotaImportacao NotaDoFornecedor(int numero)
{
    backoffice::NotaImportacao n;
    n.carregada = true;
    n.cabecalho.numero = numero;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2026, 1, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    n.cabecalho.fornecedor_razao = QStringLiteral("DISTRIBUIDORA SUL LTDA");
    n.cabecalho.cnpj_destinatario = QString::fromStdString(test::TestPki::instance().cnpj);
    double total = 0;
    for (int k = 1; k <= 2; ++k) {
        backoffice::ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("SUL-%1").arg(k);
        i.codigo_ean = QStringLiteral("SEM GTIN");
        i.descricao = k == 1 ? QStringLiteral("OLEO DE SOJA") : QStringLiteral("FARINHA DE TRIGO");
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.quantidade = 2 * k + numero % 3;
        i.valor_unitario = 10.0 * k;
        i.valor_produto = i.valor_total = i.quantidade * i.valor_unitario;
        i.valor_venda = i.valor_unitario;
        total += i.valor_total;
        n.itens.push_back(i);
    }
    n.cabecalho.valor_produtos = n.cabecalho.valor_total = total;
    const double metade = std::floor(total * 50.0) / 100.0;
    n.duplicatas = {{QStringLiteral("%1-1").arg(numero), QDate(2026, 2, 10), metade},
                    {QStringLiteral("%1-2").arg(numero), QDate(2026, 3, 10), roundCents(total - metade)}};
    return n;
}

// The supplier's invoice imported on this terminal and, right after, the same file on
// another one (the office and the kitchen's back room got the same e-mail): the screen's
// steps, the records checked, missing ones created, then the import; one of the notes of the
// night, so a note imported earlier comes again now and then.
QString Noite::importaNota(Terminal& t)
{
    const int numero = 900 + dado_.abaixo(6);
    Terminal& outro = *terminais_[static_cast<size_t>(dado_.abaixo(p_.terminais))];
    QStringList feitos;
    for (Terminal* u : {&t, &outro}) {
        backoffice::NotaImportacao nota = NotaDoFornecedor(numero);
        backoffice::ImportacaoConcluida feita;
        const auto erro = noTerminal(*u, [&] {
            return tenta(QStringLiteral("Não foi possível importar a nota."), [&] {
                backoffice::VerificaFornecedores(u->conexao, kEmpresa, nota);
                backoffice::VerificaProdutos(u->conexao, kEmpresa, nota, false);
                backoffice::ImportaCadastros(u->conexao, kEmpresa, u->usuario, nota, false);
                feita = backoffice::ImportaNFe(u->conexao, kEmpresa, u->usuario, nota, false);
            });
        });
        const bool jaImportada = notasImportadas_.count(numero) > 0;
        if (erro) {
            anota(*erro);
            ++r_.recusas;
            if (!jaImportada && falhaAtiva_.isEmpty())
                quebra(QStringLiteral("nenhum produto importado duas vezes"),
                       QStringLiteral("a nota %1, nunca importada, foi recusada no %2: %3").arg(numero).arg(u->nome, *erro));
            feitos << QStringLiteral("%1 recusada no %2").arg(numero).arg(u->nome);
            continue;
        }
        if (jaImportada)
            return quebra(QStringLiteral("nenhum produto importado duas vezes"),
                          QStringLiteral("a nota %1 foi importada de novo no %2").arg(numero).arg(u->nome)),
                   QString();
        notasImportadas_.insert(numero);
        for (const backoffice::ItemImportacao& i : nota.itens)
            estoque_[i.id_produto_interno.toInt()] += i.quantidade;
        const db::Result contas = u->conexao.exec(
            QStringLiteral("select id_cpagar, valor::float8 from cpagar where id_empresa = 1 and nota = :n"),
            {{QStringLiteral("n"), numero}});
        for (int r = 0; r < contas.rowCount(); ++r)
            aPagar_[contas.value(r, 0).toInt()] = centavos(contas.value(r, 1).toDouble());
        feitos << QStringLiteral("%1 importada no %2").arg(numero).arg(u->nome);
    }
    // each note once, and its items' stock posted once (the books' stock says the rest)
    const int repetidas = servidorParado_ ? 0 : static_cast<int>(test::numero(QStringLiteral(
        "select count(*) from (select numero from nota_entrada where id_empresa = 1 group by numero, serie "
        "  having count(*) > 1) r")));
    if (repetidas > 0)
        quebra(QStringLiteral("nenhum produto importado duas vezes"),
               QStringLiteral("%1 nota(s) do fornecedor cadastrada(s) duas vezes").arg(repetidas));
    return QStringLiteral("nota do fornecedor: ") + feitos.join(QStringLiteral(", "));
}

// ---- the counter, the closing receipts and the printed pre-bill at the cash printer

// The counter's products carry their codes (1001 to 1003) and prices; the counter screen asks
// the counter right; its items go to no production printer here (the kitchen's lines are the
// tables'), and its closing is the closing screen registered by name, as in the program.
void Noite::preparaBalcao()
{
    test::execSql(QStringLiteral(
        "update materiais set mat_004 = (1000 + mat_001)::text, cat_001 = 1, sit_001 = 4, "
        "  mat_008 = (array[%1, %2, %3])[mat_001] / 100.0 where emp_001 = 1;"
        "insert into desc_tamanho_material (id_empresa) values (1);"
        "update usuarios set b_acesso_venda_balcao = true;")
                      .arg(kPrecos[0])
                      .arg(kPrecos[1])
                      .arg(kPrecos[2]));
    GravaBooelanConfig(QStringLiteral("CKNAOIMPRIMIRCOZINHABALCAO"), true, settings::caminhoConfiguracaoTerminal());
    fechamento::registrarTelas(ScreenRegistry::instance());
}

Noite::Impressao Noite::sorteiaImpressao()
{
    if (!p_.falhas || !dadoImpressao_.chance(400))
        return Impressao::Responde;
    const auto modo = static_cast<Impressao>(dadoImpressao_.entre(1, 3));
    ++r_.falhas[QString::fromUtf8(kNomesImpressao[static_cast<int>(modo)])];
    return modo;
}

// The cash printer of one act, its ports made as drawn.
void Noite::ligaImpressoraCaixa(Impressao modo)
{
    impressao_ = modo;
    CaixaImprimeTexto();
    logCaixa_.reset();
    caladaCaixa_.reset();
    if (modo == Impressao::Responde)
        logCaixa_ = test::useFakePort(QvxPosPrinter1());
    else
        caladaCaixa_ = test::usaPortaCalada(QvxPosPrinter1(), modo == Impressao::NaoRecebe     ? test::PortaCalada::Onde::NaoRecebe
                                                              : modo == Impressao::NaoResponde ? test::PortaCalada::Onde::NaoResponde
                                                                                               : test::PortaCalada::Onde::Atrasada);
}

bool Noite::confereImpressaoCaixa(const QString& invariante, const QString& documento, bool entregue)
{
    if (caladaCaixa_) {
        // the bound of the wait only ends a night whose document never reached the printer
        if (entregue && !caladaCaixa_->aguardaSegurar()) {
            quebra(invariante, QStringLiteral("%1 não chegou à impressora").arg(documento));
        } else if (entregue) {
            std::lock_guard l(caladaCaixa_->mutex);
            if (*caladaCaixa_->thread == std::this_thread::get_id())
                quebra(invariante, QStringLiteral("a impressora parada segurou a tela: %1").arg(documento));
        }
        caladaCaixa_->libera();
    }
    if (!AguardaImpressoesAoLado(60000))
        quebra(invariante, QStringLiteral("%1 não terminou de imprimir").arg(documento));
    // what the printing posted back to the window: its message, the pre-bill's state
    QCoreApplication::processEvents();
    QvxPosPrinter1().SetFabricaPorta({});
    QvxPosPrinter1().Desativar();
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 0, settings::caminhoConfiguracaoTerminal());
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    if (!entregue || quebrado())
        return false;
    // named as not printed (what follows a printed paper and failed is told apart)
    const bool nomeado = std::any_of(mensagens.begin(), mensagens.end(), [&](const QString& m) {
        return m.contains(documento) && !m.startsWith(kImpressoSemGravar);
    });
    if (impressao_ == Impressao::NaoRecebe || impressao_ == Impressao::NaoResponde) {
        if (!nomeado)
            quebra(invariante, QStringLiteral("%1 não impresso não foi nomeado (mensagens: %2)")
                                   .arg(documento, mensagens.join(QStringLiteral(" | "))));
        return false;
    }
    int trabalhos = 0;
    if (logCaixa_) {
        trabalhos = static_cast<int>(logCaixa_->jobs.size());
    } else {
        std::lock_guard l(caladaCaixa_->mutex);
        trabalhos = caladaCaixa_->bytes.isEmpty() ? 0 : 1;
    }
    if (trabalhos != 1 || nomeado)
        quebra(invariante, QStringLiteral("%1 com a impressora respondendo: %2 trabalho(s), mensagens: %3")
                               .arg(documento)
                               .arg(trabalhos)
                               .arg(mensagens.join(QStringLiteral(" | "))));
    return true;
}

// The counter screen's closing: the payment the night drew typed on its lines (the point of
// sale's choice of cash, change, card or both), the receipt asked, confirmed.
bool Noite::fechaNoBalcao(balcao::TfrmVendaBalcao& tela, Terminal& t, VendaModelo& v)
{
    const fechamento::DadosFechamento d = dadosFechamento(t, v);
    bool fechou = false;
    QStringList outros;
    setExecutorModal([&](QDialog& dialogo) {
        auto* f = qobject_cast<fechamento::TfrmPDVFechamento*>(&dialogo);
        if (!f) {
            outros << dialogo.objectName();
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < 3; ++i) {
            if (d.linhas[i].valor <= 0)
                continue;
            f->cbFormaPag[i]->setCurrentIndex(f->cbFormaPag[i]->findData(d.linhas[i].id_formapgto));
            f->edValorPag[i]->setValue(d.linhas[i].valor);
            f->ValorPagamentoSaida(i);
        }
        f->ckImprimirCupom->setChecked(true);
        f->Confirma();
        fechou = f->Tag() == 1;
        return dialogo.result();
    });
    struct Volta {
        ~Volta() { resetExecutorModal(); }
    } volta;
    tela.FecharVenda();
    if (!outros.isEmpty())
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o fechamento da venda balcão %1 abriu %2").arg(v.id).arg(outros.join(QStringLiteral(", "))));
    return fechou;
}

// A counter sale through its screen: the items by "quantity*code", the closing screen with
// the receipt at the cash printer as drawn. The closing is kept whatever the printer does; a
// receipt not printed is named. A closing refused twice leaves the sale open on the terminal,
// where the next sale takes it up.
QString Noite::vendeNoBalcao(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    // store credit asks the customer's dialog of its own, and an item taken back the
    // manager's: the counter here pays in cash, with change, by card or both
    if (v.modo == 4)
        v.modo = dado_.abaixo(4);
    v.cliente = 0;
    v.cancelaItem = false;
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    bool fechou = false;
    int senha = 0;
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        std::unique_ptr<balcao::TfrmVendaBalcao> tela;
        if (auto r = tenta(QStringLiteral("Não foi possível abrir a venda balcão."),
                           [&] { tela.reset(balcao::TfrmVendaBalcao::Create(nullptr)); }))
            return r;
        if (!tela)
            return QStringLiteral("A venda balcão não abriu.");
        if (tela->id_venda() != 0) {
            quebra(QStringLiteral("uma venda fechada por venda entregue"),
                   QStringLiteral("a venda balcão do %1 abriu com a venda %2, que a noite não deixou aberta")
                       .arg(t.nome)
                       .arg(tela->id_venda()));
            return QString();
        }
        const auto lanca = tenta(QStringLiteral("Não foi possível gravar o item."), [&] {
            for (const auto& [produto, quantidade] : v.itens) {
                tela->edCodigo->setText(QStringLiteral("%1*%2").arg(quantidade).arg(1000 + produto));
                tela->SaiCodigo();
                tela->InsereVendaItem();
            }
        });
        v.id = tela->id_venda();
        if (v.id == 0)
            return lanca.value_or(QStringLiteral("A venda balcão não foi aberta."));
        tocadas_.insert(v.id);
        // the sale as the screen stored it: an item a fault refused is not there
        LeItensDaVenda(t.conexao, v);
        if (v.itens.empty()) {
            // nothing to close: leaving the screen deletes the empty sale
            encerraFalha();
            tenta(QStringLiteral("Não foi possível sair da venda."), [&] { tela->reject(); });
            v.id = 0;
            return lanca.value_or(QStringLiteral("A venda balcão ficou sem itens."));
        }
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
        std::optional<QString> r = tenta(QStringLiteral("Não foi possível fechar a venda."),
                                         [&] { fechou = fechaNoBalcao(*tela, t, v); });
        if (!fechou) {
            // the clerk tries again once the fault is over
            encerraFalha();
            r = tenta(QStringLiteral("Não foi possível fechar a venda."), [&] { fechou = fechaNoBalcao(*tela, t, v); });
        }
        if (!fechou)
            return r.value_or(QStringLiteral("A venda balcão não fechou."));
        senha = static_cast<int>(test::numero(QStringLiteral("select ven_029 from venda where ven_001 = :v"),
                                              {{QStringLiteral("v"), v.id}}));
        // leaving the screen deletes the empty sale it opened after the closing
        encerraFalha();
        tenta(QStringLiteral("Não foi possível sair da venda."), [&] { tela->reject(); });
        return std::nullopt;
    });
    const QString documento = QStringLiteral("Cupom da venda %1").arg(senha);
    const bool impresso = noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, fechou); });
    const QString sob = impressao == Impressao::Responde
                            ? QString()
                            : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]);
    if (recusa) {
        if (!recusa->isEmpty())
            anota(*recusa);
        ++r_.recusas;
        if (v.id > 0)
            abertas_[t.nome] = v;
        tocadas_.insert(v.id);
        return QStringLiteral("venda balcão %1 recusada%2: %3").arg(v.id).arg(sob, *recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda balcão %1 (senha %2) de %3 (modo %4)%5, cupom %6")
        .arg(v.id)
        .arg(senha)
        .arg(reais(v.total))
        .arg(v.modo)
        .arg(sob, impresso ? QStringLiteral("impresso") : QStringLiteral("nomeado"));
}

// The pre-bill printed at the cash printer as the table map prints it (PreFechaVendaMesa with
// the pre-bill's printing): printed, the table is pre-closed; not printed, it stays as it was.
QString Noite::preContaImpressa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    const QString invariante = QStringLiteral("pré-conta impressa fecha a mesa, não impressa a deixa como estava");
    const QString documento = QStringLiteral("Pré-conta de ") + conta->descricao();
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    int antes = 0;
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir a pré-conta."), [&] {
            antes = t.conexao
                        .exec(QStringLiteral("select sit_001 from venda where ven_001 = :v and emp_001 = 1"),
                              {{QStringLiteral("v"), conta->id}})
                        .value(0, 0)
                        .toInt();
            // a pre-closed table asks before the pre-bill prints again: the waiter says yes
            if (antes == 21)
                (*prompt_)->answer(PromptAnswer::Sim);
            restaurante::TfrmControleMesaRelatorios relatorios;
            entregue = restaurante::PreFechaVendaMesa(conta->id, [&](int id, std::function<void()> aoImprimir) {
                return relatorios.ImprimeVenda(id, false, std::move(aoImprimir));
            });
        });
    });
    contasTocadas_.push_back(conta->id);
    // the printer answers while the act's fault still stands: the table is marked then, or
    // the clerk is told it was not
    const bool impressa = noTerminal(t, [&] { return confereImpressaoCaixa(invariante, documento, entregue && !erro); });
    if (erro)
        anota(*erro);
    const QString sob = impressao == Impressao::Responde
                            ? QString()
                            : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]);
    if (quebrado() || servidorParado_)
        return documento;
    const QStringList mensagens = (*prompt_)->texts();
    const bool marcada = impressa && std::none_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
                             return m.startsWith(kImpressoSemGravar);
                         });
    const int depois = static_cast<int>(test::numero(QStringLiteral("select sit_001 from venda where ven_001 = :v"),
                                                     {{QStringLiteral("v"), conta->id}}));
    const int esperado = marcada ? 21 : antes;
    if (antes != 0 && depois != esperado)
        quebra(invariante, QStringLiteral("a %1 (venda %2) estava no estado %3, a pré-conta %4, e ficou no estado %5")
                               .arg(conta->descricao())
                               .arg(conta->id)
                               .arg(antes)
                               .arg(impressa ? QStringLiteral("impressa") : QStringLiteral("não impressa"))
                               .arg(depois));
    if (!erro && !entregue && falhaAtiva_.isEmpty())
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("a pré-conta da %1 aberta não foi entregue à impressora").arg(conta->descricao()));
    return QStringLiteral("pré-conta da %1 (venda %2)%3 %4")
        .arg(conta->descricao())
        .arg(conta->id)
        .arg(sob, marcada    ? QStringLiteral("impressa")
                  : impressa ? QStringLiteral("impressa, a mesa não marcada")
                             : QStringLiteral("não impressa"));
}

// The slip the cash session's screen prints once its opening or closing is stored, at the
// cash printer beside the window: the session stays as stored whatever the printer does; a
// slip not printed is named ("Abertura de caixa", "Fechamento de caixa").
QString Noite::imprimeComprovanteCaixa(Terminal& t, int id_caixa, bool fechamento, const caixa::ValoresInformados& valores,
                                       Centavos inicial)
{
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    (*prompt_)->clear();
    const QString documento = fechamento ? QStringLiteral("Fechamento de caixa") : QStringLiteral("Abertura de caixa");
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir o comprovante do caixa."), [&] {
            caixa::ImpressaoAberturaFechamento i = caixa::CarregaImpressaoAberturaFechamento(id_caixa, kEmpresa, fechamento);
            i.terminal = t.nome;
            i.valores = valores;
            i.valor_inicial = static_cast<double>(inicial) / 100.0;
            if (!fechamento)
                i.valores.dinheiro = i.valor_inicial;
            i.agora = QDateTime::currentDateTime();
            entregue = EnviaTextoPOSAoLado(caixa::TextoCaixaAberturaFechamento(i), QStringLiteral("CAIXA"), 1, documento);
        });
    });
    const bool impresso = noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, entregue); });
    if (erro)
        anota(*erro);
    else if (!entregue && !quebrado())
        quebra(kImpressoOuNomeado, QStringLiteral("%1 não foi entregue à impressora e nada foi dito").arg(documento));
    return QStringLiteral("%1 %2%3")
        .arg(documento.toLower(), impresso ? QStringLiteral("impresso") : QStringLiteral("não impresso"),
             impressao == Impressao::Responde ? QString()
                                              : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]));
}

// The table closing screen's receipt after its closing (the route of a printer in text mode):
// the closing stays whatever the printer does; a receipt not printed is named.
QString Noite::imprimeCupomDaMesa(Terminal& t, const ContaMesa& conta, const restaurante::FechamentoMesa& f)
{
    const Impressao impressao = sorteiaImpressao();
    ligaImpressoraCaixa(impressao);
    (*prompt_)->clear();
    restaurante::FechamentoContaMesa v;
    v.id_venda = conta.id;
    v.tipo_venda = conta.mesa ? QStringLiteral("M") : QStringLiteral("C");
    v.descricao_mesa = conta.descricao();
    v.nro_venda = f.nro_venda;
    v.valor_venda = f.valores.valor_venda;
    v.valor_total_venda = f.valores.valor_venda;
    v.nro_itens = static_cast<int>(conta.linhas.size());
    v.data_fechamento = QDateTime::currentDateTime();
    QList<CupomPOSPagamento> pagamentos;
    for (const fechamento::ParcelaPagamento& p : f.parcelas)
        pagamentos.append({p.desc_formapag, p.valor});
    restaurante::OpcoesCupomContaMesa o;
    o.impressora_modo_pos = true;
    bool entregue = false;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir o cupom."),
                     [&] { entregue = restaurante::ImprimeCupom(v, pagamentos, o, 1); });
    });
    const QString documento = QStringLiteral("Cupom de ") + conta.descricao();
    const bool impresso =
        noTerminal(t, [&] { return confereImpressaoCaixa(kImpressoOuNomeado, documento, entregue); });
    if (erro)
        anota(*erro);
    else if (!entregue && !quebrado())
        quebra(kImpressoOuNomeado,
               QStringLiteral("%1 não foi entregue à impressora e nada foi dito").arg(documento));
    return QStringLiteral("cupom %1%2")
        .arg(impresso ? QStringLiteral("impresso") : QStringLiteral("não impresso"),
             impressao == Impressao::Responde ? QString()
                                              : QStringLiteral(" sob ") + QString::fromUtf8(kNomesImpressao[static_cast<int>(impressao)]));
}

// ---- the dining room

// Four tables and three tabs, and one kitchen printer (the tests' network ESC/POS printer)
// that every terminal's print station sends to; the waits for its answer are short, so a late
// or silent printer costs a ticket a tenth of a second.
// An act's wait among the figures and its line among the last acts of the report.
void Noite::registraAto(const Terminal& t, const QString& nome, const QString& falha, const QElapsedTimer& relogio,
                        const QString& feito)
{
    const double ms = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
    Figura& f = r_.esperas[nome];
    ++f.vezes;
    if (ms > f.maiorMs) {
        f.maiorMs = ms;
        f.falhaNaMaior = falha;
    }
    ultimos_.push_back(QStringLiteral("%1 %2 [%3]%4: %5")
                           .arg(ato_)
                           .arg(t.nome, nome, falha.isEmpty() ? QString() : QStringLiteral(" sob ") + falha, feito));
    if (ultimos_.size() > 12)
        ultimos_.pop_front();
}

void Noite::talvezReimprima(Terminal& t)
{
    if (servidorParado_ || t.id_caixa == 0 || p_.semAtos.contains(QStringLiteral("reimpressão")) ||
        !dadoReimpressao_.chance(50))
        return;
    std::vector<const VendaModelo*> candidatas;
    for (const VendaModelo& v : vendas_)
        if (!v.cancelada)
            candidatas.push_back(&v);
    if (candidatas.empty())
        return;
    const VendaModelo v = *candidatas[static_cast<size_t>(dadoReimpressao_.abaixo(static_cast<int>(candidatas.size())))];
    const bool parada = p_.falhas && dadoReimpressao_.chance(400);
    const auto onde = dadoReimpressao_.chance(500) ? test::PortaCalada::Onde::NaoRecebe
                                                   : test::PortaCalada::Onde::NaoResponde;
    const QString nome = QStringLiteral("reimpressão");
    const QString falha = !parada ? QString()
                          : onde == test::PortaCalada::Onde::NaoRecebe ? QStringLiteral("impressora do caixa não recebe")
                                                                       : QStringLiteral("impressora do caixa não responde");
    if (parada)
        ++r_.falhas[falha];
    ++r_.atos[nome];
    QElapsedTimer relogio;
    relogio.start();
    const QString feito = reimprime(t, v, parada, onde);
    registraAto(t, nome, falha, relogio, feito);
    if (quebrado())
        return;
    // a reprint changes no books: the sale's own rows and its drawer read back as before
    caixaTocado_ = t.id_caixa;
    tocadas_.insert(v.id);
    QElapsedTimer conferencia;
    conferencia.start();
    confere(Conferencia::DoAto);
    tocadas_.clear();
    r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
}

QString Noite::reimprime(Terminal& t, const VendaModelo& v, bool parada, test::PortaCalada::Onde onde)
{
    const QString invariante = QStringLiteral("cupom reimpresso ou nomeado");
    // the cash desk's receipt printer, printing text (CXMODOIMPCAIXA 1) only for this act: the
    // table closings read the same setting
    CaixaImprimeTexto();
    std::shared_ptr<test::FakePrinterLog> log;
    std::shared_ptr<test::PortaCalada::Estado> calada;
    if (parada)
        calada = test::usaPortaCalada(QvxPosPrinter1(), onde);
    else
        log = test::useFakePort(QvxPosPrinter1());
    struct Volta {
        ~Volta()
        {
            QvxPosPrinter1().SetFabricaPorta({});
            QvxPosPrinter1().Desativar();
            GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 0, settings::caminhoConfiguracaoTerminal());
        }
    } volta;
    const int numero = static_cast<int>(test::numero(QStringLiteral("select ven_029 from venda where ven_001 = :v"),
                                                     {{QStringLiteral("v"), v.id}}));
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível reimprimir o cupom."), [&] {
            const std::unique_ptr<fechamento::TfrmPDVFechamento> f(
                fechamento::TfrmPDVFechamento::Cria(nullptr, v.id, false, 0, 0, false, true));
            if (f)
                f->ReimpressaoCupom(v.id);
        });
    });
    if (erro) {
        anota(*erro);
        ++r_.recusas;
    }
    if (calada) {
        // the screen is back while the stopped printer holds the printing thread; the bound of
        // the wait only ends a night whose receipt never reached the printer
        if (!calada->aguardaSegurar()) {
            quebra(invariante, QStringLiteral("a reimpressão da venda %1 não chegou à impressora").arg(v.id));
        } else {
            std::lock_guard l(calada->mutex);
            if (*calada->thread == std::this_thread::get_id())
                quebra(invariante, QStringLiteral("a impressora parada segurou a tela na reimpressão da venda %1").arg(v.id));
        }
        calada->libera();
    }
    if (!AguardaImpressoesAoLado(60000))
        quebra(invariante, QStringLiteral("a reimpressão da venda %1 não terminou").arg(v.id));
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    const QString documento = QStringLiteral("Cupom da venda %1").arg(numero);
    if (calada) {
        const bool nomeado = std::any_of(mensagens.begin(), mensagens.end(),
                                         [&](const QString& m) { return m.contains(documento); });
        if (!nomeado && !quebrado())
            quebra(invariante, QStringLiteral("o cupom da venda %1 não impresso não foi nomeado (mensagens: %2)")
                                   .arg(v.id)
                                   .arg(mensagens.join(QStringLiteral(" | "))));
    } else if ((log->jobs.size() != 1 || !mensagens.isEmpty()) && !quebrado()) {
        quebra(invariante, QStringLiteral("a reimpressão da venda %1 com a impressora respondendo: %2 trabalho(s), "
                                          "mensagens: %3")
                               .arg(v.id)
                               .arg(log->jobs.size())
                               .arg(mensagens.join(QStringLiteral(" | "))));
    }
    return QStringLiteral("cupom da venda %1 reimpresso%2").arg(v.id).arg(calada ? QStringLiteral(" com a impressora parada") : QString());
}

void Noite::preparaSalao()
{
    for (int m = 1; m <= kMesas; ++m)
        test::testConnection().exec(
            QStringLiteral("insert into mesa (mes_001, emp_001, mes_002, mes_003) values (:m, 1, :nome, :m)"),
            {{QStringLiteral("m"), m}, {QStringLiteral("nome"), QStringLiteral("MESA %1").arg(m, 2, 10, QLatin1Char('0'))}});
    impressoraCozinha_ = std::make_unique<test::ImpressoraStatus>();
    perfilCozinha(true);
    escpos::PortaTcp::esperaStatusPadraoMs = 100;
    escpos::PortaTcp::esperaFechamentoPadraoMs = 100;
    for (auto& t : terminais_)
        t->fila = std::make_unique<restaurante::FilaCozinha>(t->conexao);
}

// The kitchen's profile: the printer, or (switched off) a port where nothing listens.
void Noite::perfilCozinha(bool ligada)
{
    PerfilImpressora p;
    p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
    p.PORTA = ligada ? QString::fromStdString(impressoraCozinha_->nomePorta()) : QStringLiteral("TCP:127.0.0.1:1");
    p.COLUNAS = 48;
    p.CONTROLEPORTA = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("COZINHA")), p);
}

ContaMesa* Noite::sorteiaConta(const std::function<bool(const ContaMesa&)>& serve)
{
    std::vector<ContaMesa*> candidatas;
    for (auto& [id, c] : contas_)
        if (serve(c))
            candidatas.push_back(&c);
    if (candidatas.empty())
        return nullptr;
    return candidatas[static_cast<size_t>(dado_.abaixo(static_cast<int>(candidatas.size())))];
}

// A waiter orders one or two lines on a table or tab, opening it when it is free; the batch
// goes to the kitchen's queue.
QString Noite::pedeNaMesa(Terminal& t)
{
    const int lugar = dado_.abaixo(kMesas + 3);
    const bool mesa = lugar < kMesas;
    const int numero = mesa ? lugar + 1 : kComandas[lugar - kMesas];
    ContaMesa* conta = sorteiaConta([&](const ContaMesa& c) { return c.mesa == mesa && c.lugar == numero; });
    std::vector<LinhaMesa> linhas;
    const int n = dado_.entre(1, 2);
    for (int i = 0; i < n; ++i)
        linhas.push_back({dado_.entre(1, kProdutos), static_cast<double>(dado_.entre(1, 2)),
                          QStringLiteral("K%1").arg(++marcas_, 5, 10, QLatin1Char('0'))});
    int aberta = 0;
    bool gravou = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o pedido."), [&] {
            if (!conta)
                aberta = restaurante::AbreVendaMesa(mesa ? QStringLiteral("M") : QStringLiteral("C"), mesa ? 0 : numero,
                                                    mesa ? numero : 0, 4, t.conexao);
            const int id = conta ? conta->id : aberta;
            if (id == 0)
                return;
            restaurante::LoteItens lote;
            lote.id_venda = id;
            for (size_t i = 0; i < linhas.size(); ++i) {
                restaurante::ItemInserido it;
                it.nro_item = static_cast<int>(i) + 1;
                it.id_material = linhas[i].produto;
                it.quantidade = linhas[i].quantidade;
                it.valor_unitario = static_cast<double>(kPrecos[linhas[i].produto - 1]) / 100.0;
                it.valor_total = roundCents(it.quantidade * it.valor_unitario);
                it.observacao = linhas[i].marca;
                it.cod_impressora = kSetorCozinha;
                lote.itens << it;
            }
            gravou = restaurante::GravaLoteItens(lote);
        });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    if (erro)
        anota(*erro);
    if (aberta) {
        ContaMesa nova;
        nova.id = aberta;
        nova.mesa = mesa;
        nova.lugar = numero;
        conta = &(contas_[aberta] = nova);
    }
    if (conta) {
        contasTocadas_.push_back(conta->id);
        tocadas_.insert(conta->id);
    }
    const QString onde = mesa ? QStringLiteral("mesa %1").arg(numero) : QStringLiteral("comanda %1").arg(numero);
    if (!gravou) {
        ++r_.recusas;
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("o pedido na %1 livre ou aberta foi recusado: %2")
                       .arg(onde, erro.value_or((*prompt_)->texts().join(QLatin1Char('|')))));
        return QStringLiteral("pedido na %1 recusado").arg(onde);
    }
    QStringList marcas;
    for (const LinhaMesa& l : linhas) {
        conta->linhas.push_back(l);
        marcas << QStringLiteral("%1x%2 (%3)").arg(l.quantidade).arg(l.produto).arg(l.marca);
    }
    return QStringLiteral("pedido na %1 (venda %2): %3").arg(onde).arg(conta->id).arg(marcas.join(QStringLiteral(", ")));
}

// One pass of the terminal's print station, the kitchen printer answering, late, off line,
// silent, reset at its answer, or switched off.
QString Noite::passeCozinha(Terminal& t)
{
    Cozinha modo = Cozinha::Responde;
    if (p_.falhas && dado_.chance(450))
        modo = static_cast<Cozinha>(dado_.entre(1, 5));
    if (modo != Cozinha::Responde)
        ++r_.falhas[QString::fromUtf8(kNomesCozinha[static_cast<int>(modo)])];
    const int naFila = servidorParado_ ? -1 : static_cast<int>(test::numero(QStringLiteral(
        "select count(*) from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N'")));
    rodaPasse(t, modo);
    return QStringLiteral("passe da cozinha no %1 com %2 item(ns) na fila%3")
        .arg(t.nome)
        .arg(naFila)
        .arg(modo == Cozinha::Responde ? QString() : QStringLiteral(" sob ") + QString::fromUtf8(kNomesCozinha[static_cast<int>(modo)]));
}

void Noite::rodaPasse(Terminal& t, Cozinha modo)
{
    using Modo = test::ImpressoraStatus::Modo;
    perfilCozinha(modo != Cozinha::Ausente);
    // later than the station waits for the answer
    impressoraCozinha_->atrasoResposta(std::chrono::milliseconds(modo == Cozinha::Atrasada ? 300 : 0));
    impressoraCozinha_->modo(modo == Cozinha::ForaDeLinha ? Modo::ForaDeLinha
                             : modo == Cozinha::Calada    ? Modo::Calada
                             : modo == Cozinha::Reinicia  ? Modo::Reinicia
                                                          : Modo::Responde);
    const size_t antes = impressoraCozinha_->comBytes().size();
    restaurante::ConfigFilaCozinha config;
    config.locais[kSetorCozinha] = {QStringLiteral("COZINHA"), {}, true, 48};
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("A impressão dos pedidos foi interrompida; os pedidos continuam na fila."),
                     [&] { t.fila->ImprimePedidoProducao(config); });
    });
    if (erro) {
        anota(*erro);
        ++r_.recusas;
    }
    // a stopped server let the pass print nothing
    if (servidorParado_)
        for (const QString& m : (*prompt_)->texts())
            anota(m);
    else
        confereCozinha(&t, modo, antes);
    impressoraCozinha_->modo(Modo::Responde);
    impressoraCozinha_->atrasoResposta(std::chrono::milliseconds(0));
    perfilCozinha(true);
}

// Every kitchen line printed once, or named to the clerk as not printed: a line marked
// printed went out on one ticket that the printer confirmed or that the station named
// (message and list of unconfirmed tickets); no line went out twice; a line still queued
// went out on no ticket.
void Noite::confereCozinha(const Terminal* estacao, Cozinha modo, size_t trabalhosAntes)
{
    const QString invariante = QStringLiteral("item da cozinha impresso uma vez ou nomeado");
    db::Connection& c = test::testConnection();
    const db::Result linhas = c.exec(QStringLiteral(
        "select ven_001, ite_001, ite_006, ite_008, ite_011 from vendaitem "
        "where emp_001 = 1 and ite_006 like 'K%' and sit_001 = 4 order by ven_001, ite_001"));
    // the tickets this pass marked: one a sale (one kitchen sector, one copy)
    std::set<int> vendasMarcadas;
    std::map<QString, std::pair<int, int>> linhaDaMarca;
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const QString marca = linhas.value(i, 2).toString();
        linhaDaMarca[marca] = {linhas.value(i, 0).toInt(), linhas.value(i, 1).toInt()};
        if (linhas.value(i, 3).toString() == QLatin1String("S") && !marcasNomeadas_.count(marca))
            vendasMarcadas.insert(linhas.value(i, 0).toInt());
    }
    // the printer serves one connection at a time: a late answer keeps the next tickets
    // unread after the station sent them; 10 s is tens of times a pass's tickets on a busy
    // machine
    if (modo != Cozinha::Ausente && estacao)
        impressoraCozinha_->esperaComBytes(trabalhosAntes + vendasMarcadas.size(), 10000);
    static const QRegularExpression marcaNoTicket(QStringLiteral("OBS\\.: (K[0-9]{5})"));
    std::map<QString, int> vezes;
    const auto trabalhos = impressoraCozinha_->comBytes();
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    for (size_t j = 0; j < trabalhos.size(); ++j) {
        const QString bytes = QString::fromLatin1(QByteArray::fromStdString(trabalhos[j].bytes));
        for (auto it = marcaNoTicket.globalMatch(bytes); it.hasNext();) {
            const QString marca = it.next().captured(1);
            ++vezes[marca];
            if (j < trabalhosAntes || !estacao)
                continue;
            // a ticket of this pass: confirmed, or named by the station
            if (modo != Cozinha::Responde) {
                const auto l = linhaDaMarca.find(marca);
                bool nomeado = false;
                for (const restaurante::TicketNaoConfirmado& n : estacao->fila->naoConfirmados())
                    for (const auto& item : n.itens)
                        nomeado = nomeado ||
                                  (l != linhaDaMarca.end() && n.id_venda == l->second.first && item.item == l->second.second);
                bool dito = false;
                for (const QString& m : mensagens)
                    dito = dito || (m.startsWith(QStringLiteral("Impressão não confirmada")) && l != linhaDaMarca.end() &&
                                    m.contains(QStringLiteral("(venda %1)").arg(l->second.first)));
                if (!nomeado || !dito)
                    return quebra(invariante, QStringLiteral("o item %1 saiu na cozinha sem confirmação e não foi nomeado "
                                                             "(na lista: %2, na mensagem: %3)")
                                                  .arg(marca)
                                                  .arg(nomeado)
                                                  .arg(dito));
            }
            marcasNomeadas_.insert(marca);
        }
    }
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const QString marca = linhas.value(i, 2).toString();
        const int n = vezes.count(marca) ? vezes[marca] : 0;
        const bool impresso = linhas.value(i, 3).toString() == QLatin1String("S");
        const bool naFila = linhas.value(i, 4).toString() == QLatin1String("S");
        const QString qual = QStringLiteral("o item %1 (venda %2, item %3)")
                                 .arg(marca)
                                 .arg(linhas.value(i, 0).toInt())
                                 .arg(linhas.value(i, 1).toInt());
        if (n > 1)
            return quebra(invariante, QStringLiteral("%1 saiu %2 vezes na cozinha").arg(qual).arg(n));
        if (impresso && (n == 0 || !marcasNomeadas_.count(marca)))
            return quebra(invariante, QStringLiteral("%1 está marcado impresso e não saiu na cozinha (%2 ticket(s))")
                                          .arg(qual)
                                          .arg(n));
        if (!impresso && n > 0)
            return quebra(invariante, QStringLiteral("%1 saiu na cozinha e não está marcado impresso%2")
                                          .arg(qual, naFila ? QStringLiteral(": sairá de novo") : QString()));
    }
}

// The table's pre-bill: the sale pre-closed.
QString Noite::preConta(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    bool feito = false;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível imprimir a pré-conta."),
                     [&] { feito = restaurante::PreFechaVendaMesa(conta->id, {}); });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    if (erro)
        anota(*erro);
    contasTocadas_.push_back(conta->id);
    if (!feito) {
        ++r_.recusas;
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("a pré-conta da %1 aberta foi recusada").arg(conta->descricao()));
        return QStringLiteral("pré-conta da %1 recusada").arg(conta->descricao());
    }
    return QStringLiteral("pré-conta da %1 (venda %2)").arg(conta->descricao()).arg(conta->id);
}

// An item of one open table or tab passes to another, or two tables (or two tabs) are joined.
QString Noite::transfereOuJunta(Terminal& t)
{
    ContaMesa* origem = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    ContaMesa* destino = origem ? sorteiaConta([&](const ContaMesa& c) { return c.id != origem->id; }) : nullptr;
    if (!destino)
        return pedeNaMesa(t);
    const bool junta = origem->mesa == destino->mesa && dado_.chance(400);
    const restaurante::VendaJuncao de{origem->id, origem->descricao()};
    const restaurante::VendaJuncao para{destino->id, destino->descricao()};
    const LinhaMesa linha = origem->linhas.back();
    // a transfer leaves on the origin at least what it received in advance
    const bool cabe = junta || origem->total() - kPrecos[linha.produto - 1] * static_cast<Centavos>(linha.quantidade) >=
                                   origem->antecipado;
    restaurante::ResultadoJuncao r;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar."), [&] {
            if (junta) {
                r = restaurante::JuntaVendas(para, {de}, origem->mesa ? QStringLiteral("M") : QStringLiteral("C"),
                                             t.conexao,
                                             origem->mesa ? restaurante::ModoCopiaItem::Juncao
                                                          : restaurante::ModoCopiaItem::Comandas);
                return;
            }
            // the transfer screen ticks the item on its grid
            const int item = t.conexao
                                 .exec(QStringLiteral("select ite_001 from vendaitem where ven_001 = :v and emp_001 = 1 "
                                                      "and ite_006 = :marca and sit_001 = 4"),
                                       {{QStringLiteral("v"), origem->id}, {QStringLiteral("marca"), linha.marca}})
                                 .value(0, 0)
                                 .toInt();
            r = restaurante::TransfereItens(de, para, {item}, t.conexao);
        });
    });
    contasTocadas_.push_back(origem->id);
    contasTocadas_.push_back(destino->id);
    tocadas_.insert(origem->id);
    tocadas_.insert(destino->id);
    const QString oQue = junta ? QStringLiteral("junção da %1 na %2").arg(de.descricao, para.descricao)
                               : QStringLiteral("transferência de %1 da %2 para a %3").arg(linha.marca, de.descricao, para.descricao);
    if (erro || !r.gravada) {
        const QString m = erro.value_or(r.mensagem);
        anota(m);
        ++r_.recusas;
        if (cabe && falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"), QStringLiteral("%1 recusada: %2").arg(oQue, m));
        return oQue + QStringLiteral(" recusada: ") + m;
    }
    if (!cabe)
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("%1 aceita deixando menos que os %2 antecipados").arg(oQue, reais(origem->antecipado)));
    if (junta) {
        destino->linhas.insert(destino->linhas.end(), origem->linhas.begin(), origem->linhas.end());
        destino->antecipado += origem->antecipado;
        destino->antecipados << origem->antecipados;
        destino->valoresAntecipados.insert(origem->valoresAntecipados.begin(), origem->valoresAntecipados.end());
        std::sort(destino->antecipados.begin(), destino->antecipados.end());
        contas_.erase(origem->id);
    } else {
        origem->linhas.pop_back();
        destino->linhas.push_back(linha);
    }
    return oQue;
}

// Some of the bill paid in advance, in cash, into the terminal's drawer.
QString Noite::antecipa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return c.total() - c.antecipado >= 200; });
    if (!conta)
        return pedeNaMesa(t);
    const Centavos falta = conta->total() - conta->antecipado;
    const Centavos valor = std::max<Centavos>(100, falta * dado_.entre(20, 70) / 100);
    restaurante::NovoPagamentoAntecipado p;
    p.id_venda = conta->id;
    p.id_formapgto = kDinheiro;
    p.valor = static_cast<double>(valor) / 100.0;
    p.id_usuario = t.usuario;
    p.id_caixa = t.id_caixa;
    int id = 0;
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o pagamento antecipado."),
                     [&] { id = restaurante::GravaPagamentoAntecipado(p); });
    });
    contasTocadas_.push_back(conta->id);
    tocadas_.insert(conta->id);
    if (erro) {
        anota(*erro);
        ++r_.recusas;
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("antecipado de %1 na %2 (faltam %3) recusado: %4")
                       .arg(reais(valor), conta->descricao(), reais(falta), *erro));
        return QStringLiteral("antecipado na %1 recusado: %2").arg(conta->descricao(), *erro);
    }
    conta->antecipado += valor;
    conta->antecipados << id;
    conta->valoresAntecipados[id] = valor;
    sessoes_[t.id_caixa].saldo += valor;
    sessoes_[t.id_caixa].dinheiro += valor;
    return QStringLiteral("antecipado de %1 na %2 no caixa %3").arg(reais(valor), conta->descricao()).arg(t.id_caixa);
}

// The table's closing as its screen confirms it: the advances, then cash with change or card
// for the rest, on the non-fiscal route.
QString Noite::fechaMesa(Terminal& t)
{
    ContaMesa* conta = sorteiaConta([](const ContaMesa& c) { return !c.linhas.empty(); });
    if (!conta)
        return pedeNaMesa(t);
    const Centavos total = conta->total();
    const Centavos resto = total - conta->antecipado;
    const bool cartao = dado_.chance(300);
    restaurante::FechamentoMesa f;
    f.id_venda = conta->id;
    f.nro_venda = conta->id;
    f.tipo_venda = conta->mesa ? QLatin1Char('M') : QLatin1Char('C');
    f.id_caixa = t.id_caixa;
    f.valores.valor_venda = static_cast<double>(total) / 100.0;
    f.itens = {static_cast<long long>(conta->linhas.size()), static_cast<double>(total) / 100.0};
    f.antecipados = conta->antecipados;
    f.rota = kRotaNaoFiscal;
    fechamento::ParcelasPagamentos p;
    for (int id : conta->antecipados)
        p.insereParcela(kDinheiro, QStringLiteral("DINHEIRO"), static_cast<double>(conta->valoresAntecipados[id]) / 100.0,
                        {}, true, true, false);
    Centavos entregue = 0;
    if (resto > 0 && cartao)
        p.insereParcela(kCartao, QStringLiteral("CARTAO"), static_cast<double>(resto) / 100.0, {}, false, false, false);
    else if (resto > 0) {
        entregue = dado_.chance(500) ? resto : ((resto / 1000) + 1) * 1000;
        p.insereParcela(kDinheiro, QStringLiteral("DINHEIRO"), static_cast<double>(entregue) / 100.0, {}, true, false, false);
    }
    f.parcelas = p.linhas();
    restaurante::CalculaValorPago(f.valores, p);
    if (const auto v = restaurante::VerificaPagamentoMesa(f.valores, f.parcelas, false); v.recusa) {
        anota(*v.recusa);
        quebra(QStringLiteral("mesas e comandas = pedidos"),
               QStringLiteral("o fechamento da %1 de %2 (antecipado %3) recusado na tela: %4")
                   .arg(conta->descricao(), reais(total), reais(conta->antecipado), *v.recusa));
        return QStringLiteral("fechamento da %1 recusado na tela").arg(conta->descricao());
    }
    std::optional<restaurante::ResultadoFechamentoMesa> r;
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                     [&] { r = restaurante::GravaFechamentoMesa(f, {}); });
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    contasTocadas_.push_back(conta->id);
    tocadas_.insert(conta->id);
    if (erro || r->desfecho != restaurante::DesfechoFechamentoMesa::Encerrada) {
        const QString m = erro.value_or(r ? r->aviso : QString());
        if (!m.isEmpty())
            anota(m);
        ++r_.recusas;
        if (falhaAtiva_.isEmpty())
            quebra(QStringLiteral("mesas e comandas = pedidos"),
                   QStringLiteral("o fechamento da %1 (venda %2) não encerrou: %3").arg(conta->descricao()).arg(conta->id).arg(m));
        return QStringLiteral("fechamento da %1 recusado: %2").arg(conta->descricao(), m);
    }
    const QString cupom = imprimeCupomDaMesa(t, *conta, f);
    VendaModelo v;
    v.id = conta->id;
    v.total = total;
    v.modo = cartao ? 2 : 0;
    v.dinheiro = conta->antecipado + (cartao ? 0 : resto);
    v.cartao = cartao ? resto : 0;
    for (const LinhaMesa& l : conta->linhas) {
        v.itens.emplace_back(l.produto, l.quantidade);
        estoque_[l.produto] -= l.quantidade;
    }
    // a return takes the first item the sale holds
    const db::Result primeiro = test::testConnection().exec(
        QStringLiteral("select mat_001, ite_002::float8 from vendaitem where ven_001 = :v and emp_001 = 1 "
                       "and sit_001 = 4 order by ite_001 limit 1"),
        {{QStringLiteral("v"), v.id}});
    v.produto0 = primeiro.value(0, 0).toInt();
    v.quantidade0 = primeiro.value(0, 1).toDouble();
    SessaoModelo& s = sessoes_[t.id_caixa];
    s.saldo += resto;
    if (!cartao)
        s.dinheiro += resto;
    vendas_.push_back(v);
    const QString d = conta->descricao();
    const Centavos antecipado = conta->antecipado;
    contas_.erase(conta->id);
    return QStringLiteral("%1 (venda %2) fechada: %3, antecipado %4, %5 %6; %7")
        .arg(d)
        .arg(v.id)
        .arg(reais(total), reais(antecipado), cartao ? QStringLiteral("cartão") : QStringLiteral("dinheiro entregue"),
             reais(cartao ? resto : entregue), cupom);
}

// Each open table and tab holds, live, the lines the night ordered on it, and is open or
// pre-closed; a joined one is gone.
void Noite::confereContas()
{
    std::set<int> ids(contasTocadas_.begin(), contasTocadas_.end());
    for (int id : ids) {
        const auto conta = contas_.find(id);
        const db::Result r = test::testConnection().exec(
            QStringLiteral("select (select coalesce(string_agg(ite_006 || ':' || ite_002::float8, ' ' order by ite_006), '') "
                           "  from vendaitem where ven_001 = :v and emp_001 = 1 and sit_001 = 4), "
                           "  (select sit_001 from venda where ven_001 = :v and emp_001 = 1)"),
            {{QStringLiteral("v"), id}});
        if (conta == contas_.end()) {
            const bool fechada = std::any_of(vendas_.begin(), vendas_.end(), [&](const VendaModelo& v) { return v.id == id; });
            if (!fechada && !r.value(0, 1).isNull())
                return quebra(QStringLiteral("mesas e comandas = pedidos"),
                              QStringLiteral("a venda %1 juntada a outra ainda existe no estado %2").arg(id).arg(r.value(0, 1).toInt()));
            continue;
        }
        std::vector<LinhaMesa> linhas = conta->second.linhas;
        std::sort(linhas.begin(), linhas.end(), [](const LinhaMesa& a, const LinhaMesa& b) { return a.marca < b.marca; });
        QStringList esperado;
        for (const LinhaMesa& l : linhas)
            esperado << QStringLiteral("%1:%2").arg(l.marca).arg(l.quantidade);
        const int situacao = r.value(0, 1).toInt();
        if (r.value(0, 0).toString() != esperado.join(QLatin1Char(' ')) || (situacao != 8 && situacao != 21))
            return quebra(QStringLiteral("mesas e comandas = pedidos"),
                          QStringLiteral("a %1 (venda %2) tem no estado %3 os itens [%4]; a noite pediu [%5]")
                              .arg(conta->second.descricao())
                              .arg(id)
                              .arg(situacao)
                              .arg(r.value(0, 0).toString(), esperado.join(QLatin1Char(' '))));
    }
}

Relatorio Noite::roda()
{
    prompt_ = std::make_unique<test::PromptScope>();
    prepara();
    preparaNFCe();
    preparaSalao();
    preparaBalcao();
    r_.invariantesConferidos = {QStringLiteral("gaveta = movimentos"),
                                QStringLiteral("lista do caixa = gaveta"),
                                QStringLiteral("total do fechamento = gaveta"),
                                QStringLiteral("estoque = movimentos"),
                                QStringLiteral("cliente = movimentos + a receber"),
                                QStringLiteral("fornecedor = contas a pagar abertas"),
                                QStringLiteral("uma venda fechada por venda entregue"),
                                QStringLiteral("mensagem em português"),
                                QStringLiteral("uma NFC-e autorizada por venda fechada"),
                                QStringLiteral("números da série da NFC-e contíguos"),
                                QStringLiteral("venda aguardando a SEFAZ resolvida quando ela responde"),
                                QStringLiteral("mesas e comandas = pedidos"),
                                QStringLiteral("item da cozinha impresso uma vez ou nomeado"),
                                QStringLiteral("nenhum produto importado duas vezes"),
                                QStringLiteral("cupom reimpresso ou nomeado"),
                                kImpressoOuNomeado,
                                QStringLiteral("pré-conta impressa fecha a mesa, não impressa a deixa como estava"),
                                QStringLiteral("regras das recusas (limite, gaveta, devolução, recebimento)")};
    r_.invariantesConferidos << QStringLiteral("terminal volta a funcionar depois do servidor calado ou lento");
    using Ato = QString (Noite::*)(Terminal&);
    struct Tipo {
        const char* nome;
        Ato ato;
        int peso;
    };
    const std::vector<Tipo> tipos = {
        {"venda", &Noite::vende, 40},          {"suprimento", &Noite::suprimento, 5},
        {"retirada", &Noite::retirada, 8},     {"cancelamento", &Noite::cancelaVenda, 7},
        {"devolução", &Noite::devolve, 8},     {"recebimento", &Noite::recebeFiado, 8},
        {"conta a pagar", &Noite::pagaConta, 6}, {"fechamento de caixa", &Noite::fechaCaixa, 2},
        {"terminal desligado na venda", &Noite::quedaNaVenda, 4},
        {"venda com NFC-e", &Noite::vendeComNFCe, 12},
        {"pedido na mesa", &Noite::pedeNaMesa, 12},
        {"passe da cozinha", &Noite::passeCozinha, 6},
        {"pré-conta", &Noite::preConta, 2},
        {"transferência ou junção", &Noite::transfereOuJunta, 3},
        {"pagamento antecipado", &Noite::antecipa, 3},
        {"fechamento de mesa", &Noite::fechaMesa, 5},
        {"nota do fornecedor em dois terminais", &Noite::importaNota, 2},
        {"venda balcão", &Noite::vendeNoBalcao, 8},
        {"pré-conta impressa", &Noite::preContaImpressa, 3},
    };
    int pesoTotal = 0;
    for (const Tipo& t : tipos)
        if (!p_.semAtos.contains(QString::fromUtf8(t.nome)))
            pesoTotal += t.peso;

    QElapsedTimer noite;
    noite.start();
    for (ato_ = 1; ato_ <= p_.atos && !quebrado(); ++ato_) {
        Terminal& t = *terminais_[static_cast<size_t>(dado_.abaixo(p_.terminais))];
        const Tipo* tipo = nullptr;
        if (t.id_caixa == 0) {
            tipo = nullptr;
        } else {
            int sorteio = dado_.abaixo(pesoTotal);
            for (const Tipo& k : tipos) {
                if (p_.semAtos.contains(QString::fromUtf8(k.nome)))
                    continue;
                if (sorteio < k.peso) {
                    tipo = &k;
                    break;
                }
                sorteio -= k.peso;
            }
        }
        const QString nome = tipo ? QString::fromUtf8(tipo->nome) : QStringLiteral("abertura de caixa");
        const int caixaAntes = t.id_caixa;
        const Centavos dinheiroAntes = caixaAntes ? sessoes_[caixaAntes].dinheiro : 0;
        if (p_.sefazForaDoArDesde > 0 && ato_ >= p_.sefazForaDoArDesde) {
            std::lock_guard trava(sefazMutex_);
            foraDoAr_ = true;
        }
        falhaAtiva_ = sorteiaFalha(t);
        falhaAtiva_ = sorteiaFalhaDeRede(t);
        if (!falhaAtiva_.isEmpty())
            ++r_.falhas[falhaAtiva_];
        ++r_.atos[nome];
        QElapsedTimer relogio;
        relogio.start();
        QString feito;
        try {
            feito = tipo ? (this->*(tipo->ato))(t) : abreCaixa(t);
        } catch (const db::DbError& e) {
            // the night's own reading inside an act, with its server stopped: the act stops there
            if (!servidorParado_)
                throw;
            feito = QStringLiteral("ato interrompido: ") + db::MensagemFalhaGravacao(QStringLiteral("Ato interrompido."), e);
        }
        caixaTocado_ = t.id_caixa ? t.id_caixa : caixaAntes;
        registraAto(t, nome, falhaAtiva_, relogio, feito);
        encerraFalha();
        // not a rule of the books, a figure: which acts leave a drawer with less than no cash
        if (caixaTocado_ && sessoes_[caixaTocado_].dinheiro < 0 && caixaAntes && dinheiroAntes >= 0) {
            QString& primeira = r_.gavetaNegativa[nome];
            if (primeira.isEmpty())
                primeira = QStringLiteral("ato %1, caixa %2 com %3").arg(ato_).arg(caixaTocado_).arg(reais(sessoes_[caixaTocado_].dinheiro));
            ++r_.vezesGavetaNegativa[nome];
        }
        QElapsedTimer conferencia;
        conferencia.start();
        // the sums over every movement of the night now and then, the act's own rows always
        confere(ato_ % 100 == 0 ? Conferencia::Periodica : Conferencia::DoAto);
        tocadas_.clear();
        contasTocadas_.clear();
        fechouAgora_ = false;
        r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
        r_.atosFeitos = ato_;
        if (!quebrado())
            talvezReimprima(t);
        if (!quebrado())
            depoisDoAto(t);
    }
    // the kitchen's printer back for good: the queue empties, every line printed once or named
    if (!quebrado()) {
        rodaPasse(*terminais_[0], Cozinha::Responde);
        const int naFila = static_cast<int>(test::numero(QStringLiteral(
            "select count(*) from vendaitem where emp_001 = 1 and ite_011 = 'S' and ite_008 = 'N' and sit_001 = 4")));
        if (naFila > 0)
            quebra(QStringLiteral("item da cozinha impresso uma vez ou nomeado"),
                   QStringLiteral("%1 item(ns) ainda na fila com a impressora respondendo").arg(naFila));
    }
    if (!quebrado())
        confere(Conferencia::Final);
    escpos::PortaTcp::esperaStatusPadraoMs = escpos::PortaTcp::kEsperaStatusMs;
    escpos::PortaTcp::esperaFechamentoPadraoMs = escpos::PortaTcp::kEsperaFechamentoMs;
    autoridade_->comCaminho({});
    EsperaDFe::restaurar();
    RelogioDFe::restaurar();
    issuing::RegistraDANFCe({});
    RegistraEmissorFiscal(kRotaNfce, {});
    r_.segundos = static_cast<double>(noite.nsecsElapsed()) / 1e9;
    return r_;
}

// ---- the way to the server and the terminal's own process

// How often an act meets each, in a thousand clean acts (each costs the act a second or two
// of the program's own waits, so a few per night of the suite).
constexpr int kChanceCalado = 5, kChanceLenta = 5, kChanceMorte = 10, kChanceDuasRetiradas = 6;
// The proxied terminal's silence bounds, short so the night's budget holds: a statement with
// nothing for a quarter second asks a fresh session, which in 0,6 s with not one byte is
// silence (on a quiet machine the first byte of a session takes a few milliseconds, a hundred
// times less, so a busy machine is still told apart); the pause after a server that did not answer, during which
// the rest of the act fails at once.
constexpr int kCaladoDepoisMs = 250, kConferenciaSilencioMs = 600, kPausaNoProxyMs = 300;
// A slow open: within the reopen's 2 s bound (the act goes on) or well past it (refused).
constexpr int kAtrasoAlemDoPrazoMs = 3000;
// The statements of a sale and its closing in the child are about this many; a point drawn
// past them lets the child finish.
constexpr int kComandosDaVenda = 42;
// A hang guard only: a killed terminal's server session ends in milliseconds once the kernel
// closed its socket; this is a thousand times that.
constexpr int kFimDaSessaoMs = 60000;

bool MensagemDeConexao(const QString& mensagem)
{
    for (const QString& texto : {db::ConexaoPerdida(false).message(), db::ConexaoPerdida(true).message(),
                                 db::ServidorInacessivel(false).message(), db::ServidorInacessivel(true).message()})
        if (mensagem.contains(texto))
            return true;
    return false;
}

void Noite::poeNoProxy(Terminal& t)
{
    if (!proxy_) {
        const db::ConnectionSettings s = test::testDatabaseSettings();
        proxy_ = std::make_unique<test::ProxyCalado>(QStringLiteral("%1/.s.PGSQL.%2").arg(s.host).arg(s.port).toStdString());
    }
    if (noProxy_ == &t)
        return;
    if (noProxy_)
        voltaAoSocket(*noProxy_);
    doSocket_ = t.conexao.settings();
    db::ConnectionSettings s = doSocket_;
    s.host = QStringLiteral("127.0.0.1");
    s.port = proxy_->porta();
    s.silentAfterMs = kCaladoDepoisMs;
    s.silenceCheckMs = kConferenciaSilencioMs;
    s.reopenPauseMs = kPausaNoProxyMs;
    t.conexao.close();
    t.conexao.open(s);
    noProxy_ = &t;
}

void Noite::voltaAoSocket(Terminal& t)
{
    t.conexao.close();
    t.conexao.open(doSocket_);
    noProxy_ = nullptr;
    aguardaVolta_ = false;
}

// Drawn only for an act that no other fault strikes: the terminal's session is moved onto
// the proxy (TCP to 127.0.0.1, a port the kernel chose) and then the proxy swallows what
// either side sends, or the session is cut and the proxy opens the next one late.
QString Noite::sorteiaFalhaDeRede(Terminal& t)
{
    atoLimpo_ = falhaAtiva_.isEmpty();
    if (!atoLimpo_ || !p_.falhas)
        return falhaAtiva_;
    const int sorteio = dadoRede_.abaixo(1000);
    if (sorteio >= kChanceCalado + kChanceLenta)
        return {};
    atoLimpo_ = false;
    poeNoProxy(t);
    if (sorteio < kChanceCalado) {
        // towards the terminal alone would let writes land that the terminal is told may
        // have been done, which the night's ledger cannot follow: nothing reaches the server
        const bool ambos = dadoRede_.chance(500);
        proxy_->para(ambos ? test::ProxyCalado::Ambos : test::ProxyCalado::AoServidor);
        calado_ = true;
        return ambos ? QStringLiteral("servidor calado nos dois sentidos") : QStringLiteral("servidor calado: nada chega a ele");
    }
    // past the bound less often: each costs the act the reopen's whole 2 s
    const bool dentro = dadoRede_.chance(700);
    proxy_->atrasaNovas(dentro ? 100 * dadoRede_.entre(1, 4) : kAtrasoAlemDoPrazoMs);
    const int processo = t.conexao.serverProcess();
    adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), processo}});
    // the cut is seen by the terminal before the act, as with no proxy in the way: its socket
    // closed by the proxy once the server's end closed
    esperaFimDaSessao(processo);
    pollfd p{PQsocket(t.conexao.raw()), POLLRDHUP, 0};
    for (int i = 0; i < kFimDaSessaoMs / 5 && !(p.revents & (POLLRDHUP | POLLHUP)); ++i)
        ::poll(&p, 1, 5);
    lenta_ = true;
    return dentro ? QStringLiteral("abertura de sessão lenta") : QStringLiteral("abertura de sessão além do prazo");
}

void Noite::encerraFalhaDeRede()
{
    if (!calado_ && !lenta_)
        return;
    proxy_->volta();
    proxy_->atrasaNovas(0);
    calado_ = lenta_ = false;
    // The way is healthy again: the proxied session waits for a silent server as the
    // terminal's own does, so that on a busy machine a fresh session slow to open is not taken
    // for the silence just ended. Its session stays as the fault left it: the next act shows
    // whether the program opens it again by itself.
    if (noProxy_)
        noProxy_->conexao.setSilenceBounds(doSocket_.silentAfterMs, doSocket_.silenceCheckMs);
    // the program's pause after a server that did not answer, let pass (a sleep is at least
    // that long): the next statement tries the server again, as the clerk's next act would
    QThread::msleep(kPausaNoProxyMs + 20);
    aguardaVolta_ = true;
}

// After every act: the proxied terminal's first clean act since the fault must work with no
// word of the connection (the program opened its session again by itself), and then goes
// back to the socket; now and then a terminal is killed in a sale's closing.
void Noite::depoisDoAto(Terminal& t)
{
    if (aguardaVolta_ && noProxy_ == &t && atoLimpo_) {
        for (const QString& m : mensagensDoAto_)
            if (MensagemDeConexao(m))
                quebra(QStringLiteral("terminal volta a funcionar depois do servidor calado ou lento"),
                       QStringLiteral("o %1 ainda leu, com o servidor respondendo: %2").arg(t.nome, m));
        if (quebrado())
            return;
        voltaAoSocket(t);
    }
    mensagensDoAto_.clear();
    talvezMateTerminal(t);
    if (!quebrado())
        talvezRetireEmDois(t);
}

void Noite::esperaFimDaSessao(int processo)
{
    for (int i = 0; i < kFimDaSessaoMs / 5; ++i) {
        if (test::numero(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"),
                         {{QStringLiteral("p"), processo}}) == 0)
            return;
        QThread::msleep(5);
    }
    quebra(QStringLiteral("uma venda fechada por venda entregue"),
           QStringLiteral("a sessão %1 de um terminal que não existe mais não terminou").arg(processo));
}

void Noite::talvezMateTerminal(Terminal& t)
{
    if (!p_.falhas || servidorParado_ || t.id_caixa == 0 || abertas_.count(t.nome) || noProxy_ == &t ||
        !dadoRede_.chance(kChanceMorte))
        return;
    const QString falha = QStringLiteral("processo do terminal morto (SIGKILL)");
    ++r_.falhas[falha];
    rodaAtoAposAto(t, QStringLiteral("terminal morto no fechamento"), falha, &Noite::mataTerminal);
}

// An act of this block's own after the drawn one: counted, timed, logged, and the books read.
void Noite::rodaAtoAposAto(Terminal& t, const QString& nome, const QString& falha, QString (Noite::*ato)(Terminal&))
{
    ++r_.atos[nome];
    QElapsedTimer relogio;
    relogio.start();
    const QString feito = (this->*ato)(t);
    registraAto(t, nome, falha, relogio, feito);
    if (quebrado())
        return;
    caixaTocado_ = t.id_caixa;
    QElapsedTimer conferencia;
    conferencia.start();
    confere(Conferencia::DoAto);
    tocadas_.clear();
    r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
}

// The terminal's sale runs in a process of its own, which dies at the drawn statement; the
// program is then started again on the terminal: the start-up's recovery (the open sale
// taken up, a closing recorded and not concluded undone) runs here, and the books are read.
QString Noite::mataTerminal(Terminal& t)
{
    // the basket from this stream too
    std::swap(dado_, dadoRede_);
    VendaModelo v = sorteiaCesta();
    std::swap(dado_, dadoRede_);
    const int morte = dadoRede_.entre(1, kComandosDaVenda);
    const bool depois = dadoRede_.chance(500);
    const int antes = static_cast<int>(test::numero(QStringLiteral("select coalesce(max(ven_001), 0) from venda")));
    QStringList itens;
    for (const auto& [produto, quantidade] : v.itens)
        itens << QStringLiteral("%1x%2").arg(produto).arg(quantidade);
    const QString pedido = QStringLiteral("banco=%1;terminal=%2;usuario=%3;caixa=%4;modo=%5;cliente=%6;itens=%7;"
                                          "cancela=%8;morte=%9;depois=%10")
                               .arg(nomeBanco_, t.nome)
                               .arg(t.usuario)
                               .arg(t.id_caixa)
                               .arg(v.modo)
                               .arg(v.cliente)
                               .arg(itens.join(QLatin1Char(',')))
                               .arg(v.cancelaItem ? 1 : 0)
                               .arg(morte)
                               .arg(depois ? 1 : 0);
    const FimDoFilho fim = RodaFilho(pedido);
    int processo = 0;
    QString recusa, comandos;
    for (const QString& linha : QString::fromStdString(fim.saida).split(QLatin1Char('\n'))) {
        if (linha.startsWith(QLatin1String("filho: processo ")))
            processo = linha.mid(16).toInt();
        else if (linha.endsWith(QLatin1String(" comandos")))
            comandos = linha.section(QLatin1Char(' '), 1, 1);
        else if (linha.startsWith(QLatin1String("filho: recusa: ")))
            recusa = linha.mid(15);
    }
    if (!fim.morto && fim.codigo != 0 && fim.codigo != 3) {
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o processo do %1 terminou com %2: %3").arg(t.nome).arg(fim.codigo).arg(QString::fromStdString(fim.saida)));
        return QStringLiteral("o processo do terminal falhou");
    }
    if (!recusa.isEmpty())
        anota(recusa);
    if (processo)
        esperaFimDaSessao(processo);
    const QString como = fim.morto ? QStringLiteral("morto %1 do comando %2").arg(depois ? QStringLiteral("depois") : QStringLiteral("antes")).arg(morte)
                                   : QStringLiteral("terminou em %1 comandos (%2)")
                                         .arg(comandos, recusa.isEmpty() ? QStringLiteral("fechada") : recusa);
    const db::Result novas = test::testConnection().exec(QStringLiteral("select ven_001 from venda where ven_001 > :a order by ven_001"),
                                                         {{QStringLiteral("a"), antes}});
    if (novas.rowCount() > 1)
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o processo do %1 deixou %2 vendas").arg(t.nome).arg(novas.rowCount()));
    if (novas.rowCount() != 1)
        return QStringLiteral("%1, antes da venda").arg(como);
    v.id = novas.value(0, 0).toInt();
    tocadas_.insert(v.id);
    // the sale as the books hold it: an item the death stopped, or the one taken back, is not there
    LeItensDaVenda(test::testConnection(), v);
    if (!v.itens.empty()) {
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
    }
    const std::optional<int> aberta = noTerminal(t, [&] { return VendaAbertaDoTerminal(t.nome); });
    v.fechadaAntes = aberta != v.id;
    if (v.fechadaAntes)
        dadosFechamento(t, v);  // what each form of the drawn payment kept
    abertas_[t.nome] = v;
    return QStringLiteral("venda %1 %2; ").arg(v.id).arg(como) + retomaAberta(t);
}

void Noite::talvezRetireEmDois(Terminal& t)
{
    if (!p_.falhas || servidorParado_ || t.id_caixa == 0 || noProxy_ == &t || sessoes_[t.id_caixa].dinheiro < 200 ||
        !dadoRede_.chance(kChanceDuasRetiradas))
        return;
    rodaAtoAposAto(t, QStringLiteral("duas retiradas ao mesmo tempo"), {}, &Noite::retiraEmDois);
}

// Two clerks of one drawer withdraw at once, each in a process of its own, more than half of
// what the drawer holds: one of them must be refused. The other program holds the drawer's
// row until both wait for it, so their checks meet whatever the machine's speed.
QString Noite::retiraEmDois(Terminal& t)
{
    SessaoModelo& s = sessoes_[t.id_caixa];
    const Centavos valor = (s.dinheiro * 6) / 10;
    const QString pedido = QStringLiteral("ato=retirada;banco=%1;terminal=%2;usuario=%3;caixa=%4;valor=%5")
                               .arg(nomeBanco_, t.nome)
                               .arg(t.usuario)
                               .arg(t.id_caixa)
                               .arg(valor);
    adversario_.exec(QStringLiteral("begin"));
    adversario_.exec(QStringLiteral("select 1 from caixa where id_caixa = :c and id_empresa = 1 for update"),
                     {{QStringLiteral("c"), t.id_caixa}});
    Filho filhos[] = {IniciaFilho(pedido), IniciaFilho(pedido)};
    const db::Params processos = {{QStringLiteral("a"), ProcessoDoFilho(filhos[0])},
                                  {QStringLiteral("b"), ProcessoDoFilho(filhos[1])}};
    bool esperam = false;
    for (int i = 0; i < kFimDaSessaoMs / 5 && !esperam; ++i) {
        esperam = test::numero(QStringLiteral("select count(*) from pg_stat_activity where pid in (:a, :b) "
                                              "and wait_event_type = 'Lock'"),
                               processos) == 2;
        if (!esperam)
            QThread::msleep(5);
    }
    adversario_.exec(QStringLiteral("rollback"));
    int aceitas = 0;
    for (Filho& f : filhos) {
        const FimDoFilho fim = EsperaFilho(f);
        const size_t em = fim.saida.find("filho: recusa: ");
        if (fim.codigo == 0)
            ++aceitas;
        else if (fim.codigo == 3 && em != std::string::npos)
            anota(QString::fromStdString(fim.saida.substr(em + 15, fim.saida.find('\n', em) - em - 15)));
        else
            quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("o processo de uma retirada terminou com %1: %2")
                                                             .arg(fim.codigo)
                                                             .arg(QString::fromStdString(fim.saida)));
    }
    if (!esperam)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("as duas retiradas não chegaram a esperar pela gaveta"));
    if (aceitas != 1)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("duas retiradas de %1 ao mesmo tempo com %2 na gaveta do caixa %3: %4 aceita(s)")
                   .arg(reais(valor), reais(s.dinheiro))
                   .arg(t.id_caixa)
                   .arg(aceitas));
    s.saldo -= valor * aceitas;
    s.dinheiro -= valor * aceitas;
    r_.recusas += 2 - aceitas;
    return QStringLiteral("duas retiradas de %1 do caixa %2: %3 aceita(s)").arg(reais(valor)).arg(t.id_caixa).arg(aceitas);
}

int Noite::atoDoFilho(const QString& pedido)
{
    std::map<QString, QString> a;
    for (const QString& par : pedido.split(QLatin1Char(';')))
        a[par.section(QLatin1Char('='), 0, 0)] = par.section(QLatin1Char('='), 1);
    prompt_ = std::make_unique<test::PromptScope>();
    Terminal t;
    t.nome = a["terminal"];
    t.usuario = a["usuario"].toInt();
    t.id_caixa = a["caixa"].toInt();
    db::ConnectionSettings s;
    s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
    s.port = qgetenv("QVX_TEST_PGPORT").toInt();
    s.user = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGUSER"));
    s.database = a["banco"];
    // a withdrawal beside another waits for the drawer as long as the other holds it
    const bool retirada = a["ato"] == QLatin1String("retirada");
    s.lockTimeoutMs = retirada ? kFimDaSessaoMs : 150;
    s.reopenPauseMs = 0;
    environment::setComputerName(t.nome);
    t.conexao.open(s);
    std::printf("filho: processo %d\n", t.conexao.serverProcess());
    std::fflush(stdout);
    // the program's connection and login, as noTerminal sets them (the child has no other)
    db::setMainConnection(&t.conexao);
    RecProj.iEmp = kEmpresa;
    RecProj.iIDCaixa = t.id_caixa;
    RecProj.iUsuario = t.usuario;
    RecProj.sUsuario = t.nome;
    std::optional<QString> recusa;
    if (retirada) {
        const CaixaItem linha = LinhaDinheiro(t, a["valor"].toLongLong(), QStringLiteral("S"), classificacao_caixa::kRetirada);
        recusa = tenta(QStringLiteral("Não foi possível gravar a retirada."), [&] { InserirSaidaDinheiroCaixa(linha); });
    } else {
        recusa = vendaDoFilho(t, a);
    }
    if (recusa)
        std::printf("filho: recusa: %s\n", recusa->simplified().toUtf8().constData());
    std::fflush(stdout);
    return recusa ? 3 : 0;
}

std::optional<QString> Noite::vendaDoFilho(Terminal& t, std::map<QString, QString>& a)
{
    VendaModelo v;
    for (const QString& item : a["itens"].split(QLatin1Char(','))) {
        const int produto = item.section(QLatin1Char('x'), 0, 0).toInt();
        const double quantidade = item.section(QLatin1Char('x'), 1).toDouble();
        v.itens.emplace_back(produto, quantidade);
        v.total += kPrecos[produto - 1] * static_cast<Centavos>(quantidade);
    }
    v.produto0 = v.itens[0].first;
    v.quantidade0 = v.itens[0].second;
    v.modo = a["modo"].toInt();
    v.cliente = a["cliente"].toInt();
    v.cancelaItem = a["cancela"] == QLatin1String("1");
    MorreNoComando(t.conexao.raw(), a["morte"].toInt(), a["depois"] == QLatin1String("1"));
    std::optional<QString> recusa = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); });
    if (!recusa)
        recusa = fechaVenda(t, v, 3);
    std::printf("filho: %d comandos\n", ComandosContados());
    return recusa;
}

}  // namespace

QString Relatorio::texto() const
{
    QStringList l;
    l << QStringLiteral("atos: %1 em %2 s (%3 atos/s), %4 recusados")
             .arg(atosFeitos)
             .arg(segundos, 0, 'f', 1)
             .arg(segundos > 0 ? atosFeitos / segundos : 0, 0, 'f', 1)
             .arg(recusas);
    l << QStringLiteral("conferência dos livros: %1 s da noite").arg(msConferencia / 1000, 0, 'f', 1);
    for (const auto& [k, n] : atos)
        l << QStringLiteral("  ato %1: %2").arg(k).arg(n);
    for (const auto& [k, n] : falhas)
        l << QStringLiteral("  falha %1: %2").arg(k).arg(n);
    l << QStringLiteral("maior espera por ato:");
    for (const auto& [k, f] : esperas)
        l << QStringLiteral("  %1: %2 ms em %3%4")
                 .arg(k)
                 .arg(f.maiorMs, 0, 'f', 1)
                 .arg(f.vezes)
                 .arg(f.falhaNaMaior.isEmpty() ? QString() : QStringLiteral(" (sob %1)").arg(f.falhaNaMaior));
    for (const auto& [k, primeira] : gavetaNegativa)
        l << QStringLiteral("gaveta com dinheiro negativo depois de %1: %2 vez(es), a primeira no %3")
                 .arg(k)
                 .arg(vezesGavetaNegativa.at(k))
                 .arg(primeira);
    if (quebrou)
        l << QStringLiteral("QUEBROU: ") + detalhe;
    else
        l << QStringLiteral("invariantes mantidos: ") + invariantesConferidos.join(QStringLiteral("; "));
    return l.join(QLatin1Char('\n'));
}

Relatorio RodaNoite(const Parametros& p)
{
    Noite noite(p);
    return noite.roda();
}

int RodaAtoDoFilho(const QString& pedido)
{
    Noite noite(Parametros{});
    return noite.atoDoFilho(pedido);
}

}  // namespace qvx::noite
