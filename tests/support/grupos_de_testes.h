#pragma once
// A test program holds the tests of many CTest tests, linked once. Each CTest test runs the
// program with `--qvx-grupo=<test>`: of the program's tests, only those defined in that
// test's sources run, in a process (and so on a database copy) of their own.

namespace qvx::test {

// One CTest test of the program: its name and its sources, relative to the project's root
// and one a line.
struct GrupoDeTestes {
    const char* nome;
    const char* fontes;
};

// The program's groups, the last one with no name; the build generates it for each program.
extern const GrupoDeTestes kGruposDoPrograma[];

// After InitGoogleTest: with `--qvx-grupo=<test>` among the arguments, narrows GoogleTest's
// filter to that test's own tests (a filter given besides narrows them further); without it,
// every test of the program runs, as a child process started with a filter of its own needs.
// False, with the reason on stderr, for a group the program does not hold or whose sources
// define none of its tests.
bool aplicaGrupoDeTestes(int argc, char** argv);

}  // namespace qvx::test
