#pragma once
// The distribution messages: the request distDFeInt (one NSU, one access key, or the
// documents after the last NSU received, in that priority) and the reply retDistDFeInt with
// its docZip entries, each a gzip-compressed document in Base64 that the reader unpacks and
// summarises. The reader is written for any document type: its tag names are made from the
// type text given at construction ("NFe").

#include <cstddef>
#include <cstdint>
#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/lista_propria.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/ssl/schema_dfe.h"
#include "fiscal/core/tipo_evento.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {

class TDistDFeInt {
public:
    // `NameSpace` is attribute text put in distDFeInt; `tagGrupoMsg`, when given, encloses it;
    // `tagconsChDFe` and `tagchDFe` name the key group and its element.
    TDistDFeInt(std::string Versao, std::string NameSpace, std::string tagGrupoMsg, std::string tagconsChDFe,
                std::string tagchDFe, bool GerarcUFAutor);

    TpcnTipoAmbiente tpAmb = taHomologacao;
    int cUFAutor = 0;
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string Chave;
    TGerador Gerador;

    // NSUs go with fifteen digits (0 for a text that is not a number). True when the writer
    // raised no alert.
    bool GerarXML();
    // "yyyymmddhhnnss-con-dist-dfe.xml" of the framework's clock.
    static std::string ObterNomeArquivo();

private:
    std::string FVersao;
    std::string FNameSpace;
    std::string FtagGrupoMsg;
    std::string FtagconsChDFe;
    std::string FtagchDFe;
    bool FGerarcUFAutor;
};

// The summary, or the main fields, of a distributed document.
class TresDFe {
public:
    std::string chDFe;
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    TDateTime dhEmi;
    TpcnTipoNFe tpNF = tnEntrada;
    Amount vNF;
    std::string digVal;
    TDateTime dhRecbto;
    std::string nProt;
    TSituacaoDFe cSitDFe = snAutorizado;
};

class TresEvento {
public:
    int cOrgao = 0;
    std::string CNPJCPF;
    std::string chDFe;
    TDateTime dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string tpEventoLido;  // the code as the reply wrote it, one outside the list included
    std::int8_t nSeqEvento = 0;
    std::string xEvento;
    TDateTime dhRecbto;
    std::string nProt;
};

class TDetEventoCTe {
public:
    std::string chCTe;
    TpcteModal modal = mdRodoviario;
    TDateTime dhEmi;
    std::string nProt;
    TDateTime dhRecbto;
};

class TDetEventoEmit {
public:
    std::string CNPJ;
    std::string IE;
    std::string xNome;
};

// One item of an export-registration event.
class TitensAverbadosCollectionItem {
public:
    TDateTime dhEmbarque;
    TDateTime dhAverbacao;
    std::string nDue;
    int nItem = 0;
    int nItemDue = 0;
    int qItem = 0;
    int motAlteracao = 0;
};
using TitensAverbadosCollection = TListaPropria<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento {
public:
    std::string versao;
    std::string descEvento;
    std::string nProt;
    std::string xJust;
    std::string xCorrecao;
    int tpAutor = 0;
    std::string verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emit;
    TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento {
public:
    std::string Id;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chDFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string tpEventoLido;  // the code as the reply wrote it, one outside the list included
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    std::string nProt;
};

class TprocEvento {
public:
    std::string Id;
    int cOrgao = 0;
    std::string tpAmb;
    std::string CNPJ;
    std::string chDFe;
    TDateTime dhEvento;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string tpEventoLido;  // the code as the document wrote it, one outside the list included
    int nSeqEvento = 0;
    std::string verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

// One distributed document.
class TdocZipCollectionItem {
public:
    std::string NSU;
    TSchemaDFe schema = schresNFe;
    std::string InfZip;  // the Base64 text as received
    std::string XML;     // the unpacked document with an XML declaration; empty for other kinds
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
};
using TdocZipCollection = TListaPropria<TdocZipCollectionItem>;

class TRetDistDFeInt {
public:
    // Far above the 500 KB batch of the authority: a larger entry is refused, not inflated.
    static constexpr std::size_t kLimiteDocumento = 10 * 1024 * 1024;

    explicit TRetDistDFeInt(std::string tpDFe);

    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    TDateTime dhResp;
    std::string ultNSU;
    std::string maxNSU;
    std::string XML;  // the whole reply
    const std::string& tpDFe() const { return FtpDFe; }
    TdocZipCollection docZip;

    // False when the reply group is missing. An entry that cannot be unpacked (Base64, gzip,
    // above kLimiteDocumento) or of an unknown schema raises EQvxDFeException.
    bool LerXml();
    bool LerXMLFromFile(const std::string& CaminhoArquivo);

private:
    void lerDocumento(TdocZipCollectionItem& item);
    void lerResumoDocumento(TLeitor& documento, TdocZipCollectionItem& item) const;
    void lerResumoEvento(TLeitor& documento, TdocZipCollectionItem& item) const;
    void lerDocumentoProcessado(TLeitor& documento, TdocZipCollectionItem& item) const;
    void lerEventoProcessado(TLeitor& documento, TdocZipCollectionItem& item) const;

    std::string FtpDFe;
};

}  // namespace qvx
