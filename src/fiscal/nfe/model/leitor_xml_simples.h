#pragma once
// The two reading steps of the documents' XML reader that the processed document uses on a
// saved receipt reply: cut out the n-th group of a tag, and read an element's text from it.
// They follow the reader's text rules (the first closing tag ends a group, occurrences are
// counted by closing tags, element tags are found ignoring letter case), so that moving onto
// the framework's reader changes no result.

#include <string>
#include <string_view>

namespace qvx {

// Group number `item` (from 1) of `tag` in `texto`, from its opening tag (plain, with
// attributes, or with a prefix) to its first closing tag, both included; empty when there is
// no such group.
std::string ExtrairGrupoXml(std::string_view texto, std::string_view tag, int item = 1);

// The trimmed text of the first element `tag` of `grupo` (its opening tag may carry
// attributes), with the XML escapes undone; empty when absent or empty.
std::string LerCampoTextoXml(std::string_view grupo, std::string_view tag);

}  // namespace qvx
