#pragma once
// What the register windows' tests share: a clean database with the login on company 1, a
// terminal of their own, scripted prompts and dialogs, and the state of the five buttons.

#include <QPushButton>
#include <ostream>

#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::cadastros::teste {

struct Botoes {
    bool novo, editar, excluir, salvar, cancelar;
    bool operator==(const Botoes&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Botoes& b)
{
    return os << b.novo << b.editar << b.excluir << b.salvar << b.cancelar;
}

template <class F>
Botoes botoes(const F& f)
{
    return {f.btNovo->isEnabled(), f.btEditar->isEnabled(), f.btExcluir->isEnabled(), f.btSalvar->isEnabled(),
            f.btCancelar->isEnabled()};
}

class Formulario : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        // empresas refers to cidades: emptying the cities empties the companies too
        test::execSql(QStringLiteral("truncate cidades, ncm cascade"));
        test::empresasLimpas();
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
};

}  // namespace qvx::cadastros::teste
