#pragma once
// Why a register cannot save its record: the message the form shows, with its title and
// icon, and the control that takes the focus. The checks of the registers return one of
// these, or nothing when the record may be saved, so that they run without a window.

#include <QString>
#include <optional>

#include "platform/prompt.h"

namespace qvx::cadastros {

struct Recusa {
    QString mensagem;
    QString campo;  // objectName of the control to focus; empty for none
    QString titulo = kTituloAtencao;
    PromptIcon icone = PromptIcon::Aviso;
};

using Verificacao = std::optional<Recusa>;

void mostraRecusa(const Recusa& recusa);

}  // namespace qvx::cadastros
