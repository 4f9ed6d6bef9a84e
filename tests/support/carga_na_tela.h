#pragma once
// The supplier import screen's load of a file, waited for as a person waits for it: the worker
// beside the window ends and its end is shown on the window's thread.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <optional>

#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "support/eventos_ate.h"

namespace qvx::test {

// Whether the screen showed the file loaded; false also when it had not ended within `limiteMs`.
inline bool carregaNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela, const QString& caminho,
                          int limiteMs = 60000)
{
    std::optional<bool> carregada;
    tela.CarregaArquivo(caminho, [&carregada](bool r) { carregada = r; });
    processaEventosAte([&carregada] { return carregada.has_value(); }, QDeadlineTimer(limiteMs));
    return carregada.value_or(false);
}

// "Verificar e Importar Cadastros" and "Importar NFe" waited for the same way: true once the
// action ended on the window within `limiteMs`.
inline bool esperaNaTela(const std::function<void(std::function<void()>)>& acao, int limiteMs = 60000)
{
    bool terminou = false;
    acao([&terminou] { terminou = true; });
    return processaEventosAte([&terminou] { return terminou; }, QDeadlineTimer(limiteMs));
}
inline bool importaCadastrosNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela)
{
    return esperaNaTela([&tela](std::function<void()> fim) { tela.VerificarImportarCadastros(std::move(fim)); });
}
// The category typed into the "Categoria" cell of every product row not found, as a clerk
// does before the products are created from the invoice.
inline void categoriaNosProdutosNovos(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela, int categoria)
{
    int coluna = -1;
    for (int c = 0; c < tela.grItens->columnCount(); ++c)
        if (tela.grItens->horizontalHeaderItem(c) && tela.grItens->horizontalHeaderItem(c)->text() == QStringLiteral("Categoria"))
            coluna = c;
    for (int l = 0; l < int(tela.nota.itens.size()) && coluna >= 0; ++l)
        if (!tela.nota.itens[l].flag_encontrado && tela.nota.itens[l].tipo_item != QLatin1String("C"))
            tela.grItens->item(l, coluna)->setText(QString::number(categoria));
}
inline bool importaNotaNaTela(backoffice::TfrmControleNotaFiscalEntradaImportacao& tela)
{
    return esperaNaTela([&tela](std::function<void()> fim) { tela.ImportarNFe(std::move(fim)); });
}

}  // namespace qvx::test
