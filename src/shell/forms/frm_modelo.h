#pragma once
// TfrmModelo: the plain form under the list, register and picker windows. A content panel
// pnPrincipal above the button strip pnBotoes: buttons added to pnBotoes->layout() stand at
// its right edge, in the order added. The content panel scrolls when the form holds more
// than the screen shows, so that the window and its buttons fit a 1024x768 screen.

#include <QDialog>

class QFrame;
class QScrollArea;

namespace qvx {

class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModelo(QWidget* parent = nullptr);

protected:
    // On the first show: the size the content asks for (or the one the form set), within
    // the screen.
    void showEvent(QShowEvent* event) override;

    QFrame* pnPrincipal = nullptr;
    QFrame* pnBotoes = nullptr;

private:
    QScrollArea* rolagem_ = nullptr;
    bool dimensionado_ = false;
};

}  // namespace qvx
