#pragma once
// The documents of the NF-e component: each item couples a document tree with its writer
// and reader and keeps the generated, signed and processed XML, the writer's alerts, the
// validation errors and its file name. The collection loads documents from files, streams
// and texts (several in one text), and generates, signs, validates, verifies, saves, prints
// and mails them.
//
// Bad input loses nothing: a text the reader refuses leaves the item as it was and adds no
// item; a document that fails signing or validation writes no file.

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/core/ssl/dfe_ssl_xmlsign_class.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/nfe/xml/nfe_w.h"

namespace qvx {

class TQvxComponent;
class TQvxNFe;
class TConfiguracoesNFe;
class TNotasFiscais;

class NotaFiscal {
public:
    // A new document with the component's defaults: model, layout version, environment,
    // emission form, printing form of the linked printout, "QvxNFe" as application.
    explicit NotaFiscal(TNotasFiscais& Collection);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() { return *FNFe; }
    const TNFe& NFe() const { return *FNFe; }
    TNFeW& NFeW() { return *FNFeW; }
    TNFeR& NFeR() { return *FNFeR; }
    TConfiguracoesNFe& Configuracoes();

    // The tree and the texts of `Source`.
    void Assign(const NotaFiscal& Source);

    // The XML texts, kept with the UTF-8 declaration. Setting XMLOriginal also sets
    // XMLAssinado when the text carries a signature, and empties it otherwise.
    const std::string& XMLOriginal() const { return FXMLOriginal; }
    void SetXMLOriginal(const std::string& AValue);
    // Signs first when there is no signed text yet.
    const std::string& XMLAssinado();
    void SetXMLAssinado(const std::string& AValue)
    {
        FXMLAssinado = AValue;
        FLidoDoTexto = false;
    }
    // Loads the text (LerXML).
    void SetXML(const std::string& AValue) { LerXML(AValue); }

    const std::string& Alertas() const { return FAlertas; }
    const std::string& ErroValidacao() const { return FErroValidacao; }
    const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
    std::string ErroRegrasdeNegocios;
    std::string NomeArq;

    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;
    int cStat() const;
    std::string Msg() const;
    // The 44-digit access key: the digits of infNFe.ID.
    std::string NumID() const;

    // Writes the tree; XMLOriginal and Alertas follow, and NomeArq follows a changed key.
    std::string GerarXML();
    // The same writing with the TXT form on (without passing the time-zone and technical
    // responsible settings); XMLOriginal still takes the XML. Returns the TXT text, empty for a
    // version without a TXT layout. A value the TXT cannot hold (one with "|") raises
    // EQvxDFeException naming its field.
    std::string GerarTXT();
    // Checks the certificate against the issuer, writes, signs, fills the NFC-e QR code and
    // saves the signed text when the settings ask for it.
    void Assinar();
    // Against the published schema of the document's version; EQvxNFeException when invalid.
    void Validar();
    // Verifies the signature of the NFe: of the one parsed from the text read, while its texts
    // are still those (PartesLidas), else of the NFe element cut out of the signed text. A text
    // read from outside (LerXMLDeFora) is verified in the fiscal profile only, and the infNFe
    // read must be the very bytes the signature covered.
    bool VerificarAssinatura();
    // What the last successful verification of a text from outside covered; null otherwise.
    const TConteudoAssinado* ConteudoAssinado() const;
    // The parts of the text LerXML read, while the document's texts are still that text;
    // null otherwise.
    const PartesNFe* PartesLidas() const;
    // Reads the text into the tree; a text the reader refuses raises EQvxNFeException and
    // leaves tree and texts as they were.
    bool LerXML(const std::string& AXML);
    // LerXML for a text from outside, with the stricter rules of TOrigemNFe::DeFora.
    bool LerXMLDeFora(const std::string& AXML);
    bool GravarXML(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {});
    // The INI form (its text, or the name of a file holding it) read into a copy of the tree,
    // which then replaces the tree and is written as XML. Every failure raises
    // EQvxNFeException and leaves the document as it was. In ini/notas_fiscais_ini.cpp.
    bool LerArqIni(const std::string& AIniString);
    // The INI form of the document, which must carry a valid access key in infNFe.ID.
    std::string GerarNFeIni();
    // The TXT form under the complete name (as GravarXML's, which NomeArq takes) with the
    // extension ".txt", as plain text.
    bool GravarTXT(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {});
    bool GravarStream(std::ostream& AStream);
    void Imprimir();
    void ImprimirPDF();
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                     bool EnviaPDF, const std::vector<std::string>& sCC = {},
                     const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {});

    std::string CalcularNomeArquivo() const;
    std::string CalcularPathArquivo();
    std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = {}, std::string PathArquivo = {});
    // Whether every part of the access key agrees with the tree.
    bool ValidarConcatChave() const;
    // The authority's rejection rules checked here; the result text (empty when none is
    // broken) is always kept in ErroRegrasdeNegocios.
    bool ValidarRegrasdeNegocios();

private:
    TQvxNFe& Componente() const;
    // The NFe element alone (with the declaration in front when the text has one).
    std::string SomenteNFe() const;
    void CopiarOpcoesParaEscritor(bool gerarTXT);
    void Gerar(bool gerarTXT);
    bool LerTexto(const std::string& AXML, TOrigemNFe origem);

    TNotasFiscais& FColecao;
    std::unique_ptr<TNFe> FNFe;
    std::unique_ptr<TNFeW> FNFeW;
    std::unique_ptr<TNFeR> FNFeR;
    std::string FXMLOriginal;
    std::string FXMLAssinado;
    std::string FAlertas;
    std::string FErroValidacao;
    std::string FErroValidacaoCompleto;
    bool FLidoDoTexto = false;  // XMLOriginal is the text LerXML read, and FNFeR holds its parts
    std::optional<TConteudoAssinado> FConteudoAssinado;
};

class TNotasFiscais {
public:
    // The owner must be the NF-e component: "AOwner deve ser do tipo TQvxNFe" otherwise.
    explicit TNotasFiscais(TQvxComponent* AOwner);
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;
    ~TNotasFiscais();

    TQvxNFe& QvxNFe() const { return *FQvxNFe; }
    TConfiguracoesNFe& Configuracoes() const;

    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    // An index outside 0 to Count() - 1 raises std::out_of_range.
    NotaFiscal& Items(int Index);
    NotaFiscal& operator[](int Index) { return Items(Index); }
    // Copies `Value` into the item at Index.
    void SetItem(int Index, const NotaFiscal& Value);
    int Count() const { return static_cast<int>(FItens.size()); }
    void Delete(int Index);
    void Clear() { FItens.clear(); }

    void GerarNFe();
    void Assinar();
    // The first invalid document raises and stops the loop.
    void Validar();
    // False with the reasons in `Erros` when a signature fails or nothing is loaded.
    bool VerificarAssinatura(std::string& Erros);
    // Every document, in order, none skipped: each keeps its own text and `Erros` gathers
    // the failing ones'.
    bool ValidarRegrasdeNegocios(std::string& Erros);

    // Every document through the linked printout; without one, "Componente DANFE não
    // associado.".
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirResumidoPDF();

    // Each document of the text (bare NFe, nfeProc or procNFe) becomes an item. True when
    // the collection holds an item. A text the reader refuses raises, adding no item.
    bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);
    bool LoadFromStream(std::istream& AStream, bool AGerarNFe = false);
    // As LoadFromString; the items added take the file's name in NomeArq. An unreadable file
    // raises naming it.
    bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
    // Every document under the name and folder of `APathNomeArquivo` (either may be empty);
    // stops at the first failure.
    bool GravarXML(const std::string& APathNomeArquivo = {});
    // A new document read from the INI form; True when the collection holds a document. An
    // import that fails removes the document it added and raises.
    bool LoadFromIni(const std::string& AIniString);
    // The INI form of the first document; empty for an empty collection.
    std::string GerarIni();
    // The TXT form of every document in one file: "NOTA FISCAL|" and the count first, no empty
    // line; Arquivos.PathSalvar + "NFe.TXT" when no name is given. False, and nothing written,
    // when the documents gave no line.
    bool GravarTXT(const std::string& APathNomeArquivo = {});

private:
    std::size_t posicao(int Index) const;

    TQvxNFe* FQvxNFe;
    std::vector<std::unique_ptr<NotaFiscal>> FItens;
};

}  // namespace qvx
