#pragma once
// TfrmModelo: the plain form under the list, register and picker windows. A content panel
// pnPrincipal above the button strip pnBotoes: buttons added to pnBotoes->layout() stand at
// its right edge, in the order added. No behaviour of its own.

#include <QDialog>

class QFrame;

namespace qvx {

class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModelo(QWidget* parent = nullptr);

protected:
    QFrame* pnPrincipal = nullptr;
    QFrame* pnBotoes = nullptr;
};

}  // namespace qvx
