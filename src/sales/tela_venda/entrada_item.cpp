/*
 * Builds the item entry controls shared by selling screens: code, description, quantity, unit
 * price and total. Monta creates them on the screen and returns their pointers, and ColunaCampos
 * stacks captioned fields in a layout. The total stays blank until mostraValor fills it, then
 * follows edits until limpa blanks it again.
 */
#include "sales/tela_venda/entrada_item.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::tela_venda {
namespace {

CampoNumero* campoEntrada(QWidget* tela, QObject* filtro, const char* nome, int decimais, double maximo)
{
    CampoNumero* campo = campoNumero(nome, decimais, tela);
    // The lower bound of 0 keeps negative quantities and prices out.
    campo->setRange(0, maximo);
    campo->installEventFilter(filtro);
    return campo;
}

}  // namespace

// The layout starts without a parent, while the captions belong to the screen from the start.
ColunaCampos::ColunaCampos(QWidget* tela) : tela_(tela), layout_(new QVBoxLayout) {}

void ColunaCampos::campo(const QString& titulo, QWidget* controle)
{
    auto* rotulo = new QLabel(titulo, tela_);
    // the caption names the field in what it refuses ("O campo \"Quantidade\" ...")
    rotulo->setBuddy(controle);
    layout_->addWidget(rotulo);
    layout_->addWidget(controle);
}

EntradaItem EntradaItem::Monta(QWidget* tela, QObject* filtro, const FormatoEntrada& formato)
{
    EntradaItem e;
    e.edCodigo = new QLineEdit(tela);
    e.edCodigo->setObjectName(QStringLiteral("edCodigo"));
    e.edCodigo->installEventFilter(filtro);
    VirgulaNoTecladoNumerico(e.edCodigo);  // "0,500*1234" from the keypad
    e.lbDescricao = new QLabel(tela);
    e.lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    e.edQuantidade = campoEntrada(tela, filtro, "edQuantidade", formato.decimaisQuantidade, formato.quantidadeMaxima);
    e.edQuantidade->setReadOnly(formato.quantidadeSomenteLeitura);
    e.edValorUnitario = campoEntrada(tela, filtro, "edValorUnitario", 2, formato.valorMaximo);
    e.lbValorTotal = new QLabel(tela);
    e.lbValorTotal->setObjectName(QStringLiteral("lbValorTotal"));
    // Once an item shows its total, the total follows a quantity or price the cashier changes.
    const auto acompanha = [q = e.edQuantidade, p = e.edValorUnitario, total = e.lbValorTotal] {
        const std::optional<double> quantidade = q->valor(), preco = p->valor();
        // An empty total means no item is shown, and a field without a value leaves the last total
        // standing. With a total on display, quantity 2 and price 3.50 give 7.
        if (!total->text().isEmpty() && quantidade && preco)
            total->setText(br::number(*quantidade * *preco));
    };
    // Using the screen as context ends the connection when the screen is destroyed.
    QObject::connect(e.edQuantidade, &CampoNumero::valueChanged, tela, acompanha);
    QObject::connect(e.edValorUnitario, &CampoNumero::valueChanged, tela, acompanha);
    return e;
}

void EntradaItem::limpa() const
{
    edCodigo->clear();
    lbDescricao->clear();
    edQuantidade->setValue(0);
    edValorUnitario->setValue(0);
    // Zeroing the fields above can rewrite a total on display; clearing it last leaves it blank,
    // which also stops it from following edits.
    lbValorTotal->clear();
}

void EntradaItem::mostraValor(double quantidade, double preco) const
{
    lbValorTotal->setText(br::number(quantidade * preco));
}

}  // namespace qvx::tela_venda
