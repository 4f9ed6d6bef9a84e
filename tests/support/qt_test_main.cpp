// Entry point of the test programs on Qt: a QApplication (offscreen in the test runs) and GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ao_lado.h"
#include "support/grupos_de_testes.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!qvx::test::aplicaGrupoDeTestes(argc, argv))
        return 1;
    const int resultado = RUN_ALL_TESTS();
    // a worker a test cancelled ends on its own, before the process does
    qvx::AguardaFimDosTrabalhosAoLado(std::chrono::seconds(30));
    return resultado;
}
