/*
 * Collects the choices for a stock report and hands them to ExecutaRelatorioEstoque(), which
 * receives the report's index, the filter and whether a file is wanted. The report's position in
 * the combo box decides which groups of controls are enabled. The supplier takes its own path: the
 * typed or searched code is checked by edCodFornecedorExit(), which keeps the number in
 * cod_fornecedor_filtro, and filtro() reads it from there and not from the edit. The category list
 * and supplier name are queried directly on the main connection.
 */
#include "backoffice/relatorios/frm_relatorio_estoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/environment.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/db/connection.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

// The widgets are built first, since everything after that fills them. The categories of the
// current company are loaded once, so later changes to them appear only in a new window.
TfrmRelatorioEstoque::TfrmRelatorioEstoque(QWidget* sender, int indice_relatorio) : TfrmPadrao(sender)
{
    setObjectName(QStringLiteral("frmRelatorioEstoque"));
    setWindowTitle(QStringLiteral("Relatórios de estoque"));
    montaTela();
    const db::Result categorias = db::mainConnection().exec(
        QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :id_empresa order by cat_002"),
        {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    // The name is shown and the key travels as item data, which is what filtro() passes on.
    for (int l = 0; l < categorias.rowCount(); ++l)
        cbCategoria->addItem(categorias.text(l, 1), categorias.value(l, 0));
    // With no categories the selection is -1, and filtro() then sets no category even if
    // "Categoria" is marked.
    cbCategoria->setCurrentIndex(categorias.rowCount() > 0 ? 0 : -1);
    cod_fornecedor_filtro = 0;
    const QDate hoje = environment::now().date();
    dtpDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    dtpDataFinal->setDate(hoje);
    cbRelatorio->setCurrentIndex(indice_relatorio >= 0 && indice_relatorio < kQuantidadeRelatoriosEstoque
                                     ? indice_relatorio
                                     : 0);
    // Called directly because the combo box is already at 0 after being filled, and choosing 0
    // again sends no signal.
    cbRelatorioChange();
}

void TfrmRelatorioEstoque::montaTela()
{
    cbRelatorio = new QComboBox(this);
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    for (int i = 0; i < kQuantidadeRelatoriosEstoque; ++i)
        cbRelatorio->addItem(NomeRelatorioEstoque(i));
    // Connected after the loop, because the first item added changes the current index and the
    // handler uses groups that are created further down.
    connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { cbRelatorioChange(); });
    dtpDataInicial = campoData("dtpDataInicial", QDate());
    dtpDataFinal = campoData("dtpDataFinal", QDate());

    gbCategoria = new QGroupBox(QStringLiteral("Categoria"), this);
    gbCategoria->setObjectName(QStringLiteral("gbCategoria"));
    // Both radio buttons have the group box as parent, which makes them exclude each other.
    ckTodasCategoria = new QRadioButton(QStringLiteral("Todas"), gbCategoria);
    ckTodasCategoria->setObjectName(QStringLiteral("ckTodasCategoria"));
    ckTodasCategoria->setChecked(true);
    ckCategoria = new QRadioButton(QStringLiteral("Categoria"), gbCategoria);
    ckCategoria->setObjectName(QStringLiteral("ckCategoria"));
    cbCategoria = new QComboBox(gbCategoria);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    auto* linhaCategoria = new QHBoxLayout(gbCategoria);
    linhaCategoria->addWidget(ckTodasCategoria);
    linhaCategoria->addWidget(ckCategoria);
    linhaCategoria->addWidget(cbCategoria, 1);

    gbMovimento = new QGroupBox(QStringLiteral("Dados do Movimento"), this);
    gbMovimento->setObjectName(QStringLiteral("gbMovimento"));
    rgTipoMovimento = new configuracao::GrupoOpcoes(
        QStringLiteral("Tipo"), {QStringLiteral("Todos"), QStringLiteral("Entrada"), QStringLiteral("Saída")},
        gbMovimento);
    rgTipoMovimento->setObjectName(QStringLiteral("rgTipoMovimento"));
    rgTipoMovimento->setItemIndex(0);
    edCodFornecedor = new QLineEdit(gbMovimento);
    edCodFornecedor->setObjectName(QStringLiteral("edCodFornecedor"));
    edCodFornecedor->setMaxLength(10);
    // Empty text is accepted as well, so clearing the field still ends the edit normally and
    // reaches edCodFornecedorExit(). Ten digits can exceed an int; that method deals with such a
    // number.
    edCodFornecedor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), edCodFornecedor));
    auto* btFornecedor = new QPushButton(QStringLiteral("..."), gbMovimento);
    btFornecedor->setObjectName(QStringLiteral("btPesquisaFornecedor"));
    btFornecedor->setFixedWidth(30);
    lbFornecedor = new QLabel(gbMovimento);
    lbFornecedor->setObjectName(QStringLiteral("lbFornecedor"));
    auto* gradeMovimento = new QGridLayout(gbMovimento);
    gradeMovimento->addWidget(rgTipoMovimento, 0, 0, 1, 4);
    gradeMovimento->addWidget(new QLabel(QStringLiteral("Fornecedor"), gbMovimento), 1, 0);
    gradeMovimento->addWidget(edCodFornecedor, 1, 1);
    gradeMovimento->addWidget(btFornecedor, 1, 2);
    gradeMovimento->addWidget(lbFornecedor, 1, 3);
    gradeMovimento->setColumnStretch(3, 1);

    rgTipoGeracaoRelatorio = new configuracao::GrupoOpcoes(
        QStringLiteral("Tipo de Geração do Relatório"), {QStringLiteral("Impressão"), QStringLiteral("Arquivo Excel")},
        this);
    rgTipoGeracaoRelatorio->setObjectName(QStringLiteral("rgTipoGeracaoRelatorio"));
    rgTipoGeracaoRelatorio->setItemIndex(0);

    btConfirma = new QPushButton(QStringLiteral("Imprimir"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btCancelar = new QPushButton(QStringLiteral("Sair"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(edCodFornecedor, &QLineEdit::editingFinished, this, [this] { edCodFornecedorExit(); });
    connect(btFornecedor, &QPushButton::clicked, this, [this] { PesquisaFornecedor(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Início"), this));
    periodo->addWidget(dtpDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("Fim"), this));
    periodo->addWidget(dtpDataFinal);
    periodo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    // The base form's tool bar is hidden because this window has its own buttons.
    CoolBar1->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(new QLabel(QStringLiteral("Relatório"), this));
    layout->addWidget(cbRelatorio);
    layout->addLayout(periodo);
    layout->addWidget(gbCategoria);
    layout->addWidget(gbMovimento);
    layout->addWidget(rgTipoGeracaoRelatorio);
    layout->addStretch();
    layout->addLayout(botoes);
    FechaComEsc(btCancelar);
    resize(600, 480);
}

// Enables only what the chosen report takes. Disabling a control does not clear it, and filtro()
// goes on reading its value.
void TfrmRelatorioEstoque::cbRelatorioChange()
{
    const auto periodo = [this](bool ligado) {
        dtpDataInicial->setEnabled(ligado);
        dtpDataFinal->setEnabled(ligado);
    };
    switch (cbRelatorio->currentIndex()) {
    // Reports limited by category alone, with no period or movement data.
    case 0:
    case 3:
        gbCategoria->setEnabled(true);
        gbMovimento->setEnabled(false);
        periodo(false);
        break;
    case 1:
    case 2:
        gbMovimento->setEnabled(true);
        // Enabling the group does not bring this control back after report 7 has disabled it by
        // itself, so it is enabled explicitly.
        rgTipoMovimento->setEnabled(true);
        periodo(true);
        gbCategoria->setEnabled(false);
        break;
    // Reports that take none of these choices.
    case 5:
    case 6:
        gbCategoria->setEnabled(false);
        gbMovimento->setEnabled(false);
        periodo(false);
        break;
    // Takes the period and the supplier but not the movement type, so only that control is locked
    // inside the enabled group.
    case 7:
        gbMovimento->setEnabled(true);
        rgTipoMovimento->setEnabled(false);
        periodo(true);
        gbCategoria->setEnabled(false);
        break;
    // Moves the output to "Arquivo Excel" and leaves the groups as they were. The user can still
    // change it, and it stays there when another report is chosen.
    case 8: rgTipoGeracaoRelatorio->setItemIndex(1); break;
    default: break;  // 4 keeps what the previous report left
    }
}

FiltroRelatorioEstoque TfrmRelatorioEstoque::filtro() const
{
    FiltroRelatorioEstoque f;
    f.inicio = dtpDataInicial->date();
    f.fim = dtpDataFinal->date();
    // The category is set only when its radio button is marked and an item is selected; otherwise
    // the field keeps its default.
    if (ckCategoria->isChecked() && cbCategoria->currentIndex() >= 0)
        f.categoria = cbCategoria->currentData();
    const int tipo = rgTipoMovimento->itemIndex();
    f.tipoMovimento = tipo == 1 ? QStringLiteral("E") : tipo == 2 ? QStringLiteral("S") : QString();
    f.fornecedor = cod_fornecedor_filtro;
    return f;
}

void TfrmRelatorioEstoque::btConfirmaClick()
{
    // Checks the supplier again, since the button can be triggered without the edit having
    // reported the end of editing. It must come before filtro(), which reads the stored code.
    edCodFornecedorExit();
    ExecutaRelatorioEstoque(cbRelatorio->currentIndex(), filtro(), rgTipoGeracaoRelatorio->itemIndex() == 1, *this);
}

void TfrmRelatorioEstoque::btCancelarClick() { reject(); }

// Turns the typed text into the supplier filter and shows the name. "12" gives 12, while an empty
// text, "0" or "3000000000", which does not fit an int, gives 0 and clears the label.
void TfrmRelatorioEstoque::edCodFornecedorExit()
{
    bool ok = false;
    const int id = edCodFornecedor->text().trimmed().toInt(&ok);
    cod_fornecedor_filtro = ok && id > 0 ? id : 0;
    if (cod_fornecedor_filtro == 0) {
        lbFornecedor->clear();
        return;
    }
    const db::Result r = db::mainConnection().exec(
        QStringLiteral("select razao_social from fornecedor where id_fornecedor = :id_fornecedor and id_empresa = :id_empresa"),
        {{QStringLiteral("id_fornecedor"), id}, {QStringLiteral("id_empresa"), RecProj.iEmp}});
    // A code that the company does not have leaves the label blank but stays in the filter.
    lbFornecedor->setText(r.rowCount() > 0 ? r.text(0, 0) : QString());
}

void TfrmRelatorioEstoque::PesquisaFornecedor()
{
    // The column numbers and captions follow the order of the select list, so a column added or
    // moved there has to be changed in all three places.
    TfrmBuscaRegistro busca(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status from fornecedor "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"), QStringLiteral("CNPJ"),
         QStringLiteral("Status")},
        0, 1, QStringLiteral(" id_empresa = :id_empresa"), 0, 0, false, {}, {{QStringLiteral("id_empresa"), RecProj.iEmp}});
    executarModal(busca);
    // Any other tag means no record was taken, and the current supplier stays.
    if (busca.Tag() != 1)
        return;
    edCodFornecedor->setText(busca.valor_retorno.toString());
    // Setting the text from code does not emit editingFinished, so the filter and the name are
    // updated by hand.
    edCodFornecedorExit();
}

}  // namespace qvx::backoffice
