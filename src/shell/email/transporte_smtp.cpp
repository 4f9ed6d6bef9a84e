/*
 * Sends one finished message through libcurl and turns the result into a FalhaSmtp, or into
 * nothing on success. enviaSmtp prepares the library, the envelope and the options, then blocks in
 * curl_easy_perform. During that call libcurl pulls the message through forneceMensagem, which
 * keeps its place in a Leitura on enviaSmtp's stack. The error code and the server's last reply go
 * to falha, which picks the stage and the text.
 */
#include "shell/email/transporte_smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "shell/email/mensagem_email.h"

namespace qvx::email {
namespace {

// Read cursor over the caller's bytes, which it does not own: the array must outlive the transfer.
struct Leitura {
    const QByteArray* dados;
    qsizetype posicao = 0;
};

// libcurl's read callback: copies what fits and moves the cursor. With 100000 bytes and a buffer
// of 65536, the calls give 65536, then 34464; a further call gives 0, which libcurl takes as the
// end.
size_t forneceMensagem(char* destino, size_t tamanho, size_t quantos, void* contexto)
{
    auto* leitura = static_cast<Leitura*>(contexto);
    const qsizetype resta = leitura->dados->size() - leitura->posicao;
    const qsizetype n = std::min<qsizetype>(resta, static_cast<qsizetype>(tamanho * quantos));
    std::memcpy(destino, leitura->dados->constData() + leitura->posicao, static_cast<size_t>(n));
    leitura->posicao += n;
    return static_cast<size_t>(n);
}

QString urlDoServidor(const ServidorSmtp& servidor)
{
    const QString host = servidor.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + servidor.host + QLatin1Char(']')
                                                                  : servidor.host;
    const QString esquema = servidor.modo == ModoTls::Implicito ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(esquema, host).arg(servidor.porta);
}

FalhaSmtp falha(CURLcode codigo, long resposta)
{
    using E = FalhaSmtp::Etapa;
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {E::Conexao, QStringLiteral("servidor SMTP não encontrado")};
    case CURLE_COULDNT_CONNECT:
        return {E::Conexao, QStringLiteral("não foi possível conectar ao servidor SMTP")};
    // Covers the connection limit and also a transfer that stalls later, so a stall halfway
    // through the message is told as Conexao too.
    case CURLE_OPERATION_TIMEDOUT:
        return {E::Conexao, QStringLiteral("o servidor SMTP não respondeu a tempo")};
    case CURLE_USE_SSL_FAILED:
        return {E::Conexao, QStringLiteral("o servidor SMTP não oferece conexão segura (STARTTLS)")};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {E::Conexao, QStringLiteral("o certificado do servidor SMTP não é confiável ou não é deste servidor")};
    case CURLE_SSL_CONNECT_ERROR:
        return {E::Conexao, QStringLiteral("falha ao estabelecer a conexão segura (TLS) com o servidor SMTP")};
    case CURLE_SSL_CACERT_BADFILE:
        return {E::Conexao, QStringLiteral("o arquivo de autoridades certificadoras (SMTP_ARQUIVO_CA) não pôde ser lido")};
    case CURLE_LOGIN_DENIED:
        return {E::Conexao, QStringLiteral("usuário ou senha recusados pelo servidor SMTP")};
    case CURLE_WEIRD_SERVER_REPLY:
        return {E::Conexao, QStringLiteral("resposta inesperada do servidor SMTP")};
    default:
        break;
    }
    QString motivo = QStringLiteral("o servidor SMTP recusou a mensagem");
    // A reply of 550 gives "(resposta 550)"; with no reply code the text is replaced by one that
    // carries libcurl's own code.
    if (resposta > 0)
        motivo += QStringLiteral(" (resposta %1)").arg(resposta);
    else
        motivo = QStringLiteral("falha de comunicação com o servidor SMTP (código %1)").arg(int(codigo));
    return {E::Envio, motivo};
}

// Global initialisation is not thread-safe in every libcurl, so concurrent first sends must meet
// at the once_flag.
void iniciaCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<FalhaSmtp> enviaSmtp(const ServidorSmtp& servidor, const QString& remetente,
                                   const QStringList& destinatarios, const QByteArray& mensagem)
{
    iniciaCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return FalhaSmtp{FalhaSmtp::Etapa::Conexao, QStringLiteral("não foi possível iniciar a biblioteca SMTP")};
    CURL* c = curl.get();

    curl_slist* rcpt = nullptr;
    // Removing CR and LF keeps an address from ending its SMTP command line early. The temporary
    // may die here because curl_slist_append copies the string.
    for (const QString& destinatario : destinatarios)
        rcpt = curl_slist_append(rcpt, ('<' + valorCabecalho(destinatario).toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> listaRcpt(rcpt, curl_slist_free_all);

    const QByteArray url = urlDoServidor(servidor).toUtf8();
    const QByteArray de = '<' + valorCabecalho(remetente).toUtf8() + '>';
    const QByteArray usuario = servidor.usuario.toUtf8();
    const QByteArray senha = servidor.senha.toUtf8();
    const QByteArray ca = servidor.arquivoCA.toLocal8Bit();
    Leitura leitura{&mensagem};

    // libcurl copies string options, but keeps only pointers to the recipient list and to leitura,
    // so both must live until the transfer ends. The call is variadic: numbers need exactly the
    // type the option expects, hence the casts.
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering ends the send instead of holding it forever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second for 60 seconds ends with CURLE_OPERATION_TIMEDOUT. No limit is
    // set on the total time, so a large message may take long while it moves.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, forneceMensagem);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.size()));

    // One transaction serves all recipients; by libcurl's default, a single refused recipient
    // fails the whole send.
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo == CURLE_OK)
        return std::nullopt;
    // Stays 0 when no reply arrived, which falha tells apart from a refusal.
    long resposta = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
    return falha(codigo, resposta);
}

}  // namespace qvx::email
