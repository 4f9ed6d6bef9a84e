#pragma once
// The terminal settings every selling screen reads when it is created. The point of sale
// and the counter sale keep the same switches under their own suffix ("PDV", "BALCAO");
// the drawer and the scale are the terminal's, shared by every screen.

#include <QString>

namespace qvx::tela_venda {

struct ConfigTelaVenda {
    bool exigeSenhaCancelamentoItens = false;  // CKEXIGIRSENHACANCELAMENTOITENS<sufixo>
    bool exigeSenhaCancelamentoVenda = false;  // CKEXIGIRSENHACANCELAMENTOVENDA<sufixo>
    bool alteraValorUnitario = false;          // CKALTERARVALORUNITARIO<sufixo>
    bool permiteDescontoItem = false;          // CKPERMITEDESCONTOITEM<sufixo>
    bool solicitaClienteVenda = false;         // CKSOLICITARCLIENTEVENDA<sufixo>
    bool utilizaPrecoPrazo = false;            // CKUTILIZAPRECOAPRAZO<sufixo>
    bool exigeVendedor = false;                // CKEXIGEVENDEDOR<sufixo>
    bool utilizaGaveta = false;                // CKUTILIZAGAVETA
    bool utilizaBalanca = false;               // CKUTILIZABALANCA

    // Reads the switches above from the terminal's settings file; `sufixo` is "PDV" or
    // "BALCAO". `flag` reads one more key of the same file for the screen's own switches.
    static ConfigTelaVenda doTerminal(const QString& sufixo);
    static bool flag(const QString& chave);
};

// The access right and the open cash session every selling screen checks before it is
// created: false after the refusal's message.
bool PodeAbrirTelaVenda(const QString& permissaoAcesso);

}  // namespace qvx::tela_venda
