/*
 * Lists products by code or category, lets the user tick them and prints labels for the ticked
 * ones on a chosen template. Filtrar() fills produtos_ and the grid row by row in the same order;
 * registros() joins the ticks with produtos_ by row index, and montaEtiquetas() turns the result
 * into a report job. Imprimir() needs a clicked template, a filtered list and at least one tick,
 * in that order, then previews or prints the job and clears the list.
 */
#include "registers/produtos/frm_etiqueta_produto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/brformat.h"
#include "platform/files/whole_file.h"
#include "platform/prompt.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_error.h"
#include "platform/report/report_job.h"
#include "registers/produtos/busca_produto_ativo.h"
#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {
namespace {

// The order is that of the captions given to GradeProdutos in the constructor, where the tick
// column comes first with an empty caption. A column added or moved here must be changed there
// too.
enum ColunaEtiqueta { kEtiquetaMarca, kEtiquetaCodigo, kEtiquetaDescricao, kEtiquetaVenda, kEtiquetaPrazo, kEtiquetaColunas };

const QString kSemProdutos = QStringLiteral("Não existem Produtos para Imprimir Etiqueta!");

void informa(const QString& texto) { prompt().show(texto, kTituloAtencao, PromptIcon::Informacao); }

}  // namespace

TfrmEtiquetaProduto::TfrmEtiquetaProduto(QWidget* sender) : TfrmModelo(sender), enterComoTab_(this)
{
    setObjectName(QStringLiteral("frmEtiquetaProduto"));
    setWindowTitle(QStringLiteral("Etiqueta"));

    auto* grupoModelos = new QGroupBox(QStringLiteral(" Formato de Etiqueta "), pnPrincipal);
    lbModelos = criaControle<QListWidget>(QStringLiteral("lbModelos"), grupoModelos);
    (new QVBoxLayout(grupoModelos))->addWidget(lbModelos);
    // A folder that cannot be read does not stop the window: the error is shown, the list stays
    // empty and, with modelo_ empty, Imprimir() goes no further than its first test.
    try {
        lbModelos->addItems(modelosEtiqueta());
    } catch (const files::WholeFileError& e) {
        mostrarErro(QString::fromStdString(e.what()));
    }
    // Only the path is kept here. The template is read in Imprimir(), so a file changed between
    // the click and the printing is used as it is then.
    connect(lbModelos, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        modelo_ = QDir(pastaEtiquetas()).filePath(item->text());
    });

    rbPorProduto = new QRadioButton(QStringLiteral("Por Produto"), pnPrincipal);
    rbPorProduto->setObjectName(QStringLiteral("rbPorProduto"));
    rbPorProduto->setChecked(true);
    rbPorCategoria = new QRadioButton(QStringLiteral("Por Categoria"), pnPrincipal);
    rbPorCategoria->setObjectName(QStringLiteral("rbPorCategoria"));
    const PainelFiltroProdutos filtroProdutos = PainelFiltroProdutos::Monta(pnPrincipal);
    edCodigo = filtroProdutos.edCodigo;
    btBuscaProduto = filtroProdutos.btBuscaProduto;
    edDescricao = filtroProdutos.edDescricao;
    cbCategoria = filtroProdutos.cbCategoria;
    ckSomenteAtivos = filtroProdutos.ckSomenteAtivos;
    btFiltrar = criaBotao(QStringLiteral("btFiltrar"), QStringLiteral("Filtrar"), pnPrincipal);

    gdProdutos = GradeProdutos(pnPrincipal, {QString(), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                             QStringLiteral("Valor Venda"), QStringLiteral("Valor Prazo")});
    gdProdutos->horizontalHeader()->setStretchLastSection(true);
    btMarcarTodos = criaBotao(QStringLiteral("btMarcarTodos"), QStringLiteral("Marcar Todos"), pnPrincipal);
    btDesmarcarTodos = criaBotao(QStringLiteral("btDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), pnPrincipal);
    edCopias = criaControle<QSpinBox>(QStringLiteral("edCopias"), pnPrincipal);
    // The minimum of 1 gives every ticked product at least one label, so Imprimir() can take an
    // empty registros() to mean that nothing is ticked.
    edCopias->setRange(1, 1000);
    ckVisualizar = criaMarca(QStringLiteral("ckVisualizar"), QStringLiteral("Visualizar"), pnPrincipal);
    ckVisualizar->setChecked(true);

    auto* filtro = new QGridLayout;
    filtro->addWidget(rbPorProduto, 0, 0);
    filtro->addLayout(filtroProdutos.linhaProduto(), 0, 1, 1, 2);
    filtro->addWidget(rbPorCategoria, 1, 0);
    filtro->addWidget(cbCategoria, 1, 1);
    filtro->addWidget(ckSomenteAtivos, 1, 2);
    filtro->addWidget(btFiltrar, 1, 3);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(btMarcarTodos);
    marcas->addWidget(btDesmarcarTodos);
    marcas->addStretch(1);
    marcas->addWidget(new QLabel(QStringLiteral("Cópias"), pnPrincipal));
    marcas->addWidget(edCopias);
    marcas->addWidget(ckVisualizar);
    auto* direita = new QVBoxLayout;
    direita->addLayout(filtro);
    direita->addWidget(gdProdutos, 1);
    direita->addLayout(marcas);
    auto* linha = new QHBoxLayout(pnPrincipal);
    linha->addWidget(grupoModelos);
    linha->addLayout(direita, 1);
    btImprimir = criaBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"), pnBotoes);
    btSair = criaBotao(QStringLiteral("btSair"), QStringLiteral("Sair"), pnBotoes);
    pnBotoes->layout()->addWidget(btImprimir);
    pnBotoes->layout()->addWidget(btSair);

    connect(btFiltrar, &QPushButton::clicked, this, &TfrmEtiquetaProduto::Filtrar);
    connect(btImprimir, &QPushButton::clicked, this, &TfrmEtiquetaProduto::Imprimir);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { marcaTodos(true); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { marcaTodos(false); });
    filtroProdutos.liga(this);
    // Called at the end of the constructor, when all the controls it has to find exist.
    enterComoTab_.observaControles();
}

// Builds the select from the chosen filters, with typed and chosen values passed as parameters and
// never joined into the text. The code must match mat_004 exactly after trimming. An empty code,
// or no chosen category, adds no condition, so the products of the whole company are listed.
void TfrmEtiquetaProduto::Filtrar()
{
    QString sql = QStringLiteral(
        "select m.mat_001, m.mat_004, m.mat_003, coalesce(m.mat_008, 0), coalesce(m.valor_tabela2, 0), e.emp_003 "
        "  from materiais m join empresas e on e.emp_001 = m.emp_001 where m.emp_001 = :emp");
    db::Params params{{QStringLiteral("emp"), RecProj.iEmp}};
    if (rbPorProduto->isChecked() && !edCodigo->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and m.mat_004 = :codigo");
        params.set(QStringLiteral("codigo"), edCodigo->text().trimmed());
    }
    if (rbPorCategoria->isChecked())
        if (const auto categoria = categoriaEscolhida(cbCategoria)) {
            sql += QStringLiteral(" and m.cat_001 = :categoria");
            params.set(QStringLiteral("categoria"), *categoria);
        }
    if (ckSomenteAtivos->isChecked())
        sql += QStringLiteral(" and m.sit_001 = 4");
    // The query runs before produtos_ is replaced: if it throws, the former list and grid stay as
    // they were and still match. mat_001 settles the order of products with equal descriptions.
    const db::Result r = db::mainConnection().exec(sql + QStringLiteral(" order by m.mat_003, m.mat_001"), params);
    // A filter that finds nothing leaves an empty list, which is not the same as no list:
    // produtos_ then has a value, and the message about missing products no longer appears.
    produtos_.emplace();
    gdProdutos->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        // Entry i of produtos_ and row i of the grid are the same product, and registros() relies
        // on it; sorting or removing rows in the grid alone would print the wrong labels. Result
        // column 4 goes only to the grid, column 5 only to the label data.
        produtos_->push_back({r.value(i, 0).toInt(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                              r.value(i, 3).toDouble(), r.value(i, 5).toString()});
        gdProdutos->setItem(i, kEtiquetaMarca, celulaMarca(true, false));
        gdProdutos->setItem(i, kEtiquetaCodigo, celulaFixa(r.value(i, 1).toString()));
        gdProdutos->setItem(i, kEtiquetaDescricao, celulaFixa(r.value(i, 2).toString()));
        gdProdutos->setItem(i, kEtiquetaVenda, celulaFixa(br::number(r.value(i, 3).toDouble(), 2)));
        gdProdutos->setItem(i, kEtiquetaPrazo, celulaFixa(br::number(r.value(i, 4).toDouble(), 2)));
    }
}

void TfrmEtiquetaProduto::marcaTodos(bool marcar)
{
    if (!produtos_) {
        informa(kSemProdutos);
        return;
    }
    for (int i = 0; i < gdProdutos->rowCount(); ++i)
        gdProdutos->item(i, kEtiquetaMarca)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
}

// Reads the ticks and the copies as they are at the time of the call. Without a list the loop
// condition fails at once and no product is collected. With three rows, the first and third ticked
// and 2 copies, two products go to registrosEtiqueta() and four records come back.
std::vector<report::LabelRecord> TfrmEtiquetaProduto::registros() const
{
    std::vector<ProdutoEtiqueta> marcados;
    for (int i = 0; produtos_ && i < int(produtos_->size()); ++i)
        if (gdProdutos->item(i, kEtiquetaMarca)->checkState() == Qt::Checked)
            marcados.push_back((*produtos_)[size_t(i)]);
    return registrosEtiqueta(marcados, edCopias->value());
}

report::ReportJob TfrmEtiquetaProduto::montaEtiquetas(const report::LabelTemplate& modelo) const
{
    report::ReportJob job(QStringLiteral("Etiquetas"));
    job.add(report::labelDocument(modelo, registros()));
    return job;
}

// The list and the grid are emptied together to keep their rows matched. The template, the number
// of copies and the preview choice stay for the next batch.
void TfrmEtiquetaProduto::limpaFiltro()
{
    produtos_.reset();
    gdProdutos->setRowCount(0);
    edCodigo->clear();
    edDescricao->clear();
    cbCategoria->setCurrentIndex(0);
}

void TfrmEtiquetaProduto::Imprimir()
{
    if (modelo_.isEmpty()) {
        informa(QStringLiteral("Formato de Etiqueta não selecionado!"));
        return;
    }
    // Optional because the job is built inside the try block but shown or printed after it.
    std::optional<report::ReportJob> job;
    try {
        // The template is read before the list is tested, so an unreadable one is reported even
        // when nothing has been filtered yet.
        const report::LabelTemplate modelo = report::readLabelTemplate(modelo_);
        if (!produtos_) {
            informa(kSemProdutos);
            return;
        }
        if (registros().empty()) {
            informa(QStringLiteral("Não foi selecionado nenhum produto!"));
            return;
        }
        job.emplace(montaEtiquetas(modelo));
    } catch (const report::ReportError& e) {
        mostrarErro(e.message());
        return;
    }
    if (ckVisualizar->isChecked()) {
        const auto previa = job->createPreview(this);
        executarModal(*previa);
    } else {
        QPrinter impressora(QPrinter::HighResolution);
        QPrintDialog dialogo(&impressora, this);
        // Leaving the print dialog returns before limpaFiltro(), so the ticked list is kept for
        // another try. Closing the preview, by contrast, always clears it.
        if (executarModal(dialogo) != QDialog::Accepted)
            return;
        job->printTo(impressora);
        informa(QStringLiteral("Etiqueta(s) Impressa(s) com sucesso!"));
    }
    limpaFiltro();
}

}  // namespace qvx::cadastros
