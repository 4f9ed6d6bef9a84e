#pragma once
// The tax authority as every web-service test meets it: the loopback HTTPS server with the
// test PKI's server certificate, requiring a client certificate of the test authority, and
// the SOAP 1.2 envelope in which the authority's services reply.

#include <memory>
#include <string>

#include "support/tls_test_server.h"

namespace qvx::test {

// Answers nothing useful until told (answer / enqueue).
std::unique_ptr<TlsTestServer> servidorSefazDeTeste();

// `resultado` (the service's reply, such as a retConsStatServ) in the reply envelope:
// "<soap:Envelope ...><soap:Body><" + elemento + " xmlns=\"" + servico + "\">" ... , with the
// UTF-8 declaration in front.
std::string respostaSoap(const std::string& servico, const std::string& resultado,
                         const std::string& elemento = "nfeResultMsg");

}  // namespace qvx::test
