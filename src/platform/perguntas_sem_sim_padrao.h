#pragma once
// A scope over the prompt in use in which every question has its harmless answer focused.

#include <memory>

#include "platform/prompt.h"

class QWidget;

namespace qvx {

// While it lives, every question asked over `janela` has its harmless answer focused ("Não",
// or "Cancelar" where it has one): the questions of an act fired by a key pressed while typing
// in a field of it, where the next Enter was meant for the field and must never answer "Sim".
// A dialog the act opens over the window asks its own questions as ever.
class PerguntasSemSimPadrao {
public:
    explicit PerguntasSemSimPadrao(const QWidget* janela);
    ~PerguntasSemSimPadrao();
    PerguntasSemSimPadrao(const PerguntasSemSimPadrao&) = delete;
    PerguntasSemSimPadrao& operator=(const PerguntasSemSimPadrao&) = delete;

private:
    std::unique_ptr<Prompt> anterior_;
};

}  // namespace qvx
