#pragma once
// A simulated night of the shop: N terminals, each with its own database session, user and
// computer name, take turns drawing acts from one seed and run them through the routines the
// screens call; faults drawn from the same seed strike before an act. After every act the
// books are read back with SQL and set against the night's own ledger (what the clerks
// handed over and took), so a wrong posting is caught at the act that made it.
//
// The program's connection and login state are one per process (db::mainConnection,
// RecProj), as on a real terminal: the night's terminals take turns on one thread, and the
// terminals that act at the same moment each run in a process of their own, their statements
// interleaved by a scheduler drawn from the seed (agenda_ao_mesmo_tempo.cpp). The
// interleaving is part of the seed and a night is reproducible (Relatorio::resumo).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvx::noite {

struct Parametros {
    std::uint64_t semente = 1;
    int terminais = 3;
    int atos = 300;
    bool falhas = true;
    // Acts of the night's description left out of it.
    QStringList semAtos;
    // A swarm night: the seed draws which act families and faults are on, and at what weight.
    bool enxame = false;
    // Keep the whole act log in the report (Relatorio::registro), to show where two runs part.
    bool guardaRegistro = false;
    // Every this many acts, a line on the standard error (a long night's progress). 0: none.
    int progresso = 0;
    // The night's own server stopped (every session ended) and started again; without them
    // the restart faults drawn strike nothing.
    std::function<void()> paraServidor, iniciaServidor;
    // From this act on the authority answers 503 to everything, as a way that no fault of the
    // night names and none ends: the proof that a sale left waiting for ever is caught. 0: never.
    int sefazForaDoArDesde = 0;
};

struct Figura {
    int vezes = 0;
    double maiorMs = 0;
    QString falhaNaMaior;  // the fault active during the longest one
};

struct Relatorio {
    bool quebrou = false;
    QString invariante;  // the first one broken
    int atoNumero = 0;   // the act after which it broke
    QString detalhe;     // seed, act, the invariant's figures and the last acts
    int atosFeitos = 0;
    int recusas = 0;
    int atosSobrepostos = 0;  // acts another terminal's statements came in the middle of
    std::map<QString, int> causasDasRecusas;  // every refusal's cause, predicted by the night
    double segundos = 0;
    double msConferencia = 0;  // of the whole night, the reading of the books after each act
    std::map<QString, int> atos;    // drawn, by kind
    std::map<QString, int> falhas;  // drawn, by kind
    std::map<QString, Figura> esperas;
    QStringList invariantesConferidos;
    // acts after which a drawer held less than no cash (a figure, not a broken rule)
    std::map<QString, QString> gavetaNegativa;
    std::map<QString, int> vezesGavetaNegativa;
    QStringList mensagens;  // every distinct text shown to a clerk
    // The digest of the act log: the same seed and commit give the same night, and so the
    // same digest.
    std::uint64_t resumo = 0xcbf29ce484222325ULL;
    QStringList registro;  // the act log, when asked (Parametros::guardaRegistro)
    // A swarm night's draw: the families and faults it left out, the weights it gave.
    QStringList descricao;
    QString texto() const;
};

Relatorio RodaNoite(const Parametros& p);

// The act of a terminal in a process of its own (terminal_filho.h): the child's whole work,
// from the parent's request; its exit code.
int RodaAtoDoFilho(const QString& pedido);

}  // namespace qvx::noite
