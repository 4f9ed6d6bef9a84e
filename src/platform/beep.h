#pragma once
// A tone of the terminal's speaker. Tests install a recorder instead of the speaker.

#include <functional>

namespace qvx::som {

// Plays `frequencia` Hz for `duracaoMs` and returns when it ends.
void bipe(int frequencia, int duracaoMs);
// Replaces the speaker until resetBipe().
void setBipe(std::function<void(int frequencia, int duracaoMs)> tocar);
void resetBipe();

}  // namespace qvx::som
