#include "shell/startup/abre_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool conecta(db::Connection& conexao, db::ConnectionSettings parametros, const QString& servidor)
{
    parametros.host = servidor;
    try {
        conexao.open(parametros);
        return true;
    } catch (const db::DbError&) {
        return false;  // the caller retries or tells the user what to check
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

void falhaConexao(const QString& servidor, ArquivoServidor& cdsConexao)
{
    prompt().show(textoFalhaConexao(servidor), QStringLiteral("ATENÇÃO"), PromptIcon::Aviso);

    // Forgotten at once, so the next start asks again; the reset below may then replace it.
    cdsConexao.esvaziar();
    try {
        cdsConexao.gravar();
    } catch (const settings::SettingsError& e) {
        mostrarErro(QString::fromStdString(e.what()));
    }

    const PromptAnswer resposta =
        prompt().ask(QStringLiteral("Deseja ressetar o servidor e adicionar o nome oi IP do Servidor novamente?"),
                     kTituloAvisoImportante, PromptButtons::SimNao, PromptAnswer::Sim, PromptIcon::Pergunta);
    if (resposta != PromptAnswer::Sim)
        return;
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
        if (conecta(conexao, parametros, nome))
            return true;
        // A socket folder has no address to try.
        if (!isPastaSocket(nome)) {
            if (const auto endereco = GetIP(nome); endereco && conecta(conexao, parametros, *endereco))
                return true;
        }
    }

    falhaConexao(servidor, cdsConexao);
    return false;
}

}  // namespace qvx
