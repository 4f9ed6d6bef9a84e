/*
 * Runs two families of state-code conversions over the same table of abbreviations and codes, then
 * pins down where they differ outside it. UFparaCodigo reports a miss as 0 but UFtoCUF as -1, and
 * CodigoParaUF maps 90 and 91 to DF where CUFtoUF returns an empty string. A caller that swaps one
 * family for the other must therefore change its miss check too.
 */
#include <gtest/gtest.h>

#include "fiscal/core/estados.h"

namespace qvx {
namespace {

TEST(Estados, TheTwentySevenStatesBothWays)
{
    const std::pair<const char*, int> estados[] = {
        {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
        {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
        {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
        {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
    };
    for (const auto& [uf, codigo] : estados) {
        EXPECT_EQ(UFparaCodigo(uf), codigo) << uf;
        EXPECT_EQ(UFtoCUF(uf), codigo) << uf;
        EXPECT_EQ(CodigoParaUF(codigo), uf);
        EXPECT_EQ(CUFtoUF(codigo), uf);
        EXPECT_TRUE(ValidarUF(uf));
        EXPECT_TRUE(ValidarCodigoUF(codigo));
    }
}

TEST(Estados, CodesAndAbbreviationsOutsideTheTable)
{
    EXPECT_EQ(UFparaCodigo("sp"), 0);  // upper case only
    EXPECT_EQ(UFparaCodigo("EX"), 0);
    EXPECT_EQ(UFparaCodigo(""), 0);
    EXPECT_EQ(CodigoParaUF(90), "DF");
    EXPECT_EQ(CodigoParaUF(91), "DF");
    EXPECT_EQ(CodigoParaUF(99), "");
    // Passing ValidarUF does not guarantee a usable code: EX is accepted here although
    // UFparaCodigo gives 0 for it.
    EXPECT_TRUE(ValidarUF("EX"));
    EXPECT_FALSE(ValidarUF("XX"));
    EXPECT_FALSE(ValidarUF("sp"));
    EXPECT_TRUE(ValidarCodigoUF(90));
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_FALSE(ValidarCodigoUF(0));
    EXPECT_FALSE(ValidarCodigoUF(92));
    // The conversion routines search the 27 states only.
    EXPECT_EQ(UFtoCUF("EX"), -1);
    EXPECT_EQ(CUFtoUF(90), "");
    EXPECT_EQ(CUFtoUF(91), "");
}

}  // namespace
}  // namespace qvx
