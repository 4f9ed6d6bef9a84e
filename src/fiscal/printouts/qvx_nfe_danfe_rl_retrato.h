#pragma once
// The A4 portrait DANFE: receipt stub and cut line on page 1 (at the top or the foot), the
// issuer block on every page, the recipient, places, invoice, instalments, taxes and
// transport on page 1, the item list over as many pages as it takes, and the ISSQN and
// additional-data boxes at the foot of page 1, with the continuation of a long text after
// the last item.

#include "fiscal/printouts/qvx_nfe_danfe_rl_folha.h"

namespace qvx {

class TfrlDANFeRLRetrato final : public TfrlDANFeRLFolha {
public:
    TfrlDANFeRLRetrato(TQvxNFeDANFeRL& ADANFe, const TNFe& ANFe);

    report::Document RLNFe() override;

private:
    void InicializarDados();

    void AdicionarCanhoto(report::Document& doc, bool rodape) const;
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

    report::Band& Titulo(report::Band& faixa, const QString& texto) const;

    QString Numero() const;
    QString Serie() const;

    double alturaDadosAdicionais = 0;
};

}  // namespace qvx
