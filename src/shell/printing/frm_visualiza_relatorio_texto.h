#pragma once
// TfrmVisualizaRelatorioTexto: the text preview of a tag text, with its rules drawn across
// the columns of the place's profile and the other tags removed; "Imprimir" hands the tag
// text once to the place's printer beside the window and closes.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qvx {

class TfrmVisualizaRelatorioTexto : public QDialog {
    Q_OBJECT
public:
    TfrmVisualizaRelatorioTexto(QWidget* owner, const QString& impressora, const QString& texto);

    const QString& Impressora() const { return impressora_; }
    // COLUNAS of the place's profile (0 when the key is missing), 48 without a profile.
    int Colunas() const { return colunas_; }

private:
    void imprimir();

    QString impressora_;
    QString texto_;
    int colunas_;
    QPlainTextEdit* mmVisualizacao;
    QPushButton* btImprimir;
    QPushButton* btSair;
};

}  // namespace qvx
