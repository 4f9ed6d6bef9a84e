/*
 * Attaches the authority's protocols to the documents of a batch and stores the result. A caller
 * finds the document by key, may pass the protocol through ConferirDuplicidade, hands what comes
 * back to Registrar, and calls Concluir after the last one. Registrar updates the document tree
 * and fills two lists, the processed documents and the failure texts. Concluir turns those lists
 * into files and a single exception, so one bad document does not stop the others from being
 * recorded.
 */
#include "fiscal/nfe/webservices/registro_protocolo.h"

#include <filesystem>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/model/proc_nfe.h"
#include "fiscal/nfe/webservices/desfecho_resposta.h"
#include "fiscal/nfe/webservices/nfe_consulta.h"

namespace qvx {
namespace {

// The document is about to be nested inside another element, where an XML declaration is not
// allowed. A text without a declaration, or with one that is never closed, comes back unchanged.
std::string semDeclaracao(const std::string& xml)
{
    if (!xml.starts_with("<?xml"))
        return xml;
    const std::size_t fim = xml.find("?>");
    return fim == std::string::npos ? xml : Trim(xml.substr(fim + 2));
}

}  // namespace

void MontarProcNFe(TQvxNFe& Componente, NotaFiscal& Nota, const std::string& XMLDocumento,
                   const std::string& XMLProtocolo, const std::string& Versao)
{
    TProcNFe processado;
    processado.XML_NFe = semDeclaracao(XMLDocumento);
    processado.XML_prot = XMLProtocolo;
    processado.Versao = Versao;
    // The joined text is generated with the component's general settings for alerts, accents,
    // spaces and indentation.
    auto& geral = Componente.Configuracoes().Geral();
    TGeradorOpcoes& opcoes = processado.Gerador().Opcoes;
    opcoes.FormatoAlerta = geral.FormatoAlerta();
    opcoes.RetirarAcentos = geral.RetirarAcentos;
    opcoes.RetirarEspacos = geral.RetirarEspacos;
    opcoes.IdentarXML = geral.IdentarXML;
    if (processado.GerarXML())
        Nota.SetXMLOriginal(processado.Gerador().ArquivoFormatoXML);
}

void GravarDocumentoProcessado(TQvxNFe& Componente, NotaFiscal& Nota)
{
    std::string gravado;
    std::error_code erro;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // file, and the standard name below is still tried.
    if (!Nota.NomeArq.empty() && std::filesystem::exists(Nota.NomeArq, erro)) {
        Componente.Gravar(Nota.NomeArq, Nota.XMLOriginal());
        gravado = Nota.NomeArq;
    }
    // When the standard name is the file just written, a second write is skipped; when nothing was
    // written, gravado is empty and GravarXML runs.
    if (Nota.CalcularNomeArquivoCompleto() != gravado)
        Nota.GravarXML();
}

RegistroDeProtocolos::RegistroDeProtocolos(TQvxNFe& Componente, TNotasFiscais& Notas, std::string VersaoServico)
    : FComponente(Componente), FNotas(Notas), FVersaoServico(std::move(VersaoServico))
{
}

// The key is reduced to its digits before the comparison, so a prefix or punctuation does no harm.
// The pointer refers to the batch's own element and is not the caller's to free.
NotaFiscal* RegistroDeProtocolos::DocumentoDaChave(const std::string& chave) const
{
    const std::string digitos = OnlyNumber(chave);
    for (int i = 0; i < FNotas.Count(); ++i)
        if (FNotas[i].NumID() == digitos)
            return &FNotas[i];
    return nullptr;
}

ProtocoloRecebido RegistroDeProtocolos::ConferirDuplicidade(const ProtocoloRecebido& Protocolo,
                                                            NotaFiscal& Nota) const
{
    if (!NumeroOcupado(Protocolo.cStat))
        return Protocolo;
    // The query runs inside the sending call: the component's status is put back after it.
    const TStatusQvxNFe status = FComponente.Status();
    // A local query object, tied to no batch, leaves the result held by the component's own
    // Consulta service untouched.
    TNFeConsulta consulta(FComponente, nullptr);
    bool autorizada = false;
    try {
        consulta.SetNFeChave(Nota.NumID());
        consulta.Executar();
        // read whole: a cancelled document still carries its protocol of 100 and is never
        // taken as this send's authorisation; a denial is its protocol
        const SituacaoDaChave situacao = LeSituacaoDaChave(LeituraDaConsulta(consulta));
        autorizada = situacao == SituacaoDaChave::Autorizada || situacao == SituacaoDaChave::Denegada;
    } catch (const std::exception&) {
        autorizada = false;  // unanswered: the rejection stands
    }
    // Placed after the catch so that the status is put back whether the query was answered or
    // failed.
    FComponente.SetStatus(status);
    // An empty digest proves nothing, so without a signature value the received rejection is
    // returned as it came.
    const std::string& digest = Nota.NFe().signature.DigestValue;
    if (!autorizada || digest.empty() || !SameTextAscii(consulta.protNFe.digVal, digest))
        return Protocolo;

    ProtocoloRecebido autorizado;
    const TProcNFe& p = consulta.protNFe;
    autorizado.tpAmb = p.tpAmb;
    autorizado.verAplic = p.verAplic;
    autorizado.chNFe = p.chNFe;
    autorizado.dhRecbto = p.dhRecbto;
    autorizado.dhRecbtoFuso = p.dhRecbtoFuso;
    autorizado.nProt = p.nProt;
    autorizado.digVal = p.digVal;
    autorizado.cStat = p.cStat;
    autorizado.xMotivo = p.xMotivo;
    autorizado.XML = consulta.XMLprotNFe;
    return autorizado;
}

void RegistroDeProtocolos::Registrar(const ProtocoloRecebido& Protocolo, NotaFiscal& Nota)
{
    const std::string& digestAssinado = Nota.NFe().signature.DigestValue;
    // The comparison needs the option switched on and a digest in the protocol; a rejection that
    // carries none goes on to be recorded.
    if (FComponente.Configuracoes().Geral().ValidarDigest && !Protocolo.digVal.empty() &&
        Protocolo.digVal != digestAssinado) {
        // Noted instead of thrown, so that the remaining protocols of the batch can still be
        // recorded.
        FFalhas.push_back("DigestValue do documento " + Nota.NumID() + " não confere.");
        return;
    }
    // The fields are copied for rejections too, which leaves cStat and xMotivo readable on the
    // document.
    TProcNFe& proc = Nota.NFe().procNFe;
    proc.tpAmb = Protocolo.tpAmb;
    proc.verAplic = Protocolo.verAplic;
    proc.chNFe = Protocolo.chNFe;
    proc.dhRecbto = Protocolo.dhRecbto;
    proc.dhRecbtoFuso = Protocolo.dhRecbtoFuso;
    proc.nProt = Protocolo.nProt;
    proc.digVal = Protocolo.digVal;
    proc.cStat = Protocolo.cStat;
    proc.xMotivo = Protocolo.xMotivo;
    if (!TQvxNFe::CstatProcessado(Protocolo.cStat))
        return;
    // Built from the signed text and not from XMLOriginal, which this very call replaces.
    MontarProcNFe(FComponente, Nota, Nota.XMLAssinado(), Protocolo.XML, FVersaoServico);
    // Only the pointer is kept, so the batch must not lose documents between here and Concluir.
    FProcessadas.push_back(&Nota);
}

void RegistroDeProtocolos::Concluir()
{
    // With saving switched off no file is written, yet digest failures collected earlier are still
    // raised below.
    if (FComponente.Configuracoes().Arquivos().Salvar)
        for (NotaFiscal* nota : FProcessadas) {
            // One try per document: a failed write is added to the list and the next document
            // still gets its file.
            try {
                GravarDocumentoProcessado(FComponente, *nota);
            } catch (const std::exception& e) {
                FFalhas.push_back(e.what());
            }
        }
    if (FFalhas.empty())
        return;
    std::string texto;
    for (const std::string& falha : FFalhas)
        texto += (texto.empty() ? "" : "\r\n") + falha;
    throw EQvxNFeException(texto);
}

}  // namespace qvx
