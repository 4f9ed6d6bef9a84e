#pragma once
// The key tables of the document-level sections of the NF-e's INI form (the item's sections
// are in tabelas_item_ini.h). Each table is named after the section it fills.

#include "fiscal/nfe/ini/chave_ini.h"
#include "fiscal/nfe/model/nfe.h"

namespace qvx {

extern const TabelaIni<TNFe> kChavesIdentificacao;
extern const TabelaIni<TNFe> kChavesEmitente;
extern const TabelaIni<TNFe> kChavesAvulsa;
extern const TabelaIni<TNFe> kChavesDestinatario;
extern const TabelaIni<TLocal> kChavesLocal;  // [Retirada] and [Entrega]
extern const TabelaIni<TNFe> kChavesTotal;
extern const TabelaIni<TNFe> kChavesISSQNtot;
extern const TabelaIni<TNFe> kChavesretTrib;
extern const TabelaIni<TNFe> kChavesTransportador;
extern const TabelaIni<TVeiculo> kChavesReboque;
extern const TabelaIni<TVolCollectionItem> kChavesVolume;
extern const TabelaIni<TLacresCollectionItem> kChavesLacre;
extern const TabelaIni<TNFe> kChavesFatura;
extern const TabelaIni<TDupCollectionItem> kChavesDuplicata;
extern const TabelaIni<TpagCollectionItem> kChavespag;
extern const TabelaIni<TNFe> kChavesDadosAdicionais;
extern const TabelaIni<TObservacao> kChavesObservacao;  // [InfAdic] and [ObsFisco]
extern const TabelaIni<TprocRefCollectionItem> kChavesprocRef;
extern const TabelaIni<TNFe> kChavesExporta;
extern const TabelaIni<TNFe> kChavesCompra;
extern const TabelaIni<TNFe> kChavescana;
extern const TabelaIni<TForDiaCollectionItem> kChavesforDia;
extern const TabelaIni<TDeducCollectionItem> kChavesdeduc;
extern const TabelaIni<TNFe> kChavesinfRespTec;
extern const TabelaIni<TNFe> kChavesprocNFe;

// A referenced document's keys by its kind ("Tipo").
struct TipoReferenciaIni {
    std::string_view tipo;  // as written: "NFe", "NF", "NFP", "CTe", "ECF"
    TabelaIni<TNFrefCollectionItem> chaves;
};
extern const std::span<const TipoReferenciaIni> kTiposNFRef;

}  // namespace qvx
