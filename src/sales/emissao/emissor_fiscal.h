#pragma once
// The fiscal document of a sale as the closings see it. The closings (sale closing, table
// closing, cash closing, receipt reprint) sit below the fiscal libraries, so they reach the
// issuers only through this interface: src/app registers one factory per route (NFC-e,
// CF-e, ECF) at start-up, and a route nobody registered gives no issuer.

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace qvx {

// Where the issuer's record of a sale's attempt stands.
enum class EstadoEmissao {
    Nenhuma,     // no attempt recorded: nothing was sent for this sale
    Pendente,    // sent, outcome unknown (time-out, crash): resent by the same key
    Autorizada,  // authorised by the tax authority (or the device)
    Offline,     // issued in offline contingency, to be transmitted later
    Recusada,    // refused: no document exists for the sale
};

class EmissorFiscal {
public:
    virtual ~EmissorFiscal() = default;

    // Issues the sale's document: reads the sale, its live items, its closing, payments and
    // receivables from the database (the closing rows must exist before the call), sends or
    // prints it and writes the document's data to the sale. A sale whose attempt is already
    // authorised or offline sends nothing and answers that outcome; a pending one is resent
    // by the same key. True when authorised or issued offline; false leaves codigoRet and
    // mensagem. The ECF coupon's Emitir is this call; emContingencia matters to NFC-e only.
    // May throw; the closing shows the exception's text.
    virtual bool Autorizar(int id_venda, int id_empresa, bool emContingencia) = 0;

    // The record of the sale's attempt, without sending anything.
    virtual EstadoEmissao Estado(int id_venda, int id_empresa) = 0;

    // Whether the company may issue offline: false where its state's authority refuses
    // offline contingency, so that the closings never offer nor choose it there.
    virtual bool AdmiteContingenciaOffline(int /*id_empresa*/) { return true; }

    int codigoRet = 0;   // the authority's or device's return code of the last call
    QString mensagem;    // its text
    // The last call left the authority holding nothing: it failed before any request left
    // (refused, name, TLS), or the authority answered the query that it does not know it.
    bool nadaEnviado = false;
    // The last NFC-e call found the sale's attempt pending (sent, its answer not known) when
    // it began: read with the attempt itself, so a closing need not ask before the call.
    bool pendenteAoIniciar = false;
    // The last NFC-e call left the attempt pending for a reason of its own that the authority
    // gave (its clock against the terminal's): shown instead of the text of an answer awaited.
    QString motivoPendente;
};

using FabricaEmissorFiscal = std::function<std::unique_ptr<EmissorFiscal>()>;

// rota: kRotaNfce, kRotaSat or kRotaEcf (seletores/rota_fiscal.h). Registering again replaces.
void RegistraEmissorFiscal(const QString& rota, FabricaEmissorFiscal fabrica);
// A new issuer of the route, or null when no issuer is registered for it.
std::unique_ptr<EmissorFiscal> CriaEmissorFiscal(const QString& rota);

// A sale of the fiscal console's list, with the columns the contingency resend reads.
struct VendaContingencia {
    int id_venda = 0;
    bool sat_cancelado = false;
    QString chave_acesso;
    int status_envio_sefaz = 0;  // 3: issued offline, not yet transmitted
};

struct ResultadoReenvioContingencia {
    bool semFalhas = true;  // none of the tried documents failed
    int qtdeNotas = 0;      // documents tried
};

// EnviaNFCeContingencia: transmits the offline NFC-e of the listed sales (the cash closing
// and the fiscal console use it).
using ReenvioContingencia =
    std::function<ResultadoReenvioContingencia(const QVector<VendaContingencia>& vendas)>;

void RegistraReenvioContingencia(ReenvioContingencia reenvio);
// Nothing when no resend is registered.
std::optional<ResultadoReenvioContingencia> EnviaNFCeContingencia(
    const QVector<VendaContingencia>& vendas);

}  // namespace qvx
