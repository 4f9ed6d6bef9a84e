#pragma once
// The screens of the receipt reprint and cancel, for the screen registry.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::reimpressao {

// TfrmReimpressaoCupom, with the argument "modo" ("C" cancels, anything else reprints).
void registrarTelas(ScreenRegistry& registry);

}  // namespace qvx::reimpressao
