#pragma once
// The distribution of the fiscal documents of interest: the national environment's documents,
// summaries and events for a CNPJ or CPF, by one NSU, by one access key, or after the last
// NSU received. The entries are unpacked into retDistDFeInt().docZip, their file names listed
// in ListaArqs and, with Arquivos.Salvar, the documents (and the events with
// Arquivos.SalvarEvento) written to the download folders. True for 137 (nothing found) and 138.
// Paging is the caller's: the reply's ultNSU is the next request's, until maxNSU.

#include <memory>
#include <string>
#include <vector>

#include "fiscal/nfe/webservices/dist_dfe_int.h"
#include "fiscal/nfe/webservices/nfe_webservice.h"

namespace qvx {

class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TQvxNFe& AOwner);

    // The reply and the file list are replaced; the inputs stay.
    void Clear() override;

    int cUFAutor = 0;
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string chNFe;
    // The file name of the last entry handled, and those of every entry of the last reply.
    std::string NomeArq;
    std::vector<std::string> ListaArqs;
    TRetDistDFeInt& retDistDFeInt() { return *FretDistDFeInt; }

    // The folder of an entry's document or event; empty for the other kinds.
    std::string GerarPathDistribuicao(TdocZipCollectionItem& AItem);

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception& E) override;

private:
    // The entry's file name, made of the reply's digits only; empty for the other kinds.
    static std::string NomeDoArquivo(const TdocZipCollectionItem& item);
    void GravarDocumento(TdocZipCollectionItem& item);

    std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

}  // namespace qvx
