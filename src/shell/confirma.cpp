/*
 * Puts a yes/no question to the user through the platform layer's prompt, sounding tones
 * beforehand on request.
 */
#include "shell/confirma.h"

#include "platform/beep.h"
#include "platform/prompt.h"

namespace qvx {

bool Confirma(const QString& Msg, const QString& Titulo, bool Som, bool NaoDefault)
{
    if (Som) {
        som::bipe(698, 200);
        som::bipe(494, 200);
    }
    // Any answer but Sim gives false.
    return prompt().ask(Msg, Titulo, PromptButtons::SimNao, NaoDefault ? PromptAnswer::Nao : PromptAnswer::Sim,
                        PromptIcon::Pergunta) == PromptAnswer::Sim;
}

}  // namespace qvx
