#pragma once
// The simplified DANFE, one narrow column on 90 × 280 mm: the key with its barcode and
// protocol, the issuer, the general data and the recipient with its status line, the items
// in two-line rows, the totals, the invoice and instalments, and the approximate tax burden.

#include <QFont>

#include "fiscal/printouts/qvx_nfe_danfe_rl.h"

namespace qvx {

class TfrlDANFeRLSimplificado final : public TfrlDANFeRL {
public:
    TfrlDANFeRLSimplificado(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);

    report::Document RLNFe() override;
    // "NF-e: " and the number in nine grouped digits.
    QString TituloRelatorio() const override;

    // The recipient's status line; empty when none applies.
    QString StatusDestinatario() const;
    QString CaptionProtocolo() const;

private:
    void AdicionarChave(report::Document& doc) const;
    void AdicionarEmitente(report::Document& doc) const;
    void AdicionarDadosGerais(report::Document& doc) const;
    void AdicionarDestinatario(report::Document& doc) const;
    void AdicionarItens(report::Document& doc) const;
    void AdicionarTotais(report::Document& doc) const;
    void AdicionarFaturaReal(report::Document& doc) const;
    void AdicionarFatura(report::Document& doc) const;
    void AdicionarTributos(report::Document& doc) const;

    // A line of text across the column at y, its height the font's line.
    report::TextElement& Linha(report::Band& faixa, double y, const QString& texto, const QFont& fonte,
                               Qt::Alignment alinhamento = Qt::AlignLeft) const;

    QFont fNormal, fNegrito, fPequena;
    double w = 0;
};

}  // namespace qvx
