// No exception leaves a slot: the main window's timers show what their handlers raise and
// keep ticking, and the application's event dispatch shows what an event handler lets
// through and goes on with the next event.
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/protecao.h"
#include "support/scripted_prompt.h"

namespace qvx {
namespace {

TEST(GuardaEventos, AnExceptionInAMainWindowTimerIsShownOnceAndTheLoopGoesOn)
{
    test::PromptScope prompt;
    TfrmMenu menu;
    int passes = 0;
    servicosMenu().filaImpressao = [&](TfrmMenu&) {
        if (++passes == 1)
            throw std::runtime_error("Falha no passe de teste.");
    };
    menu.TmImpMobile->setInterval(10);
    menu.TmImpMobile->start();
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    servicosMenu().filaImpressao = nullptr;
    EXPECT_GE(passes, 3) << "the timer kept ticking after the failure";
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Falha no passe de teste.")});
    EXPECT_TRUE(menu.TmImpMobile->isActive());
}

// A widget whose event handler throws on a user event.
class Explode final : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("tela quebrada");
        return QWidget::event(e);
    }
};

TEST(GuardaEventos, TheDispatchGuardShowsWhatAHandlerLetsThroughAndTheNextEventIsServed)
{
    test::PromptScope prompt;
    Explode w;
    QEvent evento(QEvent::User);
    const bool tratado =
        EntregaProtegida([&] { return QCoreApplication::instance()->notify(&w, &evento); });
    EXPECT_FALSE(tratado);
    EXPECT_EQ(prompt->texts(),
              QStringList{QStringLiteral("Ocorreu um erro inesperado; o programa continua em execução.\r\n"
                                         "Detalhes do erro: tela quebrada")});
    QEvent outro(QEvent::Show);
    EXPECT_NO_THROW(EntregaProtegida([&] { return QCoreApplication::instance()->notify(&w, &outro); }));
    EXPECT_EQ(prompt->texts().size(), 1);
}

}  // namespace
}  // namespace qvx
