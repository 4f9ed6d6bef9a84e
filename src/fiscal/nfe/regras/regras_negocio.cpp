/*
 * Runs the rule tables over one document and turns each broken rule into a line of text. A
 * Validacao is built per check and holds a Contexto, which the predicates in the tables read while
 * the walk over instalments, items and payments fills its sums and flags. A row that reads a sum
 * is therefore evaluated after the loop that builds it. The full check goes through executar; the
 * short check before sending goes through antesDoEnvio and fills no sums. The public functions put
 * the document's number in front of the collected text, and the collection overload repeats the
 * single check for each note.
 */
#include "fiscal/nfe/regras/regras_negocio.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "fiscal/nfe/regras/contexto_regras.h"
#include "fiscal/nfe/regras/tabelas_regras.h"

namespace qvx {

namespace regras {

// Cuts the decimal text instead of dividing, so the number's length does not matter: 3550308 gives
// "35" and then 35, while 7 gives 7. The municipality rules compare the result with a state's
// numeric code.
int primeirosDoisDigitos(int numero)
{
    const std::string texto = std::to_string(numero).substr(0, 2);
    char* fim = nullptr;
    const long valor = std::strtol(texto.c_str(), &fim, 10);
    return *fim == '\0' ? static_cast<int>(valor) : 0;
}

// The difference is signed: exactly 30 days is not more, and an `ate` before `de` gives false.
// Swapping the arguments tests the future instead of the past, as rule 504 does.
bool maisDe30Dias(TDateTime de, TDateTime ate) { return ate.ponto() - de.ponto() > std::chrono::days(30); }

bool informado(TDateTime dataHora) { return dataHora != DataHoraOrigem; }

}  // namespace regras

namespace {

using namespace regras;

constexpr std::string_view kQuebraLinha = "\r\n";

class Validacao {
public:
    // The initialisers follow the field order of Contexto. The previous due date starts at the
    // issue day, so the first instalment has a date to be compared with.
    Validacao(const TNFe& nfe, const ConfiguracaoRegrasNFe& configuracao)
        : c_{nfe, configuracao, TDateTime(RelogioDFe::agora().ponto() + std::chrono::minutes(5)),
             nfe.infNFe.GetVersao(), {}, false, false, false, DateOf(nfe.Ide.dEmi)}
    {
    }

    // Call it once per object, since sums and messages only accumulate. The totals come after the
    // items because they read the sums and flags that item() collects.
    std::string executar()
    {
        const TNFe& nfe = c_.nfe;
        avaliar(RegrasDocumento());
        avaliar(RegrasNFCe());
        avaliar(RegrasNFe());
        avaliar(RegrasNFe400());
        cobranca();
        for (int i = 0; i < nfe.autXML.Count(); ++i)
            avaliar(RegrasAutorizadosXML(), nfe.autXML[i]);
        for (int i = 0; i < nfe.Det.Count(); ++i)
            item(nfe.Det[i]);
        avaliar(RegrasTotais());
        pagamentos();
        return erros_;
    }

    // Only the rules every document is checked against before it is sent.
    std::string antesDoEnvio()
    {
        // No sums exist on this path, so rows of these two tables may read only the document, the
        // settings and the item.
        avaliar(RegrasLimiteNFCe());
        for (int i = 0; i < c_.nfe.Det.Count(); ++i)
            avaliarItem(RegrasOperacaoItem(), c_.nfe.Det[i]);
        return erros_;
    }

private:
    bool aplica(const Alcance& a) const
    {
        const TNFe& nfe = c_.nfe;
        if (a.modelo != 0 && a.modelo != nfe.Ide.modelo)
            return false;
        // The floor is inclusive and the ceiling exclusive: at version 4.0 a row with floor 4.0
        // applies and one with ceiling 4.0 does not.
        if (c_.versao < a.desdeVersao || (a.abaixoDaVersao != 0 && c_.versao >= a.abaixoDaVersao))
            return false;
        switch (a.finalidades) {
        case Finalidades::VendaOuComplemento:
            return nfe.Ide.finNFe == fnNormal || nfe.Ide.finNFe == fnComplementar;
        case Finalidades::Devolucao:
            return nfe.Ide.finNFe == fnDevolucao;
        case Finalidades::Todas:
            break;
        }
        return true;
    }

    template <class... Alvo>
    void avaliar(std::span<const Regra<Alvo...>> tabela, const Alvo&... alvo)
    {
        for (const Regra<Alvo...>& regra : tabela)
            if (aplica(regra.alcance) && regra.quebrada(c_, alvo...))
                anexar(regra.mensagem);
    }

    // The item rows: each message is closed with the item's number.
    template <class... Alvo>
    void avaliarItem(std::span<const Regra<TDetCollectionItem, Alvo...>> tabela, const TDetCollectionItem& det,
                     const Alvo&... alvo)
    {
        // Item messages in the tables end in an open "[nItem: ", which the number and the bracket
        // complete here.
        for (const auto& regra : tabela)
            if (aplica(regra.alcance) && regra.quebrada(c_, det, alvo...))
                anexar(std::string(regra.mensagem) + std::to_string(det.Prod.nItem) + "]");
    }

    void anexar(std::string_view mensagem)
    {
        erros_ += mensagem;
        erros_ += kQuebraLinha;
    }

    void cobranca()
    {
        avaliar(RegrasFatura());
        const TDupCollection& parcelas = c_.nfe.Cobr.Dup;
        for (int i = 0; i < parcelas.Count(); ++i) {
            avaliar(RegrasParcela(), parcelas[i]);
            // Updated after the rows have run; done earlier, each instalment would be compared
            // with its own date.
            c_.vencimentoAnterior = parcelas[i].dVenc;
            c_.somas.parcelas += parcelas[i].vDup;
        }
        avaliar(RegrasSomaParcelas());
    }

    void item(const TDetCollectionItem& det)
    {
        const TProd& prod = det.Prod;
        avaliarItem(RegrasItem(), det);
        for (int i = 0; i < prod.rastro.Count(); ++i)
            avaliarItem(RegrasLote(), det, prod.rastro[i]);
        for (int i = 0; i < prod.med.Count(); ++i)
            avaliarItem(RegrasMedicamento(), det, prod.med[i]);
        avaliarItem(RegrasCombustivel(), det);

        // Once one item sets this flag, later items leave it set. It excuses the document from
        // rule 772.
        if (c_.versao >= 4.0 && !c_.consumoOutraUF)
            c_.consumoOutraUF = !prod.comb.UFcons.empty() && prod.comb.UFcons != c_.nfe.Emit.EnderEmit.UF;
        // Items outside the total add nothing to the sums, yet they still set the flags below.
        if (prod.IndTot == itSomaTotalNFe)
            somar(det);
        if (prod.veicProd.tpOP == toFaturamentoDireto)
            c_.faturamentoDireto = true;
        if (prod.CFOP.starts_with('3'))
            c_.importacao = true;
    }

    void somar(const TDetCollectionItem& det)
    {
        const TProd& prod = det.Prod;
        const TImposto& imposto = det.Imposto;
        const TICMS& icms = imposto.ICMS;
        SomasItens& s = c_.somas;
        s.vTotTrib += imposto.vTotTrib;
        s.vBC += icms.vBC;
        s.vICMS += icms.vICMS;
        s.vICMSDeson += icms.vICMSDeson;
        s.vBCST += icms.vBCST;
        s.vST += icms.vICMSST;
        s.vFrete += prod.vFrete;
        s.vSeg += prod.vSeg;
        s.vDesc += prod.vDesc;
        s.vOutro += prod.vOutro;
        s.vII += imposto.II.vII;
        s.vIPI += imposto.IPI.vIPI;
        s.vPIS += imposto.PIS.vPIS;
        s.vCOFINS += imposto.COFINS.vCOFINS;
        s.vServ += imposto.ISSQN.vBC;
        s.vFCP += icms.vFCP;
        s.vFCPST += icms.vFCPST;
        s.vFCPSTRet += icms.vFCPSTRet;
        s.vIPIDevol += det.vIPIDevol;
        // An item of NCM "00" (a service) counts for the products' total only in an adjustment.
        if (prod.NCM != "00" || c_.nfe.Ide.finNFe == fnAjuste)
            s.vProd += prod.vProd;
    }

    void pagamentos()
    {
        const TpagCollection& pag = c_.nfe.pag;
        // The whole sum is needed before RegrasPagamento, whose rows compare it with the note's
        // total.
        for (int i = 0; i < pag.Count(); ++i)
            c_.somas.pagamentos += pag[i].vPag;
        avaliar(RegrasPagamento());
        for (int i = 0; i < pag.Count(); ++i)
            avaliar(RegrasCadaPagamento(), pag[i]);
    }

    Contexto c_;
    std::string erros_;
};

}  // namespace

bool ValidarRegrasdeNegocios(const TNFe& nfe, const ConfiguracaoRegrasNFe& configuracao,
                             std::string& ErroRegrasdeNegocios)
{
    const std::string erros = Validacao(nfe, configuracao).executar();
    if (erros.empty()) {
        ErroRegrasdeNegocios.clear();
        return true;
    }
    ErroRegrasdeNegocios = "Erro(s) nas Regras de negócios da nota: " + std::to_string(nfe.Ide.nNF)
                           + std::string(kQuebraLinha) + erros;
    return false;
}

std::string RecusaAntesDoEnvio(const TNFe& nfe, const ConfiguracaoRegrasNFe& configuracao)
{
    const std::string erros = Validacao(nfe, configuracao).antesDoEnvio();
    if (erros.empty())
        return {};
    return "Erro(s) nas Regras de negócios da nota: " + std::to_string(nfe.Ide.nNF) + std::string(kQuebraLinha) + erros;
}

bool ValidarRegrasdeNegocios(std::span<const TNFe* const> notas, const ConfiguracaoRegrasNFe& configuracao,
                             std::vector<std::string>& ErrosPorNota, std::string& Erros)
{
    ErrosPorNota.assign(notas.size(), std::string());
    Erros.clear();
    bool todasValidas = true;
    for (std::size_t i = 0; i < notas.size(); ++i) {
        if (ValidarRegrasdeNegocios(*notas[i], configuracao, ErrosPorNota[i]))
            continue;
        todasValidas = false;
        Erros += ErrosPorNota[i];
        // Each text already ends in CR LF, so this second one leaves an empty line between notes.
        Erros += kQuebraLinha;
    }
    return todasValidas;
}

}  // namespace qvx
