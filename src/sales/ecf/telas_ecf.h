#pragma once
// The screens of the fiscal printer at the cash desk.

namespace qvx {
class ScreenRegistry;
}

namespace qvx::ecf {

// "TfrmPDVMenuFiscalECF".
void registrarTelas(ScreenRegistry& registro);

}  // namespace qvx::ecf
