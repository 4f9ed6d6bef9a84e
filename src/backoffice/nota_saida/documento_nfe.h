#pragma once
// The outgoing NF-e (model 55) built from an invoice's rows (dados_nfe.h) into the
// collection's document tree. Every amount and code the invoice editor stored is copied as
// it stands; the only figures worked out here are the credit a Simples Nacional item passes
// on, the difference of ICMS owed to the destination state on an interstate sale to a final
// consumer (DIFAL) and the approximate tax burden of the document. Nothing touches the database.

#include <QString>
#include <optional>

#include "backoffice/nota_saida/dados_nfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"

namespace qvx {
class TNFe;
}

namespace qvx::backoffice {

// What the component and the terminal give the document besides the invoice's rows.
struct IdentificacaoNFe {
    TDateTime agora;  // issue and exit dates and the exit time
    int cNF = 0;      // drawn so that it differs from the number
    TpcnTipoAmbiente tpAmb = taHomologacao;
    TpcnTipoEmissao tpEmis = teNormal;
    std::optional<TpcnTipoImpressao> tpImp;  // the linked DANFE's kind
    QString verProc;
    QString cnpjContabil;  // the accountant allowed to download the XML; empty: none
    QString respTecCNPJ, respTecContato, respTecEmail, respTecTelefone;
};

// "1" internal when the states are equal (case aside), "3" abroad for "EX", else "2".
TpcnDestinoOperacao DestinoOperacaoNFe(const QString& uf_emitente, const QString& uf_destino);
// The difference applies to a final consumer in another state, unless the issuer is in the
// Simples Nacional.
bool AplicaDIFAL(const NotaSaidaNFe& nota, const EmpresaNFe& empresa);

// A company whose regime (crt_codigo) is not 1, 2 or 3 cannot issue: std::runtime_error.
void VerificaRegimeNFe(const EmpresaNFe& empresa);

// Fills the new document. Each stop throws std::runtime_error with its message; the
// document keeps what was filled before it.
void PreencheNFe(TNFe& nfe, const DadosNFe& dados, const IdentificacaoNFe& id);

}  // namespace qvx::backoffice
