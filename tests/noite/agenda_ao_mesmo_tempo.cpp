// The scheduler of terminals that act at the same moment: each in a process of its own (the
// program's connection and login are one per process), stopped before each statement it sends
// (terminal_filho.h). The seed draws which stopped terminal sends its next statement; one that
// waits on a lock (the server's own view: a lock of its session not granted, in pg_locks) is
// left waiting and another goes on meanwhile. Between two steps every terminal is stopped,
// ended or waiting on a lock: a condition, never a time, so a seed gives the same interleaving
// on every machine.

#include "noite/noite_interna.h"

namespace qvx::noite {

namespace {

enum class EstadoJunto { Andando, Parado, Preso, Fim };

// Whether the server session waits on a lock it was not granted.
bool EsperaTrava(int processo)
{
    return test::numero(QStringLiteral("select count(*) from pg_locks where pid = :p and not granted"),
                        {{QStringLiteral("p"), processo}}) > 0;
}

}  // namespace

// After an act, now and then, one of the description's acts of terminals at once, this
// terminal and another.
void Noite::talvezAoMesmoTempo(Terminal& t)
{
    // every act draws the same from this stream, whatever the terminals' state, so the
    // stream stays where it was
    std::vector<bool> sorteados;
#define QVX_NOITE_SORTEIO(rotina, nome, porMil) sorteados.push_back(dadoJunto_.chance(porMil));
    QVX_NOITE_ATOS_JUNTOS(QVX_NOITE_SORTEIO)
#undef QVX_NOITE_SORTEIO
    if (servidorParado_ || t.id_caixa == 0 || abertas_.count(t.nome) || noProxy_ == &t)
        return;
    const bool outro = std::any_of(terminais_.begin(), terminais_.end(), [&](const auto& u) {
        return u.get() != &t && u->id_caixa != 0 && !abertas_.count(u->nome) && u.get() != noProxy_;
    });
    size_t i = 0;
#define QVX_NOITE_JUNTO(rotina, nome, porMil)                                                      \
    if (!quebrado() && sorteados[i++] && outro && !p_.semAtos.contains(QString::fromUtf8(nome))) \
        rodaAtoAposAto(t, QString::fromUtf8(nome), QString(), &Noite::rotina);
    QVX_NOITE_ATOS_JUNTOS(QVX_NOITE_JUNTO)
#undef QVX_NOITE_JUNTO
}

Noite::Juntos Noite::rodaAoMesmoTempo(const QStringList& pedidos)
{
    Juntos j;
    std::vector<Filho> filhos;
    std::vector<int> processos;
    for (const QString& p : pedidos)
        filhos.push_back(IniciaFilho(p, true));
    for (Filho& f : filhos)
        processos.push_back(ProcessoDoFilho(f));
    const size_t n = filhos.size();
    std::vector<EstadoJunto> estado(n, EstadoJunto::Andando);
    std::vector<std::vector<int>> passos(n);
    int passo = 0;
    bool perdido = false;
    for (;;) {
        // every terminal settles: stopped before its next statement, ended, or waiting on a lock
        for (int volta = 0;; ++volta) {
            bool andando = false;
            for (size_t i = 0; i < n; ++i) {
                if (estado[i] != EstadoJunto::Andando && estado[i] != EstadoJunto::Preso)
                    continue;
                const Passo p = LePasso(filhos[i], 0);
                if (p == Passo::Parado)
                    estado[i] = EstadoJunto::Parado;
                else if (p == Passo::Terminou)
                    estado[i] = EstadoJunto::Fim;
                else
                    estado[i] = EsperaTrava(processos[i]) ? EstadoJunto::Preso : EstadoJunto::Andando;
                andando = andando || estado[i] == EstadoJunto::Andando;
            }
            const bool algumParado = std::any_of(estado.begin(), estado.end(), [](EstadoJunto e) { return e == EstadoJunto::Parado; });
            const bool todosNoFim = std::all_of(estado.begin(), estado.end(), [](EstadoJunto e) { return e == EstadoJunto::Fim; });
            if (!andando && (algumParado || todosNoFim)) {
                // a terminal seen waiting before another's last step may have been let go by
                // it; now that every other one is stopped none can let a lock go, so one more
                // look tells a terminal truly waiting from one on its way to its next stop
                bool solto = false;
                for (size_t i = 0; i < n; ++i) {
                    if (estado[i] != EstadoJunto::Preso)
                        continue;
                    const Passo p = LePasso(filhos[i], 0);
                    if (p == Passo::Parado)
                        estado[i] = EstadoJunto::Parado;
                    else if (p == Passo::Terminou)
                        estado[i] = EstadoJunto::Fim;
                    else if (!EsperaTrava(processos[i]))
                        estado[i] = EstadoJunto::Andando;
                    solto = solto || estado[i] != EstadoJunto::Preso;
                }
                if (!solto)
                    break;
                continue;
            }
            // all waiting on one another: the server's deadlock check ends one of them
            if (volta > kFimDaSessaoMs / 5) {
                perdido = true;
                break;
            }
            // until one of them writes, or a moment for the server's view of the locks
            std::vector<pollfd> saidas;
            for (size_t i = 0; i < n; ++i)
                if (estado[i] == EstadoJunto::Andando || estado[i] == EstadoJunto::Preso)
                    saidas.push_back({filhos[i].saida, POLLIN, 0});
            ::poll(saidas.data(), saidas.size(), 5);
        }
        if (perdido) {
            quebra(QStringLiteral("terminais ao mesmo tempo terminam"),
                   QStringLiteral("os terminais ao mesmo tempo não chegaram a um passo em um minuto (ordem %1)").arg(j.ordem));
            break;
        }
        std::vector<size_t> parados;
        for (size_t i = 0; i < n; ++i)
            if (estado[i] == EstadoJunto::Parado)
                parados.push_back(i);
        if (parados.empty())
            break;
        const size_t escolhido = parados[static_cast<size_t>(dadoJunto_.abaixo(static_cast<int>(parados.size())))];
        passos[escolhido].push_back(passo++);
        j.ordem += QChar(QLatin1Char(static_cast<char>('A' + escolhido)));
        estado[escolhido] = EstadoJunto::Andando;
        Prossegue(filhos[escolhido]);
    }
    for (Filho& f : filhos)
        j.fins.push_back(EsperaFilho(f));
    // an act overlapped another terminal's unit of work when a statement of another came
    // between its first and its last
    for (size_t i = 0; i < n; ++i) {
        bool sobreposto = false;
        if (!passos[i].empty())
            for (size_t k = 0; k < n && !sobreposto; ++k)
                if (k != i)
                    for (int p : passos[k])
                        sobreposto = sobreposto || (p > passos[i].front() && p < passos[i].back());
        j.sobrepostos.push_back(sobreposto);
        r_.atosSobrepostos += sobreposto ? 1 : 0;
    }
    for (int p : processos)
        if (p)
            esperaFimDaSessao(p);
    return j;
}

}  // namespace qvx::noite
