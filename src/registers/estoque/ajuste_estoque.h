#pragma once
// The rules of the stock adjustment apart from its window: the code lookup, the checks of
// a new row in their order and the saving of the list, all rows or none.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/db/connection.h"

namespace qvx::cadastros {

struct LinhaAjuste {
    QString codigo;
    QString descricao;
    double quantidade = 0.0;
    QString setor;
    int id_codigo = 0;
    int id_setor = 0;
    QString tipo_material;   // "M" or "C"
    QString tipo_movimento;  // "E" or "S"
};

struct ItemAjuste {
    int id = 0;
    QString codigo;  // as stored
    QString descricao;
};
// An active product by its code, an active ingredient by its reference code (trimmed,
// compared exactly).
std::optional<ItemAjuste> localizaItemAjuste(const QString& tipo, const QString& codigo);
QString mensagemItemAjusteNaoEncontrado(const QString& tipo);

// What the window holds when a row is to be inserted; empty kinds for none chosen.
struct InsercaoAjuste {
    QString codigo;
    double quantidade = 0.0;
    QString tipo_material;
    QString tipo_movimento;
    int id_codigo = 0;
    int linhaAtual = -1;  // the list's current row
};
// The first check the row fails, naming the control to focus ("edCodigo", "edQuantidade",
// "rgTipoEstoque", "rgTipoMovimento").
Verificacao verificaInsercaoAjuste(const QList<LinhaAjuste>& lista, const InsercaoAjuste& insercao);

// Each row an entry or exit in its sector on the day, by the user (0: the logged one), in
// one transaction: a failure posts nothing and raises.
void gravaAjuste(const QList<LinhaAjuste>& lista, int idUsuario, const QDate& data,
                 db::Connection& c = db::mainConnection());

}  // namespace qvx::cadastros
