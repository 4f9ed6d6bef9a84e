#pragma once
// The fiscal side of the settings form: its SAT component and its NF-e component behind the
// shell's AcoesFiscaisConfiguracao.

namespace qvx::issuing {

// Installs the maker of the settings form's fiscal actions.
void instalaAcoesFiscaisConfiguracao();

}  // namespace qvx::issuing
