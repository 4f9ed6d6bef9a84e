#pragma once
// What a print job is built from: the printer's model, columns, code page, spacing, cut
// and the settings of barcodes, QR codes and the logo. A value of 0 in a barcode, QR or
// logo setting means "the printer's own default".

#include "platform/escpos/code_page.h"
#include "platform/escpos/pos_modelo.h"

namespace qvx::escpos {

struct PosConfigBarras {
    bool MostrarCodigo = false;  // the number printed under the bars
    int LarguraLinha = 0;        // module width, 1-6
    int Altura = 0;              // height in dots, 1-255
};

struct PosConfigQRCode {
    int Tipo = 0;           // model 1 or 2 (0: 2)
    int LarguraModulo = 0;  // 1-16 dots (0: 4)
    int ErrorLevel = 0;     // 0 L, 1 M, 2 Q, 3 H
};

struct PosConfigLogo {
    int KeyCode1 = 0;  // key codes of the logo stored in the printer, 32-126 (0: 32)
    int KeyCode2 = 0;
    int FatorX = 0;    // scale 1-4 (0: 1)
    int FatorY = 0;
    bool IgnorarLogo = false;
};

struct PosConfiguracao {
    PosModelo modelo = PosModelo::ppTexto;
    PosPaginaCodigo paginaCodigo = PosPaginaCodigo::pcNone;
    int colunasNormal = 48;
    int colunasExpandida = 24;
    int colunasCondensada = 64;
    int espacoEntreLinhas = 0;  // dots; 0 the printer's default spacing
    int linhasEntreCupons = 0;  // lines fed before a cut and by </pular_linhas>
    bool cortaPapel = true;
    PosConfigBarras barras;
    PosConfigQRCode qrcode;
    PosConfigLogo logo;
};

}  // namespace qvx::escpos
