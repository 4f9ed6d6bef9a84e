#pragma once
// What the rule tables see while one document is checked: the document, the settings, the
// reference time, the running sums and flags over the items, and the row type of the tables.

#include <string>
#include <string_view>

#include "fiscal/core/amount.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/model/nfe.h"
#include "fiscal/nfe/regras/regras_negocio.h"

namespace qvx::regras {

// The item values that count for the document's totals, summed exactly.
struct SomasItens {
    Amount vTotTrib, vBC, vICMS, vICMSDeson, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS,
        vOutro, vServ, vFCP, vFCPST, vFCPSTRet, vIPIDevol;
    Amount parcelas;
    Amount pagamentos;
};

struct Contexto {
    const TNFe& nfe;
    const ConfiguracaoRegrasNFe& configuracao;
    TDateTime T;    // when the check started plus 5 minutes
    double versao;  // the layout version as GetVersao reads it
    SomasItens somas;
    bool faturamentoDireto = false;
    bool importacao = false;
    bool consumoOutraUF = false;
    TDateTime vencimentoAnterior;  // of the instalment rules
};

// Which documents a row applies to.
enum class Finalidades { Todas, VendaOuComplemento, Devolucao };
struct Alcance {
    int modelo = 0;              // 55 or 65; 0 for every model
    double desdeVersao = 0;      // from this layout version on
    double abaixoDaVersao = 0;   // below this layout version; 0 for no ceiling
    Finalidades finalidades = Finalidades::Todas;
};

// One rejection rule: its code, where it applies, when the document breaks it, and the text
// added then. `Alvo` are the list items a row is checked against (none for a document rule).
template <class... Alvo>
struct Regra {
    int codigo;
    Alcance alcance;
    bool (*quebrada)(const Contexto&, const Alvo&...);
    std::string_view mensagem;
};

// ---- Words of the rules ----

inline bool branco(std::string_view texto) { return TrimView(texto).empty(); }
// The first two characters of the number in decimal, read as a number; 0 when they are none.
int primeirosDoisDigitos(int numero);
// More than 30.0 days from `de` to `ate`.
bool maisDe30Dias(TDateTime de, TDateTime ate);
bool informado(TDateTime dataHora);  // not the date-time origin of an unset field

}  // namespace qvx::regras
