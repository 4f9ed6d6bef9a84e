#pragma once
// The back office's screens in the registry: payables, receivables and the invoices.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::backoffice {

void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::backoffice
