/*
 * Copies a profile already read onto the ESC/POS component, property by property; no file is
 * opened and nothing is printed here.
 */
#include "shell/printing/perfil_impressora.h"

namespace qvx {

using namespace escpos;

void AplicaPerfilImpressora(const PerfilImpressora& p, TQvxPosPrinter& i)
{
    // The profile stores the model as a list index, as it does the code page below, so these two
    // are converted; the other values are assigned as stored, with no range check here.
    i.SetModelo(modeloDoIndice(p.MODELO));
    i.SetPorta(p.PORTA);
    i.ArqLog = p.ARQLOG;
    i.LinhasBuffer = p.LINHASBUFFER;
    i.LinhasEntreCupons = p.LINHASPULAR;
    i.EspacoEntreLinhas = p.ESPACOENTRELINHAS;
    i.ColunasFonteNormal = p.COLUNAS;
    i.ControlePorta = p.CONTROLEPORTA;
    i.TraduzirTags = p.TRADUZIRTAGS;
    i.IgnorarTags = p.IGNORARTAGS;
    i.PaginaDeCodigo = paginaCodigoDoIndice(p.PAGINADECODIGO);
    i.ConfigBarras.MostrarCodigo = p.HRI;
    i.ConfigBarras.LarguraLinha = p.LARGURA;
    i.ConfigBarras.Altura = p.ALTURA;
    i.ConfigQRCode.Tipo = p.TIPO;
    i.ConfigQRCode.LarguraModulo = p.LARGURAMODULO;
    i.ConfigQRCode.ErrorLevel = p.ERRORLEVEL;
    i.ConfigLogo.KeyCode1 = p.KC1;
    i.ConfigLogo.KeyCode2 = p.KC2;
    i.ConfigLogo.FatorX = p.FATORX;
    i.ConfigLogo.FatorY = p.FATORY;
}

}  // namespace qvx
