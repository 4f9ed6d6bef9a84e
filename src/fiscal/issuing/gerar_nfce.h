#pragma once
// GerarNFCe: the NFC-e of a sale issued, resent, cancelled, printed, or a number range
// voided. Every call builds its own component from the terminal's settings, performs one
// exchange with the tax authority and records the outcome in the sale's rows; codigoRet
// and mensagem tell the last outcome.
//
// The attempt of a sale is recorded (nfce_emissao) before anything is sent, so a call for a
// sale already issued sends nothing and answers from that record, finishing a write-back
// that had failed; a pending one is resent under the same key.

#include <QString>
#include <functional>
#include <memory>

#include "sales/emissao/emissor_fiscal.h"

namespace qvx {
class TQvxDFeDANFeReport;
}

namespace qvx::issuing {

// The DANFCe printout the program links to each component (printouts sit above issuing).
using FabricaDANFCe = std::function<std::unique_ptr<TQvxDFeDANFeReport>()>;
void RegistraDANFCe(FabricaDANFCe fabrica);

// The NFC-e issuer on its route of the closings, its contingency resend, and the DANFCe.
void RegistraEmissaoNFCe(FabricaDANFCe danfce);

// Where the authority stands on a sale's offline NFC-e.
enum class SituacaoContingencia { Autorizada, Desconhecida, SemResposta };

class GerarNFCe final : public EmissorFiscal {
public:
    // True when authorised (online) or signed, validated and printed (offline) and the sale
    // rows were written. A write-back that fails leaves the document authorised: false, the
    // message names the key, and the next call completes it. Other failures raise with
    // their cause; a refusal frees the number, an unknown outcome keeps the attempt pending.
    bool Autorizar(int id_venda, int id_empresa, bool em_contingencia) override;
    EstadoEmissao Estado(int id_venda, int id_empresa) override;
    // False for a company whose state refuses offline NFC-e (712 at every resend): the
    // closings neither offer nor choose the offline issue there.
    bool AdmiteContingenciaOffline(int id_empresa) override;

    // Sends the sale's offline document; true when authorised.
    bool TransmitirContingencia(int id_venda, int id_empresa);
    // The protocol query of the sale's offline document not marked as sent (a resend whose
    // answer was lost leaves it so). Authorised: the sale is marked as sent, as a resend
    // would; 217: the authority does not know it; no answer: the reason in mensagem.
    SituacaoContingencia ConsultarContingencia(int id_venda, int id_empresa);
    // Cancels the sale's authorised NFC-e; true when the event was registered (135).
    bool Cancelar(int id_venda, int id_empresa, const QString& justificativa);
    // The sale's DANFCe on paper, or as the PDF file `caminho_pdf`.
    bool Imprimir(int id_venda, int id_empresa, bool imprimir_pdf, const QString& caminho_pdf);
    // Voids a number range of the login company.
    bool Inutilizar(const QString& justificativa, int ano, int modelo, int serie, int numero_inicial,
                    int numero_final);

    int id_venda = 0;
    int id_empresa = 0;
    // Set by a resend that found the sale's document to be the key sent before the offline
    // issue (the authority held that one): the sale's key now, the offline one void.
    QString chaveAnteriorAdotada;
};

}  // namespace qvx::issuing
