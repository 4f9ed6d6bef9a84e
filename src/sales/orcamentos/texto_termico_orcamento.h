#pragma once
// A quote printed on the cash desk's receipt printer: the tag text, laid out for the
// printer's column count, and what it is built from.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "shell/printing/cupom_pos.h"

namespace qvx::orcamentos {

struct ItemImpressaoOrcamento {
    QString codigo;
    QString descricao;
    double quantidade = 0;
    double valor_unitario = 0;
    double valor_desconto = 0;
    double valor_total = 0;
};

struct ImpressaoOrcamento {
    int id_orcamento = 0;
    QDateTime data;
    QString nome_cliente;
    QString nome_vendedor;
    double valor_total = 0;
    double valor_desconto = 0;
    double valor_acrescimo = 0;
    QDate data_validade;
    QString observacao;
    QList<ItemImpressaoOrcamento> itens;
    // The company lines, printed when the trade-name setting is on.
    std::optional<CupomPOSEmpresa> empresa;
};

// The quote with its items and names, read from the database; the company lines only when
// `comEmpresa`.
ImpressaoOrcamento CarregaImpressaoOrcamento(int idOrcamento, int idEmpresa, bool comEmpresa);

// How many columns fewer than 48 the profile has: 0 without a profile file, with one that
// cannot be read, or with 48 columns or more.
int CorrecaoColunasOrcamento(const QString& caminhoPerfil);

// The tag text, lines joined by CR LF, for a printer `correcao` columns narrower than 48.
// The description keeps at least one column however narrow the printer.
QString TextoTermicoOrcamento(const ImpressaoOrcamento& orcamento, int correcao);

}  // namespace qvx::orcamentos
