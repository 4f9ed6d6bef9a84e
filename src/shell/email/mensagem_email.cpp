/*
 * Builds the complete bytes of a MIME mail: headers, a Latin-1 text part and one Base64 part per
 * attachment, divided by a random boundary. Values for the headers first pass through
 * valorCabecalho, which removes line breaks, and then through the encoding that their characters
 * need. The attachments are read whole into memory, and one that cannot be opened abandons the
 * message with an exception.
 */
#include "shell/email/mensagem_email.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <stdexcept>

namespace qvx::email {
namespace {

const QByteArray kFimLinha = QByteArrayLiteral("\r\n");

// Control characters, the tab among them, count as not ASCII, so a value holding one is sent
// encoded.
bool isAscii(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            return false;
    return true;
}

// Plain ASCII as it is; anything else as Latin-1 encoded words, short enough to fold.
QByteArray palavraCodificada(const QString& valor)
{
    if (isAscii(valor))
        return valor.toLatin1();
    const QByteArray bytes = valor.toLatin1();
    QByteArray saida;
    // 45 is a multiple of three, so each full piece becomes 60 Base64 characters without padding.
    // A value of 100 bytes gives pieces of 45, 45 and 10, and Latin-1's single bytes mean no
    // character is split.
    for (qsizetype i = 0; i < bytes.size(); i += 45) {
        // A line break followed by a space continues the same header; without the space the next
        // piece would be read as a new one.
        if (!saida.isEmpty())
            saida += kFimLinha + ' ';
        saida += "=?ISO-8859-1?B?" + bytes.mid(i, 45).toBase64() + "?=";
    }
    return saida;
}

QByteArray cabecalho(const char* nome, const QByteArray& valor)
{
    return QByteArray(nome) + ": " + valor + kFimLinha;
}

// A quoted display name keeps its own quotes and backslashes escaped.
QByteArray enderecoComNome(const QString& nome, const QString& endereco)
{
    const QString limpo = valorCabecalho(nome).trimmed();
    const QByteArray caixa = '<' + valorCabecalho(endereco).trimmed().toLatin1() + '>';
    if (limpo.isEmpty())
        return caixa;
    // Encoded words are not recognised inside quotes, so this form goes without them.
    if (!isAscii(limpo))
        return palavraCodificada(limpo) + ' ' + caixa;
    QString escapado = limpo;
    // Backslashes come first; the other way round, those just added before the quotes would be
    // doubled.
    escapado.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return '"' + escapado.toLatin1() + "\" " + caixa;
}

// Base64 in lines of 76 characters.
QByteArray base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b64 = dados.toBase64();
    QByteArray saida;
    // One line carries 57 bytes of data, and empty data gives no line at all.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        saida += b64.mid(i, 76) + kFimLinha;
    return saida;
}

// Every line ending becomes CR LF, as SMTP carries text.
QByteArray linhasCrLf(const QString& texto)
{
    QString t = texto;
    // The pair is replaced before the lone CR, otherwise one CR LF would turn into two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toLatin1().replace('\n', kFimLinha);
}

}  // namespace

QStringList separaDestinatarios(const QString& texto)
{
    QStringList enderecos;
    for (const QString& parte : texto.split(QLatin1Char(','))) {
        const QString endereco = valorCabecalho(parte).trimmed();
        // Blank pieces are dropped, so "a, ,b," gives a and b.
        if (!endereco.isEmpty())
            enderecos << endereco;
    }
    return enderecos;
}

// A CR or LF left in a value would end its header early and make the rest a header of its own.
QString valorCabecalho(const QString& valor)
{
    QString limpo = valor;
    limpo.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return limpo;
}

QByteArray montaMensagem(const Mensagem& mensagem, const QDateTime& momento)
{
    // Base64 has no underscore, so no attachment line can equal the boundary; the random UUID
    // makes a match in the text part practically impossible.
    const QByteArray fronteira = "=_qvx_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArrayList para;
    for (const QString& destinatario : mensagem.destinatarios)
        para << '<' + valorCabecalho(destinatario).trimmed().toLatin1() + '>';

    QByteArray saida;
    saida += cabecalho("Date", momento.toString(Qt::RFC2822Date).toLatin1());
    saida += cabecalho("From", enderecoComNome(mensagem.nomeRemetente, mensagem.enderecoRemetente));
    saida += cabecalho("Reply-To", enderecoComNome({}, mensagem.enderecoRemetente));
    saida += cabecalho("To", para.join(", "));
    saida += cabecalho("Subject", palavraCodificada(valorCabecalho(mensagem.assunto)));
    saida += cabecalho("MIME-Version", "1.0");
    saida += cabecalho("Content-Type", "multipart/mixed; boundary=\"" + fronteira + '"');
    // The empty line ends the headers; each part below needs one as well.
    saida += kFimLinha;

    saida += "--" + fronteira + kFimLinha;
    saida += cabecalho("Content-Type", "text/plain; charset=iso-8859-1");
    saida += cabecalho("Content-Transfer-Encoding", "8bit");
    saida += kFimLinha + linhasCrLf(mensagem.texto) + kFimLinha;

    for (const QString& caminho : mensagem.anexos) {
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("não foi possível ler o anexo \"%1\": %2").arg(caminho, arquivo.errorString()).toStdString());
        // The name is placed between quotes below, so quotes of its own are removed.
        const QByteArray nome = palavraCodificada(valorCabecalho(QFileInfo(caminho).fileName()))
                                    .replace('"', QByteArray());
        saida += "--" + fronteira + kFimLinha;
        saida += cabecalho("Content-Type", "application/octet-stream; name=\"" + nome + '"');
        saida += cabecalho("Content-Transfer-Encoding", "base64");
        saida += cabecalho("Content-Disposition", "attachment; filename=\"" + nome + '"');
        saida += kFimLinha + base64EmLinhas(arquivo.readAll());
    }
    // The two trailing hyphens mark the end of the last part.
    saida += "--" + fronteira + "--" + kFimLinha;
    return saida;
}

}  // namespace qvx::email
