// Entry point of the test programs without Qt: GoogleTest alone, no application object.
#include <gtest/gtest.h>

#include "support/grupos_de_testes.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qvx::test::aplicaGrupoDeTestes(argc, argv))
        return 1;
    return RUN_ALL_TESTS();
}
