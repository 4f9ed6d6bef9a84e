#pragma once
// The print station's pass over the production queue (TmImpMobileTimer): every queued
// order (a sale and a printer sector) is claimed, its ticket built and sent to its place's
// printer, and its rows marked printed; then the pre-bills the mobile client asked for.
//
// A ticket is never lost, and never printed again by itself. An order whose printer fails
// before its bytes went out (or whose profile cannot be loaded, or whose printer's last answer
// was off line and still is) stays queued with its quantities and prints once the printer
// answers; the user is told once per outage of a place, and a failed place is skipped for the
// rest of the pass. A ticket whose bytes all went out but that the printer did not confirm
// (it answered late, off line, reset or closed instead of answering) is marked printed and
// never sent again by itself: the station names that ticket ("Impressão não confirmada na
// impressora ...", its table or order and every item) and keeps it in its list of unconfirmed
// tickets until a person confirms it came out or reprints it ("pode não ter sido impresso"). A
// printer late keeps taking the pass's tickets, but its answer is awaited once a pass: after
// it did not answer in time, the pass's next tickets to it are sent without awaiting it and
// named, so its lateness costs the pass once; one that answered off line is asked first. An
// order is marked right after its last copy's bytes went out, before the printer's answer is
// awaited (a session cut in that wait never prints it again), and only on the rows its
// ticket read (with the queued rows no longer live), so an item queued while the ticket
// prints stays queued. The queue lives in the rows only: a restart resumes it; a crash
// between sending and marking prints that ticket again rather than never.
//
// Several terminals may run the queue: an order is claimed by one statement that marks its
// rows as this pass's (and its server session's) for a short time, and its ticket is read
// after it, so no row stays locked while a printer is awaited (an item writer that meets a
// claimed item refuses at once); while the pass lives a connection of its own renews the claim, however
// long the printer takes. The claim of a killed station (its session ended) is free at
// once; that of a frozen one lapses with its time and another station takes it over. Just
// before each copy's bytes go out, its port open, the claim is taken again and checked: a station that lost it
// says so once and sends nothing more of that order; the marking checks it marked every
// claimed row. So only a ticket caught between its bytes and its marking prints twice. An
// order partly claimed elsewhere waits for the next pass; a failed order gives its claim
// back. No statement of the pass waits on a row lock: each locks the order's rows in item
// order and skips the rows another session holds at that moment (a station frozen inside
// its claim holds back that order only); an order whose rows stay held is left, silently,
// for the next pass.
//
// The timer's pass runs beside the window: the window's thread reads the settings and makes
// the pre-bills' texts (they use its connection and forms), then the production pass and the
// sending of the pre-bills run on a thread and a database connection of their own, and the
// pass's end comes back to the window's thread as an event, where the pre-bills' outcomes are
// written and the timer is started again. The window's thread never waits for the pass: a
// modal screen open meanwhile holds nothing; the pass's messages are posted to the window's
// thread and shown there, the pass going on.
//
// A pass that the database stops (a lost connection, a statement refused) ends there: the
// user is told once until a pass runs through again, the timer starts again and what was
// not marked stays queued.
//
// A mobile pre-bill request that cannot be printed (no pre-bill printer, a printer that
// fails) is marked failed with its reason (venda.prefechamento_mobile_falha) and its message
// shown once; it stays requested, so it prints once the printer is back. A pre-bill printer
// that failed is not tried again in the same pass: the requests after it wait with the same
// reason.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/escpos/qvx_pos_printer.h"
#include "platform/prompt.h"
#include "platform/report/report_job.h"
#include "restaurant/cozinha/ticket_cozinha.h"
#include "restaurant/fechamento/frm_controle_mesa_relatorios.h"
#include "shell/db/connection.h"

// A row claimed by a living pass: its time not over and its server session still there (the
// table alias `t` given with its dot, or empty). Whoever writes a row's queue flags checks it.
#define QVX_RESERVA_VIVA(t)                                                                      \
    t "fila_reserva is not null and " t "fila_reserva_ate > clock_timestamp() and fn_fila_sessao_viva(" t \
      "fila_reserva_pid, " t "fila_reserva_sessao)"

namespace qvx::restaurante {

class RenovaReservasFila;

// A ticket whose bytes went out and that its printer did not confirm: on the station's list
// until someone confirms it or reprints it.
struct TicketNaoConfirmado {
    struct Item {
        int item = 0;
        double quantidade = 0;  // what the ticket printed (quantidade_impressao as it read it)
        QString texto;          // "2 CALABRESA"
    };
    int id_venda = 0;
    int setor = 0;
    QString impressora;  // the place's printer as the messages name it
    QString pedido;      // "MESA 05", "COMANDA 41", "DELIVERY Nº 12"...
    QList<Item> itens;
    QString motivo;
    // "MESA 05 (venda 3): 1 CALABRESA; 2 MUSSARELA"
    QString descricao() const;
};

// A printing place as one pass sees it.
struct LocalFilaCozinha {
    QString nome;        // profile: "BALCAO", "COZINHA", "BAR", "SALAO", "AMBIENTE"
    QString impressora;  // its Windows printer (page printing and the failure message)
    bool escpos = true;  // false: the page ticket on `impressora`
    int colunas = 0;     // COLUNAS of the profile
};

// The terminal's settings read at the start of each production pass.
struct ConfigFilaCozinha {
    bool replicar = false;        // CKREPLICAIMPRESSAOCOZINHA
    int copias = 1;               // edQtdeViasProducao, at least 1
    bool expandido = false;       // ckImpressaoProducaoExpandido
    bool ingredientesMesa = false;
    bool ingredientesComanda = false;
    bool ingredientesDelivery = false;
    bool enderecoCliente = false;  // ckImprimirDadosEndClienteCozinhaDelivery
    QMap<int, LocalFilaCozinha> locais;  // by printer sector 1 to 5
};

ConfigFilaCozinha LerConfigFilaCozinha();

class FilaCozinha {
public:
    explicit FilaCozinha(db::Connection& conexao = db::mainConnection());
    // Ends the queue (encerra).
    ~FilaCozinha();
    FilaCozinha(const FilaCozinha&) = delete;
    FilaCozinha& operator=(const FilaCozinha&) = delete;

    // The timer's entry: nothing unless CKIMPRIMEPEDIDOSCOZINHA; the timer is stopped for
    // the pass and always started again at its end; a call while a pass runs returns at
    // once. Beside the window (passeAoLado) it returns as soon as the pass started.
    void TmImpMobileTimer(QTimer* timer);
    // Whether a pass started by TmImpMobileTimer has not ended yet (its end not yet handled
    // on the window's thread).
    bool passeEmCurso() const { return executando_; }
    // Ends the queue while the application lives: a pass running beside the window stops at
    // its next step, its printer waits cut short, and its thread is joined, within a second;
    // nothing it had to say is shown, and no pass starts again. What it did not mark stays
    // queued.
    void encerra();
    // The program's queue, made at its first use and ended and freed on the application's
    // aboutToQuit; nothing once ended.
    static FilaCozinha* DoPrograma();
    void ImprimePedidoProducao();
    void ImprimePedidoProducao(const ConfigFilaCozinha& config);
    // The pre-bill pass on the calling thread: made, sent and written back.
    void ImprimePrefechamentoMobile();

    // The tickets this station sent and no printer confirmed, oldest first.
    QList<TicketNaoConfirmado> naoConfirmados() const;
    // A person saw it come out: off the list.
    void confirmaImpressao(int id_venda, int setor);
    // A person says it did not come out: its items go back to the queue with what it printed
    // (the next pass prints them again) and it leaves the list. False when it is not on it.
    bool reimprime(int id_venda, int setor);

    // How long a claim lasts unless renewed, and how often the living pass renews it.
    int segundosReserva = 30;
    int segundosRenovacao = 10;
    // The timer's pass beside the window's thread (off: on it, as a direct call of
    // ImprimePedidoProducao is).
    bool passeAoLado = true;

    // Where things go; tests put their own in. Beside the window they are called on the
    // pass's thread.
    std::function<std::unique_ptr<TQvxPosPrinter>()> criaImpressora;
    std::function<void(const report::ReportJob&, const report::PrintSettings&)> imprimeRelatorio;
    // The pre-bill of a sale made ready, on the window's thread; unset,
    // TfrmControleMesaRelatorios's MontaPreConta.
    std::function<std::optional<PreContaMontada>(int id_venda)> montaPreConta;

private:
    struct LinhaReservada {
        int item = 0;
        int setor = 0;
        double quantidade = 0;  // quantidade_impressao as the ticket read it
    };
    struct Reserva {
        QString token;
        QList<LinhaReservada> linhas;
        TicketCozinha ticket;
    };
    struct Pedido {
        int id_venda = 0;
        int cli_001 = 0;
        QString tipo_venda;
        QList<int> setores;  // the sectors the ticket lists
    };
    // A message the pass shows on the window's thread once its end has been handled.
    struct MensagemDoPasse {
        QString texto, titulo;
        PromptIcon icone = PromptIcon::Aviso;
    };
    // A mobile pre-bill request through one pass: made on the window's thread, sent beside
    // it, its outcome written back on the window's thread.
    struct PedidoPreConta {
        int id_venda = 0;
        bool jaFalhou = false;  // its failure was told in an earlier pass
        std::optional<PreContaMontada> montada;
        bool tentada = false;  // the pass came to it (a pass the database stopped before did not)
        bool impresso = false;
        QList<MensagemDoPasse> mensagens;  // what its making and its sending had to say
    };
    // How a statement on the claimed rows went: every row reached, a row no longer this
    // pass's, or rows another session kept holding.
    enum class Alcance { Todas, Perdida, Presa };

    static QList<int> itensDoSetor(const QList<LinhaReservada>& linhas, int setor);
    std::optional<Reserva> reserva(const Pedido& pedido, const ConfigFilaCozinha& config);
    void iniciaPasseAoLado();
    void concluiPasse();
    std::optional<QString> falhaDoPasse(std::exception_ptr erro);
    // The claim taken again just before a ticket goes out; throws when another station has
    // it (told) or its rows stay held (left for the next pass).
    void retoma(const Pedido& pedido, const Reserva& r, int setor);
    Alcance marcaImpresso(const Pedido& pedido, const Reserva& r, int setor);
    // `depoisDeEnviar`: its marking found it taken after its bytes went out (it may print twice).
    void perdeuReserva(const Pedido& pedido, bool depoisDeEnviar = false);
    void devolve(const Pedido& pedido, const Reserva& r, int setor);
    // Runs a statement on this pass's claimed rows (`itens`) until it reached all of them, a
    // few times while some are held elsewhere; `liberaLinhas` when the rows it reaches leave
    // the claim.
    Alcance sobreAsReservadas(const QString& sql, const db::Params& params, int itens, bool liberaLinhas,
                              int tentativas);
    // `antesDeEnviar` runs before each copy goes out (and throws to send nothing more);
    // `aoEnviar` once the last copy's bytes went out, before the printer's answer is awaited.
    void imprime(const Reserva& r, const LocalFilaCozinha& local, const ConfigFilaCozinha& config,
                 const QString& data_hora, const std::function<void()>& antesDeEnviar,
                 const std::function<void()>& aoEnviar);
    TQvxPosPrinter& impressoraDo(const LocalFilaCozinha& local);
    void falhou(const LocalFilaCozinha& local, const QString& erro);
    // A ticket whose bytes went out and that the printer did not confirm: told once per place
    // until it confirms again.
    void naoConfirmada(const LocalFilaCozinha& local, const Pedido& pedido, const Reserva& r, int setor,
                       const QString& erro);
    void naJanela(std::function<void()> mostra);

    QList<PedidoPreConta> montaPreContas();
    void enviaPreContas(QList<PedidoPreConta>& pedidos);
    // Writes the outcomes back; what is to be shown for them.
    QList<MensagemDoPasse> registraPreContas(const QList<PedidoPreConta>& pedidos);
    static void mostra(const QList<MensagemDoPasse>& mensagens);

    db::Connection& conexao_;
    // The production pass's connection: conexao_, or the pass's own beside the window.
    db::Connection* passe_;
    std::unique_ptr<db::Connection> conexaoPropria_;
    bool executando_ = false;
    // The pass that the database stopped was told; quiet until a pass runs through.
    bool passeEmFalha_ = false;
    // This pass's claims kept alive, started with its first claim.
    std::unique_ptr<RenovaReservasFila> renovacao_;
    // Places whose failure was told and that have not printed since.
    QSet<QString> locaisEmFalha_;
    // Written by the pass's thread, read and cleared on the window's.
    mutable std::mutex mutexNaoConfirmados_;
    QList<TicketNaoConfirmado> naoConfirmados_;
    // Places whose last answer was off line: asked before the next ticket goes out.
    QSet<QString> foraDeLinha_;
    // Places that did not answer in time in this pass: their answer is not awaited again in it.
    QSet<QString> atrasadas_;
    std::atomic<bool> parar_{false};
    // Alive until the queue ends: a message posted by the pass is shown only while it lives.
    std::shared_ptr<const bool> viva_;
    // The components of one pass, each place's profile loaded once.
    std::map<QString, std::unique_ptr<TQvxPosPrinter>> impressoras_;

    // The pass beside the window: its thread, what it carries back, the timer to start again
    // and the window-side object its end is delivered to.
    std::thread threadDoPasse_;
    QList<PedidoPreConta> preContasDoPasse_;
    std::exception_ptr erroDoPasse_;
    QPointer<QTimer> timerDoPasse_;
    std::unique_ptr<QObject> janela_;
};

}  // namespace qvx::restaurante
