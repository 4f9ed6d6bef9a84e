#pragma once
// The keys of the list windows and of the record picker, seen by the window before its
// controls: Enter in the grid with rows confirms the row (Abrir, Confirma), Enter in the
// search edit searches, and Enter anywhere else moves to the next control.

#include <QObject>
#include <functional>

class QLineEdit;
class QTableView;
class QWidget;

namespace qvx {

// Moves the focus to the next control of the window in tab order, as Tab would.
void moveFocoProximo(QWidget* controle);

class TeclasConsulta : public QObject {
public:
    TeclasConsulta(QWidget* janela, QLineEdit* busca, QTableView* grade, std::function<void()> pesquisar,
                   std::function<void()> confirmarLinha);

    // Watches every control of the window; called when it is shown, so late controls count.
    void observaControles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool naGrade(const QObject* watched) const;

    QWidget* janela_;
    QLineEdit* busca_;
    QTableView* grade_;
    std::function<void()> pesquisar_;
    std::function<void()> confirmarLinha_;
};

}  // namespace qvx
