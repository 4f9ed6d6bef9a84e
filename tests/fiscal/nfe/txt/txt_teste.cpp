/*
 * Loads the expected texts and builds the document they are compared with. The binary read leaves
 * line ends untouched, so TrocarQuebrasDeLinha alone decides them.
 */
#include "txt_teste.h"

#include <fstream>
#include <sstream>

#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/xml/documentos_teste.h"

namespace qvx::test {

std::string goldenTXT(const std::string& nome)
{
    std::ifstream arquivo(std::string(QVX_NFE_TXT_GOLDEN_DIR) + "/" + nome, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return TrocarQuebrasDeLinha(texto.str(), "\r\n");
}

TNFe notaRica(double versao)
{
    TNFe nfe;
    preencherNFe400Completa(nfe);
    // Set after the filling, so the requested version has the last word.
    nfe.infNFe.SetVersao(versao);
    auto& lacres = nfe.Transp.Vol[0].Lacres;
    lacres.New().nLacre = "LACRE-01";
    lacres.New().nLacre = "LACRE-02";
    nfe.InfAdic.infAdFisco = "Regime especial 123/2024";
    nfe.InfAdic.infCpl = "Entregar em horario comercial";
    return nfe;
}

}  // namespace qvx::test
