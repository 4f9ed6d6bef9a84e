#pragma once
// The key tables of one item's sections in the NF-e's INI form (product, its detail groups
// and its taxes). Each table is named after the section it fills.

#include "fiscal/nfe/ini/chave_ini.h"
#include "fiscal/nfe/model/det.h"

namespace qvx {

extern const TabelaIni<TDetCollectionItem> kChavesProduto;
extern const TabelaIni<TNVECollectionItem> kChavesNVE;
extern const TabelaIni<TRastroCollectionItem> kChavesRastro;
extern const TabelaIni<TDICollectionItem> kChavesDI;
extern const TabelaIni<TAdiCollectionItem> kChavesLADI;
extern const TabelaIni<TdetExportCollectionItem> kChavesdetExport;
extern const TabelaIni<TDetCollectionItem> kChavesimpostoDevol;
extern const TabelaIni<TveicProd> kChavesVeiculo;
extern const TabelaIni<TmedCollectionItem> kChavesMedicamento;
extern const TabelaIni<TarmaCollectionItem> kChavesArma;
extern const TabelaIni<TComb> kChavesCombustivel;
extern const TabelaIni<TCIDE> kChavesCIDE;
extern const TabelaIni<Tencerrante> kChavesencerrante;
extern const TabelaIni<TICMSComb> kChavesICMSComb;
extern const TabelaIni<TICMSInter> kChavesICMSInter;
extern const TabelaIni<TICMSCons> kChavesICMSCons;
extern const TabelaIni<TICMS> kChavesICMS;
extern const TabelaIni<TICMSUFDest> kChavesICMSUFDest;
// IPI, PIS and COFINS: the first row is the code that decides whether the rest is read.
extern const TabelaIni<TIPI> kChavesIPI;
extern const TabelaIni<TII> kChavesII;
extern const TabelaIni<TPIS> kChavesPIS;
extern const TabelaIni<TPISST> kChavesPISST;
extern const TabelaIni<TCOFINS> kChavesCOFINS;
extern const TabelaIni<TCOFINSST> kChavesCOFINSST;
// The first row is the base that decides whether the rest is read.
extern const TabelaIni<TISSQN> kChavesISSQN;

}  // namespace qvx
