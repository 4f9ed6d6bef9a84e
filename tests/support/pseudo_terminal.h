#pragma once
// A pseudo-terminal for the fakes of serial devices: the program opens the slave side by its
// path as it opens a serial port, the fake reads and writes the master side.

#include <string>

namespace qvx::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // "/dev/pts/N", the name the program is given.
    const std::string& porta() const { return porta_; }
    // The slave side held open by the fake, for reading back the line settings.
    int escravo() const { return escravo_; }
    int mestre() const { return mestre_; }
    // The device goes away: the program's next read or write on it fails.
    void fecharMestre();
    void escrever(const std::string& bytes);

private:
    int mestre_ = -1;
    int escravo_ = -1;
    std::string porta_;
};

}  // namespace qvx::test
