#pragma once
// The reader of fiscal documents and service replies. It works on the text, not on a parsed
// tree: a group is cut out between its start tag and the first closing tag of its name into
// one of eleven level buffers (level 0 is the whole document, level n the group last cut out
// at level n), and fields and attributes are then picked out of the current group by tag
// name and converted by the writer's field types. The document readers rely on exactly these
// rules: the first closing tag ends a group (same-name nesting is not balanced), groups are
// matched with letter case respected and fields without it, and anything absent reads as
// empty.

#include <array>
#include <istream>
#include <string>
#include <string_view>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/valor_campo.h"

namespace qvx {

class TLeitor {
public:
    static constexpr int kNiveis = 11;
    // Larger documents are refused: a full NF-e of 990 items with their taxes takes about
    // 1.6 MB.
    static constexpr std::size_t kTamanhoMaximo = 10 * 1024 * 1024;

    std::string Arquivo;  // the whole document
    std::string Grupo;    // the group cut out last
    std::array<std::string, kNiveis> Nivel;

    // The file's text with its lines joined by CR LF (and one after the last): UTF-8, or
    // UTF-16 by its byte-order mark; a text that is not valid UTF-8 is read as Windows-1252.
    // Raises EQvxDFeException when the file cannot be read, is not a regular file or is
    // above kTamanhoMaximo as stored.
    bool CarregarArquivo(const std::string& CaminhoArquivo);
    bool CarregarArquivo(std::istream& Stream);

    // The `item`-th group (from 1) of level `nivel` - 1 into level `nivel` (1 to 10) and
    // Grupo; empty, leaving the level as it was, when there is none. Raises EQvxDFeException
    // for a text above kTamanhoMaximo.
    std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = {}, int item = 1);

    // The field `TAG` of Grupo converted by `Tipo`; with `TAGparada`, a field that lies after
    // that tag reads as empty. Raises for the types that cannot be read (tcBoolStr,
    // tcStrOrig, tcNumStr) and for malformed dates (std::invalid_argument).
    // A number field (tcInt, tcDe2 to tcDe10) reads as 0 when empty and raises
    // EQvxDFeException naming the tag when its text is not a number: an optional sign and
    // digits (with one decimal separator for the decimal types), a whole number within
    // the range of a long long.
    ValorCampo rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = {}) const;
    // The tcInt field `TAG` within the range of an int, which is where codes and counters
    // are kept; outside it raises EQvxDFeException naming the tag.
    int rInteiro(std::string_view TAG, std::string_view TAGparada = {}) const;
    // The CNPJ of Grupo, or its CPF when there is no CNPJ.
    std::string rCampoCNPJCPF(std::string_view TAGparada = {}) const;
    // The value of the attribute in Grupo (after `Tag` when Tag occurs before it), with the
    // XML escapes undone; empty when absent.
    std::string rAtributo(std::string_view Atributo, std::string_view Tag = {}) const;

    // The closing tags the searches by item number have passed over since this reader was
    // made: reading the N items of a group one after another passes each once.
    std::size_t FechamentosPercorridos() const { return fechamentosPercorridos_; }

    // 1-based position of the last `SubStr` in `S`, 0 when none.
    static std::size_t PosLast(std::string_view SubStr, std::string_view S);

private:
    // Where the last search of level `nivel` by item number left off, so that reading the
    // items of a group one after another scans its text once. It holds while the text it
    // was taken from is the same: a level by its buffer, size and generation, the document
    // by its mirror in level 0.
    struct Cursor {
        std::string fecha;
        int pulados = -1;  // closing tags skipped; -1 for none kept
        std::size_t deslocamento = 0;
        const char* dados = nullptr;
        std::size_t tamanho = 0;
        unsigned geracao = 0;
    };

    std::string conteudoDoCampo(std::string_view tag, std::string_view tagParada) const;
    // The position in `origem` after `item` - 1 closing tags, continued from the level's
    // cursor when it still holds.
    std::size_t inicioDoItem(int nivel, std::string_view origem, const std::string& fecha, int item);

    std::array<Cursor, kNiveis> cursores_;
    std::array<unsigned, kNiveis> geracoes_{};  // bumped whenever a level's text is replaced
    // The size of the text the last file became: a file within kTamanhoMaximo as stored
    // stays readable after its line ends and encoding are converted.
    std::size_t tamanhoCarregado_ = 0;
    std::size_t fechamentosPercorridos_ = 0;
};

}  // namespace qvx
