#pragma once
// A coloured panel with one large caption that acts on a click, as the main window's
// cash panel does.

#include <QColor>
#include <QFrame>

class QLabel;

namespace qvx {

class ClickablePanel : public QFrame {
    Q_OBJECT
public:
    explicit ClickablePanel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setColor(const QColor& color);
    QColor color() const;

    // What a click of the mouse does.
    void click() { Q_EMIT clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* caption_;
};

}  // namespace qvx
