#pragma once
// The back office's screens in the registry: payables and receivables.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::backoffice {

void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::backoffice
