#pragma once
// The last reply of a SAT device: the pipe-separated line it answered and the fields every
// reply shares (session, return code, error code, message, the tax authority's code and
// message). The command's own data stay in RetornoLst, read by position.

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

class TQvxSATResposta {
public:
    int numeroSessao = 0;
    int codigoDeRetorno = 0;
    int codigoDeErro = 0;
    int codigoSEFAZ = 0;
    std::string mensagemRetorno;
    std::string mensagemSEFAZ;
    // The reply split at every "|"; empty fields count.
    std::vector<std::string> RetornoLst;

    const std::string& RetornoStr() const { return FRetornoStr; }
    // Keeps the raw reply and parses it.
    void SetRetornoStr(std::string_view AValue);

    void Clear();

private:
    std::string FRetornoStr;
};

}  // namespace qvx
