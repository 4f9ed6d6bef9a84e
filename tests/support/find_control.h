#pragma once
// A form's control by its object name, failing the test when there is none.

#include <QWidget>
#include <gtest/gtest.h>

namespace qvx::test {

template <class W>
W* controle(QWidget& form, const char* nome)
{
    auto* w = form.findChild<W*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

}  // namespace qvx::test
