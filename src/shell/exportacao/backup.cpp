#include "shell/exportacao/backup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/db/connection.h"
#include "shell/exportacao/copia_pasta.h"
#include "shell/exportacao/processo_externo.h"
#include "shell/exportacao/retencao_backup.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx {

using namespace exportacao;

namespace {

const QString kTituloBackup = QStringLiteral("Backup");

struct ConfigBackup {
    QString pgDump;
    QString pasta;   // ends with "/"
    QString pasta2;  // empty: no copy
    bool automatico = false;
    bool excluirAntigos = false;
};

QString comBarraFinal(QString pasta)
{
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

ConfigBackup lerConfigBackup()
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    ConfigBackup c;
    c.pgDump = LerStringConfig(QStringLiteral("EDCAMINHOPGDUMP"), arquivo, {}).trimmed();
    c.pasta = comBarraFinal(LerStringConfig(QStringLiteral("EDREPOSITORIOBKP"), arquivo, {}).trimmed());
    c.pasta2 = LerStringConfig(QStringLiteral("EDREPOSITORIOBKP2"), arquivo, {}).trimmed();
    c.automatico = LerBooleanConfig(QStringLiteral("CKBACKUPAUTOMATICO"), arquivo, false);
    c.excluirAntigos = LerBooleanConfig(QStringLiteral("CKBACKUPAUTOMATICOEXCLUIRANTIGOS"), arquivo, false);
    return c;
}

bool pgDumpExiste(const ConfigBackup& c) { return !c.pgDump.isEmpty() && QFileInfo(c.pgDump).isFile(); }

class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// A field of a password file line: ':' and '\\' are escaped.
QString campoSenha(QString campo)
{
    campo.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    campo.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return campo;
}

// What the backup writes (dump, archive, log) is readable by its owner only, from the moment
// it is created.
class MascaraSoDono {
public:
    MascaraSoDono() : anterior_(::umask(077)) {}
    ~MascaraSoDono() { ::umask(anterior_); }
    MascaraSoDono(const MascaraSoDono&) = delete;
    MascaraSoDono& operator=(const MascaraSoDono&) = delete;

private:
    mode_t anterior_;
};

void soDono(const QString& caminho)
{
    if (QFileInfo::exists(caminho))
        QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
}

ResultadoPrograma executaDump(const ConfigBackup& c, const QString& dump, const QString& log)
{
    const db::ConnectionSettings& banco = db::mainConnection().settings();
    // The password reaches pg_dump through an owner-only password file named by PGPASSFILE:
    // its environment carries the file's name only, its arguments no secret. The file serves
    // this one run, so any host matches (a socket folder would not match by name).
    QTemporaryFile senhas(QDir::tempPath() + QStringLiteral("/quorvix-pgpass-XXXXXX"));
    if (!senhas.open())
        return {};
    senhas.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray linha = QStringList{QStringLiteral("*"),
                                         QString::number(banco.port), campoSenha(banco.database),
                                         campoSenha(banco.user), campoSenha(banco.password)}
                                 .join(QLatin1Char(':'))
                                 .toUtf8() +
                             '\n';
    if (senhas.write(linha) != linha.size() || !senhas.flush())
        return {};
    ProgramaExterno p;
    p.programa = c.pgDump;
    // The connection string carries what every connection of the program opens with: keepalives
    // and tcp_user_timeout, so a dump to a server that went away ends instead of waiting.
    p.argumentos = {QStringLiteral("--format"), QStringLiteral("tar"), QStringLiteral("--blobs"),
                    QStringLiteral("--verbose"), QStringLiteral("--file"), dump,
                    QStringLiteral("--dbname=") + db::connectionString(banco)};
    p.pastaTrabalho = environment::baseFolder();
    p.ambiente.remove(QStringLiteral("PGPASSWORD"));
    p.ambiente.insert(QStringLiteral("PGPASSFILE"), senhas.fileName());
    p.arquivoErros = log;
    return executaPrograma(p);
}

ResultadoPrograma compacta(const QString& programa, const QString& arquivo, const QString& dump)
{
    ProgramaExterno p;
    p.programa = programa;
    p.argumentos = {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx7"), arquivo, dump,
                    environment::pathUnderBase(QStringLiteral("CONF"))};
    p.pastaTrabalho = environment::baseFolder();
    return executaPrograma(p);
}

}  // namespace

QString programa7za()
{
    const QString local = environment::pathUnderBase(QStringLiteral("7za/7za"));
    if (QFileInfo(local).isExecutable())
        return local;
    return QStandardPaths::findExecutable(QStringLiteral("7za"));
}

bool ExecutaBackup(bool exibe_alertas)
{
    const ConfigBackup c = lerConfigBackup();
    const auto erro = [&](const QString& texto, const QString& titulo = kTituloBackup) {
        if (exibe_alertas)
            mostrarErro(texto, titulo);
        return false;
    };

    if (c.pasta.isEmpty() || !QDir().mkpath(c.pasta))
        return erro(QStringLiteral("Diretório \"%1\" não encontrado.").arg(c.pasta), kTituloAtencao);
    if (!pgDumpExiste(c)) {
        if (exibe_alertas)
            avisar(QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n") + c.pgDump +
                   QStringLiteral("!"));
        return false;
    }

    const NomesBackup nomes = nomesBackup(environment::now());
    const QString dump = c.pasta + nomes.dump;
    const QString arquivo = c.pasta + nomes.arquivo;
    const QString log = c.pasta + nomes.log;

    const MascaraSoDono mascara;
    const ResultadoPrograma resultadoDump = executaDump(c, dump, log);
    soDono(log);
    if (!resultadoDump.iniciou)
        return erro(QStringLiteral("Erro ao executar o backup!"));
    if (!resultadoDump.ok()) {
        // What a failed dump leaves is no backup: only its log stays, to say why.
        QFile::remove(dump);
        return erro(QStringLiteral("Erro ao executar o backup!\r\nDetalhes no arquivo:\r\n") + log);
    }

    const QString zip = programa7za();
    soDono(dump);
    if (!zip.isEmpty()) {
        if (!compacta(zip, arquivo, dump).ok()) {
            QFile::remove(arquivo);
            return erro(QStringLiteral("Erro ao compactar o arquivo!"));
        }
        soDono(arquivo);
        QFile::remove(dump);
    }

    if (!c.pasta2.isEmpty() && QFileInfo(c.pasta2).isDir()) {
        try {
            copiaArquivosDaPasta(c.pasta, c.pasta2);
        } catch (const std::exception&) {
            erro(QStringLiteral("Erro ao copiar ao diretório %1!").arg(c.pasta2));
        }
    }

    if (exibe_alertas)
        informar(QStringLiteral("Backup criado com sucesso no caminho:\r\n") + c.pasta);
    return true;
}

void BackupAutomatico()
{
    const ConfigBackup c = lerConfigBackup();
    if (!c.automatico || !pgDumpExiste(c))
        return;
    CursorEspera cursor;

    if (!QFileInfo(c.pasta).isDir()) {
        ExecutaBackup(true);
        return;
    }
    const ConteudoPastaBackup antes = listaPastaBackup(c.pasta);
    if (!backupDevido(antes, environment::now()))
        return;
    const bool retencao = c.excluirAntigos && antes.arquivos.size() >= 4;
    // A failed run keeps every archive: the old ones may be the only good ones.
    if (!ExecutaBackup(true) || !retencao)
        return;
    for (const QString& caminho : excedentes(antes.arquivos) + excedentes(antes.logs))
        QFile::remove(caminho);
}

void RealizarBackup()
{
    if (perguntarSimNao(QStringLiteral("Confirma a execução da rotina de backup?")))
        ExecutaBackup(true);
}

}  // namespace qvx
