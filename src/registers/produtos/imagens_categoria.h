#pragma once
// The category register's picture chooser: the PNG files of the pictures folder in a grid
// six across (five rows visible), the chosen picture's preview, the note on the format and
// the button that opens the folder in the system's file explorer.

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qvx::cadastros {

class ImagensCategoria : public QWidget {
    Q_OBJECT
public:
    explicit ImagensCategoria(QWidget* parent = nullptr);

    // Lists the folder's pictures again.
    void carrega();
    // Whether a click chooses a picture (the record is in edit or insert state).
    void setEscolhaPermitida(bool permitida) { escolhaPermitida_ = permitida; }
    // Shows the stored picture when its file exists; empty clears the preview.
    void mostra(const QString& caminho);

    QListWidget* grImagens;
    QLabel* imPreview;
    QLabel* lbObservacao;
    QPushButton* btAbrirPasta;

signals:
    // The full path of the picture clicked while choosing is allowed.
    void imagemEscolhida(const QString& caminho);

private:
    void clicada(QListWidgetItem* item);

    bool escolhaPermitida_ = false;
};

}  // namespace qvx::cadastros
