#pragma once
// One event registered against an authorised NF-e or NFC-e (correction letter, cancellation,
// EPEC, recipient's manifestation, ...) with its detail, and the authority's result for one
// registered event.

#include <stdexcept>
#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/tipo_evento.h"
#include "fiscal/nfe/model/lista_propria.h"

namespace qvx {

class EventoException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recipient of an EPEC.
class TDestinatario {
public:
    std::string UF;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string IE;
};

class TitemPedidoCollectionItem {
public:
    int numItem = 0;
    Amount qtdeItem;
};
using TitemPedidoCollection = TListaPropria<TitemPedidoCollectionItem>;

class TDetEvento {
public:
    // The conditions of use every correction letter carries unless another text is given.
    static const std::string kCondUsoPadrao;

    TDetEvento() : FxCondUso(kCondUsoPadrao) {}

    std::string versao;
    std::string descEvento;
    std::string xCorrecao;
    std::string nProt;
    std::string xJust;
    int cOrgaoAutor = 0;
    TpcnTipoAutor tpAutor = taEmpresaEmitente;
    std::string verAplic;
    std::string chNFeRef;
    TDateTime dhEmi;
    TpcnTipoNFe tpNF = tnEntrada;
    std::string IE;
    TDestinatario dest;
    Amount vNF;
    Amount vICMS;
    Amount vST;
    TitemPedidoCollection itemPedido;
    std::string idPedidoCancelado;

    const std::string& xCondUso() const { return FxCondUso; }
    // The empty text stores the standard conditions instead.
    void SetxCondUso(const std::string& valor) { FxCondUso = valor.empty() ? kCondUsoPadrao : valor; }

private:
    std::string FxCondUso;
};

class TInfEvento {
public:
    std::string id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string CNPJ;
    std::string chNFe;
    TDateTime dhEvento;
    std::string dhEventoFuso;  // the offset the event stated ("-02:00"); empty: the state's rules
    TpcnTpEvento tpEvento = teNaoMapeado;
    int nSeqEvento = 0;
    std::string versaoEvento;  // as written ("1.00"); empty: the batch's version
    TDetEvento detEvento;

    // The receiving body; when none was set, the state code at the head of the key (0 when
    // those two characters are no digits).
    int cOrgao() const;
    void SetcOrgao(int valor) { FcOrgao = valor; }

    // The text written in descEvento; empty for a type without one.
    std::string DescEvento() const;
    // The six-digit code of the type.
    std::string TipoEvento() const;
    // A display text of a type, "Não Definido" for the unknown ones.
    static std::string DescricaoTipoEvento(TpcnTpEvento tipo);

private:
    int FcOrgao = 0;
};

class TRetchNFePendCollectionItem {
public:
    std::string ChavePend;
};
using TRetchNFePendCollection = TListaPropria<TRetchNFePendCollectionItem>;

// What the authority answered for one event.
class TRetInfEvento {
public:
    std::string Id;
    TpcnTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    TpcnTpEvento tpEvento = teNaoMapeado;
    std::string tpEventoLido;  // the code as the reply wrote it, one outside the list included
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    TDateTime dhRegEvento;
    std::string nProt;
    TRetchNFePendCollection chNFePend;
    std::string XML;          // the infEvento element as read, or the processed event
    std::string NomeArquivo;  // full path of the saved processed event
};

}  // namespace qvx
