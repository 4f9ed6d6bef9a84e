// The INI form of the collection's documents.
#include <stdexcept>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/nfe/componente/notas_fiscais.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/ini/ini_texto.h"
#include "fiscal/nfe/ini/nfe_ini.h"

namespace qvx {

// Moves documents between INI text and memory, for one NotaFiscal or through the collection.
// Loading fills a copy of NFe, with configuration values as defaults, stores it and then runs
// GerarXML; the collection adds an entry first and lets that entry do the reading.
bool NotaFiscal::LerArqIni(const std::string& AIniString)
{
    DocumentoIni ini;
    try {
        ini = CarregarIniDeTextoOuArquivo(AIniString);
    } catch (const std::runtime_error& e) {
        throw EQvxNFeException(e.what());
    }
    auto& configuracoes = Configuracoes();
    ContextoIni padroes;
    padroes.versaoPadrao = VersaoDFToStr(configuracoes.Geral().VersaoDF);
    padroes.ambientePadrao = TpAmbToStr(configuracoes.WebServices().Ambiente());
    padroes.emissaoPadrao = TpEmisToStr(configuracoes.Geral().FormaEmissao());
    // Read aside: a bad value further down leaves the document as it was.
    TNFe lido = NFe();
    LerNFeIni(ini, lido, padroes);
    NFe() = lido;
    GerarXML();
    return true;
}

std::string NotaFiscal::GerarNFeIni()
{
    // An ID that fails ValidarChave stops the export with an exception, so no INI is produced for
    // it.
    if (!ValidarChave(NFe().infNFe.ID))
        throw EQvxNFeException(ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF()) +
                               " Inconsistente para gerar INI. Chave Inválida.");
    return GerarIniNFe(NFe());
}

bool TNotasFiscais::LoadFromIni(const std::string& AIniString)
{
    NotaFiscal& nota = Add();
    try {
        nota.LerArqIni(AIniString);
    } catch (...) {
        // Drops the entry added for this text before passing the error on, so a failed load leaves
        // no extra document behind.
        Delete(Count() - 1);
        throw;
    }
    return Count() > 0;
}

// Exports the first document alone, however many are loaded; an empty collection gives an empty
// string.
std::string TNotasFiscais::GerarIni() { return Count() == 0 ? std::string() : Items(0).GerarNFeIni(); }

}  // namespace qvx
