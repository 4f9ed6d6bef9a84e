/*
 * Posts a request over HTTPS with libcurl and returns the reply body. Enviar drives each send:
 * ConfigurarHTTP resets the handle and sets the fixed options, AplicarParametros adds those that
 * come from the settings, and Transferir runs the transfer while AcumularResposta fills FResposta.
 * That order is needed because the reset drops every option set before it. The libcurl handles are
 * reused between sends, and Abortar stops a running one through FAbortado and a wake-up. Transport
 * failures and statuses outside 200 to 299 end as exceptions.
 */
#include "fiscal/core/ssl/dfe_http_openssl.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <mutex>

#include "fiscal/core/ssl/dfe_ssl.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"

namespace qvx {

namespace {

// Concurrent first constructors wait here until the process-wide set-up of libcurl is done, which
// has to come before any handle is made.
void GarantirCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Far above the largest reply of the tax authorities (a batch of 50 documents with their
// protocols), and small enough that an endless reply cannot exhaust a terminal's memory.
constexpr std::size_t kTamanhoMaximoResposta = 8 * 1024 * 1024;

std::size_t AcumularResposta(char* dados, std::size_t tamanho, std::size_t n, void* destino)
{
    auto* resposta = static_cast<std::string*>(destino);
    // Checked before appending, so the text never passes 8388608 bytes: with 8388600 held, a block
    // of 8 is accepted and one of 9 ends the transfer.
    if (resposta->size() + tamanho * n > kTamanhoMaximoResposta)
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    resposta->append(dados, tamanho * n);
    return tamanho * n;
}

// Hands the client certificate and key to each TLS connection that libcurl opens.
CURLcode ConfigurarContextoTLS(CURL*, void* contexto, void* credencial)
{
    auto* ctx = static_cast<SSL_CTX*>(contexto);
    const auto* c = static_cast<const TCredencialTLS*>(credencial);
    // The certificate goes first because OpenSSL checks the key against the certificate already
    // loaded, and the chain below is attached to that same certificate.
    if (SSL_CTX_use_certificate(ctx, c->certificado.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, c->chavePrivada.get()) != 1)
        return CURLE_SSL_CERTPROBLEM;
    // The add1 call takes its own reference to each certificate, so the stack still owns and frees
    // its entries.
    if (c->cadeia)
        for (int i = 0; i < sk_X509_num(c->cadeia.get()); ++i)
            if (SSL_CTX_add1_chain_cert(ctx, sk_X509_value(c->cadeia.get(), i)) != 1)
                return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

long VersaoTLS(TSSLType tipo)
{
    switch (tipo) {
    // TLS 1.2 is the floor whatever the setting: the older versions are broken and the
    // authorities refuse them.
    case LT_all: return CURL_SSLVERSION_TLSv1_2;
    case LT_TLSv1:
        throw EQvxDFeException("Protocolo TLSv1.0 não é mais aceito: a versão mínima é TLS 1.2; use LT_TLSv1_2 ou "
                               "LT_all");
    case LT_TLSv1_1:
        throw EQvxDFeException("Protocolo TLSv1.1 não é mais aceito: a versão mínima é TLS 1.2; use LT_TLSv1_2 ou "
                               "LT_all");
    // The first constant sets the minimum and the second the maximum, kept in separate bits, so
    // the pair pins exactly TLS 1.2. LT_all sets only the minimum and leaves newer versions open.
    case LT_TLSv1_2: return static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2);
    case LT_SSLv2: throw EQvxDFeException("Protocolo SSLv2 não é suportado: use LT_TLSv1_2 ou LT_all");
    case LT_SSLv3: throw EQvxDFeException("Protocolo SSLv3 não é suportado: use LT_TLSv1_2 ou LT_all");
    case LT_SSHv2: throw EQvxDFeException("Protocolo SSHv2 não serve para HTTPS: use LT_TLSv1_2 ou LT_all");
    }
    return CURL_SSLVERSION_DEFAULT;
}

long PortaDoProxy(const std::string& texto)
{
    const std::string porta = Trim(texto);
    // Length and digits are tested before std::stol, so it can neither throw nor overflow: "65535"
    // passes, while "0", "70000" and "123456" are refused.
    if (porta.empty() || porta.size() > 5 || OnlyNumber(porta) != porta || std::stol(porta) < 1 || std::stol(porta) > 65535)
        throw EQvxDFeException("Porta do proxy inválida: " + texto);
    return std::stol(porta);
}

// Only the first argument is lower-cased, so parte must be given in lower case.
bool ContemTexto(std::string texto, const std::string& parte)
{
    return LowerCaseAscii(texto).find(parte) != std::string::npos;
}


// What an error message shows of a reply body: its first lines, never more than a screen.
// The whole body goes with the exception, for the log.
constexpr std::size_t kLinhasRespostaHTTP = 10;
// Counted in bytes, so accented UTF-8 text shows fewer characters than this.
constexpr std::size_t kCaracteresRespostaHTTP = 2000;

std::string InicioDaRespostaHTTP(const std::string& corpo)
{
    std::size_t fim = 0;
    // Each pass moves fim just past the next line break, or to the end when none is left: for
    // "a\nb" it goes to 2, then 3.
    for (std::size_t linhas = 0; fim < corpo.size() && linhas < kLinhasRespostaHTTP; ++linhas) {
        const std::size_t quebra = corpo.find('\n', fim);
        fim = quebra == std::string::npos ? corpo.size() : quebra + 1;
    }
    // The line count alone does not bound a page written as one long line.
    fim = std::min(fim, kCaracteresRespostaHTTP);
    // never cut a UTF-8 character in two
    while (fim < corpo.size() && fim > 0 && (static_cast<unsigned char>(corpo[fim]) & 0xC0) == 0x80)
        --fim;
    std::string inicio = corpo.substr(0, fim);
    while (!inicio.empty() && (inicio.back() == '\n' || inicio.back() == '\r'))
        inicio.pop_back();
    // The test uses fim and not the trimmed length, so a body "erro\r\n" shows as "erro" with no
    // notice of a cut.
    if (fim < corpo.size())
        inicio += "\r\n[... resposta de " + std::to_string(corpo.size()) + " bytes cortada]";
    return inicio;
}

}  // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL* ADFeSSL) : TDFeSSLHttpClass(ADFeSSL)
{
    GarantirProvedoresOpenSSL();
    GarantirCurl();
    FCurl = curl_easy_init();
    FMulti = curl_multi_init();
    if (FCurl == nullptr || FMulti == nullptr)
        throw EQvxDFeException("Não foi possível iniciar a biblioteca HTTPS (libcurl)");
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL()
{
    // Transferir has already detached the easy handle, which libcurl requires before the easy
    // handle and then the multi handle are cleaned up.
    curl_slist_free_all(FCabecalhos);
    curl_easy_cleanup(FCurl);
    curl_multi_cleanup(FMulti);
}

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NovaInstancia(TParametrosHTTP parametros) const
{
    // The new instance has no facade behind it: it carries the given parameters and opens its own
    // libcurl handles, so it shares no connection with this one.
    auto r = std::make_unique<TDFeHttpOpenSSL>(nullptr);
    r->FpParametrosFixos = std::make_unique<TParametrosHTTP>(std::move(parametros));
    return r;
}

void TDFeHttpOpenSSL::ConfigurarHTTP(const std::string& AURL, const std::string& ASoapAction,
                                     const std::string& AMimeType)
{
    // The reset comes before the list is freed, so the handle never points at freed headers. It
    // clears the options but keeps open connections for reuse.
    curl_easy_reset(FCurl);
    curl_slist_free_all(FCabecalhos);
    FCabecalhos = nullptr;

    // SOAP 1.2 carries the action in the content type, SOAP 1.1 in a header of its own.
    std::string tipo = "Content-Type: " + AMimeType;
    // With action X, "application/soap+xml; charset=utf-8" becomes "application/soap+xml;
    // charset=utf-8; action="X"".
    if (!ASoapAction.empty() && ContemTexto(AMimeType, "soap+xml"))
        tipo += "; action=\"" + ASoapAction + "\"";
    FCabecalhos = curl_slist_append(FCabecalhos, tipo.c_str());
    if (!ASoapAction.empty() && !ContemTexto(AMimeType, "soap+xml"))
        FCabecalhos = curl_slist_append(FCabecalhos, ("SOAPAction: \"" + ASoapAction + "\"").c_str());
    // A name without a value removes the header: libcurl would otherwise announce larger bodies
    // with "Expect: 100-continue" and wait for the server's go-ahead.
    FCabecalhos = curl_slist_append(FCabecalhos, "Expect:");

    curl_easy_setopt(FCurl, CURLOPT_URL, AURL.c_str());
    // libcurl keeps only the pointer to this list, so FCabecalhos must live until the transfer
    // ends; the URL string is copied.
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FCabecalhos);
    curl_easy_setopt(FCurl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed: its 3xx status reaches Enviar and is raised as an HTTP error.
    curl_easy_setopt(FCurl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which a program with several threads
    // needs.
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without resumed TLS sessions, each new connection makes a full handshake with the current
    // credential.
    curl_easy_setopt(FCurl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, AcumularResposta);
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &FResposta);
    // Filled with zeros so that MensagemDeErro can tell when libcurl wrote no text of its own.
    FErroCurl.assign(CURL_ERROR_SIZE, '\0');
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErroCurl.data());
}

void TDFeHttpOpenSSL::AplicarParametros(const TParametrosHTTP& p)
{
    curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, VersaoTLS(p.SSLType));
    // In milliseconds, for the whole transfer including the connection; zero or less leaves
    // libcurl's default, which sets no total limit.
    if (p.TimeOut > 0)
        curl_easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, static_cast<long>(p.TimeOut));
    if (!p.ArquivoCA.empty())
        curl_easy_setopt(FCurl, CURLOPT_CAINFO, p.ArquivoCA.c_str());

    // Without a proxy of its own the program ignores the environment's.
    curl_easy_setopt(FCurl, CURLOPT_PROXY, p.ProxyHost.c_str());
    if (!p.ProxyHost.empty()) {
        if (!p.ProxyPort.empty())
            curl_easy_setopt(FCurl, CURLOPT_PROXYPORT, PortaDoProxy(p.ProxyPort));
        if (!p.ProxyUser.empty()) {
            curl_easy_setopt(FCurl, CURLOPT_PROXYUSERNAME, p.ProxyUser.c_str());
            curl_easy_setopt(FCurl, CURLOPT_PROXYPASSWORD, p.ProxyPass.c_str());
        }
    }

    if (p.UseCertificateHTTP) {
        if (!p.Credencial)
            throw EQvxDFeException("Certificado digital não disponível para a conexão HTTPS: carregue o certificado "
                                   "com SSLCryptLib cryOpenSSL.");
        curl_easy_setopt(FCurl, CURLOPT_SSL_CTX_FUNCTION, ConfigurarContextoTLS);
        curl_easy_setopt(FCurl, CURLOPT_SSL_CTX_DATA, const_cast<TCredencialTLS*>(p.Credencial.get()));
    }
    // An open connection stays tied to the certificate of its handshake, so a change of credential
    // forces a new one.
    if (p.Credencial != FCredencialEmUso)
        curl_easy_setopt(FCurl, CURLOPT_FRESH_CONNECT, 1L);
    // Holding the credential also keeps alive the raw pointer given to ConfigurarContextoTLS.
    FCredencialEmUso = p.UseCertificateHTTP ? p.Credencial : nullptr;
}

std::string TDFeHttpOpenSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                    const std::string& ASoapAction, const std::string& AMimeType)
{
    FHTTPResultCode = 0;
    FInternalErrorCode = 0;
    FPedidoEnviado = false;
    FResposta.clear();
    // Clears the flag when the send ends, by return or exception. It is not cleared at the start,
    // so an Abortar that comes before the transfer still cancels it.
    struct ZeraAbortado {
        std::atomic<bool>& flag;
        ~ZeraAbortado() { flag = false; }
    } zera{FAbortado};

    const TParametrosHTTP parametros = Parametros();
    ConfigurarHTTP(AURL, ASoapAction, AMimeType);
    AplicarParametros(parametros);
    // libcurl does not copy the body, so ConteudoXML must stay unchanged until Transferir returns.
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, ConteudoXML.data());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ConteudoXML.size()));

    const int codigo = Transferir();
    long http = 0;
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &http);
    FHTTPResultCode = static_cast<int>(http);
    FInternalErrorCode = codigo;
    curl_off_t enviados = 0;
    curl_easy_getinfo(FCurl, CURLINFO_SIZE_UPLOAD_T, &enviados);
    // Set before any exception for the transfer, so after a timeout it still tells whether the
    // body went out: for 5000 bytes, 5000 uploaded gives true and 3000 gives false.
    FPedidoEnviado = enviados >= static_cast<curl_off_t>(ConteudoXML.size());

    if (codigo != CURLE_OK) {
        // The swap releases the memory, which clear() would keep as capacity.
        std::string().swap(FResposta);  // a reply cut at the size limit holds megabytes
        throw EQvxDFeException(MensagemDeErro(codigo, parametros, AURL));
    }
    if (FHTTPResultCode < 200 || FHTTPResultCode > 299) {
        std::string corpo;
        corpo.swap(FResposta);
        // Built before corpo is moved into the exception, since it reads the same text.
        const std::string mensagem = "Erro HTTP: " + std::to_string(FHTTPResultCode) +
                                     (corpo.empty() ? std::string() : "\r\n" + InicioDaRespostaHTTP(corpo));
        throw EQvxDFeErroHTTP(mensagem, std::move(corpo));
    }
    return FResposta;
}

int TDFeHttpOpenSSL::Transferir()
{
    if (FAbortado)
        return CURLE_ABORTED_BY_CALLBACK;
    // The multi interface is used for a single transfer because its wait can be woken from another
    // thread.
    curl_multi_add_handle(FMulti, FCurl);
    CURLcode resultado = CURLE_OK;
    int ativos = 1;
    while (ativos > 0) {
        if (curl_multi_perform(FMulti, &ativos) != CURLM_OK) {
            resultado = CURLE_FAILED_INIT;
            break;
        }
        // Tested before FAbortado, so a transfer that finished in this pass keeps its real result
        // even if a cancel came meanwhile.
        if (ativos == 0)
            break;
        if (FAbortado) {
            resultado = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(FMulti, nullptr, 0, 1000, nullptr);  // Abortar wakes it at once
    }
    // A transfer cancelled midway has no final message, so its cancel code stands; a finished one
    // takes its result from the queue.
    if (!FAbortado || ativos == 0) {
        int restantes = 0;
        while (CURLMsg* msg = curl_multi_info_read(FMulti, &restantes))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == FCurl)
                resultado = msg->data.result;
    }
    // Detaching stops whatever is still running and lets the next send add the handle again. It
    // also invalidates the messages, so the result is copied first.
    curl_multi_remove_handle(FMulti, FCurl);
    return resultado;
}

void TDFeHttpOpenSSL::Abortar()
{
    // The flag is set before the wake-up; in the other order the loop could wake, see no cancel
    // and wait again for up to a second.
    FAbortado = true;
    curl_multi_wakeup(FMulti);
}

std::string TDFeHttpOpenSSL::MensagemDeErro(int codigo, const TParametrosHTTP& parametros,
                                            const std::string& url) const
{
    std::string detalhe = FErroCurl.c_str();
    if (detalhe.empty())
        detalhe = curl_easy_strerror(static_cast<CURLcode>(codigo));
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return "Timeout - Não foi possível obter a resposta do servidor";
    case CURLE_ABORTED_BY_CALLBACK:
        return "Envio cancelado";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "Endereço do serviço inválido (use https://): " + url;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Proxy não encontrado: " + parametros.ProxyHost;
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Servidor não encontrado: " + url;
    case CURLE_COULDNT_CONNECT:
        return "Não foi possível conectar ao servidor: " + url + " (" + detalhe + ")";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "O certificado do servidor não é confiável: " + url + " (" + detalhe + ")";
    case CURLE_SSL_CACERT_BADFILE:
        return "Não foi possível ler as autoridades certificadoras confiáveis: " + parametros.ArquivoCA;
    // Also the code ConfigurarContextoTLS returns when OpenSSL refuses the certificate, the key or
    // a chain entry.
    case CURLE_SSL_CERTPROBLEM:
        return "O certificado digital não pôde ser usado na conexão HTTPS (" + detalhe + ")";
    case CURLE_SSL_CONNECT_ERROR:
        return "Falha na conexão segura com o servidor: " + url + " (" + detalhe + ")";
    case CURLE_WRITE_ERROR:
        return "Resposta do servidor maior que o limite de " + std::to_string(kTamanhoMaximoResposta / (1024 * 1024)) +
               " MB: envio interrompido (" + url + ")";
    case CURLE_GOT_NOTHING:
        return "O servidor fechou a conexão sem responder: " + url;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return "Falha na comunicação com o servidor: " + url + " (" + detalhe + ")";
    default:
        return "Erro na comunicação HTTPS (código " + std::to_string(codigo) + "): " + detalhe;
    }
}

}  // namespace qvx
