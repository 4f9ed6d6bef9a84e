#pragma once
// The schema validator's messages told in Portuguese, naming the field.

#include <string>
#include <string_view>

namespace qvx {

// One message of the validator ("linha 12: Element '{ns}xProd': [facet 'pattern'] ...") as
// "Campo xProd (linha 12): <reason>". A message it does not know keeps its text after the
// field's name.
std::string DescreveErroSchema(std::string_view mensagem);

}  // namespace qvx
