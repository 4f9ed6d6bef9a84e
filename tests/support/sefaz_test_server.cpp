/*
 * Sets up the HTTPS server with the test PKI's certificates and builds the SOAP replies a test can
 * have it send.
 */
#include "support/sefaz_test_server.h"

#include "support/test_pki.h"

namespace qvx::test {

std::unique_ptr<TlsTestServer> servidorSefazDeTeste()
{
    const TestPki& pki = TestPki::instance();
    auto servidor = std::make_unique<TlsTestServer>(pki.servidorPem, pki.servidorKey, pki.caPem);
    // Until a test sets its own reply, a request gets this fault with status 500.
    servidor->answer(500, "<soap:Fault>Nenhuma resposta preparada no teste</soap:Fault>");
    return servidor;
}

std::string respostaSoap(const std::string& servico, const std::string& resultado, const std::string& elemento)
{
    // Nothing is escaped: resultado must be well-formed XML without its own declaration, which is
    // not allowed inside an element. For example, <r/> with servico urn:x gives <nfeResultMsg
    // xmlns="urn:x"><r/></nfeResultMsg> in the body.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" + elemento + " xmlns=\"" + servico + "\">" + resultado + "</" + elemento +
           "></soap:Body></soap:Envelope>";
}

}  // namespace qvx::test
