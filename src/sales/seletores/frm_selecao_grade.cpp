/*
 * Builds the grid, the two buttons and their wiring once, and leaves to each derived picker the
 * rows and what Confirma does with the current one. Button, double click and, where a picker asks
 * for it, Enter all end in that same virtual method.
 */
#include "sales/seletores/frm_selecao_grade.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "shell/forms/grade_consulta.h"
#include "shell/forms/grade_model.h"
#include "shell/forms/teclas_consulta.h"

namespace qvx {

TfrmSelecaoGrade::TfrmSelecaoGrade(QWidget* owner, const QString& textoConfirma, const QString& textoCancela)
    : TfrmModelo(owner)
{
    cxGrid1 = new QTableView(pnPrincipal);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    dsGrade = new GradeModel(this);
    preparaGrade(*cxGrid1, dsGrade);
    conteudo_ = new QVBoxLayout(pnPrincipal);
    // The stretch of 1 gives the grid the free height, so a heading inserted above it stays small.
    conteudo_->addWidget(cxGrid1, 1);

    btConfirma = criaBotao(QStringLiteral("btConfirma"), textoConfirma, pnBotoes);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), textoCancela, pnBotoes);
    pnBotoes->layout()->addWidget(btConfirma);
    pnBotoes->layout()->addWidget(btCancelar);

    // The lambda puts off the virtual call until a click, when the derived object exists.
    connect(btConfirma, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] {
        // Double click bypasses the button, so its enabled state has to be tested here.
        if (btConfirma->isEnabled())
            Confirma();
    });
}

void TfrmSelecaoGrade::confirmaComEnter()
{
    auto* teclas = new TeclasConsulta(this, nullptr, cxGrid1, {}, [this] { Confirma(); });
    teclas->observaControles();
}

int TfrmSelecaoGrade::linhaAtual() const
{
    if (dsGrade->rowCount() == 0)
        return -1;
    // With rows but no current index the first row counts as current, so -1 means an empty grid
    // and nothing else.
    const QModelIndex atual = cxGrid1->currentIndex();
    return atual.isValid() ? atual.row() : 0;
}

void TfrmSelecaoGrade::posicionaLinha(int linha)
{
    if (linha >= 0 && linha < dsGrade->rowCount())
        cxGrid1->setCurrentIndex(dsGrade->index(linha, 0));
}

void TfrmSelecaoGrade::showEvent(QShowEvent* event)
{
    TfrmModelo::showEvent(event);
    cxGrid1->setFocus();
}

}  // namespace qvx
