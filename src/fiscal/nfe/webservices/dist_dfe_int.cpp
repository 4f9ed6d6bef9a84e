/*
 * Builds the distDFeInt request text and turns a retDistDFeInt reply into a list of unpacked,
 * summarised documents. On the reply side LerXml reads the header fields, then passes the docZip
 * entries one by one to lerDocumento, which decodes, inflates and offers the result to four
 * readers; a reader whose tag is absent leaves the item alone. The entries share one allowance of
 * unpacked bytes, and a failure in one empties the list. Readers depend on order: an extraction
 * sets the group that the following field reads look in, so outer fields are read before inner
 * groups.
 */
#include "fiscal/nfe/webservices/dist_dfe_int.h"

#include <algorithm>
#include <cctype>

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/ssl/gzip_util.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/webservices/campos_retorno.h"

namespace qvx {
namespace {

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

using retorno::texto;
using retorno::inteiro;
using retorno::dataHora;
using retorno::ambiente;

// Stored documents come from an extracted element, which normally has no declaration of its own;
// one already there is kept, as a second would make the XML malformed.
std::string comDeclaracao(const std::string& elemento)
{
    return elemento.starts_with("<?xml") ? elemento : std::string(kDeclaracao) + elemento;
}

std::string minusculas(std::string texto)
{
    // The lambda takes unsigned char because tolower has undefined behaviour for a negative char,
    // which a byte above 127 may be.
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texto;
}

// The tag is matched without its closing bracket, so an element with attributes is found too. The
// match is therefore a case-sensitive prefix: a longer name that starts the same way also counts.
bool contem(const std::string& texto, const std::string& tag) { return texto.find("<" + tag) != std::string::npos; }

// The NSU as fifteen digits; a text that is not a number counts as 0.
std::string nsuDe15(const std::string& nsu) { return Poem_Zeros(StrToInt64Def(Trim(nsu), 0), 15); }

std::string motivoAcimaDoLimite()
{
    // The figure comes from the constant that LerXml enforces, so message and limit stay together;
    // the integer division drops any fraction of a megabyte.
    return "Resposta da distribuição de documentos acima do limite de "
           + std::to_string(TRetDistDFeInt::kLimiteResposta / (1024 * 1024))
           + " MB descompactados: nenhum documento dela foi aceito.";
}

}  // namespace

// ---- request

TDistDFeInt::TDistDFeInt(std::string Versao, std::string NameSpace, std::string tagGrupoMsg,
                         std::string tagconsChDFe, std::string tagchDFe, bool GerarcUFAutor)
    : FVersao(std::move(Versao)), FNameSpace(std::move(NameSpace)), FtagGrupoMsg(std::move(tagGrupoMsg)),
      FtagconsChDFe(std::move(tagconsChDFe)), FtagchDFe(std::move(tagchDFe)), FGerarcUFAutor(GerarcUFAutor)
{
}

bool TDistDFeInt::GerarXML()
{
    // The writer is a member that lives across calls: without clearing both, a second call would
    // start from the first one's text and its alerts would make the result false.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    if (!FtagGrupoMsg.empty())
        Gerador.wGrupo(FtagGrupoMsg);
    // The namespace text and version travel inside the group name to become attributes of the
    // opening tag; the closing call further down gives the bare name.
    Gerador.wGrupo("distDFeInt " + FNameSpace + " versao=\"" + FVersao + "\"");
    Gerador.wCampo(tcStr, "A03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
    if (FGerarcUFAutor)
        Gerador.wCampo(tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
    Gerador.wCampoCNPJCPF("A05", "A06", CNPJCPF);
    if (!NSU.empty()) {
        Gerador.wGrupo("consNSU");
        // An NSU of "123" goes out as "000000000000123".
        Gerador.wCampo(tcStr, "A10", "NSU", 1, 15, 1, nsuDe15(NSU), "NSU específico");
        Gerador.wGrupo("/consNSU");
    } else if (!Chave.empty()) {
        Gerador.wGrupo(FtagconsChDFe);
        Gerador.wCampo(tcStr, "A12", FtagchDFe, 44, 44, 1, Chave, "Chave do DFe");
        // An invalid key is still written, but the alert makes GerarXML return false, so the
        // caller must check the result before sending.
        if (!ValidarChave(Chave))
            Gerador.wAlerta("A12", FtagchDFe, "Chave do DFe", "Chave do DFe inválida");
        Gerador.wGrupo("/" + FtagconsChDFe);
    } else {
        Gerador.wGrupo("distNSU");
        // With no ultNSU yet, the field is fifteen zeros, which asks for the documents from the
        // start.
        Gerador.wCampo(tcStr, "A08", "ultNSU", 1, 15, 1, nsuDe15(ultNSU), "Último NSU recebido pela Empresa");
        Gerador.wGrupo("/distNSU");
    }
    Gerador.wGrupo("/distDFeInt");
    if (!FtagGrupoMsg.empty())
        Gerador.wGrupo("/" + FtagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TDistDFeInt::ObterNomeArquivo()
{
    // In this mask mm is the month and nn the minutes. The name resolves to one second, so two
    // calls within the same second give the same name.
    return FormatarDataHora(RelogioDFe::agora(), "yyyymmddhhnnss") + "-con-dist-dfe.xml";
}

// ---- reply

TRetDistDFeInt::TRetDistDFeInt(std::string tpDFe) : FtpDFe(std::move(tpDFe)) {}

bool TRetDistDFeInt::LerXMLFromFile(const std::string& CaminhoArquivo)
{
    // Loading happens outside LerXml's try, so an error raised here reaches the caller with its
    // own type, not as EQvxDFeException.
    Leitor.CarregarArquivo(CaminhoArquivo);
    return LerXml();
}

bool TRetDistDFeInt::LerXml()
{
    try {
        XML = Leitor.Arquivo;
        // On this exit only XML has changed: the header fields and docZip keep what an earlier
        // read left in them.
        if (Leitor.rExtrai(1, "retDistDFeInt").empty())
            return false;
        versao = Leitor.rAtributo("versao", "retDistDFeInt");
        tpAmb = ambiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        dhResp = dataHora(Leitor, "dhResp");
        ultNSU = texto(Leitor, "ultNSU");
        maxNSU = texto(Leitor, "maxNSU");

        docZip.Clear();
        // One allowance for the whole reply, passed by reference so that each entry lowers it:
        // many entries, each within its own limit, still cannot add up past kLimiteResposta.
        std::size_t restante = kLimiteResposta;
        // Occurrences are counted from 1, and the first empty extraction ends the loop. The header
        // fields had to be read before it, since each pass moves the reader to one entry.
        for (int n = 1; !Leitor.rExtrai(2, "docZip", {}, n).empty(); ++n) {
            TdocZipCollectionItem& item = docZip.New();
            item.NSU = Leitor.rAtributo("NSU");
            item.schema = StrToSchemaDFe(Leitor.rAtributo("schema"));
            const std::string& grupo = Leitor.Grupo;
            const std::size_t inicio = grupo.find('>') + 1;
            // The Base64 text lies between the end of the opening tag, whatever its attributes,
            // and the closing tag.
            item.InfZip = grupo.substr(inicio, grupo.find("</docZip", inicio) - inicio);
            lerDocumento(item, restante);
        }
        return true;
    } catch (const std::exception& e) {
        // All or nothing: entries already unpacked are dropped with the failing one, so a caller
        // never works on part of a batch. Header fields read before the failure, ultNSU among
        // them, keep their new values.
        docZip.Clear();
        throw EQvxDFeException(e.what());
    }
}

void TRetDistDFeInt::lerDocumento(TdocZipCollectionItem& item, std::size_t& restante)
{
    // Reached when earlier entries used the allowance to the last byte; the next one is refused
    // before any decoding.
    if (restante == 0)
        throw EQvxDFeException(motivoAcimaDoLimite());
    std::string compactado;
    if (!DecodeBase64(Trim(item.InfZip), compactado))
        throw EQvxDFeException("Documento distribuído de NSU " + item.NSU + " inválido: conteúdo Base64 corrompido.");
    TLeitor documento;
    try {
        // The smaller limit applies. With 4 MB left of the allowance an entry may inflate to 4 MB;
        // with 30 MB left, to the 10 MB of kLimiteDocumento.
        documento.Arquivo = DescompactarGZip(compactado, std::min(kLimiteDocumento, restante));
    } catch (const EQvxDFeLimiteDescompactado& e) {
        // Tells which limit was hit: below kLimiteDocumento the allowance was the smaller one, so
        // the reply as a whole is too large; otherwise this entry alone is, and its NSU is named.
        // This handler must stay ahead of the general one, which would lose the distinction.
        if (restante < kLimiteDocumento)
            throw EQvxDFeException(motivoAcimaDoLimite());
        throw EQvxDFeException("Documento distribuído de NSU " + item.NSU + " inválido: " + e.what());
    } catch (const std::exception& e) {
        throw EQvxDFeException("Documento distribuído de NSU " + item.NSU + " inválido: " + e.what());
    }
    // Cannot wrap below zero, as the inflated size was capped at no more than restante.
    restante -= documento.Arquivo.size();
    lerResumoDocumento(documento, item);
    lerResumoEvento(documento, item);
    lerDocumentoProcessado(documento, item);
    lerEventoProcessado(documento, item);
}

// Reads the short form of a document. Tag names are built from the type: for "NFe" they are
// resNFe, chNFe and cSitNFe.
void TRetDistDFeInt::lerResumoDocumento(TLeitor& documento, TdocZipCollectionItem& item) const
{
    const std::string tag = "res" + FtpDFe;
    if (!contem(documento.Arquivo, tag))
        return;
    item.XML = comDeclaracao(documento.rExtrai(1, tag));
    TresDFe& res = item.resDFe;
    bool ok = false;
    res.chDFe = texto(documento, "ch" + FtpDFe);
    res.CNPJCPF = documento.rCampoCNPJCPF();
    res.xNome = texto(documento, "xNome");
    res.IE = texto(documento, "IE");
    res.dhEmi = dataHora(documento, "dhEmi");
    res.tpNF = StrToTpNF(ok, texto(documento, "tpNF"));
    res.vNF = Amount::fromDouble(documento.rCampo(tcDe2, "vNF").AsFloat());
    res.digVal = texto(documento, "digVal");
    res.dhRecbto = dataHora(documento, "dhRecbto");
    res.nProt = texto(documento, "nProt");
    res.cSitDFe = StrToSituacaoDFe(ok, texto(documento, "cSit" + FtpDFe));
}

// Reads the short form of an event. Its group name is the same for every type; only the key's tag
// and the event code lookup depend on FtpDFe.
void TRetDistDFeInt::lerResumoEvento(TLeitor& documento, TdocZipCollectionItem& item) const
{
    if (!contem(documento.Arquivo, "resEvento"))
        return;
    item.XML = comDeclaracao(documento.rExtrai(1, "resEvento"));
    TresEvento& res = item.resEvento;
    bool ok = false;
    res.cOrgao = inteiro(documento, "cOrgao");
    res.CNPJCPF = documento.rCampoCNPJCPF();
    res.chDFe = texto(documento, "ch" + FtpDFe);
    res.dhEvento = dataHora(documento, "dhEvento");
    res.tpEventoLido = texto(documento, "tpEvento");
    res.tpEvento = StrToTpEventoDFe(ok, res.tpEventoLido, FtpDFe);
    res.nSeqEvento = static_cast<std::int8_t>(inteiro(documento, "nSeqEvento"));
    res.xEvento = texto(documento, "xEvento");
    res.dhRecbto = dataHora(documento, "dhRecbto");
    res.nProt = texto(documento, "nProt");
}

void TRetDistDFeInt::lerDocumentoProcessado(TLeitor& documento, TdocZipCollectionItem& item) const
{
    // "NFe" gives nfeProc and "CTe" gives cteProc; when that is absent the OS form, such as
    // cteOSProc, is tried before giving up.
    std::string tag = minusculas(FtpDFe) + "Proc";
    if (!contem(documento.Arquivo, tag))
        tag = minusculas(FtpDFe) + "OSProc";
    if (!contem(documento.Arquivo, tag))
        return;
    item.XML = comDeclaracao(documento.rExtrai(1, tag));
    TresDFe& res = item.resDFe;
    bool ok = false;

    // The CT-e schema spells this group infCte, not infCTe, so the type text cannot simply be
    // appended as it is for infNFe.
    const std::string grupoInf = FtpDFe == "CTe" ? "infCte" : "inf" + FtpDFe;
    const std::string inf = documento.rExtrai(1, grupoInf);
    const std::string marca = "Id=\"" + FtpDFe;
    // The key is the 44 characters after the type prefix: for Id="NFe3526... the marker is 7
    // characters long and the copy starts at the 3. Without such an Id chDFe stays empty.
    if (const std::size_t id = inf.find(marca); id != std::string::npos)
        res.chDFe = inf.substr(id + marca.size(), 44);

    // Narrowing to emit first keeps the recipient's CNPJ, name and IE, which use the same tags,
    // from being taken for the issuer's.
    if (!documento.rExtrai(1, "emit").empty()) {
        res.CNPJCPF = documento.rCampoCNPJCPF();
        res.xNome = texto(documento, "xNome");
        res.IE = texto(documento, "IE");
    }
    if (!documento.rExtrai(1, "ide").empty()) {
        res.dhEmi = dataHora(documento, "dhEmi");
        // DataHoraOrigem here means no dhEmi was read; older layouts carry dEmi instead, a date
        // without a time.
        if (res.dhEmi == DataHoraOrigem)
            res.dhEmi = documento.rCampo(tcDat, "dEmi").AsDateTime();
        res.tpNF = StrToTpNF(ok, texto(documento, "tpNF"));
    }
    if (!documento.rExtrai(1, "total").empty())
        res.vNF = Amount::fromDouble(documento.rCampo(tcDe2, "vNF").AsFloat());
    // A CT-e has no vNF: its amount is vTPrest inside vPrest. An NF-e whose total really is zero
    // has no vPrest and stays at zero.
    if (res.vNF.isZero() && !documento.rExtrai(1, "vPrest").empty())
        res.vNF = Amount::fromDouble(documento.rCampo(tcDe2, "vTPrest").AsFloat());
    if (!documento.rExtrai(1, "infProt").empty()) {
        res.digVal = texto(documento, "digVal");
        res.dhRecbto = dataHora(documento, "dhRecbto");
        res.nProt = texto(documento, "nProt");
        // This cStat is the protocol's, read inside infProt. A code not listed, 150 for instance,
        // leaves cSitDFe at its initial snAutorizado, as does a document without infProt.
        switch (inteiro(documento, "cStat")) {
        case 100: res.cSitDFe = snAutorizado; break;
        case 101: res.cSitDFe = snCancelado; break;
        case 110: res.cSitDFe = snDenegado; break;
        case 132: res.cSitDFe = snEncerrado; break;
        default: break;
        }
    }
}

// Reads an event together with the authority's reply to it. Level 1 is the whole envelope, level 2
// its detEvento or reply, and level 3 the groups inside detEvento.
void TRetDistDFeInt::lerEventoProcessado(TLeitor& documento, TdocZipCollectionItem& item) const
{
    const std::string tag = "procEvento" + FtpDFe;
    if (!contem(documento.Arquivo, tag))
        return;
    item.XML = comDeclaracao(documento.rExtrai(1, tag));
    TprocEvento& proc = item.procEvento;
    bool ok = false;
    proc.Id = documento.rAtributo("Id");
    proc.cOrgao = inteiro(documento, "cOrgao");
    proc.tpAmb = texto(documento, "tpAmb");
    proc.CNPJ = texto(documento, "CNPJ");
    proc.chDFe = texto(documento, "ch" + FtpDFe);
    proc.dhEvento = dataHora(documento, "dhEvento");
    proc.tpEventoLido = texto(documento, "tpEvento");
    proc.tpEvento = StrToTpEventoDFe(ok, proc.tpEventoLido, FtpDFe);
    proc.nSeqEvento = inteiro(documento, "nSeqEvento");
    proc.verEvento = texto(documento, "verEvento");

    TprocEvento_DetEvento& det = proc.detEvento;
    if (!documento.rExtrai(2, "detEvento").empty()) {
        det.versao = documento.rAtributo("versao", "detEvento");
        // Read before the CTe group below is entered, because that group has an nProt of its own,
        // kept separately in det.CTe.
        det.nProt = texto(documento, "nProt");
        det.xJust = texto(documento, "xJust");
        det.xCorrecao = texto(documento, "xCorrecao");
        det.descEvento = texto(documento, "descEvento");
        det.tpAutor = inteiro(documento, "tpAutor");
        det.verAplic = texto(documento, "verAplic");
        if (!documento.rExtrai(3, "CTe").empty()) {
            det.CTe.chCTe = texto(documento, "chCTe");
            det.CTe.modal = StrToTpModal(ok, texto(documento, "modal"));
            det.CTe.dhEmi = dataHora(documento, "dhEmi");
            det.CTe.nProt = texto(documento, "nProt");
            det.CTe.dhRecbto = dataHora(documento, "dhRecbto");
        }
        if (!documento.rExtrai(3, "emit").empty()) {
            det.emit.CNPJ = texto(documento, "CNPJ");
            det.emit.IE = texto(documento, "IE");
            det.emit.xNome = texto(documento, "xNome");
        }
        det.itensAverbados.Clear();
        for (int n = 1; !documento.rExtrai(3, "itensAverbados", {}, n).empty(); ++n) {
            TitensAverbadosCollectionItem& averbado = det.itensAverbados.New();
            averbado.dhEmbarque = dataHora(documento, "dhEmbarque");
            averbado.dhAverbacao = dataHora(documento, "dhAverbacao");
            averbado.nDue = texto(documento, "nDue");
            averbado.nItem = inteiro(documento, "nItem");
            averbado.nItemDue = inteiro(documento, "nItemDue");
            averbado.qItem = inteiro(documento, "qItem");
            averbado.motAlteracao = inteiro(documento, "motAlteracao");
        }
    }

    // The second name is tried only when the first finds nothing, so the reader is left on
    // whichever reply group exists. With neither, RetinfEvento keeps its defaults, and a cStat of
    // 0 then means no reply was read.
    if (documento.rExtrai(2, "retEvento").empty() && documento.rExtrai(2, "retEvento" + FtpDFe).empty())
        return;
    TprocEvento_RetInfEvento& ret = proc.RetinfEvento;
    ret.Id = documento.rAtributo("Id");
    ret.tpAmb = ambiente(documento);
    ret.verAplic = texto(documento, "verAplic");
    ret.cOrgao = inteiro(documento, "cOrgao");
    ret.cStat = inteiro(documento, "cStat");
    ret.xMotivo = texto(documento, "xMotivo");
    ret.chDFe = texto(documento, "ch" + FtpDFe);
    ret.tpEventoLido = texto(documento, "tpEvento");
    ret.tpEvento = StrToTpEventoDFe(ok, ret.tpEventoLido, FtpDFe);
    ret.xEvento = texto(documento, "xEvento");
    ret.nSeqEvento = inteiro(documento, "nSeqEvento");
    ret.CNPJDest = texto(documento, "CNPJDest");
    ret.emailDest = texto(documento, "emailDest");
    ret.cOrgaoAutor = inteiro(documento, "cOrgaoAutor");
    ret.dhRegEvento = dataHora(documento, "dhRegEvento");
    ret.nProt = texto(documento, "nProt");
}

}  // namespace qvx
