// Reading the INI form into the tree, section by section in writing order.
#include <functional>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/ini/nfe_ini.h"
#include "fiscal/nfe/ini/tabelas_item_ini.h"
#include "fiscal/nfe/ini/tabelas_nfe_ini.h"

namespace qvx {
namespace {

// One reading pass over one document. The tree is filled in place and list entries are appended,
// so running it twice on the same tree doubles the lists. Outside lerPorCodigo the result of the
// table readers is not used: an unknown code does not stop the import, while a bad date or strict
// integer raises out of the pass.
class LeitorNFeIni {
public:
    LeitorNFeIni(const DocumentoIni& ini, TNFe& nfe, const ContextoIni& padroes)
        : ini_(ini), nfe_(nfe), contexto_(padroes)
    {
    }

    void Ler()
    {
        // The version goes first, and the sections follow in a fixed order, because a row's
        // default may be computed from what was read before it.
        lerVersao();
        LerChavesIni(secao("Identificacao", "ide"), kChavesIdentificacao, nfe_, contexto_);
        lerReferencias();
        LerChavesIni(secao("Emitente", "emit"), kChavesEmitente, nfe_, contexto_);
        // When the CNPJ is not given the group is left untouched; reading the table anyway would
        // overwrite fields with the rows' defaults.
        if (const SecaoLida avulsa(ini_, "Avulsa"); avulsa.Dada("CNPJ"))
            LerChavesIni(avulsa, kChavesAvulsa, nfe_, contexto_);
        LerChavesIni(secao("Destinatario", "dest"), kChavesDestinatario, nfe_, contexto_);
        lerLocal("Retirada", nfe_.Retirada);
        lerLocal("Entrega", nfe_.Entrega);
        lerAutorizados();
        lerItens();
        // No condition here: when the section is missing the rows still run and set their
        // defaults.
        LerChavesIni(SecaoLida(ini_, "Total"), kChavesTotal, nfe_, contexto_);
        LerChavesIni(SecaoLida(ini_, "ISSQNtot"), kChavesISSQNtot, nfe_, contexto_);
        LerChavesIni(SecaoLida(ini_, "retTrib"), kChavesretTrib, nfe_, contexto_);
        LerChavesIni(secao("Transportador", "transp"), kChavesTransportador, nfe_, contexto_);
        lerTransporte();
        lerCobranca();
        lerInformacoesAdicionais();
        lerExportacaoECompra();
        lerCana();
        // Tested by the section's existence, not by a key, so that a document without it gets no
        // defaults in this group.
        if (ini_.ExisteSecao("infRespTec"))
            LerChavesIni(SecaoLida(ini_, "infRespTec"), kChavesinfRespTec, nfe_, contexto_);
    }

private:
    using Condicao = std::function<bool(const SecaoLida&)>;

    SecaoLida secao(const std::string& preferido, const std::string& outro) const
    {
        // One name is chosen for the whole section and the two are not merged: with both
        // "Identificacao" and "ide" present, keys found just in "ide" are not read.
        return SecaoLida(ini_, SecaoExistente(ini_, preferido, outro));
    }

    // For each position from 1 while its section meets the condition.
    void porPosicao(const std::function<std::string(int)>& nome, const Condicao& continua,
                    const std::function<void(const SecaoLida&, int)>& ler) const
    {
        // The first section that fails the condition ends the list, so numbers must be
        // consecutive: with 001, 002 and 004 present, two entries are read. The limit is the
        // largest position a three-digit name can hold.
        for (int posicao = 1; posicao <= kMaiorPosicaoIni; ++posicao) {
            const SecaoLida secao(ini_, nome(posicao));
            if (!continua(secao))
                return;
            ler(secao, posicao);
        }
    }

    static Condicao dada(std::string_view chave)
    {
        // The view is captured, not copied into a string. That holds because the callers pass
        // literals; a key built at run time would dangle.
        return [chave](const SecaoLida& s) { return s.Dada(chave); };
    }
    static Condicao primeiraDada(std::string_view chave, std::string_view outra)
    {
        // The first key present decides alone: with "Numero=" empty and "nDup=5" in the same
        // section, the condition fails and the list ends.
        return [chave, outra](const SecaoLida& s) { return s.PrimeiraPresenteDada({chave, outra}); };
    }
    static std::function<std::string(int)> numerada(std::string_view base)
    {
        // Captures a view like the conditions above, so the base must be a literal as well.
        return [base](int n) { return SecaoNumerada(base, n); };
    }

    // An entry of a list: a new item filled by its table.
    template <class Lista, class T>
    void lerLista(Lista& lista, const std::function<std::string(int)>& nome, const Condicao& continua,
                  TabelaIni<T> tabela)
    {
        porPosicao(nome, continua, [&](const SecaoLida& s, int posicao) {
            // Set before the rows run, since a row's default may be computed from the entry's
            // position.
            contexto_.posicao = posicao;
            T& item = lista.New();
            LerChavesIni(s, tabela, item, contexto_);
        });
    }

    void lerVersao()
    {
        const SecaoLida s(ini_, "infNFe");
        // Falls back in two steps: a missing or unreadable version takes the settings' one, and
        // when that is no number either, 0.
        const double padrao = RealDoTexto(contexto_.versaoPadrao).value_or(0);
        const auto valor = s.Valor("versao");
        nfe_.infNFe.SetVersao(valor ? RealDoTexto(*valor).value_or(padrao) : padrao);
    }

    // The kind comes from "Tipo", else from the first reference key given.
    void lerReferencias()
    {
        // The order settles sections with several keys. "IE" must come before "CNPJ": a section
        // giving both is taken as NFP, and with the two exchanged it would become NF.
        static constexpr std::pair<std::string_view, std::string_view> kInferencia[] = {
            {"refNFe", "NFE"}, {"refCTe", "CTE"}, {"nECF", "ECF"}, {"IE", "NFP"}, {"CNPJ", "NF"}};
        const auto tipoDe = [](const SecaoLida& s) {
            // An explicit kind wins over the keys and is compared in upper case, so "nfe" and
            // "NFe" are the same.
            if (s.Dada("Tipo"))
                return UpperCaseAscii(*s.Valor("Tipo"));
            for (const auto& [chave, tipo] : kInferencia)
                if (s.Dada(chave))
                    return std::string(tipo);
            return std::string();
        };
        // The kind serves as the condition too: the list ends at the first section with neither
        // "Tipo" nor one of the inferring keys.
        porPosicao(
            numerada("NFRef"), [&](const SecaoLida& s) { return !tipoDe(s).empty(); },
            [&](const SecaoLida& s, int) {
                const std::string tipo = tipoDe(s);
                TNFrefCollectionItem& referencia = nfe_.Ide.NFref.New();
                // The table's names are put in upper case as well, to match. A kind found in no
                // row still leaves its new entry in the list, with no keys read into it.
                for (const auto& conhecido : kTiposNFRef)
                    if (UpperCaseAscii(conhecido.tipo) == tipo)
                        LerChavesIni(s, conhecido.chaves, referencia, contexto_);
            });
    }

    void lerLocal(const std::string& nome, TLocal& local)
    {
        const SecaoLida s(ini_, nome);
        // The first present of the three keys has to hold text; otherwise the place keeps what the
        // tree had.
        if (!s.PrimeiraPresente({"CNPJ", "CPF", "CNPJCPF"}).empty())
            LerChavesIni(s, kChavesLocal, local, contexto_);
    }

    void lerAutorizados()
    {
        // Punctuation is dropped, and the same digits are both the condition and the stored value.
        // A text without digits, such as the end mark "FIM", gives nothing and ends the list.
        const auto digitos = [](const SecaoLida& s) {
            return OnlyNumber(s.PrimeiraPresente({"CNPJ", "CPF", "CNPJCPF"}));
        };
        porPosicao(
            numerada("autXML"), [&](const SecaoLida& s) { return !digitos(s).empty(); },
            [&](const SecaoLida& s, int) { nfe_.autXML.New().CNPJCPF = digitos(s); });
    }

    void lerItens()
    {
        // The condition asks for presence, not for a value: an item whose code is empty is still
        // read, while a missing code or "FIM" ends the list. The name is chosen per item, so
        // "Produto001" may be followed by "det002".
        porPosicao(
            [&](int n) { return SecaoExistente(ini_, SecaoNumerada("Produto", n), SecaoNumerada("det", n)); },
            [](const SecaoLida& s) { return s.Presente("Codigo") || s.Presente("cProd"); },
            [&](const SecaoLida& s, int n) {
                TDetCollectionItem& item = nfe_.Det.New();
                // The item's number is its section's position, set before the rows run.
                item.Prod.nItem = n;
                // The nested lists read afterwards overwrite this position, so it has to be set
                // right before the product's own rows.
                contexto_.posicao = n;
                LerChavesIni(s, kChavesProduto, item, contexto_);
                lerDetalhesDoProduto(item, n);
                lerImpostos(item, n);
            });
    }

    void lerDetalhesDoProduto(TDetCollectionItem& item, int n)
    {
        TProd& prod = item.Prod;
        const auto doItem = [n](std::string_view base) {
            // Fixes the item and leaves the entry's position open: for item 1, doItem("DI") called
            // with 2 gives "DI001002". Both captures are by value, as the inner function outlives
            // the call that made it.
            return [base, n](int m) { return SecaoNumerada(base, n, m); };
        };
        lerLista(prod.NVE, doItem("NVE"), dada("NVE"), kChavesNVE);
        lerLista(prod.rastro, doItem("rastro"), dada("nLote"), kChavesRastro);
        // Written out instead of using lerLista because the declaration's position m is needed to
        // name its additions.
        porPosicao(doItem("DI"), primeiraDada("NumeroDI", "nDi"), [&](const SecaoLida& s, int m) {
            TDICollectionItem& di = prod.DI.New();
            LerChavesIni(s, kChavesDI, di, contexto_);
            lerLista(
                di.adi,
                [&](int k) {
                    // Tried for each addition by itself: "LADI001001002" when it exists, else
                    // "adi001001002".
                    return SecaoExistente(ini_, SecaoNumerada("LADI", n, m, k), SecaoNumerada("adi", n, m, k));
                },
                primeiraDada("NumeroAdicao", "nAdicao"), kChavesLADI);
        });
        // Either key keeps the list going, so an export entry known by just one of its numbers is
        // read.
        lerLista(prod.detExport, doItem("detExport"),
                 [](const SecaoLida& s) { return s.Dada("nRE") || s.Dada("nDraw"); }, kChavesdetExport);

        // The table fills the item rather than the product, as in the writer.
        if (const SecaoLida devolucao(ini_, SecaoNumerada("impostoDevol", n)); devolucao.Dada("pDevol"))
            LerChavesIni(devolucao, kChavesimpostoDevol, item, contexto_);
        if (const SecaoLida veiculo = secao(SecaoNumerada("Veiculo", n), SecaoNumerada("veicProd", n));
            veiculo.Dada("Chassi"))
            LerChavesIni(veiculo, kChavesVeiculo, prod.veicProd, contexto_);
        lerLista(
            prod.med,
            [&](int m) {
                return SecaoExistente(ini_, SecaoNumerada("Medicamento", n, m), SecaoNumerada("med", n, m));
            },
            dada("cProdANVISA"), kChavesMedicamento);
        lerLista(prod.arma, doItem("Arma"), dada("nSerie"), kChavesArma);
        lerCombustivel(prod.comb, n);
    }

    void lerCombustivel(TComb& comb, int n)
    {
        const SecaoLida s = secao(SecaoNumerada("Combustivel", n), SecaoNumerada("comb", n));
        // Without the ANP code nothing of the fuel is read, even when sections such as "CIDE001"
        // are present.
        if (!s.Dada("cProdANP"))
            return;
        LerChavesIni(s, kChavesCombustivel, comb, contexto_);
        // These three sections have no condition of their own: once the fuel is given, a missing
        // one still applies its rows' defaults.
        LerChavesIni(SecaoLida(ini_, SecaoNumerada("CIDE", n)), kChavesCIDE, comb.CIDE, contexto_);
        LerChavesIni(SecaoLida(ini_, SecaoNumerada("encerrante", n)), kChavesencerrante, comb.encerrante, contexto_);
        LerChavesIni(SecaoLida(ini_, SecaoNumerada("ICMSComb", n)), kChavesICMSComb, comb.ICMS, contexto_);
        // These two groups need their base to be given; otherwise they keep the tree's values
        // instead of taking defaults.
        if (const SecaoLida inter(ini_, SecaoNumerada("ICMSInter", n)); inter.Dada("vBCICMSSTDest"))
            LerChavesIni(inter, kChavesICMSInter, comb.ICMSInter, contexto_);
        if (const SecaoLida cons(ini_, SecaoNumerada("ICMSCons", n)); cons.Dada("vBCICMSSTCons"))
            LerChavesIni(cons, kChavesICMSCons, comb.ICMSCons, contexto_);
    }

    // The code first; the other keys only when the converter knows it.
    template <class T>
    void lerPorCodigo(const SecaoLida& s, TabelaIni<T> tabela, T& imposto)
    {
        // The table's first row must be the one that reads the code. Moving another row to the
        // front would break this test, because the result of that row would then decide whether
        // the tax is read.
        if (!s.Dada("CST") || !LerChaveIni(s, tabela.front(), imposto, contexto_))
            return;
        // The first row has already been read, so the rest starts at the second.
        LerChavesIni(s, tabela.subspan(1), imposto, contexto_);
    }

    // The substitution groups are read when "ValorBase" with "Quantidade", or else "vBC" with
    // "qBCProd", are not both missing: a missing pair joins into the end mark "FIM".
    static bool substituicaoInformada(const SecaoLida& s)
    {
        // A missing base gives "F" and a missing quantity "IM". With just ValorBase "10" the
        // result is "10IM", with just Quantidade "5" it is "F5", and both count as informed.
        const auto juntar = [&s](std::string_view base, std::string_view quantidade) {
            return s.Valor(base).value_or("F") + s.Valor(quantidade).value_or("IM");
        };
        std::string juntado = juntar("ValorBase", "Quantidade");
        if (juntado == "FIM")
            juntado = juntar("vBC", "qBCProd");
        // Two keys present but empty join into an empty text, which is not informed either. In
        // that case the second pair is not tried, since the first was not missing.
        return juntado != "FIM" && !juntado.empty();
    }

    void lerImpostos(TDetCollectionItem& item, int n)
    {
        TImposto& imposto = item.Imposto;
        const auto doItem = [&](std::string_view base) { return SecaoLida(ini_, SecaoNumerada(base, n)); };
        // The section may carry either code, so one of them is enough to read the group.
        if (const SecaoLida s = doItem("ICMS"); s.Dada("CST") || s.Dada("CSOSN"))
            LerChavesIni(s, kChavesICMS, imposto.ICMS, contexto_);
        if (const SecaoLida s = doItem("ICMSUFDest"); s.Dada("vBCUFDest"))
            LerChavesIni(s, kChavesICMSUFDest, imposto.ICMSUFDest, contexto_);
        lerPorCodigo(doItem("IPI"), kChavesIPI, imposto.IPI);
        // A base that is given opens the group even when it is zero, unlike ISSQN below.
        if (const SecaoLida s = doItem("II"); s.PrimeiraPresenteDada({"ValorBase", "vBC"}))
            LerChavesIni(s, kChavesII, imposto.II, contexto_);
        lerPorCodigo(doItem("PIS"), kChavesPIS, imposto.PIS);
        if (const SecaoLida s = doItem("PISST"); substituicaoInformada(s))
            LerChavesIni(s, kChavesPISST, imposto.PISST, contexto_);
        lerPorCodigo(doItem("COFINS"), kChavesCOFINS, imposto.COFINS);
        if (const SecaoLida s = doItem("COFINSST"); substituicaoInformada(s))
            LerChavesIni(s, kChavesCOFINSST, imposto.COFINSST, contexto_);
        // Here the base must also be above zero: "0,00" or a text that is no number leaves the
        // group untouched. The writer omits it under the same condition.
        if (const SecaoLida s = doItem("ISSQN"); s.PrimeiraPresenteDada({"ValorBase", "vBC"}) &&
                                                 ValorDoTexto(s.PrimeiraPresente({"ValorBase", "vBC"})) > Amount())
            LerChavesIni(s, kChavesISSQN, imposto.ISSQN, contexto_);
    }

    void lerTransporte()
    {
        TTransp& transp = nfe_.Transp;
        porPosicao(numerada("Reboque"), dada("placa"), [&](const SecaoLida& s, int) {
            TVeiculo& reboque = transp.Reboque.New();
            LerChavesIni(s, kChavesReboque, reboque, contexto_);
        });
        porPosicao(
            [&](int n) { return SecaoExistente(ini_, SecaoNumerada("Volume", n), SecaoNumerada("vol", n)); },
            primeiraDada("Quantidade", "qVol"), [&](const SecaoLida& s, int n) {
                // The reference is used until the seals are read; only the volume's own list grows
                // meanwhile, not the list of volumes.
                TVolCollectionItem& volume = transp.Vol.New();
                LerChavesIni(s, kChavesVolume, volume, contexto_);
                // The older name of the seals' sections is the preferred one.
                lerLista(
                    volume.Lacres,
                    [&](int m) {
                        // The volume's position n comes first and the seal's m second:
                        // "lacres001002", or "Lacre001002" as the writer names it, is seal 2 of
                        // volume 1.
                        return SecaoExistente(ini_, SecaoNumerada("lacres", n, m), SecaoNumerada("Lacre", n, m));
                    },
                    dada("nLacre"), kChavesLacre);
            });
    }

    void lerCobranca()
    {
        LerChavesIni(secao("Fatura", "fat"), kChavesFatura, nfe_, contexto_);
        lerLista(
            nfe_.Cobr.Dup,
            [&](int n) { return SecaoExistente(ini_, SecaoNumerada("Duplicata", n), SecaoNumerada("dup", n)); },
            primeiraDada("Numero", "nDup"), kChavesDuplicata);
        // The change is assigned in every turn, so a later payment section without "vTroco" sets
        // it back to zero: with 5 in pag001 and nothing in pag002, the result is 0.
        porPosicao(numerada("pag"), dada("tpag"), [&](const SecaoLida& s, int) {
            LerChavesIni(s, kChavespag, nfe_.pag.New(), contexto_);
            // The change belongs to the whole list: the last payment section decides.
            nfe_.pag.vTroco = ValorDoTexto(s.Valor("vTroco").value_or(""));
        });
    }

    void lerInformacoesAdicionais()
    {
        TInfAdic& infAdic = nfe_.InfAdic;
        LerChavesIni(secao("DadosAdicionais", "infAdic"), kChavesDadosAdicionais, nfe_, contexto_);
        // The writer uses the second name, "InfAdic001". When both exist for a position,
        // "obsCont001" is read. The number keeps it apart from the unnumbered "infAdic" section
        // read above.
        porPosicao(
            [&](int n) { return SecaoExistente(ini_, SecaoNumerada("obsCont", n), SecaoNumerada("InfAdic", n)); },
            primeiraDada("Campo", "xCampo"), [&](const SecaoLida& s, int) {
                TObservacao& observacao = infAdic.obsCont.New();
                LerChavesIni(s, kChavesObservacao, observacao, contexto_);
            });
        porPosicao(numerada("ObsFisco"), primeiraDada("Campo", "xCampo"), [&](const SecaoLida& s, int) {
            TObservacao& observacao = infAdic.obsFisco.New();
            LerChavesIni(s, kChavesObservacao, observacao, contexto_);
        });
        lerLista(infAdic.procRef, numerada("procRef"), dada("nProc"), kChavesprocRef);
    }

    void lerExportacaoECompra()
    {
        // Either state, as the writer decides: a layout 4.00 document names only UFSaidaPais
        // and writes UFembarq empty.
        if (const SecaoLida s(ini_, "Exporta"); s.Dada("UFembarq") || s.Dada("UFSaidaPais"))
            LerChavesIni(s, kChavesExporta, nfe_, contexto_);
        // Any one of the three keys opens the group; with none given the tree's values stay.
        if (const SecaoLida s(ini_, "Compra"); s.Dada("xNEmp") || s.Dada("xPed") || s.Dada("xCont"))
            LerChavesIni(s, kChavesCompra, nfe_, contexto_);
    }

    void lerCana()
    {
        // The main section is read without a condition; the two lists that follow end by their own
        // keys, "dia" and "xDed".
        LerChavesIni(SecaoLida(ini_, "cana"), kChavescana, nfe_, contexto_);
        lerLista(nfe_.cana.fordia, numerada("forDia"), dada("dia"), kChavesforDia);
        lerLista(nfe_.cana.deduc, numerada("deduc"), dada("xDed"), kChavesdeduc);
    }

    // Both references must outlive the reader, which holds here as it lives within a single call.
    const DocumentoIni& ini_;
    TNFe& nfe_;
    // A copy of the caller's settings, because reading changes the position in it.
    ContextoIni contexto_;
};

}  // namespace

void LerNFeIni(const DocumentoIni& ini, TNFe& nfe, const ContextoIni& padroes)
{
    // An exception passes straight through to the caller, and what was read up to then stays in
    // the tree.
    LeitorNFeIni(ini, nfe, padroes).Ler();
}

}  // namespace qvx
