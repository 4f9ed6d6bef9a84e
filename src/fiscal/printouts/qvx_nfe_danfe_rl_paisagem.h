#pragma once
// The A4 landscape DANFE: the receipt stub as an upright strip of turned texts beside the
// bands of page 1 (left or right), the issuer block on every page, the blocks of page 1 with
// their titles turned at their left, the item list in two panels (code, GTIN and
// description; the values with the ICMS substitution columns) over as many pages as it
// takes, the ISSQN and additional-data boxes at the foot of page 1. From page 2, without
// the strip, the bands that repeat take the whole width.

#include "fiscal/printouts/qvx_nfe_danfe_rl_folha.h"

namespace qvx {

class TfrlDANFeRLPaisagem final : public TfrlDANFeRLFolha {
public:
    TfrlDANFeRLPaisagem(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);

    report::Document RLNFe() override;

    // "Nº 000.000.123": nine digits grouped by thousands.
    QString Numero() const;
    // "SÉRIE 1": not zero-filled.
    QString Serie() const;

private:
    void InicializarDados();

    void AdicionarCanhoto(report::Document& doc, report::Side lado) const;
    void AdicionarEmitente(report::Document& doc) const override;
    void AdicionarDestinatario(report::Document& doc) const override;
    void AdicionarLocal(report::Document& doc, const TLocal& local, bool retirada) const override;
    void AdicionarFaturaReal(report::Document& doc) const override;
    void AdicionarFatura(report::Document& doc) const override;
    void AdicionarImposto(report::Document& doc) const override;
    void AdicionarTransporte(report::Document& doc) const override;
    void AdicionarItens(report::Document& doc) const override;
    void AdicionarISSQN(report::Document& doc) const override;
    void AdicionarDadosAdicionais(report::Document& doc) const override;

    // The block's title turned at its left, as high as its box.
    void TituloLateral(report::Band& faixa, double y, double altura, const QString& texto) const;

    double wTira = 0;      // px: the stub strip and the dividing strip beside it, page 1 only
    double wPrimeira = 0;  // px: the bands' width on page 1
    double alturaDadosAdicionais = 0;
};

}  // namespace qvx
