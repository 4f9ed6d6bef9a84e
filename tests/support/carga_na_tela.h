#pragma once
// The supplier import screen's load of a file, waited for as a person waits for it: the worker
// beside the window ends and its end is shown on the window's thread.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <optional>

#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"

namespace qvx::test {

// Whether the screen showed the file loaded; false also when it had not ended within `limiteMs`.
inline bool carregaNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela, const QString& caminho,
                          int limiteMs = 60000)
{
    std::optional<bool> carregada;
    tela.CarregaArquivo(caminho, [&carregada](bool r) { carregada = r; });
    const QDeadlineTimer limite(limiteMs);
    while (!carregada && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return carregada.value_or(false);
}

// "Verificar e Importar Cadastros" and "Importar NFe" waited for the same way: true once the
// action ended on the window within `limiteMs`.
inline bool esperaNaTela(const std::function<void(std::function<void()>)>& acao, int limiteMs = 60000)
{
    bool terminou = false;
    acao([&terminou] { terminou = true; });
    const QDeadlineTimer limite(limiteMs);
    while (!terminou && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return terminou;
}
inline bool importaCadastrosNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela)
{
    return esperaNaTela([&tela](std::function<void()> fim) { tela.VerificarImportarCadastros(std::move(fim)); });
}
inline bool importaNotaNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela)
{
    return esperaNaTela([&tela](std::function<void()> fim) { tela.ImportarNFe(std::move(fim)); });
}

}  // namespace qvx::test
