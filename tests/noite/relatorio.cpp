// The night's report and its entry points.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Builds the report as a list of lines joined by a newline, so the text has no newline at its end.
// Lines that depend on a map or list, such as the failures or the refusals, are absent when it is
// empty.
QString Relatorio::texto() const
{
    QStringList l;
    // The rate is guarded against a night of zero seconds, which reports 0 acts/s; 120 acts in 60
    // s give 2.0.
    l << QStringLiteral("atos: %1 em %2 s (%3 atos/s), %4 recusados")
             .arg(atosFeitos)
             .arg(segundos, 0, 'f', 1)
             .arg(segundos > 0 ? atosFeitos / segundos : 0, 0, 'f', 1)
             .arg(recusas);
    // The overlap percentage is taken over the sum of the per-kind counts in `atos`, not over
    // `atosFeitos`; 5 overlapped out of 40 print as 12.5 %, and an empty map prints 0.0 instead of
    // dividing by zero.
    int todos = 0;
    for (const auto& [k, n] : atos)
        todos += n;
    l << QStringLiteral("atos sobrepostos a outro terminal: %1 de %2 (%3 %)")
             .arg(atosSobrepostos)
             .arg(todos)
             .arg(todos ? 100.0 * atosSobrepostos / todos : 0.0, 0, 'f', 1);
    // Printed in base 16 and padded with zeros to 16 digits, so that two reports can be compared
    // character by character.
    l << QStringLiteral("resumo do registro dos atos: %1").arg(resumo, 16, 16, QLatin1Char('0'));
    if (!descricao.isEmpty())
        l << QStringLiteral("descrição da noite: ") + descricao.join(QStringLiteral("; "));
    l << QStringLiteral("conferência dos livros: %1 s da noite").arg(msConferencia / 1000, 0, 'f', 1);
    for (const auto& [k, n] : atos)
        l << QStringLiteral("  ato %1: %2").arg(k).arg(n);
    for (const auto& [k, n] : falhas)
        l << QStringLiteral("  falha %1: %2").arg(k).arg(n);
    for (const auto& [k, n] : causasDasRecusas)
        l << QStringLiteral("  recusa por %1: %2").arg(k).arg(n);
    l << QStringLiteral("maior espera por ato:");
    for (const auto& [k, f] : esperas)
        l << QStringLiteral("  %1: %2 ms em %3%4")
                 .arg(k)
                 .arg(f.maiorMs, 0, 'f', 1)
                 .arg(f.vezes)
                 .arg(f.falhaNaMaior.isEmpty() ? QString() : QStringLiteral(" (sob %1)").arg(f.falhaNaMaior));
    // Both maps must hold the same keys: `at` throws on a missing one rather than inserting it.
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
    // The act runs on a Noite with default parameters; what it must do comes in `pedido`, and the
    // result becomes the exit code of the child process.
    Noite noite(Parametros{});
    return noite.atoDoFilho(pedido);
}

}  // namespace qvx::noite
