/*
 * Holds an NF-e or NFC-e as a tree of fields beside its XML text, and keeps a list of such notes
 * for the component. Gerar writes the tree into text, Assinar writes and signs it, and validation,
 * signature checking and XML saving work on the text then held. That text is a snapshot: a change
 * to the tree does not reach it until the next writing. SetXMLOriginal takes in text written or
 * read and decides whether it also counts as signed. The list repeats the notes' operations over
 * its items and loads several documents from one text.
 */
#include "fiscal/nfe/componente/notas_fiscais.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "fiscal/core/arquivo_util.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/component/qvx_dfe_exception.h"
#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/core/xml/erro_schema.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/xml/texto_xml.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/regras/regras_negocio.h"

namespace qvx {
namespace {

// A plain text search in lower case, with no parsing, so "<Signature" is found whatever its
// capitals.
bool ContemAssinatura(const std::string& xml) { return LowerCaseAscii(xml).find("<signature") != std::string::npos; }

std::string Juntar(const std::vector<std::string>& linhas)
{
    // {"a", "b"} gives "a\nb", with no break at the end; empty lines at the start add nothing.
    std::string texto;
    for (const auto& linha : linhas) {
        if (!texto.empty())
            texto += '\n';
        texto += linha;
    }
    return texto;
}

// The XML declaration at the head of the text, or nothing.
std::string Declaracao(const std::string& xml)
{
    // The declaration must begin at the very first character; with a blank before it the text
    // counts as having none.
    if (!xml.starts_with("<?xml"))
        return {};
    const auto fim = xml.find("?>");
    return fim == std::string::npos ? std::string() : xml.substr(0, fim + 2);
}

std::string SemDeclaracao(const std::string& xml)
{
    const std::string declaracao = Declaracao(xml);
    // Only a text that had a declaration is trimmed; any other comes back unchanged.
    return declaracao.empty() ? xml : Trim(xml.substr(declaracao.size()));
}

// The end of the next document of the text: its processed wrapper when there is one.
std::size_t FimDoDocumento(const std::string& resto)
{
    // The wrappers are tried before "</NFe>", because in a processed document the protocol follows
    // the note, and cutting at "</NFe>" would lose it.
    for (const std::string fecho : {"</nfeProc>", "</procNFe>", "</NFe>"}) {
        const auto pos = resto.find(fecho);
        if (pos != std::string::npos)
            return pos + fecho.size();
    }
    return std::string::npos;
}

}  // namespace

// ---- NotaFiscal

NotaFiscal::NotaFiscal(TNotasFiscais& Collection)
    : FColecao(Collection), FNFe(std::make_unique<TNFe>()), FNFeW(std::make_unique<TNFeW>(*FNFe)),
      FNFeR(std::make_unique<TNFeR>(*FNFe))
{
    // The defaults are taken from the settings once, when the note is created; later changes to
    // the model, environment or emission form do not reach it. The writer and reader work on the
    // tree made here, which is why Assign copies into that tree and does not replace it.
    auto& configuracoes = Configuracoes();
    auto& geral = configuracoes.Geral();
    TNFe& nfe = *FNFe;
    nfe.Ide.modelo = geral.ModeloDFCodigo();
    nfe.infNFe.SetVersao(VersaoDFToDbl(geral.VersaoDF));
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.indPag = ipVista;
    nfe.Ide.verProc = "QvxNFe";
    nfe.Ide.tpAmb = configuracoes.WebServices().Ambiente();
    nfe.Ide.tpEmis = geral.FormaEmissao();
    // The print format is preset only when a report is attached at this moment.
    if (const TQvxDFeDANFeReport* danfe = Componente().DANFE())
        nfe.Ide.tpImp = danfe->TipoDANFE();
    nfe.Emit.EnderEmit.xPais = "BRASIL";
    nfe.Emit.EnderEmit.cPais = 1058;
    nfe.Emit.EnderEmit.nro = "SEM NUMERO";
    nfe.Dest.EnderDest.xPais = "BRASIL";
    nfe.Dest.EnderDest.cPais = 1058;
}

TQvxNFe& NotaFiscal::Componente() const { return FColecao.QvxNFe(); }

TConfiguracoesNFe& NotaFiscal::Configuracoes() { return FColecao.Configuracoes(); }

void NotaFiscal::Assign(const NotaFiscal& Source)
{
    if (&Source == this)
        return;
    *FNFe = *Source.FNFe;
    FXMLOriginal = Source.FXMLOriginal;
    FXMLAssinado = Source.FXMLAssinado;
    // The texts are copied but the reader is not: its parts still belong to whatever this note
    // read before, so they must not be used for the copied document.
    FLidoDoTexto = false;
    FAlertas = Source.FAlertas;
    FErroValidacao = Source.FErroValidacao;
    FErroValidacaoCompleto = Source.FErroValidacaoCompleto;
    ErroRegrasdeNegocios = Source.ErroRegrasdeNegocios;
    NomeArq = Source.NomeArq;
}

// New text makes the reader's parts stale, so the flag falls here and LerTexto raises it again
// afterwards. Text without a signature also empties the signed copy, which makes the next
// XMLAssinado() call sign afresh.
void NotaFiscal::SetXMLOriginal(const std::string& AValue)
{
    FLidoDoTexto = false;
    FXMLOriginal = ConverteXMLtoUTF8(AValue);
    if (ContemAssinatura(FXMLOriginal))
        FXMLAssinado = FXMLOriginal;
    else
        FXMLAssinado.clear();
}

const std::string& NotaFiscal::XMLAssinado()
{
    // Signing happens on first request, so this getter can use the certificate, change the tree,
    // save a file and throw.
    if (FXMLAssinado.empty())
        Assinar();
    return FXMLAssinado;
}

// An authorisation carries its protocol number: a 100 without one authorises nothing.
bool NotaFiscal::Confirmada() const { return TQvxNFe::CstatConfirmada(cStat()) && !FNFe->procNFe.nProt.empty(); }
bool NotaFiscal::Processada() const { return TQvxNFe::CstatProcessado(cStat()); }
bool NotaFiscal::Cancelada() const { return TQvxNFe::CstatCancelada(cStat()); }
int NotaFiscal::cStat() const { return FNFe->procNFe.cStat; }
std::string NotaFiscal::Msg() const { return FNFe->procNFe.xMotivo; }
// Drops the letters of the id: "NFe" followed by the key leaves the key's digits, which also name
// the files.
std::string NotaFiscal::NumID() const { return OnlyNumber(FNFe->infNFe.ID); }

void NotaFiscal::CopiarOpcoesParaEscritor(bool gerarTXT)
{
    // Runs before each Gerar, so that settings changed since the last writing take effect.
    auto& configuracoes = Configuracoes();
    auto& geral = configuracoes.Geral();
    auto& arquivos = configuracoes.Arquivos();
    TGeradorOpcoes& xml = FNFeW->Gerador.Opcoes;
    xml.FormatoAlerta = geral.FormatoAlerta();
    xml.RetirarAcentos = geral.RetirarAcentos;
    xml.RetirarEspacos = geral.RetirarEspacos;
    xml.IdentarXML = geral.IdentarXML;
    TNFeW::TGeradorOpcoes& nfe = FNFeW->Opcoes;
    nfe.NormatizarMunicipios = arquivos.NormatizarMunicipios;
    nfe.PathArquivoMunicipios = arquivos.PathArquivoMunicipios;
    nfe.CamposFatObrigatorios = geral.CamposFatObrigatorios;
    nfe.ForcarGerarTagRejeicao938 = geral.ForcarGerarTagRejeicao938;
    nfe.GerarTXTSimultaneamente = gerarTXT;
    // A text-layout run ends here and leaves the time zone and the CSRT fields as they were.
    if (gerarTXT)
        return;
    TimeZoneConf().Assign(configuracoes.WebServices().TimeZoneConf());
    FNFeW->IdCSRT = configuracoes.RespTec().IdCSRT;
    FNFeW->CSRT = configuracoes.RespTec().CSRT;
}

void NotaFiscal::Gerar(bool gerarTXT)
{
    // Writing can change the key, so the id is kept for comparison afterwards.
    const std::string idAnterior = FNFe->infNFe.ID;
    CopiarOpcoesParaEscritor(gerarTXT);
    FNFeW->GerarXml();
    SetXMLOriginal(FNFeW->Gerador.ArquivoFormatoXML);
    // A name already given follows a changed key but keeps its folder: "/x/1-nfe.xml" becomes
    // "/x/2-nfe.xml" when the id's digits go from 1 to 2. A name without a folder gets the one
    // from the settings.
    if (!NomeArq.empty() && idAnterior != FNFe->infNFe.ID)
        NomeArq = CalcularNomeArquivoCompleto({}, std::filesystem::path(NomeArq).parent_path().string());
    FAlertas = Juntar(FNFeW->Gerador.ListaDeAlertas);
}

std::string NotaFiscal::GerarXML()
{
    Gerar(false);
    return FXMLOriginal;
}

std::string NotaFiscal::GerarTXT()
{
    // The XML is written in the same run, so the note's XML text is replaced even when the text
    // layout then fails and throws.
    Gerar(true);
    if (!FNFeW->Gerador.ErroTXT.empty())
        throw EQvxDFeException(FNFeW->Gerador.ErroTXT);
    return FNFeW->Gerador.ArquivoFormatoTXT;
}

namespace {

// Where the signature element of a signed document begins: the first after infNFe.
std::string::size_type InicioDaAssinatura(const std::string& assinado)
{
    // The search starts after infNFe closes, so nothing inside the note's data can be taken for
    // the signature. npos means that either mark is absent.
    const auto fimInfNFe = assinado.find("</infNFe>");
    return fimInfNFe == std::string::npos ? std::string::npos : assinado.find("<Signature", fimInfNFe);
}

}  // namespace

// Signs by one of three routes and then reads the signature's values back into the tree. An NFC-e
// whose QR code needs no digest gets the code first; an NFC-e that needs the digest gets it after
// signing; an NF-e has no QR step. The results must keep infNFe exactly as signed, since a later
// change there would break the digest.
void NotaFiscal::Assinar()
{
    TQvxNFe& componente = Componente();
    TDFeSSL& ssl = componente.SSL();
    TNFe& nfe = *FNFe;
    // The match between the issuer's CNPJ and the certificate is skipped when an AntesDeAssinar
    // handler is set.
    if (!ssl.AntesDeAssinar)
        ssl.ValidarCNPJCertificado(nfe.Emit.CNPJCPF);

    // The NFC-e's QR code goes into the document before it is written, so that the text is
    // written once and signed as it stands; a code that carries the signature's digest (a
    // first-version code, an offline contingency) is made after signing, and its group alone
    // is written into the signed text (an indented text is written again whole).
    const bool nfce = nfe.Ide.modelo == 65;
    const double versao = nfe.infNFe.GetVersao();
    // A foreign id takes precedence over CNPJ or CPF as the recipient. Only the recipient comes
    // from doc; the other fields come from the note's own tree.
    const auto codigoQR = [&](const TNFe& doc, const std::string& digest) {
        const std::string destinatario = Trim(!doc.Dest.idEstrangeiro.empty() ? doc.Dest.idEstrangeiro : doc.Dest.CNPJCPF);
        return componente.GetURLQRCode(nfe.Ide.cUF, nfe.Ide.tpAmb, OnlyNumber(nfe.infNFe.ID), destinatario, nfe.Ide.dEmi,
                                       nfe.Total.ICMSTot.vNF, nfe.Total.ICMSTot.vICMS, digest, versao);
    };
    std::string assinado;
    bool qrAntes = false;
    if (nfce && !Configuracoes().Geral().IdentarXML) {
        // The key must exist first: the choice of route depends on the id, and the QR code
        // contains the key.
        FNFeW->GerarChave();
        qrAntes = componente.QRCodeSemDigestValue(nfe.infNFe.ID, versao);
    }
    if (qrAntes) {
        // Clears an earlier signature, which would otherwise be written into the text about to be
        // signed.
        nfe.signature = TSignature();
        nfe.infNFeSupl.qrCode = codigoQR(nfe, std::string());
        // Below layout 4.00 the consultation address stays empty.
        nfe.infNFeSupl.urlChave =
            versao >= 4.00 ? componente.GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, versao) : std::string();
        std::string escrito = ConverteXMLtoUTF8(GerarXML());
        // The signature covers infNFe alone; the supplement is kept aside as written (a parse
        // would not keep its CDATA section) and goes back in before the signature.
        const auto inicio = escrito.find("<infNFeSupl>");
        const auto fim = escrito.find("</infNFeSupl>", inicio == std::string::npos ? 0 : inicio);
        if (inicio == std::string::npos || fim == std::string::npos)
            throw EQvxNFeException("Erro ao assinar: grupo infNFeSupl não gerado na NFC-e");
        const std::string suplemento = escrito.substr(inicio, fim + std::strlen("</infNFeSupl>") - inicio);
        // Removed before signing and put back afterwards, the supplement ends up between the two:
        // infNFe, infNFeSupl, Signature. Both cuts use positions found before the erase, so the
        // copy has to be taken first.
        escrito.erase(inicio, suplemento.size());
        assinado = ssl.Assinar(escrito, "NFe", "infNFe");
        const auto antesDaAssinatura = InicioDaAssinatura(assinado);
        if (antesDaAssinatura == std::string::npos)
            throw EQvxNFeException("Erro ao assinar: assinatura não encontrada na NFC-e assinada");
        assinado.insert(antesDaAssinatura, suplemento);
    } else {
        if (nfce && !Configuracoes().Geral().IdentarXML) {
            // The supplement goes into the signed text after signing: nothing of an earlier
            // signing may be written now.
            nfe.signature = TSignature();
            nfe.infNFeSupl.qrCode.clear();
            nfe.infNFeSupl.urlChave.clear();
        }
        // Covers the NF-e, the indented NFC-e and the NFC-e whose code needs the digest.
        assinado = ssl.Assinar(ConverteXMLtoUTF8(GerarXML()), "NFe", "infNFe");
    }

    // The values of the signature, read from its own element at the end of the text.
    TLeitor leitor;
    const auto inicioAssinatura = InicioDaAssinatura(assinado);
    // Limits the reader to the signature, so that fields of the same name elsewhere in the text
    // are not picked up. If no signature start is found, the whole text is searched.
    leitor.Grupo = inicioAssinatura == std::string::npos ? assinado : assinado.substr(inicioAssinatura);
    TNFe lido = nfe;  // the signature goes into the tree only with everything that follows
    lido.signature.URI = leitor.rAtributo("URI", "Reference");
    lido.signature.DigestValue = leitor.rCampo(tcStr, "DigestValue").AsString();
    lido.signature.SignatureValue = leitor.rCampo(tcStr, "SignatureValue").AsString();
    lido.signature.X509Certificate = leitor.rCampo(tcStr, "X509Certificate").AsString();

    std::string texto = assinado;
    if (nfce && !qrAntes) {
        // The digest just read goes into the code, so this step cannot move ahead of the signing.
        lido.infNFeSupl.qrCode = codigoQR(lido, lido.signature.DigestValue);
        if (versao >= 4.00)
            lido.infNFeSupl.urlChave = componente.GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, versao);
        // The writer takes its values from the tree, so the tree must be complete before either
        // writing below.
        nfe = lido;
        if (Configuracoes().Geral().IdentarXML) {
            // Written again whole, with the signature values and the supplement now in the tree.
            texto = GerarXML();
        } else {
            // Only the supplement is written now, into the signed text before its signature,
            // where the whole document's writing would put it.
            const auto antesDaAssinatura = InicioDaAssinatura(texto);
            if (antesDaAssinatura == std::string::npos)
                throw EQvxNFeException("Erro ao assinar: assinatura não encontrada na NFC-e assinada");
            texto.insert(antesDaAssinatura, FNFeW->GerarXmlInfNFeSupl());
            FAlertas = Juntar(FNFeW->Gerador.ListaDeAlertas);
        }
    } else {
        nfe = lido;
    }
    SetXMLOriginal(texto);
    // Set directly, so the signed copy holds this text without depending on the search in
    // SetXMLOriginal.
    FXMLAssinado = FXMLOriginal;

    auto& arquivos = Configuracoes().Arquivos();
    // A name computed here is used for this save only and is not stored in NomeArq.
    if (arquivos.Salvar && !arquivos.SalvarApenasNFeProcessadas)
        componente.Gravar(NomeArq.empty() ? CalcularNomeArquivoCompleto() : NomeArq, FXMLAssinado);
}

// Null unless the text held is the one last read; after writing, signing or Assign the parts no
// longer describe it.
const PartesNFe* NotaFiscal::PartesLidas() const { return FLidoDoTexto ? &FNFeR->Partes() : nullptr; }

std::string NotaFiscal::SomenteNFe() const
{
    // A note that was read gives back the reader's own part, with no search in the text.
    if (const PartesNFe* partes = PartesLidas())
        return partes->nfe;
    // The signed text is preferred, so that validation sees what would be sent.
    const std::string& xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
    static constexpr std::string_view inicio = "<NFe xmlns";
    // Searching for the tag with its namespace skips a wrapper such as nfeProc. Text without that
    // tag is returned whole.
    const auto comeco = xml.find(inicio);
    if (comeco == std::string::npos)
        return xml;
    const auto fim = xml.find("</NFe>", comeco);
    const auto corpo = comeco + inicio.size();
    // From a processed document this keeps the XML declaration and the NFe element and drops the
    // wrapper and protocol. The closing tag is added back because the cut stops just before it.
    return Declaracao(xml) + std::string(inicio) +
           xml.substr(corpo, fim == std::string::npos ? std::string::npos : fim - corpo) + "</NFe>";
}

// Checks the text already held and neither writes nor signs it first, so the note must have been
// written or read beforehand. A failure is both stored and thrown.
void NotaFiscal::Validar()
{
    TQvxNFe& componente = Componente();
    const TNFe& nfe = *FNFe;
    bool ok = false;
    const double versao = nfe.infNFe.GetVersao();
    const TpcnVersaoDF versaoDF = DblToVersaoDF(ok, versao);
    const TpcnModeloDF modelo = nfe.Ide.modelo == 65 ? moNFCe : moNFe;
    // Model, version and state together decide between the authorisation and the reception layout,
    // and that picks the schema file.
    const TLayOut layout =
        TQvxNFe::EhAutorizacao(versaoDF, modelo, nfe.Ide.cUF) ? LayNfeAutorizacao : LayNfeRecepcao;
    const std::string schema = componente.GerarNomeArqSchema(layout, versao);

    std::string erro;
    if (componente.SSL().Validar(SomenteNFe(), schema, erro))
        return;
    // each of the validator's messages told in Portuguese with its field, whatever the
    // setting: the raw text is only the complete form's addition
    std::string campos;
    // Whatever precedes the first line break is passed over. With "X\r\nA\r\nB" the loop takes "A"
    // and then "B".
    std::size_t inicio = erro.find("\r\n");
    while (inicio != std::string::npos) {
        const std::size_t fim = erro.find("\r\n", inicio + 2);
        const std::string linha = erro.substr(inicio + 2, fim == std::string::npos ? std::string::npos : fim - inicio - 2);
        if (!linha.empty() && linha != "erro interno do validador")
            campos += DescreveErroSchema(linha) + "\n";
        inicio = fim;
    }
    // With no usable line the raw text stands in, so the message is never left without a reason.
    if (campos.empty())
        campos = erro + "\n";
    // The writer's alerts are appended, as they may point at the field the schema rejected.
    FErroValidacao = "Falha na validação dos dados da nota: " + std::to_string(nfe.Ide.nNF) + "\n" + campos + FAlertas;
    FErroValidacaoCompleto = FErroValidacao + "\n" + erro;
    throw EQvxNFeException(Configuracoes().Geral().ExibirErroSchema ? FErroValidacaoCompleto : FErroValidacao);
}

const TConteudoAssinado* NotaFiscal::ConteudoAssinado() const
{
    return FLidoDoTexto && FConteudoAssinado ? &*FConteudoAssinado : nullptr;
}

bool NotaFiscal::VerificarAssinatura()
{
    std::string erro;
    // Dropped first, so a failed check leaves no content from an earlier one.
    FConteudoAssinado.reset();
    // A note from LerXMLDeFora needs more than a valid signature: the content the signature covers
    // must also equal the infNFe the reader took its fields from. Otherwise a signature over some
    // other element would vouch for data it does not cover.
    if (const PartesNFe* partes = PartesLidas(); partes && FNFeR->Origem == TOrigemNFe::DeFora) {
        TConteudoAssinado coberto;
        if (Componente().SSL().VerificarAssinaturaFiscal(partes->nfe, erro, "infNFe", coberto)) {
            if (coberto.canonico == partes->infNFeAssinado) {
                FConteudoAssinado = std::move(coberto);
                return true;
            }
            erro = "O conteúdo verificado pela assinatura não é o conteúdo lido da nota";
        }
    } else if (Componente().SSL().VerificarAssinatura(SomenteNFe(), erro, "infNFe")) {
        return true;
    }
    // Only a failure writes the message; a success leaves an earlier one in place.
    FErroValidacao =
        "Falha na validação da assinatura da nota: " + std::to_string(FNFe->Ide.nNF) + "\n" + erro;
    return false;
}

// Differs from LerXMLDeFora only in the origin given to the reader, which later selects the check
// made by VerificarAssinatura.
bool NotaFiscal::LerXML(const std::string& AXML) { return LerTexto(AXML, TOrigemNFe::Leitura); }

bool NotaFiscal::LerTexto(const std::string& AXML, TOrigemNFe origem)
{
    const std::string texto = ConverteXMLtoUTF8(AXML);
    // Kept so that a failed reading puts the reader's origin back.
    const TOrigemNFe anterior = FNFeR->Origem;
    FNFeR->Origem = origem;
    FNFeR->Leitor.Arquivo = texto;
    // Both handlers rethrow as EQvxNFeException, so callers catch one type and tell malformed XML
    // from an unreadable note by the message.
    try {
        FNFeR->LerXml();
    } catch (const EXmlMalFormado& e) {
        FNFeR->Origem = anterior;
        throw EQvxNFeException(std::string("XML da NF-e mal formado: ") + e.what());
    } catch (const std::exception& e) {
        FNFeR->Origem = anterior;
        throw EQvxNFeException(std::string("XML não é de uma NF-e legível: ") + e.what());
    }
    SetXMLOriginal(texto);
    // Must follow SetXMLOriginal, which clears this flag.
    FLidoDoTexto = true;
    return true;
}

bool NotaFiscal::LerXMLDeFora(const std::string& AXML) { return LerTexto(AXML, TOrigemNFe::DeFora); }

bool NotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo)
{
    // Existing text is saved as it stands; changes made to the tree since the last writing are not
    // in the file.
    if (FXMLOriginal.empty())
        GerarXML();
    // Comes after the writing because a default name needs the key.
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    return Componente().Gravar(NomeArq, FXMLOriginal);
}

bool NotaFiscal::GravarTXT(const std::string& NomeArquivo, const std::string& PathArquivo)
{
    // Written before the name is made, so that a document not written yet has its key for it
    // and the name is that of the key the text holds.
    const std::string txt = GerarTXT();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    // NomeArq keeps the XML name and only the saved file changes its ending: "1-nfe.xml" is saved
    // as "1-nfe.txt".
    const std::string arquivo = std::filesystem::path(NomeArq).replace_extension(".txt").string();
    return Componente().Gravar(arquivo, txt, {}, true, fgTXT);
}

bool NotaFiscal::GravarStream(std::ostream& AStream)
{
    if (FXMLOriginal.empty())
        GerarXML();
    // The length is passed explicitly, so the bytes go out exactly as held.
    AStream.write(FXMLOriginal.data(), static_cast<std::streamsize>(FXMLOriginal.size()));
    return true;
}

void NotaFiscal::Imprimir()
{
    TQvxDFeDANFeReport* danfe = Componente().DANFE();
    if (!danfe)
        throw EQvxNFeException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
    // Passes this note's tree, so that only it is printed; the list's printing methods pass no
    // document.
    danfe->ImprimirDANFE(FNFe.get());
}

void NotaFiscal::ImprimirPDF()
{
    TQvxDFeDANFeReport* danfe = Componente().DANFE();
    if (!danfe)
        throw EQvxNFeException("Componente DA" + Componente().GetNomeModeloDFe() + " não associado.");
    danfe->ImprimirDANFEPDF(FNFe.get());
}

void NotaFiscal::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem, bool EnviaPDF,
                             const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                             const std::vector<std::string>& sReplyTo)
{
    TQvxNFe& componente = Componente();
    if (!componente.MAIL())
        throw EQvxNFeException("Componente QvxMail não associado");
    std::vector<std::string> anexos = Anexos;
    std::stringstream xml;
    // The XML is attached from memory, not from a saved file. This also writes a note that has no
    // text yet, so its key exists before the names below are made.
    GravarStream(xml);
    // A PDF requested without a report attached is left out and the message still goes.
    if (EnviaPDF && componente.DANFE()) {
        componente.DANFE()->ImprimirDANFEPDF(FNFe.get());
        // The report's call hands back no path here, so the name is built again and must match the
        // file the report writes.
        anexos.push_back(componente.DANFE()->PathPDF() + NumID() + "-nfe.pdf");
    }
    componente.EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, &xml, NumID() + "-nfe.xml", sReplyTo);
}

std::string NotaFiscal::CalcularNomeArquivo() const
{
    const std::string id = NumID();
    // A note without a key has no file name, so saving it stops here.
    if (id.empty())
        throw EQvxNFeException("ID Inválido. Impossível Salvar XML");
    return id + "-nfe.xml";
}

std::string NotaFiscal::CalcularPathArquivo()
{
    auto& arquivos = Configuracoes().Arquivos();
    // Dated folders follow either the emission date or the present moment, according to the
    // setting.
    const TDateTime data = arquivos.EmissaoPathNFe ? FNFe->Ide.dEmi : RelogioDFe::agora();
    return PathWithDelim(arquivos.GetPathNFe(data, FNFe->Emit.CNPJCPF, FNFe->Ide.modelo));
}

std::string NotaFiscal::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo)
{
    if (NomeArquivo.empty())
        NomeArquivo = CalcularNomeArquivo();
    // A name that brings its own folder wins over PathArquivo: "/x/a.xml" stays as it is, while
    // "a.xml" with "/out" becomes "/out/a.xml".
    if (std::filesystem::path(NomeArquivo).has_parent_path())
        return NomeArquivo;
    PathArquivo = PathArquivo.empty() ? CalcularPathArquivo() : PathWithDelim(PathArquivo);
    return PathArquivo + NomeArquivo;
}

bool NotaFiscal::ValidarConcatChave() const
{
    const TNFe& nfe = *FNFe;
    // The key holds the emission type as a number, so the enum goes through its text form and not
    // its position.
    const int tpEmis = static_cast<int>(StrToInt64Def(TpEmisToStr(nfe.Ide.tpEmis), 0));
    // The prefix is put back after NumID strips it, so an id stored with or without "NFe" is
    // compared alike.
    return ChaveConfereComCampos("NFe" + NumID(), nfe.Ide.cUF, nfe.Ide.dEmi, nfe.Emit.CNPJCPF, nfe.Ide.modelo,
                                 nfe.Ide.serie, nfe.Ide.nNF, tpEmis, nfe.Ide.cNF);
}

namespace {
ConfiguracaoRegrasNFe configuracaoRegras(TConfiguracoesNFe& configuracoes)
{
    return {configuracoes.WebServices().UFCodigo(), configuracoes.WebServices().Ambiente(),
            configuracoes.Geral().FormaEmissao()};
}
}  // namespace

bool NotaFiscal::ValidarRegrasdeNegocios()
{
    // The qualification is needed: inside the class, the method's own name hides the free
    // function.
    return qvx::ValidarRegrasdeNegocios(*FNFe, configuracaoRegras(Configuracoes()), ErroRegrasdeNegocios);
}

// ---- TNotasFiscais

TNotasFiscais::TNotasFiscais(TQvxComponent* AOwner) : FQvxNFe(dynamic_cast<TQvxNFe*>(AOwner))
{
    // The cast gives null for a null owner as well as for one of another type; both are refused,
    // so the other methods use FQvxNFe without checking.
    if (!FQvxNFe)
        throw EQvxNFeException("AOwner deve ser do tipo TQvxNFe");
}

TNotasFiscais::~TNotasFiscais() = default;

TConfiguracoesNFe& TNotasFiscais::Configuracoes() const { return FQvxNFe->Configuracoes(); }

// Items, SetItem and Delete pass through this check. An empty list refuses every index.
std::size_t TNotasFiscais::posicao(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("Índice fora da lista: " + std::to_string(Index));
    return static_cast<std::size_t>(Index);
}

NotaFiscal& TNotasFiscais::Add()
{
    // The list owns the notes through pointers, so a reference returned here stays good when the
    // list grows and ends when its note is deleted.
    FItens.push_back(std::make_unique<NotaFiscal>(*this));
    return *FItens.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index)
{
    // Unlike posicao, this accepts Index equal to Count(), which appends.
    if (Index < 0 || Index > Count())
        throw std::out_of_range("Índice fora da lista: " + std::to_string(Index));
    auto nova = FItens.insert(FItens.begin() + Index, std::make_unique<NotaFiscal>(*this));
    return **nova;
}

NotaFiscal& TNotasFiscais::Items(int Index) { return *FItens[posicao(Index)]; }

// Copies the content into the existing note, so references to that note remain valid.
void TNotasFiscais::SetItem(int Index, const NotaFiscal& Value) { FItens[posicao(Index)]->Assign(Value); }

void TNotasFiscais::Delete(int Index) { FItens.erase(FItens.begin() + static_cast<std::ptrdiff_t>(posicao(Index))); }

void TNotasFiscais::GerarNFe()
{
    for (auto& item : FItens)
        item->GerarXML();
}

void TNotasFiscais::Assinar()
{
    // A note that throws ends the loop; those before it stay signed and those after it are
    // untouched. GerarNFe and Validar stop in the same way.
    for (auto& item : FItens)
        item->Assinar();
}

void TNotasFiscais::Validar()
{
    for (auto& item : FItens)
        item->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string& Erros)
{
    Erros.clear();
    // An empty list fails with a message, so that "nothing loaded" is not taken for "all
    // verified".
    if (FItens.empty()) {
        Erros = "Nenhuma " + FQvxNFe->GetNomeModeloDFe() + " carregada";
        return false;
    }
    bool todas = true;
    // The loop does not stop at the first failure, so Erros names every note that failed.
    for (auto& item : FItens)
        if (!item->VerificarAssinatura()) {
            todas = false;
            Erros += item->ErroValidacao() + "\n";
        }
    return todas;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(std::string& Erros)
{
    std::vector<const TNFe*> notas;
    for (const auto& item : FItens)
        notas.push_back(&item->NFe());
    std::vector<std::string> porNota;
    // The whole list goes to the rules in one call. Erros gets the joint result and porNota the
    // text for each note.
    const bool todas = qvx::ValidarRegrasdeNegocios(notas, configuracaoRegras(Configuracoes()), porNota, Erros);
    // Matched by position, so notas must keep the list's order.
    for (std::size_t i = 0; i < FItens.size(); ++i)
        FItens[i]->ErroRegrasdeNegocios = porNota[i];
    return todas;
}

namespace {

// Gives the six list printing methods one place for the missing-report error.
TQvxDFeDANFeReport& DANFEDa(TQvxNFe& componente)
{
    if (!componente.DANFE())
        throw EQvxNFeException("Componente DANFE não associado.");
    return *componente.DANFE();
}

}  // namespace

void TNotasFiscais::Imprimir() { DANFEDa(*FQvxNFe).ImprimirDANFE(); }
void TNotasFiscais::ImprimirCancelado() { DANFEDa(*FQvxNFe).ImprimirDANFECancelado(); }
void TNotasFiscais::ImprimirResumido() { DANFEDa(*FQvxNFe).ImprimirDANFEResumido(); }
void TNotasFiscais::ImprimirPDF() { DANFEDa(*FQvxNFe).ImprimirDANFEPDF(); }
void TNotasFiscais::ImprimirResumidoPDF() { DANFEDa(*FQvxNFe).ImprimirDANFEResumidoPDF(); }

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe)
{
    std::string resto = SemDeclaracao(AXMLString);
    const std::size_t antes = FItens.size();
    try {
        // The condition ensures a closing tag is present, so fim is a real position here. Text
        // left after the last document is ignored.
        while (resto.find("</NFe>") != std::string::npos) {
            const std::size_t fim = FimDoDocumento(resto);
            const std::string documento = resto.substr(0, fim);
            // Cut and trimmed so that the next pass begins at the next document.
            resto = Trim(resto.substr(fim));
            NotaFiscal& item = Add();
            item.LerXML(documento);
            // With AGerarNFe the text just read is replaced by one written from the tree, and the
            // note no longer counts as read from text.
            if (AGerarNFe)
                item.GerarXML();
        }
    } catch (...) {
        // All the documents of the text, or none of them.
        FItens.resize(antes);
        throw;
    }
    // Reports whether the list holds notes, including those present before the call.
    return !FItens.empty();
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFe)
{
    // A stream read to its end carries state flags that would make the seek fail, so they are
    // cleared first. The stream has to be seekable, and reading starts at its beginning wherever
    // it stood.
    AStream.clear();
    AStream.seekg(0);
    std::ostringstream texto;
    texto << AStream.rdbuf();
    return LoadFromString(texto.str(), AGerarNFe);
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe)
{
    const std::string texto = LerArquivo(CaminhoArquivo);
    // Marks where the new notes start: only they receive the file's name, and all documents of one
    // file share it.
    const std::size_t antes = FItens.size();
    const bool ok = LoadFromString(texto, AGerarNFe);
    if (ok)
        for (std::size_t i = antes; i < FItens.size(); ++i)
            FItens[i]->NomeArq = CaminhoArquivo;
    return ok;
}

bool TNotasFiscais::GravarXML(const std::string& APathNomeArquivo)
{
    // "/out/" splits into an empty name and the folder "/out", so each note is named by its key.
    // An empty path also leaves the folder to the settings.
    const std::filesystem::path caminho(APathNomeArquivo);
    const std::string nome = caminho.filename().string();
    const std::string pasta = caminho.parent_path().string();
    for (auto& item : FItens)
        if (!item->GravarXML(nome, pasta))
            return false;
    return true;
}

bool TNotasFiscais::GravarTXT(const std::string& APathNomeArquivo)
{
    std::vector<std::string> linhas;
    for (auto& item : FItens)
        for (std::string& linha : LinhasDoTexto(item->GerarTXT()))
            if (!linha.empty())
                linhas.push_back(std::move(linha));
    if (linhas.empty())
        return false;
    // Added last, so that a result without lines is recognised above. Two notes give "NOTA
    // FISCAL|2" as the first line.
    linhas.insert(linhas.begin(), "NOTA FISCAL|" + std::to_string(Count()));
    const std::string arquivo = APathNomeArquivo.empty()
                                    ? PathWithDelim(Configuracoes().Arquivos().PathSalvar()) + "NFe.TXT"
                                    : APathNomeArquivo;
    return FQvxNFe->Gravar(arquivo, TextoDasLinhas(linhas), {}, true, fgTXT);
}

}  // namespace qvx
