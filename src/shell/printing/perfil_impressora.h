#pragma once
// The keys of a printer profile and how they configure the printer component. Values are
// applied as stored: a model or code page outside its list is refused when applied.

#include <QString>

#include "platform/escpos/qvx_pos_printer.h"

namespace qvx {

struct PerfilImpressora {
    int MODELO = 0;
    QString PORTA;
    QString ARQLOG;
    int COLUNAS = 0;
    int ESPACOENTRELINHAS = 0;
    int LINHASBUFFER = 0;
    int LINHASPULAR = 0;
    int PAGINADECODIGO = 0;
    bool CONTROLEPORTA = false;
    bool TRADUZIRTAGS = false;
    bool IGNORARTAGS = false;
    bool HRI = false;
    int LARGURA = 0;
    int ALTURA = 0;
    int TIPO = 0;
    int LARGURAMODULO = 0;
    int ERRORLEVEL = 0;
    int KC1 = 0;
    int KC2 = 0;
    int FATORX = 0;
    int FATORY = 0;
};

// What the profile editor shows for keys the file lacks; the print-time loader takes the
// default-constructed values (0, empty, false) instead.
PerfilImpressora PadraoEditorPerfilImpressora();

// Reads a profile file; a key the file lacks takes its value from `padroes`. Throws
// EPosPrinterErro when the file is missing ("Configuração do modo ESC/POS da impressora
// <place> não encontrada!") or cannot be read; `impressora` names the place in the text.
PerfilImpressora LerPerfilImpressora(const QString& caminho, const QString& impressora,
                                     const PerfilImpressora& padroes = {});
// Writes every key (a blank text key is removed) in one save. Throws SettingsError.
void GravaPerfilImpressora(const QString& caminho, const PerfilImpressora& perfil);

// Sets every property of the profile on an inactive printer. Throws EPosPrinterErro.
void AplicaPerfilImpressora(const PerfilImpressora& perfil, TQvxPosPrinter& impressora);

}  // namespace qvx
