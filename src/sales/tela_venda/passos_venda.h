#pragma once
// The steps every selling screen takes through the sale's pickers: the seller before a
// sale starts, the term price of a product, the customer and CPF of the sale, the product
// search, and the password that authorises cancelling a sale.

#include <QString>
#include <optional>

class QWidget;

namespace qvx::tela_venda {

// The seller picker when the screen needs one: `id_vendedor` becomes the chosen user;
// false, after "Para iniciar uma nova venda, é necessário informar o vendedor!", when none.
bool EscolheVendedor(QWidget* tela, int& id_vendedor);

// The price picker of a product with a term price: the chosen price, else `preco`.
double PrecoEscolhido(QWidget* tela, int id_material, double preco);

// The customer dialog on the sale's customer, CPF and name; `cpfDoCadastro` shows the
// customer's own CPF when the sale has none. Nothing when the cashier cancels it.
struct ClienteVenda {
    int id_cliente = 0;
    QString cpf;
    QString nome;
};
std::optional<ClienteVenda> PerguntaCliente(QWidget* tela, int id_venda, bool cpfDoCadastro);
// Writes the answer on the sale (the name cut to its 80 characters), inside the caller's
// transaction when there is one.
void GravaClienteVenda(int id_venda, const ClienteVenda& cliente);

// The product search of the company's active products. `estoque` adds the stock column
// ("Estoque", with "Situação", when the choice is entered; else "Estoque atual").
// `entraCodigo`: the chosen product's code, to be entered as if typed; nothing when none
// was chosen or the search only shows.
std::optional<QString> PesquisaProduto(QWidget* tela, bool entraCodigo, bool estoque);

// Cancelling a sale asks for the password of a user with `permissao` when the screen's
// setting says so or the logged user lacks the right; `usuario` becomes who authorised it.
bool AutorizaCancelamentoVenda(QWidget* tela, bool exigeSenha, const QString& permissao, int& usuario);

}  // namespace qvx::tela_venda
