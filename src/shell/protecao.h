#pragma once
// No exception leaves a slot: what a timer or a screen's action runs is caught where it
// runs and shown, and the application's event dispatch is the last guard. The program
// keeps running; the operation that failed is abandoned.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace qvx {

namespace db {
class DbError;
}

// What the user reads of an exception: a lost database connection says so in words,
// every other error is the text it carries.
QString TextoDoErro(const std::exception& e);
// A statement the server stopped on its own (55P03 a lock wait, 57014 a time limit or a cancel on
// the server, 25P03 an idle transaction, 40001/40P01 a conflict), told as what happened and what
// to do; the server's English says nothing a user can act on, so it is left out. Empty for any
// other error.
QString TextoDaInterrupcao(const db::DbError& e);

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
