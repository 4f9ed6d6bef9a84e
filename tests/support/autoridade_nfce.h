#pragma once
// The state's tax authority on the loopback, with the test PKI, as the tests and benchmarks of
// a sale's NFC-e meet it: it judges each NFC-e it receives as the authority does (schema,
// business rules, item values, a number it authorised before: 204 or 539) and authorises it
// under the document's key with its digest, or answers the rejection's code and text; it
// answers the protocol query of a key (its authorisation, or 217); it registers every
// cancellation (135); and the services table that points the program at it.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/julgamento_nfe.h"
#include "support/tls_test_server.h"

namespace qvx::test {

class AutoridadeNFCe {
public:
    AutoridadeNFCe();
    ~AutoridadeNFCe();
    AutoridadeNFCe(const AutoridadeNFCe&) = delete;
    AutoridadeNFCe& operator=(const AutoridadeNFCe&) = delete;

    std::string url() const { return servidor_->url("/ws"); }
    // The keys of the documents it received, one per sending.
    std::vector<std::string> recebidas() const;
    // What it answered each of them, in the same order.
    std::vector<Julgamento> julgamentos() const;
    // Lets São Paulo's refusal of offline contingency (712) through, for the resend.
    void aceitaContingenciaOffLine(bool aceita) { contingenciaOffLine_ = aceita; }
    // A document another issuer sent (a supplier's), as the protocol query of its key answers
    // it: the state's code and reason (100 authorised, 101 cancelled, 302 denied, ...) and the
    // digest it authorised. A key never registered nor received answers 217.
    void registraDocumento(const std::string& chave, int cStat, const std::string& xMotivo, const std::string& digest);
    // The keys it was asked about, one per query.
    std::vector<std::string> consultadas() const;

    // What stands between the shop and the authority (a gateway that loses answers, a service
    // down): given the request and the authority's own answer, asked only when the fault lets
    // the request reach it, it says what the shop receives. Empty: the authority's answer.
    using Resposta = std::optional<std::pair<int, std::string>>;
    using Caminho = std::function<Resposta(const TlsTestServer::Request&, const std::function<Resposta()>& autoridade)>;
    void comCaminho(Caminho caminho);
    // The documents it authorised: key -> digest.
    std::map<std::string, std::string> autorizadas() const;
    // Another program's document holds this key's number at the authority.
    void registraOutroDocumento(const std::string& chave);
    // A document it authorised is cancelled there (its portal, another terminal): the query of
    // its key answers 101 with the cancellation event, as the state's does.
    void cancelaNaSefaz(const std::string& chave);
    // The next document it would authorise is denied with this code (110, 301, 302, 303): its
    // number is held under its key and the query answers the denial.
    void denegaProximo(int cStat);
    // The keys whose cancellation it registered (an event received or cancelaNaSefaz).
    std::vector<std::string> canceladas() const;

private:
    std::optional<std::pair<int, std::string>> responde(const TlsTestServer::Request& pedido);
    std::string autoriza(const std::string& chave, const std::string& digest, const std::string& nfe);
    std::string consulta(const std::string& chave);

    std::unique_ptr<TlsTestServer> servidor_;
    mutable std::mutex mutex_;
    std::vector<std::string> recebidas_;
    std::vector<Julgamento> julgamentos_;
    NumeracaoAutorizada numeracao_;
    std::map<std::string, std::string> autorizadas_;  // key -> digest
    struct Situacao {
        int cStat;
        std::string xMotivo, digest;
    };
    std::map<std::string, Situacao> deOutros_;  // key -> its state, for documents sent elsewhere
    std::vector<std::string> consultadas_;
    std::vector<std::string> canceladas_;
    std::map<std::string, int> denegadas_;  // key -> its denial
    int denegaProximo_ = 0;
    std::atomic<bool> contingenciaOffLine_{false};
    std::mutex caminhoMutex_;
    Caminho caminho_;
};

// QvxNFeServicos.ini for São Paulo's NFC-e services in homologation at `url`.
std::string TabelaDeServicosNFCeSP(const std::string& url);
// The section for São Paulo's NF-e protocol query in production at `url`.
std::string TabelaDeConsultaNFeSP(const std::string& url);

}  // namespace qvx::test
