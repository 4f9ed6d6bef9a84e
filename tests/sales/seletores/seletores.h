#pragma once
// What the sale pickers' tests share: a clean database with the login on company 1, a
// terminal of their own, and scripted prompts and dialogs.

#include <gtest/gtest.h>

#include "support/dados_negocio.h"
#include "support/scripted_modal.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::teste {

class Seletores : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        test::empresasLimpas();
    }

    // The texts the program showed, and forgets them.
    QStringList mensagens()
    {
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
};

}  // namespace qvx::teste
