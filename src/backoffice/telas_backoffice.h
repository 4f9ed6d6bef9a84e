#pragma once
// The back office's screens in the registry: payables, receivables, the invoices and the
// report forms.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::backoffice {

void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::backoffice
