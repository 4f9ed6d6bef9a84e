#pragma once
// The save dialog of the file exports, replaceable so that tests choose the file.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qvx::exportacao {

struct PedidoSalvar {
    QString filtro;          // "Txt (*.txt)"
    QString nomeProposto;    // "ITENSMGV.txt"
    QString extensaoPadrao;  // "CSV": added when the name has none
};

// The chosen path, or nothing when the user cancels.
std::optional<QString> escolheArquivoSalvar(QWidget* owner, const PedidoSalvar& pedido);

// Tests: answers in place of the dialog until reset.
void setDialogoSalvar(std::function<std::optional<QString>(const PedidoSalvar&)> dialogo);
void resetDialogoSalvar();

}  // namespace qvx::exportacao
