/*
 * Fills the base form's panels with a search line, a grid and two buttons, and gives derived
 * screens the means to load and read rows. abreGrade puts a statement's rows into dsConsulta and
 * the cursor on row 0; linhaAtual and valorLinhaAtual answer from that cursor. Clicks end in the
 * virtual btNovoClick and btAbrirRegistroClick.
 */
#include "shell/forms/frm_modelo_consulta.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "shell/db/connection.h"
#include "shell/forms/grade_consulta.h"

namespace qvx {
TfrmModeloConsulta::TfrmModeloConsulta(QWidget* parent) : TfrmModelo(parent)
{
    setObjectName(QStringLiteral("frmModeloConsulta"));

    linhaBusca = new QWidget(pnPrincipal);
    auto* busca = new QHBoxLayout(linhaBusca);
    busca->setContentsMargins(0, 0, 0, 0);
    edBusca = new QLineEdit(linhaBusca);
    edBusca->setObjectName(QStringLiteral("edBusca"));
    cbCampoFiltro = new QComboBox(linhaBusca);
    cbCampoFiltro->setObjectName(QStringLiteral("cbCampoFiltro"));
    auto* rotuloBusca = new QLabel(QStringLiteral("Termo de busca:"), linhaBusca);
    rotuloBusca->setBuddy(edBusca);
    auto* rotuloCampo = new QLabel(QStringLiteral("Buscando por:"), linhaBusca);
    rotuloCampo->setBuddy(cbCampoFiltro);
    busca->addWidget(rotuloBusca);
    busca->addWidget(edBusca, 1);
    busca->addWidget(rotuloCampo);
    busca->addWidget(cbCampoFiltro);

    cxGrid1 = new QTableView(pnPrincipal);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    dsConsulta = new GradeModel(this);
    dsConsulta->setObjectName(QStringLiteral("dsConsulta"));
    preparaGrade(*cxGrid1, dsConsulta);

    auto* conteudo = new QVBoxLayout(pnPrincipal);
    conteudo->addWidget(linhaBusca);
    conteudo->addWidget(cxGrid1, 1);

    btNovo = criaBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"), pnBotoes);
    btAbrirRegistro = criaBotao(QStringLiteral("btAbrirRegistro"), QStringLiteral("Abrir"), pnBotoes);
    btAbrirRegistro->setToolTip(QStringLiteral("Abrir registro"));
    pnBotoes->layout()->addWidget(btNovo);
    pnBotoes->layout()->addWidget(btAbrirRegistro);

    // The virtual call is made at click time, so a derived screen's override runs although the
    // connection is made in this constructor.
    connect(btNovo, &QPushButton::clicked, this, [this] { btNovoClick(); });
    connect(btAbrirRegistro, &QPushButton::clicked, this, [this] { btAbrirRegistroClick(); });
    // Goes through the button, so a double click does nothing while the button is disabled.
    connect(cxGrid1, &QTableView::doubleClicked, btAbrirRegistro, &QPushButton::click);
    // An explicit resize makes the base form's first show keep this size, within the screen, and
    // not compute one from the content.
    resize(760, 480);
}

// Climbs from the focused widget through its parents, because a cell editor is a descendant of the
// grid and not the grid itself.
bool TfrmModeloConsulta::gradeFocada() const
{
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == cxGrid1)
            return true;
    return false;
}

int TfrmModeloConsulta::linhaAtual() const
{
    if (dsConsulta->rowCount() == 0)
        return -1;
    const QModelIndex atual = cxGrid1->currentIndex();
    // With rows but no cursor, the first row counts as current.
    return atual.isValid() ? atual.row() : 0;
}

QVariant TfrmModeloConsulta::valorLinhaAtual(const QString& coluna) const
{
    const int linha = linhaAtual();
    return dsConsulta->valor(linha, dsConsulta->columnIndex(coluna));
}

void TfrmModeloConsulta::abreGrade(const QString& sql, const db::Params& params)
{
    // If this throws, the cursor is not touched.
    dsConsulta->abre(db::mainConnection(), sql, params);
    if (dsConsulta->rowCount() > 0)
        cxGrid1->setCurrentIndex(dsConsulta->index(0, 0));
}

}  // namespace qvx
