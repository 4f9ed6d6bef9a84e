/*
 * Gathers small helpers for text, documents, fields, windows, folders and a log; none keeps state
 * between calls. Some build on others: the document checks and the mask start from ApenasNumero(),
 * and the log lays out its prefix with AcertaTexto(), which pads through ReplicarCaracter(). The
 * folder and log functions report failure by throwing std::runtime_error, while Chama_Form() shows
 * the user what a window's creation throws.
 */
#include "shell/ufuncoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTextStream>
#include <arpa/inet.h>
#include <netdb.h>
#include <stdexcept>

#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/funcao_db.h"

namespace qvx {
namespace {

// Check digit of the Brazilian modulus-11 rule: remainder 0 or 1 gives 0.
int checkDigit(const QString& digits, const QList<int>& weights)
{
    // The number of weights decides how many leading digits are summed, so `digits` must be at
    // least that long.
    int sum = 0;
    for (int i = 0; i < weights.size(); ++i)
        sum += digits[i].digitValue() * weights[i];
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

// Reads digits[0], so the text must not be empty; the callers test the length first. The test is
// needed because a CPF such as 111.111.111-11 satisfies the check digit arithmetic.
bool allSameDigit(const QString& digits) { return digits.count(digits[0]) == digits.size(); }

}  // namespace

QString NomeDoTerminal() { return environment::computerName(); }

std::optional<QString> GetIP(const QString& hostName)
{
    const QString name = hostName == QLatin1String("localhost") ? environment::computerName() : hostName;
    addrinfo hints{};
    // Restricting the answer to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // s_addr is kept in network byte order, so its bytes in memory already stand in the order they
    // are written, whatever the machine's own order.
    const auto* b = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
    const QString text = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    // getaddrinfo's list must be released by its caller; the text was built before that.
    freeaddrinfo(found);
    return text;
}

QString ApenasNumero(const QString& texto)
{
    QString out;
    // Only ASCII digits pass. QChar::isDigit() would also let through the digits of other scripts.
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

bool Valida_CNPJ(const QString& texto)
{
    const QString d = ApenasNumero(texto);
    if (d.size() != 14 || allSameDigit(d))
        return false;
    const int d1 = checkDigit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    // The thirteenth weight takes in the first check digit as typed; if that digit is wrong, the
    // comparison with d1 fails anyway.
    const int d2 = checkDigit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return d[12].digitValue() == d1 && d[13].digitValue() == d2;
}

bool Valida_CPF(const QString& texto)
{
    const QString d = ApenasNumero(texto);
    if (d.size() != 11 || allSameDigit(d))
        return false;
    // For 123.456.789-09 the first sum is 210, remainder 1, digit 0; the second is 255, remainder
    // 2, digit 9.
    const int d1 = checkDigit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    const int d2 = checkDigit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return d[9].digitValue() == d1 && d[10].digitValue() == d2;
}

void Ajusta_Valor_Mask(QString& texto, const QString& mascara, bool emEdicao)
{
    if (!emEdicao)
        return;
    const QString digits = ApenasNumero(texto);
    if (mascara.isEmpty()) {
        texto = digits;
        return;
    }
    QString out;
    int next = 0;
    // Stops as soon as the digits run out: "2512" under "99/99/9999" gives "25/12", with no
    // trailing slash. Digits beyond the mask's last "9" are dropped.
    for (int i = 0; i < mascara.size() && next < digits.size(); ++i)
        out += mascara[i] == QLatin1Char('9') ? digits[next++] : mascara[i];
    texto = out;
}

bool Confirma(const QString& mensagem, const QString& titulo, bool padraoNao)
{
    return perguntarSimNao(mensagem, titulo, padraoNao);
}

void Chama_Form(const QString& nome, const std::function<QWidget*()>& criar,
                const std::function<QWidget*(const QString&)>& localizar)
{
    if (QWidget* open = localizar(nome)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    try {
        QWidget* form = criar();
        // The object name is what Verifica_Form() searches by on the next call, and deletion on
        // close makes that call create a new window once this one is closed.
        form->setObjectName(nome);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    } catch (const std::exception& e) {
        avisar(QStringLiteral("ERROR: ") + QString::fromLatin1(typeid(e).name()) + QStringLiteral(" - ") +
               QString::fromUtf8(e.what()));
    }
}

void TestarFocoField(QWidget* controle)
{
    if (controle && controle->isEnabled() && controle->isVisible())
        controle->setFocus();
}

void LookupBuscaExit(int& numero, QLineEdit* edit, QLabel* rotulo, const QString& sqlBusca, const QString& registro,
                     bool avisar)
{
    const QString typed = edit->text().trimmed();
    if (typed.isEmpty()) {
        rotulo->clear();
        numero = 0;
        return;
    }
    bool ok = false;
    numero = typed.toInt(&ok);
    // Text that is not a number is searched as 0, so it takes the same found or not found path as
    // a real number.
    if (!ok)
        numero = 0;
    QString sql = sqlBusca;
    sql.replace(QLatin1String("%d"), QString::number(numero));  // an integer: safe in the text
    QString found;
    if (BuscaCampo(found, sql, registro, avisar)) {
        rotulo->setText(found);
    } else {
        edit->clear();
        rotulo->clear();
        numero = 0;
    }
}

QString GetFileVersion(const QString& arquivo)
{
    // /proc/self/exe links to the running program. Canonical paths resolve links on both sides,
    // and a file that does not exist gives an empty path, which does not match.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (QFileInfo(arquivo).canonicalFilePath() == self)
        return QCoreApplication::applicationVersion().trimmed();
    return {};
}

QStringList GetFileList(const QString& padrao)
{
    const QFileInfo info(padrao);
    return QDir(info.path()).entryList({info.fileName()}, QDir::Files, QDir::Name);
}

QStringList QuebraStringEmStringList(const QString& texto, QChar separador)
{
    QStringList out;
    for (const QString& part : texto.split(separador)) {
        // Blank pieces are dropped: "a; ;b" split at ";" gives "a" and "b".
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString StringListToString(const QStringList& lista, bool quebraLinha, const QString& separador)
{
    return lista.join(quebraLinha ? QStringLiteral("\r\n") : separador).trimmed();
}

QString IntArrayToString(const QList<int>& numeros, const QString& separador)
{
    QStringList parts;
    for (int n : numeros)
        parts << QString::number(n);
    return parts.join(separador).trimmed();
}

QString ReplicarCaracter(const QString& caracter, int quantidade)
{
    if (quantidade <= 0 || caracter.isEmpty())
        return {};
    // Only the first character of `caracter` is repeated.
    return QString(quantidade, caracter[0]);
}

QString AcertaTexto(const QString& texto, const QString& direcao, int largura, const QString& preenchimento)
{
    // Negative when the text is too long; ReplicarCaracter() then adds nothing and the final
    // left() cuts. Centring "abc" in 6 leaves 3 to fill: 1 before and 2 after.
    const int missing = largura - int(texto.size());
    QString out;
    if (direcao == QLatin1String("E")) {
        out = texto + ReplicarCaracter(preenchimento, missing);
    } else if (direcao == QLatin1String("D")) {
        out = ReplicarCaracter(preenchimento, missing) + texto;
    } else if (direcao == QLatin1String("C")) {
        const int before = missing > 0 ? missing / 2 : 0;
        out = ReplicarCaracter(preenchimento, before) + texto + ReplicarCaracter(preenchimento, missing - before);
    } else {
        out = texto;
    }
    return out.left(std::max(largura, 0));
}

void criarDiretorio(const QString& pasta)
{
    QDir().mkpath(pasta);
    // The folder's existence decides, not the result of mkpath().
    if (!QFileInfo(pasta).isDir())
        throw std::runtime_error(QStringLiteral("Diretório \"%1\" não encontrado.").arg(pasta).toStdString());
}

QString FormatarCaminhoDir(const QString& pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

void GravarLog(const QString& pasta, const QString& prefixo, const QString& texto)
{
    // Read once, so that the file name and the time in the line cannot fall on different days
    // around midnight.
    const QDateTime now = environment::now();
    // The name is joined directly to `pasta`, which must already end in "/", as
    // FormatarCaminhoDir() leaves it.
    const QString name = pasta + QStringLiteral("ServerSAT_") + br::formatDateTime(QStringLiteral("ddmmyyyy"), now) +
                         QStringLiteral(".log");
    QFile file(name);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2")
                                     .arg(name, file.errorString())
                                     .toStdString());
    const QString line = br::formatDateTime(QStringLiteral("dd/mm/yyyy hh24:mm:ss"), now) + QStringLiteral("  ") +
                         AcertaTexto(prefixo, QStringLiteral("E"), 30, QStringLiteral(" ")) + texto + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())  // a full disk shows only at the flush
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2")
                                     .arg(name, file.errorString())
                                     .toStdString());
}

}  // namespace qvx
