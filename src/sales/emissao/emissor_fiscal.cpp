/*
 * Keeps the issuer factories by route and the single contingency resend for the whole process, and
 * calls them on request.
 */
#include "sales/emissao/emissor_fiscal.h"

#include <QHash>

namespace qvx {
namespace {

QHash<QString, FabricaEmissorFiscal>& fabricas() {
    // Built at the first call, so registration does not depend on the initialisation order of
    // other source files.
    static QHash<QString, FabricaEmissorFiscal> tabela;
    return tabela;
}

ReenvioContingencia& reenvioRegistrado() {
    static ReenvioContingencia reenvio;
    return reenvio;
}

}  // namespace

void RegistraEmissorFiscal(const QString& rota, FabricaEmissorFiscal fabrica) {
    fabricas().insert(rota, std::move(fabrica));
}

std::unique_ptr<EmissorFiscal> CriaEmissorFiscal(const QString& rota) {
    // An unknown route yields an empty function, hence the test before calling it.
    const auto fabrica = fabricas().value(rota);
    return fabrica ? fabrica() : nullptr;
}

void RegistraReenvioContingencia(ReenvioContingencia reenvio) {
    reenvioRegistrado() = std::move(reenvio);
}

std::optional<ResultadoReenvioContingencia> EnviaNFCeContingencia(
    const QVector<VendaContingencia>& vendas) {
    if (!reenvioRegistrado()) return std::nullopt;
    return reenvioRegistrado()(vendas);
}

}  // namespace qvx
