/*
 * Lets a user pick one sale out of a filtered list and opens the item form to return goods from
 * it. Cria obtains the identified user first, the constructor builds the screen and runs the first
 * search, and Filtrar refills vendas_, which both the grid and Confirma read. Confirma passes the
 * sale id and the user to the item form, then copies the outcome into the public fields. In
 * point-of-sale mode one completed return closes the form; otherwise it stays open for further
 * ones, and tag_ remembers that at least one was made.
 */
#include "sales/devolucoes/frm_controle_devolucao_consulta_venda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "sales/devolucoes/frm_controle_devolucao_devolucao_itens.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/users/permissoes.h"
#include "shell/widgets/campo_data.h"

namespace qvx::devolucoes {

namespace {

// Must agree with the number of captions set in the constructor. With a result of 9 columns,
// indexes 0 to 6 stay on view and Filtrar hides 7 and 8.
constexpr int kColunasVisiveis = 7;  // the id columns after them are hidden

}  // namespace

// ConfirmacaoSenha fills usuario, and that id goes through the form into the record of each return
// made from it. The constructor is private, so callers have to come through this check.
std::unique_ptr<TfrmControleDevolucaoConsultaVenda> TfrmControleDevolucaoConsultaVenda::Cria(QWidget* sender,
                                                                                             bool modo_devolucao_pdv)
{
    int usuario = 0;
    if (!ConfirmacaoSenha(QStringLiteral("b_acesso_devolucao"), usuario, sender))
        return nullptr;
    return std::unique_ptr<TfrmControleDevolucaoConsultaVenda>(
        new TfrmControleDevolucaoConsultaVenda(sender, modo_devolucao_pdv, usuario));
}

TfrmControleDevolucaoConsultaVenda::TfrmControleDevolucaoConsultaVenda(QWidget* sender, bool modo_devolucao_pdv,
                                                                       int id_usuario)
    : TfrmPadrao(sender), modoPdv_(modo_devolucao_pdv), idUsuario_(id_usuario)
{
    setObjectName(QStringLiteral("frmControleDevolucaoConsultaVenda"));
    setWindowTitle(QStringLiteral("Seleção de venda - Devolução"));
    const QDate hoje = environment::now().date();
    // The period starts as the current month up to today: opened on the 17th, it runs from the 1st
    // to the 17th.
    edInicio = campoData("edInicio", QDate(hoje.year(), hoje.month(), 1));
    edFim = campoData("edFim", hoje);
    edTermo = new QLineEdit;
    edTermo->setObjectName(QStringLiteral("edTermo"));
    cbBuscandoPor = new QComboBox;
    cbBuscandoPor->setObjectName(QStringLiteral("cbBuscandoPor"));
    // The order of these entries is the order of campos in Filtrar, which is indexed by the
    // position chosen here; change both together.
    cbBuscandoPor->addItems({QStringLiteral("Cliente"), QStringLiteral("Número da venda"), QStringLiteral("Cupom")});
    btFiltrar = new QPushButton(QStringLiteral("Filtrar"));
    btFiltrar->setObjectName(QStringLiteral("btFiltrar"));
    btConfirma = new QPushButton(QStringLiteral("Confirma"));
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    FechaComEsc(btCancelar);
    qrVendasCliente = new GradeModel(this);
    qrVendasCliente->setCaptions({QStringLiteral("Nro. Venda"), QStringLiteral("Cupom"), QStringLiteral("Data / Hora"),
                                  QStringLiteral("Cliente"), QStringLiteral("Valor Venda"), QStringLiteral("Tipo Venda"),
                                  QStringLiteral("Responsável")});
    grVendas = new QTableView;
    grVendas->setObjectName(QStringLiteral("grVendas"));
    grVendas->setModel(qrVendasCliente);
    grVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* filtro = new QFormLayout;
    filtro->addRow(QStringLiteral("Início:"), edInicio);
    filtro->addRow(QStringLiteral("Fim:"), edFim);
    filtro->addRow(QStringLiteral("Termo de busca:"), edTermo);
    auto* busca = new QHBoxLayout;
    busca->addWidget(cbBuscandoPor);
    busca->addWidget(btFiltrar);
    filtro->addRow(QStringLiteral("Buscando por:"), busca);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // the base form's column, under its toolbar
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(filtro);
    layout->addWidget(grVendas, 1);
    layout->addLayout(botoes);

    connect(btFiltrar, &QPushButton::clicked, this, &TfrmControleDevolucaoConsultaVenda::Filtrar);
    connect(edTermo, &QLineEdit::returnPressed, this, &TfrmControleDevolucaoConsultaVenda::Filtrar);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmControleDevolucaoConsultaVenda::Confirma);
    connect(grVendas, &QTableView::doubleClicked, this, &TfrmControleDevolucaoConsultaVenda::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmControleDevolucaoConsultaVenda::Cancelar);
    // Comes last because it reads the dates, the term and the combo and fills the grid, all of
    // which must exist by now.
    Filtrar();
}

// Runs the search again from the current fields and replaces vendas_ and the grid together, so
// that a grid row number is also a row number in vendas_.
void TfrmControleDevolucaoConsultaVenda::Filtrar()
{
    const CampoBuscaVenda campos[] = {CampoBuscaVenda::Cliente, CampoBuscaVenda::NumeroVenda, CampoBuscaVenda::Cupom};
    // A combo without a selection reports index -1; qMax turns it into 0, a search by customer,
    // and keeps the array index in range.
    vendas_ = VendasParaDevolucao(RecProj.iEmp, edInicio->date(), edFim->date(),
                                  campos[qMax(0, cbBuscandoPor->currentIndex())], edTermo->text());
    qrVendasCliente->mostra(vendas_);
    for (int c = kColunasVisiveis; c < qrVendasCliente->columnCount(); ++c)
        grVendas->setColumnHidden(c, true);
    // the sale's date and time and the customer's name shown whole
    alargaAosTitulos(*grVendas);
    // Preselecting the first sale lets Confirma work straight after a search, without a click on
    // the grid.
    if (vendas_.rowCount())
        grVendas->setCurrentIndex(qrVendasCliente->index(0, 0));
}

void TfrmControleDevolucaoConsultaVenda::Confirma()
{
    const int linha = grVendas->currentIndex().row();
    if (vendas_.rowCount() == 0 || linha < 0) {
        avisar(QStringLiteral("Nenhuma venda foi informada!"));
        return;
    }
    // The id is found by column name, since it isn't among the captioned columns, and is copied
    // out before Filtrar replaces vendas_ below.
    const int venda = vendas_.value(linha, vendas_.columnIndex(QStringLiteral("id_venda"))).toInt();
    std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> itens =
        TfrmControleDevolucaoDevolucaoItens::Cria(this, idUsuario_, venda);
    // Cria has already told the user why there is no form to show.
    if (!itens)
        return;
    executarModal(*itens);
    // A return given up here leaves the credit, the customer and tag_ of an earlier one as they
    // were.
    if (itens->Tag() != 1)
        return;
    Filtrar();
    // Each completed return overwrites these two, so they describe the last one and aren't a sum.
    // A cash refund after a credit sets both back to 0.
    valor_devolucao_cliente = itens->credito ? itens->valor : 0.0;
    id_cliente_devolucao = itens->credito ? itens->id_cliente : 0;
    tag_ = 1;
    if (modoPdv_)
        accept();
}

// Leaving after one or more returns still counts as accepted, because those returns are already
// recorded; only a visit without any is rejected.
void TfrmControleDevolucaoConsultaVenda::Cancelar()
{
    if (tag_ == 1)
        accept();
    else
        reject();
}

}  // namespace qvx::devolucoes
