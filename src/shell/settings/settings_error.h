#pragma once
// The failures of the settings files, each with a Portuguese what() fit to show the user:
// a file that is no readable packet, a write that did not happen, a secret that cannot be
// protected or recovered. Callers that only show the message catch SettingsError.

#include <stdexcept>

namespace qvx::settings {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qvx::settings
