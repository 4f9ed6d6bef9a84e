#pragma once
// An on-screen keyboard for touch terminals: digits, letters, space, and keys that erase
// the last character or the whole text of the line edit it types into.

#include <QWidget>

class QLineEdit;

namespace qvx {

class TecladoTouch : public QWidget {
    Q_OBJECT
public:
    explicit TecladoTouch(QWidget* parent = nullptr);

    void setAlvo(QLineEdit* alvo) { alvo_ = alvo; }
    // Types one key, as pressing its button does ("Espaço", "Apagar", "Limpar" or a character).
    void tecla(const QString& tecla);

private:
    QLineEdit* alvo_ = nullptr;
};

}  // namespace qvx
