#pragma once
// A listing of query rows on the cash-desk roll: a title with the session's header, column
// captions, the rows (optionally in groups with their own header and totals), the totals
// and a note. The cash reports are all this one shape with their own columns.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/report/document.h"
#include "shell/db/result.h"

namespace qvx::caixa {

enum class FormatoColuna { Texto, Valor, Quantidade };

struct ColunaRelatorio {
    QString titulo;
    QString campo;
    double largura = 0;  // mm; 0: the room the others leave (one column)
    FormatoColuna formato = FormatoColuna::Texto;
};

// A line of sums: the label on the left, each field summed under its own column (or under
// the last column when the field is not one of them).
struct LinhaTotais {
    QString rotulo;
    QStringList campos;
};

// A text of one row (a line under the row, the header of its group).
using TextoDaLinha = std::function<QString(const db::Result& linhas, int linha)>;

struct GrupoRelatorio {
    QStringList chave;     // consecutive rows with the same values make a group
    TextoDaLinha cabecalho;  // from the group's first row; may hold several lines
    std::optional<LinhaTotais> totais;
};

struct DefinicaoRelatorio {
    QString titulo;
    QList<ColunaRelatorio> colunas;
    TextoDaLinha linhaExtra;  // printed under each row when set and not empty
    std::optional<GrupoRelatorio> grupo;
    QList<LinhaTotais> totais;
    QString nota;
};

// `cabecalho` are the lines under the title (the session's dates, user, status).
report::Document MontaRelatorioTabela(const DefinicaoRelatorio& definicao, const QStringList& cabecalho,
                                      const db::Result& linhas);

// "1.234,56" for amounts, up to three decimals for quantities.
QString TextoValor(double valor);
QString TextoQuantidade(double quantidade);

}  // namespace qvx::caixa
