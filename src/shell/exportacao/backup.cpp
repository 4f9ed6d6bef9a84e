#include "shell/exportacao/backup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <memory>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/ao_lado.h"
#include "platform/brformat.h"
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

std::atomic<long long> g_semProgressoBackupMs{kSemProgressoBackup.count()};
std::atomic<bool> g_backupEmAndamento{false};

// A field of a password file line: ':' and '\\' are escaped.
QString campoSenha(QString campo)
{
    campo.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    campo.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return campo;
}

// An empty file readable by its owner only, for a child to write into (it keeps the mode):
// the window's own files are never made under a narrower mask meanwhile.
void criaSoDono(const QString& caminho)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void soDono(const QString& caminho)
{
    if (QFileInfo::exists(caminho))
        QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
}

qint64 tamanho(const QString& caminho) { return QFileInfo(caminho).size(); }

// Where the run is, for its window: read by the window's thread, written by the worker.
struct AndamentoBackup {
    std::atomic<int> etapa{0};  // 0 the dump, 1 the archive, 2 the copy
    std::atomic<qint64> bytes{0};
    std::atomic<bool> cancelar{false};
};

// The run under way, for the program's end to cancel.
std::mutex& backupAtualMutex()
{
    static std::mutex m;
    return m;
}

std::weak_ptr<AndamentoBackup>& backupAtual()
{
    static std::weak_ptr<AndamentoBackup> atual;
    return atual;
}

// What the run ended with, told on the window's thread.
struct DesfechoBackup {
    bool ok = false;
    QString erro;          // the failure, shown as an error
    QString erroDaCopia;   // the copy to the second folder failed (the backup stands)
};

ResultadoPrograma executaDump(const ConfigBackup& c, const db::ConnectionSettings& banco, const QString& dump,
                              const QString& log, AndamentoBackup& andamento)
{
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
    p.soDono = true;
    // A server session that stopped answering (its process hung, the way to it silent while
    // the kernel still acknowledges) sends nothing: the dump and its log stop growing.
    p.progresso = [&] {
        const qint64 feito = tamanho(dump);
        andamento.bytes = feito;
        return feito + tamanho(log);
    };
    p.semProgresso = std::chrono::milliseconds(g_semProgressoBackupMs.load());
    p.cancelar = &andamento.cancelar;
    return executaPrograma(p);
}

ResultadoPrograma compacta(const QString& programa, const QString& arquivo, const QString& dump,
                           AndamentoBackup& andamento)
{
    ProgramaExterno p;
    p.programa = programa;
    p.argumentos = {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx7"), arquivo, dump,
                    environment::pathUnderBase(QStringLiteral("CONF"))};
    p.pastaTrabalho = environment::baseFolder();
    p.soDono = true;
    p.cancelar = &andamento.cancelar;
    return executaPrograma(p);
}

const QString kBackupCancelado = QStringLiteral("O backup foi cancelado; nenhum arquivo de backup foi gravado.");

// The run itself, on the worker's thread: no window, no question, no database connection (the
// dump opens its own); everything it reads was read before.
DesfechoBackup trabalhoBackup(const ConfigBackup& c, const db::ConnectionSettings& banco, const NomesBackup& nomes,
                              const QString& zip, AndamentoBackup& andamento)
{
    const QString dump = c.pasta + nomes.dump;
    const QString arquivo = c.pasta + nomes.arquivo;
    const QString log = c.pasta + nomes.log;
    DesfechoBackup d;

    criaSoDono(dump);
    criaSoDono(log);
    const ResultadoPrograma resultadoDump = executaDump(c, banco, dump, log, andamento);
    soDono(log);
    if (!resultadoDump.ok()) {
        // What a failed dump leaves is no backup: only its log stays, to say why.
        QFile::remove(dump);
        if (resultadoDump.cancelado)
            d.erro = kBackupCancelado;
        else if (resultadoDump.parado)
            d.erro = QStringLiteral("O backup foi interrompido: o servidor do banco de dados não enviou nada por %1 "
                                    "segundos. Nenhum backup foi gravado; tente novamente.\r\nDetalhes no arquivo:\r\n")
                         .arg(g_semProgressoBackupMs.load() / 1000) +
                     log;
        else if (!resultadoDump.iniciou)
            d.erro = QStringLiteral("Erro ao executar o backup!");
        else
            d.erro = QStringLiteral("Erro ao executar o backup!\r\nDetalhes no arquivo:\r\n") + log;
        return d;
    }

    soDono(dump);
    if (!zip.isEmpty()) {
        andamento.etapa = 1;
        const ResultadoPrograma r = compacta(zip, arquivo, dump, andamento);
        if (!r.ok()) {
            QFile::remove(arquivo);
            d.erro = r.cancelado ? kBackupCancelado : QStringLiteral("Erro ao compactar o arquivo!");
            if (r.cancelado)
                QFile::remove(dump);
            return d;
        }
        soDono(arquivo);
        QFile::remove(dump);
    }

    if (!c.pasta2.isEmpty() && QFileInfo(c.pasta2).isDir()) {
        andamento.etapa = 2;
        try {
            copiaArquivosDaPasta(c.pasta, c.pasta2);
        } catch (const std::exception&) {
            d.erroDaCopia = QStringLiteral("Erro ao copiar ao diretório %1!").arg(c.pasta2);
        }
    }
    d.ok = true;
    return d;
}

// The run's window beside the main one: where it is, and "Cancelar" (Esc) to stop it. It is
// neither modal nor waited for.
class JanelaBackup : public QDialog {
public:
    explicit JanelaBackup(std::shared_ptr<AndamentoBackup> andamento) : andamento_(std::move(andamento))
    {
        setObjectName(QStringLiteral("frmBackup"));
        setWindowTitle(QStringLiteral("Backup"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        lbAndamento = new QLabel(this);
        lbAndamento->setObjectName(QStringLiteral("lbAndamento"));
        lbAndamento->setMinimumWidth(360);
        layout->addWidget(lbAndamento);
        btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        btCancelar->setObjectName(QStringLiteral("btCancelar"));
        layout->addWidget(btCancelar);
        connect(btCancelar, &QPushButton::clicked, this, [this] { cancela(); });
        auto* relogio = new QTimer(this);
        connect(relogio, &QTimer::timeout, this, [this] { mostraAndamento(); });
        relogio->start(250);
        mostraAndamento();
    }

    void mostraAndamento()
    {
        switch (andamento_->etapa.load()) {
        case 0:
            lbAndamento->setText(QStringLiteral("Gerando a cópia do banco de dados... %1 MB")
                                     .arg(br::number(double(andamento_->bytes.load()) / (1024.0 * 1024.0), 1)));
            break;
        case 1: lbAndamento->setText(QStringLiteral("Compactando o arquivo de backup...")); break;
        default: lbAndamento->setText(QStringLiteral("Copiando para a segunda pasta...")); break;
        }
    }

    QLabel* lbAndamento = nullptr;
    QPushButton* btCancelar = nullptr;

protected:
    // Esc and the window's close cancel the run, as the button does.
    void reject() override { cancela(); }
    void closeEvent(QCloseEvent* e) override
    {
        cancela();
        e->ignore();
    }

private:
    void cancela()
    {
        andamento_->cancelar = true;
        btCancelar->setEnabled(false);
        lbAndamento->setText(QStringLiteral("Cancelando o backup..."));
    }

    std::shared_ptr<AndamentoBackup> andamento_;
};

}  // namespace

void definePrazoSemProgressoBackup(std::chrono::milliseconds prazo) { g_semProgressoBackupMs = prazo.count(); }

bool BackupEmAndamento() { return g_backupEmAndamento.load(); }

void CancelaBackupEmAndamento()
{
    const std::lock_guard guarda(backupAtualMutex());
    if (const auto andamento = backupAtual().lock())
        andamento->cancelar = true;
}

QString programa7za()
{
    const QString local = environment::pathUnderBase(QStringLiteral("7za/7za"));
    if (QFileInfo(local).isExecutable())
        return local;
    return QStandardPaths::findExecutable(QStringLiteral("7za"));
}

void IniciaBackup(bool exibe_alertas, std::function<void(bool)> aoTerminar, bool avisaSucesso)
{
    const auto termina = [&](bool ok) {
        if (aoTerminar)
            aoTerminar(ok);
    };
    if (g_backupEmAndamento.load()) {
        if (exibe_alertas)
            informar(QStringLiteral("Um backup já está em andamento."), kTituloBackup);
        return termina(false);
    }
    const ConfigBackup c = lerConfigBackup();
    const auto erro = [&](const QString& texto, const QString& titulo = kTituloBackup) {
        if (exibe_alertas)
            mostrarErro(texto, titulo);
        termina(false);
    };

    if (c.pasta.isEmpty() || !QDir().mkpath(c.pasta))
        return erro(QStringLiteral("Diretório \"%1\" não encontrado.").arg(c.pasta), kTituloAtencao);
    if (!pgDumpExiste(c)) {
        if (exibe_alertas)
            avisar(QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n") + c.pgDump +
                   QStringLiteral("!"));
        return termina(false);
    }

    // read here, on the window's thread: the worker touches neither the connection nor the settings
    const db::ConnectionSettings banco = db::mainConnection().settings();
    const NomesBackup nomes = nomesBackup(environment::now());
    const QString zip = programa7za();
    auto andamento = std::make_shared<AndamentoBackup>();
    auto desfecho = std::make_shared<DesfechoBackup>();
    auto* janela = new JanelaBackup(andamento);
    janela->show();
    g_backupEmAndamento = true;
    {
        const std::lock_guard guarda(backupAtualMutex());
        backupAtual() = andamento;
    }
    ExecutaAoLado(
        janela, [c, banco, nomes, zip, andamento, desfecho] { *desfecho = trabalhoBackup(c, banco, nomes, zip, *andamento); },
        [janela, desfecho, c, exibe_alertas, avisaSucesso, aoTerminar](std::exception_ptr falha) {
            g_backupEmAndamento = false;
            janela->hide();
            janela->deleteLater();
            if (falha && desfecho->erro.isEmpty())
                desfecho->erro = QStringLiteral("Erro ao executar o backup!");
            if (exibe_alertas) {
                if (!desfecho->ok)
                    mostrarErro(desfecho->erro, kTituloBackup);
                if (!desfecho->erroDaCopia.isEmpty())
                    mostrarErro(desfecho->erroDaCopia, kTituloBackup);
                if (desfecho->ok && avisaSucesso)
                    informar(QStringLiteral("Backup criado com sucesso no caminho:\r\n") + c.pasta);
            }
            if (aoTerminar)
                aoTerminar(desfecho->ok && !falha);
        });
}

void BackupAutomatico()
{
    const ConfigBackup c = lerConfigBackup();
    if (!c.automatico || !pgDumpExiste(c))
        return;

    if (!QFileInfo(c.pasta).isDir()) {
        IniciaBackup(true, {}, false);
        return;
    }
    const ConteudoPastaBackup antes = listaPastaBackup(c.pasta);
    if (!backupDevido(antes, environment::now()))
        return;
    const bool retencao = c.excluirAntigos && antes.arquivos.size() >= 4;
    // Beside the window: the till is in use meanwhile, and only a failure is told. A failed
    // run keeps every archive: the old ones may be the only good ones.
    IniciaBackup(
        true,
        [antes, retencao](bool ok) {
            if (!ok || !retencao)
                return;
            for (const QString& caminho : excedentes(antes.arquivos) + excedentes(antes.logs))
                QFile::remove(caminho);
        },
        false);
}

void RealizarBackup()
{
    if (perguntarSimNao(QStringLiteral("Confirma a execução da rotina de backup?")))
        IniciaBackup(true);
}

}  // namespace qvx
