#pragma once
// The XML writer of every fiscal document and service request. A document writer calls it
// group by group and field by field in the order of the layout; each field is formatted by
// its type and checked against its sizes and occurrence. Problems are gathered as alerts in
// ListaDeAlertas (the writer never raises for bad content) and the caller decides what to
// do with them. The writer can also fill, in the same pass, a fixed-layout text rendering
// of the document from a template.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/valor_campo.h"

namespace qvx {

class TGeradorOpcoes {
public:
    bool SomenteValidar = false;     // alerts only, nothing written
    bool RetirarEspacos = true;      // runs of blanks in texts become one
    bool RetirarAcentos = true;      // accents removed from texts
    bool IdentarXML = false;         // one element per line, indented
    int TamanhoIdentacao = 3;        // blanks per level
    bool SuprimirDecimais = false;   // whole decimal values written without decimals
    bool TagVaziaNoFormatoResumido = true;  // an empty required element as "<tag/>"
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    char DecimalChar = '.';
    // Kept for the web-service call that copies its settings here; fields always replace
    // line breaks by ";".
    std::string QuebraLinha;
    int NivelIdentacao = 0;
};

class TGerador {
public:
    // A new writer takes over the output buffer of the last one finished on its thread.
    TGerador();
    ~TGerador();
    TGerador(const TGerador&);
    TGerador(TGerador&&) noexcept;
    TGerador& operator=(const TGerador&);
    TGerador& operator=(TGerador&&) noexcept;

    // Alert messages.
    static constexpr std::string_view kNenhumValor = "Nenhum valor informado";
    static constexpr std::string_view kTamanhoMenor = "Tamanho menor que o mínimo permitido";
    static constexpr std::string_view kTamanhoMaior = "Tamanho maior que o máximo permitido";
    static constexpr std::string_view kConteudoInvalido = "Conteúdo inválido";

    std::string ArquivoFormatoXML;
    std::string ArquivoFormatoTXT;
    // The first value the TXT form cannot hold (one with "|", its field separator), naming
    // its field; the TXT is then not to be used. Empty when none.
    std::string ErroTXT;
    std::vector<std::string> LayoutArquivoTXT;  // the TXT template; empty: no TXT output
    std::vector<std::string> ListaDeAlertas;
    std::string IDNivel;
    TGeradorOpcoes Opcoes;
    std::string Prefixo;  // namespace prefix of wCampoNFSe and wGrupoNFSe
    // "|"-separated tag prefixes: groups kept out of the alerts' path, and groups whose
    // indentation step is undone (self-closing elements).
    std::string FIgnorarTagNivel;
    std::string FIgnorarTagIdentacao;

    // An opening tag, or a closing one when TAG begins with "/", or a self-closing element
    // when it ends with "/". TAG may carry attributes after the name.
    void wGrupo(std::string_view TAG, std::string_view ID = {}, bool Identar = true);

    // One field. `min` and `max` are sizes in characters, `ocorrencias` 1 for a required
    // field and 0 for an optional one. With `ParseTextoXML` texts are filtered (accents,
    // blanks, line breaks) before being escaped; without it only the markup characters are
    // escaped, and a content that is one CDATA section passes as it is.
    void wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max, int ocorrencias,
                const ValorCampo& valor, std::string_view Descricao = {}, bool ParseTextoXML = true,
                std::string_view Atributo = {});

    // A CPF for 1 to 11 digits, a CNPJ otherwise.
    void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF, bool obrigatorio = true,
                       bool PreencheZeros = true);
    // Fixed-size identifiers of a Brazilian party (country 1058); an empty required element
    // for a foreign one.
    void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio);

    void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);
    // Appended unchanged (declarations, ready-made fragments such as a signed element).
    void wTexto(std::string_view Texto);

    void wGrupoNFSe(std::string_view TAG, std::string_view ID = {}, bool Identar = true);
    void wCampoNFSe(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int min, int max,
                    int ocorrencias, const ValorCampo& valor, std::string_view Descricao = {},
                    bool ParseTextoXML = true, std::string_view Atributo = {});

    // TXT output from LayoutArquivoTXT.
    void gtNivel(std::string_view ID);
    void gtCampo(std::string_view Tag, std::string_view ConteudoProcessado);
    void gtAjustarRegistros(std::string_view ID);

    // Writes the XML or the TXT text to the file; false when it cannot be written.
    bool SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = fgXML) const;

private:
    struct Conteudo;
    // The field's text, viewing the value's own text or `espaco`, where a formatted one is made.
    Conteudo formatar(TpcnTipoCampo tipo, std::string_view ID, std::string_view TAG, int min, int ocorrencias,
                      const ValorCampo& valor, std::string_view Descricao, std::string& espaco);
    // A filtered text is cut at `maximo` characters (0: not cut), so that one made longer by
    // its plain form ("…" written "...") still fits its field.
    void escreverConteudo(std::string_view conteudo, bool parseTextoXML, int maximo);
    // The indentation before and the line break after an element of its own line.
    void iniciarLinha();
    void terminarLinha();
    std::size_t entradaDoCaminho(std::string_view nome, char depois) const;
    void removerDoCaminho(std::string_view nome);
    // A Brazilian party's identifier of `tamanho` digits, or an empty element for a foreign one.
    void campoDeTamanhoFixo(std::string_view ID, const std::string& TAG, std::string_view numero, int cPais,
                            bool obrigatorio, int tamanho, std::string_view Descricao,
                            bool (*valido)(std::string_view));

    std::string FTagNivel;  // the opening tags of the groups still open

    // Where the lines of the TXT rendering start and which of them, per group identifier, still
    // hold a place to fill, so that a field visits the lines of its level alone instead of the
    // whole text. It describes ArquivoFormatoTXT while the text keeps the size it was left
    // with, and is made again from the text otherwise (a writer empties it between documents).
    struct IndiceTXT {
        std::vector<std::size_t> inicios;
        std::map<std::string, std::vector<std::size_t>, std::less<>> comLugar;
        std::size_t primeiraSemCRLF = 0;  // lines from here on may still end in a lone CR
        std::size_t tamanho = 0;
    };
    IndiceTXT FIndiceTXT;
    void indexarTXT();
    // Every line ends in CR LF, as the rendering reads between two fields.
    void terminarLinhasTXT();
};

}  // namespace qvx
