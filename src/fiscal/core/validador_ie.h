#pragma once
// State registration (inscrição estadual) check rules of the 27 states, as each state's tax
// administration publishes them.

#include <string>
#include <string_view>

namespace qvx::validador {

// The empty text when `ie` is a valid registration of the state `uf`, the reason otherwise.
// "ISENTO" passes for any state; the customary punctuation (".", "-", "/", blanks) is
// ignored; São Paulo's rural producers keep their leading "P".
std::string IE(std::string_view ie, std::string_view uf);

}  // namespace qvx::validador
