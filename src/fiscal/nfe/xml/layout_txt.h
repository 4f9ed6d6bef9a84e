#pragma once
// The TXT form of an NF-e: one line per record, the record id first and then the values of
// its fields, all separated by "|". Which records exist and which fields they carry, in which
// order, comes from the layout of the document's version (1.10, 2.00, 3.10 or 4.00): a list of
// template lines
//
//     "<" tag ">" blanks record ("|" field "¨")...
//
// The tag is the identifier the XML writer gives the group whose values the line collects
// (B01 for ide, H01 for det); each field is the XML tag of an element written while that group
// is the current one, "¨" marking the place its value still has to take. The header line
// ("NOTA FISCAL|1"), the record A (version and "^ID^", the Id marker) and the records made of
// their id alone carry no place. The XML engine fills copies of these lines while it writes the
// XML (TGerador::gtNivel, gtCampo, gtAjustarRegistros); the layout only describes them.
//
// Some template lines carry a tag that no group of the writer bears, so they never reach the
// output: in 1.10 the tag L00; in 2.00 B20d, B20e, B20i and L00; in 3.10 B, BA, BA03, BA10,
// BA13, BA14, BA20, I05A, I05c, LA, LA07, LB, NA, UA, W04c, W04e, W04g, YA, ZA, ZB and ZC; in
// 4.00 B, BA, BA03, BA10, BA13, BA14, BA20, I05A, I05c, LA, LA07, LB, NA, UA, YA, YA09, ZA, ZB,
// ZC, ZD01 and ZD07. They stay in the layouts as the published layouts hold them: so the TXT of
// 3.10 and 4.00 starts with the record A (its header's tag B is no group), and in those
// versions the seals (written under X33 while their line's tag is X26) give no record.

#include <string>
#include <string_view>

namespace qvx {

// The layout of the version "1.10", "2.00", "3.10" or "4.00" (compared as text, exactly), one
// template line per line, each ended by CR LF, upper-cased; any other text gives the empty
// layout.
std::string CarregarLayoutTXT(std::string_view versao);

// Appends one template line, upper-cased, to the layout being built.
void LoadLayout(std::string& layout, std::string_view linha);

}  // namespace qvx
