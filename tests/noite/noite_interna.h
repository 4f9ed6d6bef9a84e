#pragma once
// The night's own types and its one class, shared by the files of the night: the ledger's
// models, the terminals, the acts' and faults' state. Each act family lives in a file of its
// own (atos_*.cpp), the faults in falhas*.cpp, the invariants in invariantes.cpp, the
// scheduler in agenda.cpp; descricao_noite.h composes them.

#include "noite/noite.h"
#include "noite/descricao_noite.h"
#include <poll.h>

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


namespace qvx::noite {


using Centavos = long long;
inline Centavos centavos(double v) { return std::llround(v * 100.0); }
inline QString reais(Centavos c) { return QString::number(static_cast<double>(c) / 100.0, 'f', 2); }

constexpr int kEmpresa = 1;
constexpr int kDinheiro = 1, kFiado = 2, kCartao = 3, kDevolucao = 5;
constexpr int kPrimeiroUsuario = 7;
constexpr int kClientes[] = {7, 8};
constexpr Centavos kLimiteFiado = 30000;
constexpr int kProdutos = 3;
constexpr Centavos kPrecos[kProdutos] = {450, 1290, 2735};
constexpr int kContasPagar = 30;
inline const QString kJustificativa = QStringLiteral("Cliente desistiu da compra");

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
inline bool EmPortugues(const QString& texto)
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
inline void CaixaImprimeTexto()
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

    // ---- acts: each returns a short description for the log. The act families of the
    // night's description (descricao_noite.h), each in a file of its own:
#define QVX_NOITE_DECLARA(rotina, nome, peso) QString rotina(Terminal& t);
    QVX_NOITE_ATOS(QVX_NOITE_DECLARA)
    QVX_NOITE_FALHAS(QVX_NOITE_DECLARA)
    QVX_NOITE_ATOS_JUNTOS(QVX_NOITE_DECLARA)
#undef QVX_NOITE_DECLARA
    // a terminal with no cash session opens one before anything else
    QString abreCaixa(Terminal& t);
    VendaModelo sorteiaCesta();
    void criaVenda(Terminal& t, VendaModelo& v);
    fechamento::DadosFechamento dadosFechamento(const Terminal& t, VendaModelo& v);
    std::optional<QString> fechaVenda(Terminal& t, VendaModelo& v, int morre);
    void registraFechada(Terminal& t, const VendaModelo& v);
    QString retomaAberta(Terminal& t);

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
    // A refusal the clerk read: its cause is the one the act predicted (`causa`: a drawer
    // short, a limit reached, nothing left to return...), or a fault this act met; any other
    // breaks "recusa sem causa" (invariantes.cpp).
    void recusou(const QString& texto, const QString& causa = {});
    QString causaDaFalha() const;
    // The sale's live items as stored, set against what the clerk typed (`digitados`, in
    // order): the stored ones must be its first `minimo` or more, each line at the price table
    // (LinhaEsperada); breaks "venda gravada = digitada" otherwise. On return the sale holds
    // the stored items and the total the night reckons for them.
    void leItensConferidos(db::Connection& c, VendaModelo& v, const std::vector<std::pair<int, double>>& digitados,
                           size_t minimo);
    // "limite de fiado" when the sale's store credit passes its customer's limit
    QString causaDoFiado(const VendaModelo& v);
    QString falhaDoAto_;   // the fault drawn for this act, kept after it ended within the act
    QString sefazDoAto_;   // the authority's fault drawn for this act
    QString nomeDoAto_;
    bool quebrado() const { return r_.quebrou; }

    // ---- the night's description (descricao_noite.h), a swarm night's own draw of it
    // (enxame.cpp)
    using Rotina = QString (Noite::*)(Terminal&);
    struct TipoAto {
        QString nome;
        Rotina rotina;
        int peso;
    };
    using TipoFalha = TipoAto;
    void descreveNoite();
    // ---- terminals at the same moment (agenda_ao_mesmo_tempo.cpp)
    struct Juntos {
        std::vector<FimDoFilho> fins;  // each terminal's end, in the order asked
        std::vector<bool> sobrepostos; // whose statements another's came between
        QString ordem;                 // the terminal of each step: "ABBA..."
    };
    Juntos rodaAoMesmoTempo(const QStringList& pedidos);
    void talvezAoMesmoTempo(Terminal& t);
    std::vector<TipoAto> atos_;
    std::vector<TipoFalha> falhas_;
    int pesoAtos_ = 0, pesoFalhas_ = 0;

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
    // the till that hangs holding a sale's closing (atos_terminal_parado.cpp)
    std::optional<QString> fechamentoDoTerminalParado(Terminal& t, std::map<QString, QString>& a);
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
    // The counter screen's closing as the clerk confirms it; true when it closed.
    bool fechaNoBalcao(balcao::TfrmVendaBalcao& tela, Terminal& t, VendaModelo& v);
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
    // the acts of terminals at once draw from a stream of their own (declared after p_, which
    // seeds it)
    Gerador dadoJunto_{p_.semente ^ 0x94d049bb133111ebULL};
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


// A cash line of the drawer's own (a supply, a withdrawal) as the cash movement form writes it.
inline CaixaItem LinhaDinheiro(const Terminal& t, Centavos valor, const QString& tipo, const QString& classificacao)
{
    CaixaItem linha;
    linha.id_caixa = t.id_caixa;
    linha.id_formapgto = kDinheiro;
    linha.valor = static_cast<double>(valor) / 100.0;
    linha.tipo_mov = tipo;
    linha.classificacao_mov = classificacao;
    return linha;
}


// The line of `quantidade` (to the thousandth) of a product at the night's own price table:
// quantity times unit price, rounded once to the cent, half to even (the conventions' rule for
// cents), computed here and never read back from what the code under test stored.
inline Centavos LinhaEsperada(int produto, double quantidade)
{
    const long long milesimos = std::llround(quantidade * 1000.0);
    const long long exato = kPrecos[produto - 1] * milesimos;  // in thousandths of a cent
    long long inteiro = exato / 1000;
    const long long resto = exato % 1000;
    if (resto > 500 || (resto == 500 && (inteiro % 2) != 0))
        ++inteiro;
    return inteiro;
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


}  // namespace qvx::noite
