#pragma once
// The keyboard map of a selling screen: each action is a QAction of the window, named for
// the tests, with its key in the window's context, and the text that the screen's help
// panel or button strip shows. The screens differ only in which actions they have.

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <optional>

#include "platform/perguntas_sem_sim_padrao.h"

#include "shell/protecao.h"

class QGridLayout;
class QPushButton;
class QWidget;

namespace qvx::tela_venda {

// The keys a text field edits with: Ctrl+A/C/V/X/Z/Y, Shift+Insert, Ctrl+Insert. In a field
// with text they are the field's, whatever action of the screen has one of them.
bool TeclaDeEdicao(const QKeySequence& tecla);
// The text field `campo` is (a line edit, text box, number field, an editable combo's line),
// or null.
const QWidget* CampoDeTexto(const QWidget* campo);
// Whether `campo` is a text field being edited: editable, with text.
bool CampoEmEdicao(const QWidget* campo);

// Around an action of `tela` as it runs: when a key pressed with the cursor in a text field
// of the screen fired it, whatever panel holds the field (Ctrl+A reopening a table from an
// empty field, Ctrl+W cancelling it), its questions have "Não" focused
// (PerguntasSemSimPadrao), so the Enter that ends the field's typing never answers "Sim" to a
// change of the sale. From a button, or a key with no field in use, they keep "Sim".
class EscopoDaTecla {
public:
    explicit EscopoDaTecla(QWidget* tela);

private:
    std::optional<PerguntasSemSimPadrao> perguntas_;
};

// The action, added to `tela`; `texto` empty keeps it off the help panel and the buttons.
QAction* NovaAcao(QWidget* tela, const char* nome, const QString& texto, const QKeySequence& tecla);

// The action running `metodo` of the screen; what it raises is shown there and the screen
// stays open.
template <class Tela, class Dono>
QAction* NovaAcao(Tela* tela, const char* nome, const QString& texto, const QKeySequence& tecla,
                  void (Dono::*metodo)())
{
    QAction* a = NovaAcao(static_cast<QWidget*>(tela), nome, texto, tecla);
    QObject::connect(a, &QAction::triggered, tela, [tela, metodo] {
        const EscopoDaTecla tecla(tela);
        ExecutaProtegido([&] { (tela->*metodo)(); });
    });
    return a;
}

// One label per action with a text, in the order the actions were made, `colunas` to a
// row: the keys the cashier has, for a screen driven by the keyboard alone.
QGridLayout* PainelAjuda(QWidget* tela, int colunas);

// One button per action with a text, two to a row, enabled and captioned with its action
// ("&" of the text dropped); the buttons take no focus, so the code field keeps it. Returns the grid,
// so the screen can add buttons of its own after them; `proxima` is the next free cell.
// With `larguraBotao` (pixels) a caption too long for a button of that width is broken at
// its blanks into lines that fit.
QGridLayout* PainelBotoes(QWidget* tela, int& proxima, int larguraBotao = 0);

// `texto` broken at its blanks into lines that fit the caption area of `botao` when it is
// `larguraBotao` wide; one line when it fits or the width is 0.
QString LegendaQuebrada(const QPushButton& botao, const QString& texto, int larguraBotao);

}  // namespace qvx::tela_venda
