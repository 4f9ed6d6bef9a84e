/*
 * Creates the flat coloured buttons of the register panels, sizing them for their bold caption and
 * styling the normal, hover and disabled states.
 */
#include "registers/produtos/botao_painel.h"

#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

#include "shell/forms/grade_consulta.h"

namespace qvx::cadastros {

QPushButton* criaBotaoPainel(QWidget* parent, const char* nome, const QString& texto, const QColor& normal,
                             const QColor& realce)
{
    QPushButton* botao = criaBotao(QString::fromLatin1(nome), texto, parent);
    // the caption is drawn bold by the style sheet: the button is never narrower than that
    QFont negrito = botao->font();
    negrito.setBold(true);
    // Measured with the bold copy, since the style sheet's weight is not in font(). A caption of
    // 100 pixels with a margin of 6 needs 100 + 12 + 8 = 120; one of 60 needs 80 and gets the
    // minimum of 96.
    const int legenda =
        QFontMetrics(negrito).horizontalAdvance(texto) + 2 * botao->style()->pixelMetric(QStyle::PM_ButtonMargin) + 8;
    botao->setMinimumSize(std::max(96, legenda), 36);
    botao->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; font-weight: bold; }"
                                        "QPushButton:hover { background: %2; }"
                                        "QPushButton:disabled { background: #B0B0B0; color: #E8E8E8; }")
                             .arg(normal.name(), realce.name()));
    return botao;
}

}  // namespace qvx::cadastros
