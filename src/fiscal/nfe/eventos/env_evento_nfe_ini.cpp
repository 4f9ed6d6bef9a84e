// The INI form of an event batch.
#include <cstdio>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/valor_campo.h"
#include "fiscal/nfe/eventos/env_evento_nfe.h"
#include "fiscal/nfe/ini/ini_texto.h"
#include "fiscal/nfe/model/pcn_conversao_nfe.h"

namespace qvx {
namespace {

// The text is trimmed before conversion, and padrao comes back for a missing key or for text that
// is no integer.
int inteiroDoIni(const DocumentoIni& ini, std::string_view secao, std::string_view chave, long long padrao)
{
    return static_cast<int>(StrToInt64Def(Trim(ini.Ler(secao, chave)), padrao));
}

// A decimal with "." or ",", rounded to four decimals; 0 when missing.
Amount valorDoIni(const DocumentoIni& ini, std::string_view secao, std::string_view chave)
{
    const std::string texto = Trim(ini.Ler(secao, chave, "0"));
    // Amount's own parser gets the text first; what it refuses goes through ValorCampo.
    if (auto valor = Amount::parse(texto))
        return *valor;
    return ValorCampo(texto).AsAmount();
}

// At least three digits, so 1 gives EVENTO001 and 1000 gives EVENTO1000.
std::string secaoDoEvento(int numero)
{
    char nome[24];
    std::snprintf(nome, sizeof nome, "EVENTO%03d", numero);
    return nome;
}

}  // namespace

// Walks EVENTO001, EVENTO002 and so on until a section gives no chNFe, so the numbers must run
// without a gap: with 001 and 003 present only the first is read. A text without events is no
// error; it empties the batch and returns true.
bool TEventoNFe::LerFromIni(const std::string& AIniString, bool CCe)
{
    DocumentoIni ini;
    try {
        // Only loading errors become EventoException; a std::invalid_argument from DataHoraDoIni
        // further down leaves as it is.
        ini = CarregarIniDeTextoOuArquivo(AIniString);
    } catch (const std::runtime_error& e) {
        throw EventoException(e.what());
    }
    // Read aside, so that a bad value further down leaves the batch as it was.
    TInfEventoCollection eventos;

    for (int numero = 1;; ++numero) {
        const std::string secao = secaoDoEvento(numero);
        // With kFimDaLista as the default, a missing key and a written end marker stop the loop by
        // the same test.
        const std::string chave = ini.Ler(secao, "chNFe", kFimDaLista);
        if (chave == kFimDaLista || chave.empty())
            break;

        TInfEvento& evento = eventos.New().InfEvento;
        evento.chNFe = chave;
        // Zero leaves the body unset, and cOrgao() then takes the state code from chNFe.
        evento.SetcOrgao(inteiroDoIni(ini, secao, "cOrgao", 0));
        evento.CNPJ = ini.Ler(secao, "CNPJ");
        evento.dhEvento = DataHoraDoIni(ini.Ler(secao, "dhEvento"));
        bool ok = false;
        evento.tpEvento = CCe ? teCCe : StrToTpEventoNFe(ok, ini.Ler(secao, "tpEvento"));
        evento.nSeqEvento = inteiroDoIni(ini, secao, "nSeqEvento", 1);
        evento.versaoEvento = ini.Ler(secao, "versaoEvento", "1.00");

        TDetEvento& det = evento.detEvento;
        if (evento.tpEvento == teEPECNFe) {
            det.cOrgaoAutor = inteiroDoIni(ini, secao, "cOrgaoAutor", 0);
            det.tpAutor = StrToTipoAutor(ok, ini.Ler(secao, "tpAutor", "1"));
            det.verAplic = ini.Ler(secao, "verAplic", "1.0");
            det.dhEmi = DataHoraDoIni(ini.Ler(secao, "dhEmi"));
            det.tpNF = StrToTpNF(ok, ini.Ler(secao, "tpNF", "1"));
            det.IE = ini.Ler(secao, "IE");
            det.vNF = valorDoIni(ini, secao, "vNF");
            det.vICMS = valorDoIni(ini, secao, "vICMS");
            det.vST = valorDoIni(ini, secao, "vST");
            // One recipient section serves every event of the batch.
            det.dest.UF = ini.Ler("DEST", "DestUF");
            det.dest.CNPJCPF = ini.Ler("DEST", "DestCNPJCPF");
            det.dest.IE = ini.Ler("DEST", "DestIE");
        } else {
            det.xCorrecao = ini.Ler(secao, "xCorrecao");
            // An empty xCondUso makes the setter store the standard conditions.
            det.SetxCondUso(ini.Ler(secao, "xCondUso"));
            det.nProt = ini.Ler(secao, "nProt");
            det.xJust = ini.Ler(secao, "xJust");
            det.cOrgaoAutor = inteiroDoIni(ini, secao, "cOrgaoAutor", 0);
            det.verAplic = ini.Ler(secao, "verAplic", "1.0");
            det.chNFeRef = ini.Ler(secao, "chNFeRef");
        }
    }
    Evento = std::move(eventos);
    // The number in [EVENTO] wins; with none there and 7 in [CCE] the batch gets 7, and with
    // neither it gets 0.
    idLote = StrToInt64Def(Trim(ini.Ler("EVENTO", "idLote")), StrToInt64Def(Trim(ini.Ler("CCE", "idLote")), 0));
    return true;
}

}  // namespace qvx
