#include "shell/protecao.h"

#include "platform/prompt.h"
#include "shell/db/db_error.h"

namespace qvx {
namespace {

// Connection exceptions (08xxx) and a server that ended the session (57P01 to 57P03).
bool conexaoPerdida(const db::DbError& e)
{
    return e.sqlstate().startsWith(QLatin1String("08")) || e.sqlstate() == QLatin1String("57P01") ||
           e.sqlstate() == QLatin1String("57P02") || e.sqlstate() == QLatin1String("57P03");
}

const QString kDetalhesErro = QStringLiteral("\r\nDetalhes do erro: ");

}  // namespace

QString TextoDaInterrupcao(const db::DbError& e)
{
    const QString& estado = e.sqlstate();
    if (estado == QLatin1String("55P03"))
        return QStringLiteral("Um registro desta operação está em uso em outro terminal; a operação não foi "
                              "concluída. Aguarde um instante e tente novamente.");
    if (estado == QLatin1String("57014"))
        return QStringLiteral("O servidor do banco de dados interrompeu a operação antes do fim (tempo esgotado ou "
                              "cancelamento no servidor); ela não foi concluída. Tente novamente; numa consulta, "
                              "restrinja o período ou os filtros.");
    if (estado == QLatin1String("25P03"))
        return QStringLiteral("A operação ficou parada tempo demais e o servidor do banco de dados a desfez; nada "
                              "dela foi gravado. Tente novamente.");
    if (estado == QLatin1String("40001") || estado == QLatin1String("40P01"))
        return QStringLiteral("A operação encontrou outra em andamento em outro terminal e foi desfeita; nada dela "
                              "foi gravado. Tente novamente.");
    return {};
}

namespace {

// A refused number is the user's to mend: said as it is, the cursor back in its field.
void mostraRecusa(const RecusaNumero& r)
{
    avisar(r.mensagem());
    if (QWidget* campo = r.campo(); campo && campo->isVisible())
        campo->setFocus(Qt::OtherFocusReason);
}

}  // namespace

QString TextoDoErro(const std::exception& e)
{
    if (const auto* perdida = dynamic_cast<const db::ConexaoPerdida*>(&e))
        return perdida->message();  // already says what became of the operation
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) {
        if (const QString interrupcao = TextoDaInterrupcao(*db); !interrupcao.isEmpty())
            return interrupcao;
        if (conexaoPerdida(*db))
            return QStringLiteral("A conexão com o banco de dados foi perdida.") + kDetalhesErro + db->message();
        return QStringLiteral("O banco de dados recusou a operação.") + kDetalhesErro + db->message();
    }
    return QString::fromUtf8(e.what());
}

bool ComNumerosDigitados(const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const RecusaNumero& r) {
        mostraRecusa(r);
    }
    return false;
}

bool ExecutaProtegido(const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const RecusaNumero& r) {
        mostraRecusa(r);
    } catch (const std::exception& e) {
        mostrarErro(TextoDoErro(e));
    } catch (...) {
        mostrarErro(QStringLiteral("Ocorreu um erro inesperado; a operação foi interrompida."));
    }
    return false;
}

bool EntregaProtegida(const std::function<bool()>& entrega)
{
    try {
        return entrega();
    } catch (const RecusaNumero& r) {
        mostraRecusa(r);
    } catch (const std::exception& e) {
        mostrarErro(QStringLiteral("Ocorreu um erro inesperado; o programa continua em execução.") + kDetalhesErro +
                    TextoDoErro(e));
    } catch (...) {
        mostrarErro(QStringLiteral("Ocorreu um erro inesperado; o programa continua em execução."));
    }
    return false;
}

bool AplicacaoProtegida::notify(QObject* receptor, QEvent* evento)
{
    return EntregaProtegida([&] { return QApplication::notify(receptor, evento); });
}

}  // namespace qvx
