#pragma once
// The fiscal libraries know nothing of Qt or of the shell: the program hands them the
// terminal as the shell sees it, once at start-up, before any fiscal component exists.

namespace qvx::issuing {

// The fiscal libraries' program folder becomes the shell's base folder, their clock the
// shell's clock, and the web-service replies they are asked to show go to the prompt.
void instalaAmbienteFiscal();

}  // namespace qvx::issuing
