#include "shell/startup/abre_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/environment.h"
#include "platform/prompt.h"
#include "shell/db/db_error.h"
#include "shell/modal_dialog.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/settings_error.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/frm_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/ufuncoes.h"

namespace qvx {
namespace {

const QString kTituloAvisoImportante = QStringLiteral("Aviso Importante");

// How a try to open the connection ended.
struct Abertura {
    bool aberta = false;
    std::optional<db::ServidorOcupado::Motivo> ocupado;  // the server answered: full or stopping
    bool nome = false;  // the name was not found, or the name service did not answer in time
};

Abertura conecta(db::Connection& conexao, db::ConnectionSettings parametros, const QString& servidor)
{
    parametros.host = servidor;
    try {
        conexao.open(parametros);
        return {true, std::nullopt, false};
    } catch (const db::NomeServidorNaoEncontrado&) {
        return {false, std::nullopt, true};
    } catch (const db::DbError& e) {
        return {false, db::servidorOcupadoPela(e.message()), false};  // the caller retries or tells the user
    }
}

// The server answered and refused for now: said so, and tried again while the user wants;
// the server setting is kept whatever the answer.
bool esperaServidorOcupado(db::Connection& conexao, const db::ConnectionSettings& parametros, const QString& servidor,
                           db::ServidorOcupado::Motivo motivo)
{
    for (;;) {
        const QString texto = motivo == db::ServidorOcupado::Motivo::Cheio
                                  ? QStringLiteral("O servidor %1 está cheio (limite de conexões atingido); tente em "
                                                   "instantes.\r\n\r\nDeseja tentar novamente?")
                                  : QStringLiteral("O servidor %1 está sendo desligado ou reiniciado; tente em "
                                                   "instantes.\r\n\r\nDeseja tentar novamente?");
        if (prompt().ask(texto.arg(servidor), QStringLiteral("ATENÇÃO"), PromptButtons::SimNao, PromptAnswer::Sim,
                         PromptIcon::Aviso) != PromptAnswer::Sim)
            return false;
        const Abertura a = conecta(conexao, parametros, servidor);
        if (a.aberta)
            return true;
        if (!a.ocupado)
            return false;
        motivo = *a.ocupado;
    }
}

// Asks for the server; empty when the dialog was cancelled.
QString perguntaServidor(QWidget* dialogos)
{
    TfrmServidor frm(dialogos);
    if (executarModal(frm) != QDialog::Accepted)
        return {};
    return frm.servidor();
}

// Copies the template over the (already emptied) server file when there is a template;
// false when the copy failed, which the user is told.
bool restauraModeloServidor()
{
    if (!QFileInfo(caminhoModeloServidor()).isFile())
        return true;
    try {
        copiaModeloServidor();
        return true;
    } catch (const settings::FileWriteError&) {
        mostrarErro(QStringLiteral("Não foi possível copiar \"SERVER.XML\" sobre \"CONF/SERVER.XML\"."));
        return false;
    }
}

void falhaConexao(const QString& servidor, ArquivoServidor& cdsConexao, bool nome)
{
    prompt().show(nome ? textoNomeNaoEncontrado(servidor) : textoFalhaConexao(servidor), QStringLiteral("ATENÇÃO"),
                  PromptIcon::Aviso);

    // Forgotten only when the user says so (the next start then asks for the server; the
    // reset below may replace it): a server switched off for the night is the same server.
    const PromptAnswer resposta =
        prompt().ask(QStringLiteral("Deseja ressetar o servidor e adicionar o nome oi IP do Servidor novamente?"),
                     kTituloAvisoImportante, PromptButtons::SimNao, PromptAnswer::Sim, PromptIcon::Pergunta);
    if (resposta != PromptAnswer::Sim)
        return;
    cdsConexao.esvaziar();
    try {
        cdsConexao.gravar();
    } catch (const settings::SettingsError& e) {
        mostrarErro(QString::fromStdString(e.what()));
        return;
    }
    if (!restauraModeloServidor())
        return;
    informar(QStringLiteral("Servidor Ressetado com Sucesso, reinicie o sistema e adicione o IP ou Host do servidor."),
             kTituloAvisoImportante);
}

}  // namespace

QString textoFalhaConexao(const QString& servidor)
{
    return QStringLiteral("Houve um problema ao conectar-se ao banco de dados. Verifique:\r\n\r\n"
                          " - Há conexão de rede e as configurações estão corretas\r\n"
                          " - O servidor %1está ligado e conectado à rede\r\n"
                          " - O serviço de banco de dados (Postgres) está funcionando no servidor")
        .arg(servidor + QLatin1Char(' '));
}

QString textoNomeNaoEncontrado(const QString& servidor)
{
    return QStringLiteral("O nome do servidor \"%1\" não foi encontrado na rede, ou o serviço de nomes não "
                          "respondeu a tempo. Confira o nome do servidor, a conexão de rede, ou use o endereço IP "
                          "do servidor.")
        .arg(servidor);
}

QString caminhoModeloServidor() { return environment::pathUnderBase(QStringLiteral("SERVER.XML")); }

void copiaModeloServidor()
{
    QFile origem(caminhoModeloServidor());
    if (!QFileInfo(origem.fileName()).isFile() || !origem.open(QIODevice::ReadOnly))
        throw settings::FileWriteError("o modelo não pôde ser lido");
    const QByteArray conteudo = origem.readAll();
    if (origem.error() != QFileDevice::NoError)
        throw settings::FileWriteError("o modelo não pôde ser lido");
    settings::writeFileAtomically(ArquivoServidor::caminho(), conteudo);
}

bool AbreDATABASE(db::Connection& conexao, ArquivoServidor& cdsConexao, QWidget* dialogos)
{
    QDir().mkpath(environment::pathUnderBase(QStringLiteral("CONF")));
    cdsConexao.abrir();

    QString servidor = cdsConexao.servidor();
    if (servidor.isEmpty()) {
        servidor = perguntaServidor(dialogos);
        if (!servidor.isEmpty())
            cdsConexao.setServidor(servidor);
    }

    if (!servidor.isEmpty()) {
        const db::ConnectionSettings parametros = lerParametrosBanco();
        const QString nome = servidor.trimmed();
        const Abertura a = conecta(conexao, parametros, nome);
        if (a.aberta)
            return true;
        if (a.ocupado)
            return esperaServidorOcupado(conexao, parametros, nome, *a.ocupado);
        // The name's own failure: the address it resolves to is the same resolver's to give.
        if (a.nome) {
            falhaConexao(servidor, cdsConexao, true);
            return false;
        }
        // A socket folder has no address to try.
        if (!isPastaSocket(nome)) {
            if (const auto endereco = GetIP(nome)) {
                const Abertura b = conecta(conexao, parametros, *endereco);
                if (b.aberta)
                    return true;
                if (b.ocupado)
                    return esperaServidorOcupado(conexao, parametros, *endereco, *b.ocupado);
            }
        }
    }

    falhaConexao(servidor, cdsConexao, false);
    return false;
}

}  // namespace qvx
