#pragma once
// A file-name or folder edit: the path as typed, with a button that picks it in the
// system's dialog.

#include <QWidget>

class QLineEdit;

namespace qvx::configuracao {

class EditCaminho : public QWidget {
    Q_OBJECT
public:
    enum class Modo { Arquivo, Pasta };
    EditCaminho(Modo modo, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& caminho);
    QLineEdit* edit() const { return edit_; }

private:
    void escolher();

    Modo modo_;
    QLineEdit* edit_;
};

}  // namespace qvx::configuracao
