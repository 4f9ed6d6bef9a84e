#pragma once
// Turns tagged text into the standard ESC/POS command stream. The commands sent:
//
// | tag / operation                   | bytes                                              |
// |-----------------------------------|----------------------------------------------------|
// | start of every job                | ESC t n (code page: 437 0, 850 2, 860 3, 1252 16,  |
// |                                   | 852 18; none for pcNone/pcUTF8), then ESC 2        |
// |                                   | (default spacing) or ESC 3 n (EspacoEntreLinhas)   |
// | </zera>                           | ESC @, then the start-of-job commands again        |
// | </ae> </ce> </ad>                 | ESC a 0 / 1 / 2                                    |
// | <n> <e> <a> <s> <c> </fa> </fb>   | ESC ! n, n = font B 0x01 (condensed or font B),    |
// | and their closings, </fn>         | bold 0x08, double height 0x10, double width 0x20,  |
// |                                   | underline 0x80; sent when the mode changes         |
// | <in> </in>                        | GS B 1 / GS B 0                                    |
// | </linha_simples> </linha_dupla>   | "-" or "=" times the columns of the current font   |
// | </pular_linhas>                   | ESC d n (n = LinhasEntreCupons, nothing when 0)    |
// | </corte> </corte_total>           | ESC d n, then GS V 1 (partial) or GS V 0 (full)    |
// |                                   | when the paper is cut                              |
// | </logo>                           | GS ( L 6 0 48 69 kc1 kc2 x y (stored graphics)     |
// | <mp> / </mp>                      | ESC L, ESC T 0 / FF                                |
// | <mp_regiao>l,t,w,h</mp_regiao>    | ESC W l t w h (two bytes each, low first),         |
// |                                   | GS $ 0 0, ESC $ 0 0                                |
// | barcodes                          | GS H (2 with the number, else 0), GS h height,     |
// |                                   | GS w width (each when set), GS k m n data with m:  |
// |                                   | UPC-A 65, EAN-13 67, EAN-8 68, Code 39 69,         |
// |                                   | interleaved 2 of 5 70, Codabar 71, Code 93 72,     |
// |                                   | Code 128 73 ("{B" + code; "{C" + digit pairs for   |
// |                                   | <code128c>, an odd last digit in set B)            |
// | <qrcode>                          | GS ( k: model (49/50), module size, error level    |
// |                                   | (48-51), store the UTF-8 text, print              |
// | drawer (AbrirGaveta)              | ESC p m 50 250, m 0 for drawer 1, 1 for drawer 2   |
//
// Line ends become LF. Italic, standard 2 of 5, Code 11 and MSI have no standard command:
// italic is left out, those codes print as text.

#include <QByteArray>
#include <QList>

#include "platform/escpos/pos_configuracao.h"
#include "platform/escpos/pos_tags.h"

namespace qvx::escpos {

class EscPosCodificador {
public:
    explicit EscPosCodificador(const PosConfiguracao& config);

    // One job: start-of-job commands, then the tokens. Throws EPosPrinterErro for a
    // malformed page-mode region, before anything is sent.
    QByteArray codificar(const QList<PosToken>& tokens);
    // One job of text printed as it stands (tags not translated).
    QByteArray codificarTexto(const QString& texto);

    static QByteArray comandoGaveta(int gaveta);
    // Whether a byte is an answer to a real-time status request (DLE EOT 1 to 4): every such
    // answer has bits 1 and 4 set and bits 0 and 7 clear; anything else the printer sends
    // (a greeting, an automatic status block) is not one.
    static constexpr bool ehRespostaDeStatus(unsigned char byte) { return (byte & 0x93) == 0x12; }

private:
    struct Fonte {
        bool negrito = false, expandido = false, condensado = false, alto = false;
        bool sublinhado = false, invertido = false, fonteB = false;
    };

    void inicioDoTrabalho();
    void texto(const QString& t);
    void tag(const PosToken& t);
    void fonteMudou();
    void regra(char c);
    void avanco();
    void corte(bool total);
    void logo();
    void regiaoModoPagina(const QString& conteudo);
    void barras(PosTag tag, const QString& codigo);
    void qrcode(const QString& conteudo);
    int colunasDaFonte() const;

    const PosConfiguracao& config_;
    PosConfigQRCode qrcode_;
    Fonte fonte_;
    int modoEnviado_ = 0;
    bool invertidoEnviado_ = false;
    QByteArray out_;
};

}  // namespace qvx::escpos
