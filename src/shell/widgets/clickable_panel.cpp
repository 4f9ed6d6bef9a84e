/*
 * Shows one centred caption, bold and white, over a fill colour the caller picks, and turns a
 * left-button release inside the panel into the clicked signal. The text lives in the label and
 * the colour in the panel's palette, so neither is kept twice.
 */
#include "shell/widgets/clickable_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qvx {

ClickablePanel::ClickablePanel(QWidget* parent) : QFrame(parent), caption_(new QLabel(this))
{
    // Without this the Window colour put in the palette by setColor() would not be painted.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    caption_->setAlignment(Qt::AlignCenter);
    QFont font = caption_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() * 2);
    caption_->setFont(font);
    QPalette p = caption_->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
}

void ClickablePanel::setText(const QString& text) { caption_->setText(text); }
QString ClickablePanel::text() const { return caption_->text(); }

void ClickablePanel::setColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor ClickablePanel::color() const { return palette().color(QPalette::Window); }

void ClickablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Sliding off the panel before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace qvx
