/*
 * Runs one program to its end, blocking the calling thread, and reports how it ended. After the
 * start, a loop wakes about five times a second to look at the cancel flag and the progress
 * figure; it kills the child on a cancel or a stall, and otherwise lets it finish and takes its
 * exit code.
 */
#include "shell/exportacao/processo_externo.h"

#include <QProcess>
#include <sys/stat.h>

namespace qvx::exportacao {

ResultadoPrograma executaPrograma(const ProgramaExterno& p)
{
    QProcess processo;
    processo.setProgram(p.programa);
    processo.setArguments(p.argumentos);
    processo.setWorkingDirectory(p.pastaTrabalho);
    processo.setProcessEnvironment(p.ambiente);
    // A child that reads its input meets end of file at once instead of waiting for someone to
    // type.
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(p.arquivoErros.isEmpty() ? QProcess::nullDevice() : p.arquivoErros);
    if (p.soDono)
        processo.setChildProcessModifier([] { ::umask(077); });  // the child's, not this program's
    processo.start();
    ResultadoPrograma resultado;
    if (!processo.waitForStarted(-1))
        return resultado;
    resultado.iniciou = true;
    qint64 visto = p.progresso ? p.progresso() : 0;
    auto desde = std::chrono::steady_clock::now();
    // waitForFinished also returns false on a timeout, so the state tells a running child from an
    // ended one.
    while (processo.state() != QProcess::NotRunning && !processo.waitForFinished(200)) {
        if (processo.state() == QProcess::NotRunning)
            break;
        const bool cancelar = p.cancelar && p.cancelar->load();
        bool parado = false;
        if (!cancelar && p.progresso && p.semProgresso.count() > 0) {
            const qint64 agora = p.progresso();
            if (agora != visto) {
                visto = agora;
                desde = std::chrono::steady_clock::now();
            } else {
                // The clock restarts whenever the figure changes, so the bound measures one
                // standstill, not the whole run.
                parado = std::chrono::steady_clock::now() - desde >= p.semProgresso;
            }
        }
        if (cancelar || parado) {
            processo.kill();
            processo.waitForFinished(-1);  // a killed child ends at once
            resultado.cancelado = cancelar;
            resultado.parado = parado;
            return resultado;
        }
    }
    if (processo.exitStatus() == QProcess::NormalExit)
        resultado.codigoSaida = processo.exitCode();
    return resultado;
}

}  // namespace qvx::exportacao
