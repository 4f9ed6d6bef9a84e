// Writing the tree as the INI form, section by section; the reader takes them in this order.
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_nfe_exception.h"
#include "fiscal/nfe/ini/ini_texto.h"
#include "fiscal/nfe/ini/nfe_ini.h"
#include "fiscal/nfe/ini/tabelas_item_ini.h"
#include "fiscal/nfe/ini/tabelas_nfe_ini.h"

namespace qvx {
namespace {

// Blanks alone count as no text, so a reference part holding spaces does not decide the entry's
// kind.
bool temTexto(const std::string& texto) { return !Trim(texto).empty(); }

// Builds one INI document from one tree. The tree is held by reference and must outlive the
// writer. The groups' conditions follow what the reader looks for in a section, so a change to one
// side has to be checked against the other.
class EscritorNFeIni {
public:
    // The document's own version is the one context value set for writing, for the rows'
    // conditions; the setting defaults serve the reader and the position stays 0.
    explicit EscritorNFeIni(const TNFe& nfe) : nfe_(nfe) { contexto_.versaoDocumento = nfe.infNFe.GetVersao(); }

    std::string Gerar()
    {
        // These two keys are written without a table, so their value forms are applied here by
        // hand.
        ini_.Escrever("infNFe", "ID", CodificarEscapesIni(nfe_.infNFe.ID));
        ini_.Escrever("infNFe", "Versao", TextoDoReal(nfe_.infNFe.GetVersao()));
        escrever("Identificacao", kChavesIdentificacao, nfe_);
        escreverReferencias();
        escrever("Emitente", kChavesEmitente, nfe_);
        // An optional group is left out when its identifying field is empty. The reader likewise
        // skips this section when its CNPJ is not given.
        if (!nfe_.Avulsa.CNPJ.empty())
            escrever("Avulsa", kChavesAvulsa, nfe_);
        escrever("Destinatario", kChavesDestinatario, nfe_);
        if (!nfe_.Retirada.CNPJCPF.empty())
            escrever<TLocal>("Retirada", kChavesLocal, nfe_.Retirada);
        if (!nfe_.Entrega.CNPJCPF.empty())
            escrever<TLocal>("Entrega", kChavesLocal, nfe_.Entrega);
        // The limit is checked before the first item is written; sections are numbered from 1
        // while the list is indexed from 0.
        exigirPosicoes(nfe_.Det.Count(), "Produto");
        for (int i = 0; i < nfe_.Det.Count(); ++i)
            escreverItem(nfe_.Det[i], i + 1);
        escrever("Total", kChavesTotal, nfe_);
        escrever("ISSQNtot", kChavesISSQNtot, nfe_);
        escrever("retTrib", kChavesretTrib, nfe_);
        escrever("Transportador", kChavesTransportador, nfe_);
        escreverTransporte();
        escrever("Fatura", kChavesFatura, nfe_);
        escreverLista<TDupCollectionItem>(nfe_.Cobr.Dup, "Duplicata", kChavesDuplicata);
        escreverPagamentos();
        escrever("DadosAdicionais", kChavesDadosAdicionais, nfe_);
        escreverLista<TObservacao>(nfe_.InfAdic.obsCont, "InfAdic", kChavesObservacao);
        escreverLista<TObservacao>(nfe_.InfAdic.obsFisco, "ObsFisco", kChavesObservacao);
        escreverLista<TprocRefCollectionItem>(nfe_.InfAdic.procRef, "procRef", kChavesprocRef);
        // Either state is enough, because a document may fill just one of the two; the reader
        // accepts either as well.
        if (!nfe_.exporta.UFembarq.empty() || !nfe_.exporta.UFSaidaPais.empty())
            escrever("Exporta", kChavesExporta, nfe_);
        if (!nfe_.compra.xNEmp.empty())
            escrever("Compra", kChavesCompra, nfe_);
        escrever("cana", kChavescana, nfe_);
        escreverLista<TForDiaCollectionItem>(nfe_.cana.fordia, "forDia", kChavesforDia);
        escreverLista<TDeducCollectionItem>(nfe_.cana.deduc, "deduc", kChavesdeduc);
        escrever("procNFe", kChavesprocNFe, nfe_);
        return ini_.Texto();
    }

private:
    template <class T>
    void escrever(const std::string& secao, TabelaIni<T> tabela, const T& objeto)
    {
        EscreverChavesIni(ini_, secao, tabela, objeto, contexto_);
    }

    // A position has three digits: a longer list is refused rather than misnumbered.
    static void exigirPosicoes(int quantidade, std::string_view lista)
    {
        // A list of exactly 999 entries passes; 1000 raises.
        if (quantidade > kMaiorPosicaoIni)
            throw EQvxNFeException("A lista " + std::string(lista) + " tem " + std::to_string(quantidade) +
                                   " itens; o INI comporta no máximo 999.");
    }

    // One section per entry, numbered after the parent's positions.
    template <class T, class Lista>
    void escreverLista(const Lista& lista, std::string_view base, TabelaIni<T> tabela, int n = 0, int m = 0)
    {
        exigirPosicoes(lista.Count(), base);
        // Entries are not filtered here: each one gets its section, even when its fields are
        // empty. Lists that stop at or skip an entry are written by their own loops.
        for (int i = 0; i < lista.Count(); ++i) {
            const int posicao = i + 1;
            // The parents' positions come before the entry's: "Duplicata001" without parents,
            // "Medicamento001003" for the third entry of item 1, "LADI001001002" for the second
            // addition of declaration 1 of item 1. A call that gives m must give n too.
            const std::string secao = m > 0 ? SecaoNumerada(base, n, m, posicao)
                                      : n > 0 ? SecaoNumerada(base, n, posicao)
                                              : SecaoNumerada(base, posicao);
            escrever<T>(secao, tabela, lista[i]);
        }
    }

    // The kind of a reference is its first part filled in this order.
    void escreverReferencias()
    {
        const auto& referencias = nfe_.Ide.NFref;
        exigirPosicoes(referencias.Count(), "NFRef");
        for (int i = 0; i < referencias.Count(); ++i) {
            const TNFrefCollectionItem& r = referencias[i];
            // These flags match kTiposNFRef by index: flag 0 chooses the table of row 0, and so
            // on. Changing the order or the number of rows there requires the same change here.
            const bool partes[] = {temTexto(r.refNFe), temTexto(r.RefNF.CNPJ), temTexto(r.RefNFP.CNPJCPF),
                                   temTexto(r.refCTe), temTexto(r.RefECF.nCOO)};
            for (std::size_t tipo = 0; tipo < kTiposNFRef.size(); ++tipo)
                if (partes[tipo]) {
                    // One kind is written per entry: when both refNFe and refCTe are filled, flag
                    // 0 wins and the other part is not written. "Tipo" is set explicitly, so the
                    // reader need not infer the kind from the keys.
                    const std::string secao = SecaoNumerada("NFRef", i + 1);
                    ini_.Escrever(secao, "Tipo", std::string(kTiposNFRef[tipo].tipo));
                    escrever(secao, kTiposNFRef[tipo].chaves, r);
                    break;
                }
        }
    }

    void escreverItem(const TDetCollectionItem& item, int n)
    {
        const TProd& prod = item.Prod;
        // Without m this names a section of the item itself ("Produto001"); with m, an entry of
        // one of its lists ("DI001002").
        const auto doItem = [n](std::string_view base, int m = 0) { return SecaoNumerada(base, n, m); };
        escrever(doItem("Produto"), kChavesProduto, item);

        // These lists end at the first entry without its number.
        exigirPosicoes(prod.NVE.Count(), "NVE");
        // The loop stops instead of skipping, so the numbers have no gap; the reader ends a list
        // at the first section that lacks its key. With entries 1 and 3 filled and 2 empty, just
        // entry 1 is written.
        for (int m = 1; m <= prod.NVE.Count() && !prod.NVE[m - 1].NVE.empty(); ++m)
            escrever(doItem("NVE", m), kChavesNVE, prod.NVE[m - 1]);
        exigirPosicoes(prod.rastro.Count(), "Rastro");
        for (int m = 1; m <= prod.rastro.Count() && !prod.rastro[m - 1].nLote.empty(); ++m)
            escrever(doItem("Rastro", m), kChavesRastro, prod.rastro[m - 1]);
        exigirPosicoes(prod.DI.Count(), "DI");
        for (int m = 1; m <= prod.DI.Count() && !prod.DI[m - 1].nDi.empty(); ++m) {
            // The additions are nested in the same turn because their names carry both positions:
            // the first addition of the second declaration of item 1 is "LADI001002001".
            escrever(doItem("DI", m), kChavesDI, prod.DI[m - 1]);
            escreverLista<TAdiCollectionItem>(prod.DI[m - 1].adi, "LADI", kChavesLADI, n, m);
        }
        // An export entry without its drawback number is left out with its position.
        exigirPosicoes(prod.detExport.Count(), "detExport");
        for (int m = 1; m <= prod.detExport.Count(); ++m)
            if (!prod.detExport[m - 1].nDraw.empty())
                escrever(doItem("detExport", m), kChavesdetExport, prod.detExport[m - 1]);

        // A zero percentage means no returned tax. The table works on the whole item, not on the
        // product.
        if (item.pDevol > Amount())
            escrever(doItem("impostoDevol"), kChavesimpostoDevol, item);
        if (!prod.veicProd.chassi.empty())
            escrever(doItem("Veiculo"), kChavesVeiculo, prod.veicProd);
        escreverLista<TmedCollectionItem>(prod.med, "Medicamento", kChavesMedicamento, n);
        escreverLista<TarmaCollectionItem>(prod.arma, "Arma", kChavesArma, n);
        escreverCombustivel(prod.comb, n);
        escreverImpostos(item.Imposto, n);
    }

    void escreverCombustivel(const TComb& comb, int n)
    {
        // The ANP code stands for the whole group: without a positive one the related sections
        // below are left out too, and the reader ignores them in that case.
        if (comb.cProdANP <= 0)
            return;
        escrever(SecaoNumerada("Combustivel", n), kChavesCombustivel, comb);
        escrever(SecaoNumerada("CIDE", n), kChavesCIDE, comb.CIDE);
        escrever(SecaoNumerada("encerrante", n), kChavesencerrante, comb.encerrante);
        escrever(SecaoNumerada("ICMSComb", n), kChavesICMSComb, comb.ICMS);
        // The two interstate and consumption groups depend on their own base being positive,
        // unlike the three sections before them, which go with any fuel.
        if (comb.ICMSInter.vBCICMSSTDest > Amount())
            escrever(SecaoNumerada("ICMSInter", n), kChavesICMSInter, comb.ICMSInter);
        if (comb.ICMSCons.vBCICMSSTCons > Amount())
            escrever(SecaoNumerada("ICMSCons", n), kChavesICMSCons, comb.ICMSCons);
    }

    void escreverImpostos(const TImposto& imposto, int n)
    {
        const auto doItem = [n](std::string_view base) { return SecaoNumerada(base, n); };
        const Amount zero;
        escrever(doItem("ICMS"), kChavesICMS, imposto.ICMS);
        escrever(doItem("ICMSUFDEST"), kChavesICMSUFDest, imposto.ICMSUFDest);
        const TIPI& ipi = imposto.IPI;
        // One positive amount is enough. With all of them zero the section is still written when
        // cEnq is "999".
        if (ipi.vBC > zero || ipi.qUnid > zero || ipi.vIPI > zero || ipi.cEnq == "999")
            escrever(doItem("IPI"), kChavesIPI, ipi);
        if (imposto.II.vBc > zero)
            escrever(doItem("II"), kChavesII, imposto.II);
        escrever(doItem("PIS"), kChavesPIS, imposto.PIS);
        if (imposto.PISST.vBc > zero)
            escrever(doItem("PISST"), kChavesPISST, imposto.PISST);
        escrever(doItem("COFINS"), kChavesCOFINS, imposto.COFINS);
        if (imposto.COFINSST.vBC > zero)
            escrever(doItem("COFINSST"), kChavesCOFINSST, imposto.COFINSST);
        if (imposto.ISSQN.vBC > zero)
            escrever(doItem("ISSQN"), kChavesISSQN, imposto.ISSQN);
    }

    void escreverTransporte()
    {
        const TTransp& transp = nfe_.Transp;
        escreverLista<TVeiculo>(transp.Reboque, "Reboque", kChavesReboque);
        exigirPosicoes(transp.Vol.Count(), "Volume");
        // The volume's number is needed again for its seals: seal 2 of volume 1 goes to
        // "Lacre001002".
        for (int n = 1; n <= transp.Vol.Count(); ++n) {
            escrever(SecaoNumerada("Volume", n), kChavesVolume, transp.Vol[n - 1]);
            escreverLista<TLacresCollectionItem>(transp.Vol[n - 1].Lacres, "Lacre", kChavesLacre, n);
        }
    }

    // The change belongs to the whole list and goes with its last entry.
    void escreverPagamentos()
    {
        escreverLista<TpagCollectionItem>(nfe_.pag, "pag", kChavespag);
        // Must go to the last section: the reader sets the change anew from each payment section,
        // taking zero where the key is missing, so a value in an earlier one would be lost. With
        // three payments it is written in "pag003". Without payments no section exists to hold it
        // and it is not written.
        if (nfe_.pag.Count() > 0)
            ini_.Escrever(SecaoNumerada("pag", nfe_.pag.Count()), "vTroco", TextoDoValor(nfe_.pag.vTroco));
    }

    const TNFe& nfe_;
    ContextoIni contexto_;
    DocumentoIni ini_;
};

}  // namespace

// A new writer per call, so no section of an earlier document remains. The temporary lasts to the
// end of the expression, and the text is returned by value.
std::string GerarIniNFe(const TNFe& nfe) { return EscritorNFeIni(nfe).Gerar(); }

}  // namespace qvx
