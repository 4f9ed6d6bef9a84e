#include "shell/exportacao/processo_externo.h"

#include <QProcess>

namespace qvx::exportacao {

ResultadoPrograma executaPrograma(const ProgramaExterno& p)
{
    QProcess processo;
    processo.setProgram(p.programa);
    processo.setArguments(p.argumentos);
    processo.setWorkingDirectory(p.pastaTrabalho);
    processo.setProcessEnvironment(p.ambiente);
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(p.arquivoErros.isEmpty() ? QProcess::nullDevice() : p.arquivoErros);
    processo.start();
    ResultadoPrograma resultado;
    if (!processo.waitForStarted(-1))
        return resultado;
    resultado.iniciou = true;
    processo.waitForFinished(-1);
    if (processo.exitStatus() == QProcess::NormalExit)
        resultado.codigoSaida = processo.exitCode();
    return resultado;
}

}  // namespace qvx::exportacao
