#pragma once
// The tag language of receipt texts. A text is plain lines (ending in CR LF) with tags in
// angle brackets; tags are matched in any letter case. Command tags stand alone, formatting
// tags come in pairs, content tags enclose a value ("<ean13>789...</ean13>").
//
// | tag                                   | meaning                                        |
// |---------------------------------------|------------------------------------------------|
// | </zera>                               | reset the printer (and every setting below)    |
// | </ae> </ce> </ad> (or <ae> <ce> <ad>) | left, centre, right alignment from here on     |
// | <n> </n>                              | bold                                           |
// | <e> </e>                              | expanded (double width)                        |
// | <c> </c>                              | condensed (the small font)                     |
// | <a> </a>                              | double height                                  |
// | <s> </s>                              | underlined                                     |
// | <i> </i>                              | italic                                         |
// | <in> </in>                            | inverted (white on black)                      |
// | </fn>                                 | normal font: every font attribute above off    |
// | </fa> </fb>                           | font A, font B                                 |
// | </linha_simples> </linha_dupla>       | a rule of "-" or "=" across the current font   |
// | </pular_linhas>                       | feed the lines between receipts                |
// | </corte> (or </corte_parcial>)        | feed, then partial cut                         |
// | </corte_total>                        | feed, then full cut                            |
// | </logo>                               | the logo stored in the printer (key codes)     |
// | <mp> ... </mp>                        | page mode: regions printed side by side        |
// | <mp_regiao>l,t,w,h</mp_regiao>        | a page-mode region, in dots                    |
// | <ean8> <ean13> <upca> <code39>        | barcodes: the content is the code              |
// | <code93> <code128> <code128c>         |                                                |
// | <inter> <std> <code11> <codabar> <msi>|                                                |
// | <qrcode>text</qrcode>                 | QR code of the text                            |
// | <qrcode_tipo>n</qrcode_tipo>          | QR model (1 or 2) for the rest of the text     |
// | <qrcode_largura>n</qrcode_largura>    | QR module width (1-16) for the rest            |
// | <qrcode_error>n</qrcode_error>        | QR error level 0 L, 1 M, 2 Q, 3 H for the rest |
// | </menor>                              | a literal "<" (see escaparTexto)               |
//
// Anything else between "<" and ">" is not a tag and prints as it stands; so does a content
// tag whose closing tag is missing. Where a model cannot print a barcode or a QR code, its
// content prints as plain text; the settings tags (<mp_regiao>, <qrcode_...>) print nothing.

#include <QList>
#include <QString>
#include <QStringList>

namespace qvx::escpos {

enum class PosTag {
    Zera,
    AlinhaEsquerda, AlinhaCentro, AlinhaDireita,
    NegritoLiga, NegritoDesliga,
    ExpandidoLiga, ExpandidoDesliga,
    CondensadoLiga, CondensadoDesliga,
    AltoLiga, AltoDesliga,
    SublinhadoLiga, SublinhadoDesliga,
    ItalicoLiga, ItalicoDesliga,
    InvertidoLiga, InvertidoDesliga,
    FonteNormal, FonteA, FonteB,
    LinhaSimples, LinhaDupla,
    PularLinhas, CorteParcial, CorteTotal,
    Logo,
    ModoPaginaInicio, ModoPaginaFim, ModoPaginaRegiao,
    BarrasEan8, BarrasEan13, BarrasUpcA, BarrasCode39, BarrasCode93, BarrasCode128, BarrasCode128C,
    BarrasInter25, BarrasStd25, BarrasCode11, BarrasCodabar, BarrasMsi,
    QRCode, QRCodeTipo, QRCodeLargura, QRCodeErro,
};

struct PosToken {
    enum class Tipo { Texto, Tag } tipo = Tipo::Texto;
    QString texto;     // the text, or the tag as written
    PosTag tag = PosTag::Zera;
    QString conteudo;  // content of a content tag
};

// The text cut into plain runs and recognised tags.
QList<PosToken> separarTags(const QString& texto);

// The text with every tag removed: plain runs, and the codes of barcodes and QR codes.
QString removerTags(const QString& texto);

// A value typed by someone or read from a register (a name, an observation, a product, an
// address), as it must enter a tag text to print as written: every "<" becomes "</menor>",
// so nothing in it is ever taken for a tag, and the control characters (ESC, GS, FS, DLE,
// line breaks and the rest below 0x20, DEL, and U+0080 to U+009F) are dropped, so none
// reaches the printer as a command. Escape once, after the value was cut or padded to its
// columns (the escape prints as one character).
QString escaparTexto(const QString& valor);
// The same for a field that may hold line breaks (an observation, a note): CR and LF stay.
QString escaparTextoLinhas(const QString& valor);
// The written form of the literal "<".
inline constexpr QLatin1String kEscritaMenor("</menor>");

bool tagDeConteudo(PosTag tag);
// Barcodes and QR codes, whose content stands for itself where they cannot be printed.
bool tagComConteudoVisivel(PosTag tag);
bool tagDeBarras(PosTag tag);
// The tag's written form ("<ean13>" for a content tag, "</zera>" for a command).
QString textoDaTag(PosTag tag);
// Every valid tag with a short description, one per line, for the help of the profile editor.
QStringList listaDeTags();

}  // namespace qvx::escpos
