#pragma once
// The print station's pass over the production queue (TmImpMobileTimer): every queued
// order (a sale and a printer sector) is claimed, its ticket built and sent to its place's
// printer, and its rows marked printed; then the pre-bills the mobile client asked for.
//
// A ticket is never lost. An order whose printer fails (or whose profile cannot be loaded)
// stays queued with its quantities and prints once the printer answers; the user is told
// once per outage of a place, and a failed place is skipped for the rest of the pass. An
// order is marked right after its bytes went out (every copy), and only on the rows its
// ticket read (with the queued rows no longer live), so an item queued while the ticket
// prints stays queued. The queue lives in the rows only: a restart resumes it; a crash
// between sending and marking prints that ticket again rather than never.
//
// Several terminals may run the queue: an order is claimed in a short transaction that
// marks its rows as this pass's (and its server session's) for a short time, committed
// before printing; while the pass lives a connection of its own renews the claim, however
// long the printer takes. The claim of a killed station (its session ended) is free at
// once; that of a frozen one lapses with its time and another station takes it over. Just
// before each ticket goes out the claim is taken again and checked: a station that lost it
// says so once and sends nothing more of that order; the marking checks it marked every
// claimed row. So only a ticket caught between its bytes and its marking prints twice. An
// order partly claimed elsewhere waits for the next pass; a failed order gives its claim
// back.
//
// The timer's pass runs beside the window: the production pass on a thread and a database
// connection of its own, the window's thread serving its events meanwhile (its messages are
// shown there); the pre-bills, which use the window's forms, run on the window's thread.
//
// A pass that the database stops (a lost connection, a statement refused) ends there: the
// user is told once until a pass runs through again, the timer starts again and what was
// not marked stays queued.
//
// A mobile pre-bill request that cannot be printed (no pre-bill printer, a printer that
// fails) is marked failed with its reason (venda.prefechamento_mobile_falha) and its message
// shown once; it stays requested, so it prints once the printer is back.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/escpos/qvx_pos_printer.h"
#include "platform/report/report_job.h"
#include "restaurant/cozinha/ticket_cozinha.h"
#include "shell/db/connection.h"

class QTimer;

namespace qvx::restaurante {

class RenovaReservasFila;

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
    ~FilaCozinha();
    FilaCozinha(const FilaCozinha&) = delete;
    FilaCozinha& operator=(const FilaCozinha&) = delete;

    // The timer's entry: nothing unless CKIMPRIMEPEDIDOSCOZINHA; the timer is stopped for
    // the pass and always started again; a call while a pass runs returns at once.
    void TmImpMobileTimer(QTimer* timer);
    void ImprimePedidoProducao();
    void ImprimePedidoProducao(const ConfigFilaCozinha& config);
    void ImprimePrefechamentoMobile();

    // How long a claim lasts unless renewed, and how often the living pass renews it.
    int segundosReserva = 30;
    int segundosRenovacao = 10;
    // The timer's production pass beside the window's thread (off: on it, as a direct call of
    // ImprimePedidoProducao is).
    bool passeAoLado = true;

    // Where things go; tests put their own in.
    std::function<std::unique_ptr<TQvxPosPrinter>()> criaImpressora;
    std::function<void(const report::ReportJob&, const report::PrintSettings&)> imprimeRelatorio;
    // The pre-bill of a sale, true when it was sent; unset, TfrmControleMesaRelatorios's
    // ImprimeVenda without preview.
    std::function<bool(int id_venda)> imprimePreConta;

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

    std::optional<Reserva> reserva(const Pedido& pedido, const ConfigFilaCozinha& config);
    void ImprimePedidoProducaoAoLado(const ConfigFilaCozinha& config);
    // The claim taken again just before a ticket goes out; false when another station has it.
    bool retoma(const Pedido& pedido, const Reserva& r, int setor);
    // False when fewer rows than claimed were marked (another station took part of them).
    bool marcaImpresso(const Pedido& pedido, const Reserva& r, int setor);
    void perdeuReserva(const Pedido& pedido);
    void devolve(const Pedido& pedido, const Reserva& r, int setor);
    // `antesDeEnviar` runs before each copy goes out (and throws to send nothing more).
    void imprime(const Reserva& r, const LocalFilaCozinha& local, const ConfigFilaCozinha& config,
                 const QString& data_hora, const std::function<void()>& antesDeEnviar);
    TQvxPosPrinter& impressoraDo(const LocalFilaCozinha& local);
    void falhou(const LocalFilaCozinha& local, const QString& erro);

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
    // The components of one pass, each place's profile loaded once.
    std::map<QString, std::unique_ptr<TQvxPosPrinter>> impressoras_;
};

}  // namespace qvx::restaurante
