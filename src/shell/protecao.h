#pragma once
// No exception leaves a slot: what a timer or a screen's action runs is caught where it
// runs and shown, and the application's event dispatch is the last guard. The program
// keeps running; the operation that failed is abandoned.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <stdexcept>

namespace qvx {

namespace db {
class DbError;
}

// A typed number that is no number of its field, naming the field: what a form reads from
// a refused field. The guards show it as a warning and put the cursor back in the field;
// the action that read it ends there, before anything of it is written.
class RecusaNumero : public std::runtime_error {
public:
    explicit RecusaNumero(const QString& mensagem, QWidget* campo = nullptr)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem), campo_(campo)
    {
    }
    const QString& mensagem() const { return mensagem_; }
    QWidget* campo() const { return campo_; }

private:
    QString mensagem_;
    QPointer<QWidget> campo_;
};

// What the user reads of an exception: a lost database connection says so in words,
// every other error is the text it carries.
QString TextoDoErro(const std::exception& e);
// A statement the server stopped on its own (55P03 a lock wait, 57014 a time limit or a cancel on
// the server, 25P03 an idle transaction, 40001/40P01 a conflict), told as what happened and what
// to do; the server's English says nothing a user can act on, so it is left out. Empty for any
// other error.
QString TextoDaInterrupcao(const db::DbError& e);

// Runs a form's action that reads typed numbers: a refused one is shown, naming its field,
// and ends the action there, before it writes anything; other errors pass on as they are.
// True when it ran to its end.
bool ComNumerosDigitados(const std::function<void()>& acao);

// Runs `acao`; an exception is shown (TextoDoErro, titled "Atenção") and ends it there.
// True when it ran to its end.
bool ExecutaProtegido(const std::function<void()>& acao);

// The program's application: an exception that an event handler let through is shown
// as an unexpected error and the event counts as not handled.
class AplicacaoProtegida final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override;
};

// The guard of the dispatch on its own: `entrega` delivers the event.
bool EntregaProtegida(const std::function<bool()>& entrega);

}  // namespace qvx
