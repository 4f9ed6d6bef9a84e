// The editing keys on the selling screens: in a text field with text, Ctrl+A/C/V/X/Z/Y,
// Shift+Insert and Ctrl+Insert edit the field and no action of the screen runs, whatever
// action has one of those keys; with no text being edited the action keeps its key, and a
// question it asks because of a key pressed in a field has "Não" focused.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/pdv/frm_pdv.h"
#include "sales/tela_venda/mapa_teclas.h"
#include "telas_de_venda_fixture.h"
#include "shell/rec_proj.h"
#include "support/temp_terminal.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

using test::execSql;

// A text field of any kind the screens have, read and edited alike.
struct Campo {
    QWidget* w;
    QString texto() const
    {
        if (auto* l = qobject_cast<QLineEdit*>(w))
            return l->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            return t->toPlainText();
        return static_cast<QTextEdit*>(w)->toPlainText();
    }
    QString selecionado() const
    {
        if (auto* l = qobject_cast<QLineEdit*>(w))
            return l->selectedText();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            return t->textCursor().selectedText();
        return static_cast<QTextEdit*>(w)->textCursor().selectedText();
    }
    // `texto` in the field, with its first `inicio` characters not selected and the next `n`
    // selected (n = 0: the cursor at the end, nothing selected).
    void poe(const QString& texto, int inicio, int n) const
    {
        if (auto* l = qobject_cast<QLineEdit*>(w)) {
            l->setText(texto);
            if (n > 0)
                l->setSelection(inicio, n);
            else
                l->end(false);
            return;
        }
        auto cursorDe = [&](auto* t) {
            t->setPlainText(texto);
            QTextCursor c = t->textCursor();
            if (n > 0) {
                c.setPosition(inicio);
                c.setPosition(inicio + n, QTextCursor::KeepAnchor);
            } else {
                c.movePosition(QTextCursor::End);
            }
            t->setTextCursor(c);
        };
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            cursorDe(t);
        else
            cursorDe(static_cast<QTextEdit*>(w));
    }
};

// The screen's text fields a cashier can type in: shown, enabled, editable.
QList<Campo> camposDeTexto(QWidget& tela)
{
    QList<Campo> campos;
    for (QWidget* w : tela.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&tela) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        // a number field's or a combo's line edit has its owner's focus: its keys are the owner's
        const bool dentroDeOutro = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                                   qobject_cast<QComboBox*>(w->parentWidget());
        if (auto* l = qobject_cast<QLineEdit*>(w); l && !l->isReadOnly() && !dentroDeOutro)
            campos << Campo{w};
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->isReadOnly())
            campos << Campo{w};
        else if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly())
            campos << Campo{w};
    }
    return campos;
}

// One editing key: what the field holds before it, and what it holds after.
struct Edicao {
    const char* nome;
    QKeyCombination tecla;
    std::function<void(const Campo&)> prepara;
    std::function<void(const Campo&, const std::string&)> confere;
};

QList<Edicao> edicoes()
{
    const QString texto = QStringLiteral("ABC DEF");
    auto area = [] { return QGuiApplication::clipboard(); };
    return {
        {"Ctrl+A", QKeyCombination(Qt::ControlModifier, Qt::Key_A), [=](const Campo& c) { c.poe(texto, 0, 0); },
         [=](const Campo& c, const std::string& onde) {
             EXPECT_EQ(c.selecionado(), texto) << onde;
             EXPECT_EQ(c.texto(), texto) << onde;
         }},
        {"Ctrl+C", QKeyCombination(Qt::ControlModifier, Qt::Key_C),
         [=](const Campo& c) {
             area()->setText(QStringLiteral("-"));
             c.poe(texto, 4, 3);
         },
         [=](const Campo& c, const std::string& onde) {
             EXPECT_EQ(area()->text(), QStringLiteral("DEF")) << onde;
             EXPECT_EQ(c.texto(), texto) << onde;
         }},
        {"Ctrl+Insert", QKeyCombination(Qt::ControlModifier, Qt::Key_Insert),
         [=](const Campo& c) {
             area()->setText(QStringLiteral("-"));
             c.poe(texto, 0, 3);
         },
         [=](const Campo& c, const std::string& onde) {
             EXPECT_EQ(area()->text(), QStringLiteral("ABC")) << onde;
             EXPECT_EQ(c.texto(), texto) << onde;
         }},
        {"Ctrl+X", QKeyCombination(Qt::ControlModifier, Qt::Key_X),
         [=](const Campo& c) {
             area()->setText(QStringLiteral("-"));
             c.poe(texto, 0, 4);
         },
         [=](const Campo& c, const std::string& onde) {
             EXPECT_EQ(area()->text(), QStringLiteral("ABC ")) << onde;
             EXPECT_EQ(c.texto(), QStringLiteral("DEF")) << onde;
         }},
        {"Ctrl+V", QKeyCombination(Qt::ControlModifier, Qt::Key_V),
         [=](const Campo& c) {
             area()->setText(QStringLiteral("XY"));
             c.poe(texto, 0, 3);
         },
         [=](const Campo& c, const std::string& onde) { EXPECT_EQ(c.texto(), QStringLiteral("XY DEF")) << onde; }},
        {"Shift+Insert", QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert),
         [=](const Campo& c) {
             area()->setText(QStringLiteral("XY"));
             c.poe(texto, 4, 3);
         },
         [=](const Campo& c, const std::string& onde) { EXPECT_EQ(c.texto(), QStringLiteral("ABC XY")) << onde; }},
        {"Ctrl+Z", QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
         [=](const Campo& c) {
             c.poe(texto, 0, 0);
             QTest::keyClick(c.w, Qt::Key_G);
         },
         [=](const Campo& c, const std::string& onde) { EXPECT_EQ(c.texto(), texto) << onde; }},
        {"Ctrl+Y", QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
         [=](const Campo& c) {
             c.poe(texto, 0, 0);
             QTest::keyClick(c.w, Qt::Key_G);
             QTest::keyClick(c.w, Qt::Key_Z, Qt::ControlModifier);
         },
         [=](const Campo& c, const std::string& onde) { EXPECT_EQ(c.texto(), texto + QLatin1Char('g')) << onde; }},
    };
}

class TeclasDeEdicao : public TelasDeVenda {
protected:
    struct Tela {
        const char* nome;
        std::function<QWidget*()> abre;
    };
    QList<Tela> telas()
    {
        return {
            {"PDV", [] { return static_cast<QWidget*>(pdv::TfrmPDV::Create(nullptr)); }},
            {"balcão",
             [] {
                 configura(QStringLiteral("CKBALCAOMODOTOUCH"), false);
                 return static_cast<QWidget*>(balcao::TfrmVendaBalcao::Create(nullptr));
             }},
            {"balcão touch",
             [] {
                 configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
                 return static_cast<QWidget*>(TfrmVendaBalcaoTouch::Create(nullptr));
             }},
            {"mesa", [] { return static_cast<QWidget*>(TfrmControleMesa::Create(nullptr, QStringLiteral("M"))); }},
            {"venda touch", [] { return static_cast<QWidget*>(TfrmVendaTouch::Create(nullptr)); }},
            {"delivery",
             [] { return static_cast<QWidget*>(TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 2, false, false)); }},
        };
    }
    static void mostra(QWidget& tela)
    {
        tela.resize(1024, 768);
        tela.show();
        QApplication::setActiveWindow(&tela);
        QApplication::processEvents();
    }
    // The screen's actions held from their work, enabled as if every one applied (a closed
    // table's "Reabrir", an open sale's "Junção"), counted when triggered.
    static std::vector<std::unique_ptr<QSignalSpy>> acoesContadas(QWidget& tela)
    {
        std::vector<std::unique_ptr<QSignalSpy>> disparos;
        for (QAction* a : tela.actions()) {
            QObject::disconnect(a, &QAction::triggered, &tela, nullptr);
            a->setEnabled(true);
            disparos.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        }
        return disparos;
    }
    static QAction* acao(QWidget& tela, const char* nome) { return tela.findChild<QAction*>(QString::fromLatin1(nome)); }
};

TEST_F(TeclasDeEdicao, EveryEditingKeyEditsTheFieldOnEverySellingScreenAndRunsNoAction)
{
    for (const Tela& t : telas()) {
        std::unique_ptr<QWidget> tela(t.abre());
        ASSERT_TRUE(tela) << t.nome << " " << mensagens().join(QLatin1Char('|')).toStdString();
        mostra(*tela);
        const auto disparos = acoesContadas(*tela);
        const QList<Campo> campos = camposDeTexto(*tela);
        EXPECT_FALSE(campos.isEmpty()) << t.nome;
        int editados = 0;  // the fields that took the cursor (a page out of sight does not)
        for (const Campo& campo : campos) {
            campo.w->setFocus();
            if (QApplication::focusWidget() != campo.w)
                continue;
            ++editados;
            for (const Edicao& e : edicoes()) {
                const std::string onde = std::string(t.nome) + " " + campo.w->objectName().toStdString() + " " + e.nome;
                campo.w->setFocus();
                e.prepara(campo);
                QTest::keyClick(campo.w, e.tecla.key(), e.tecla.keyboardModifiers());
                e.confere(campo, onde);
                for (const auto& d : disparos)
                    EXPECT_EQ(d->count(), 0) << onde << " ran " << d->signal().toStdString();
                EXPECT_TRUE(mensagens().isEmpty()) << onde;
                EXPECT_EQ(modal_.pending(), 0) << onde;
            }
            campo.poe(QString(), 0, 0);
        }
        EXPECT_GT(editados, 0) << t.nome;
    }
}

// The actions bound to an editing key keep it where no text is being edited (the empty code
// field the cursor rests in); the guide's key table names the key.
TEST_F(TeclasDeEdicao, AnActionOnAnEditingKeyRunsFromAnEmptyField)
{
    const struct {
        const char* tela;
        const char* acao;
        QKeyCombination tecla;
    } casos[] = {
        {"PDV", "acJuncaoComanda", QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
        {"mesa", "acReabrirMesa", QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
        {"venda touch", "acReabrirMesa", QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
    };
    const QString guia = QString::fromUtf8(test::readFile(QStringLiteral(QVX_SOURCE_DIR "/docs/selling.md")));
    for (const auto& c : casos) {
        for (const Tela& t : telas()) {
            if (QLatin1String(t.nome) != QLatin1String(c.tela))
                continue;
            std::unique_ptr<QWidget> tela(t.abre());
            ASSERT_TRUE(tela) << c.tela;
            mostra(*tela);
            const auto disparos = acoesContadas(*tela);
            QAction* a = acao(*tela, c.acao);
            ASSERT_TRUE(a) << c.acao;
            QSignalSpy disparo(a, &QAction::triggered);
            const QList<Campo> campos = camposDeTexto(*tela);
            ASSERT_FALSE(campos.isEmpty());
            for (const Campo& campo : campos) {
                campo.poe(QString(), 0, 0);
                campo.w->setFocus();
                QTest::keyClick(campo.w, c.tecla.key(), c.tecla.keyboardModifiers());
            }
            EXPECT_EQ(disparo.count(), campos.size()) << c.tela << " " << c.acao;
            const QString tecla = QKeySequence(c.tecla).toString();
            EXPECT_TRUE(guia.contains(QStringLiteral("| %1 | %2 |").arg(tecla, QString::fromLatin1(c.acao))))
                << "the guide's key table names " << tecla.toStdString() << " for " << c.acao;
        }
    }
}

// Ctrl+A pressed in the empty number field of a pre-closed table asks to reopen it with "Não"
// focused: the Enter that ends the next number typed there never reopens it. From the
// screen's button the question keeps "Sim" focused.
TEST_F(TeclasDeEdicao, AReopeningAskedFromAKeyInAFieldHasNaoFocused)
{
    venda(10, QStringLiteral("M"));
    execSql(QStringLiteral("update venda set sit_001 = 21 where ven_001 = 10"));
    std::unique_ptr<TfrmVendaTouch> tela(TfrmVendaTouch::Create(nullptr));
    ASSERT_TRUE(tela);
    mostra(*tela);
    prompt_->answer(PromptAnswer::Nao);
    tela->edNumero->setText(QStringLiteral("5"));
    tela->OK();
    QApplication::processEvents();
    mensagens();
    QAction* reabrir = acao(*tela, "acReabrirMesa");
    ASSERT_TRUE(reabrir->isEnabled());

    tela->edNumero->clear();
    tela->edNumero->setFocus();
    prompt_->answer(PromptAnswer::Nao);
    QTest::keyClick(tela->edNumero, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(prompt_->calls().size(), 1) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompt_->calls().last().text, QStringLiteral("A mesa encontra-se fechada, deseja reabrir a mesa selecionada?"));
    EXPECT_EQ(prompt_->calls().last().defaultAnswer, PromptAnswer::Nao);
    EXPECT_EQ(test::texto(QStringLiteral("select sit_001 from venda where ven_001 = 10")), QStringLiteral("21"));
    mensagens();

    prompt_->answer(PromptAnswer::Nao);
    reabrir->trigger();
    ASSERT_EQ(prompt_->calls().size(), 1);
    EXPECT_EQ(prompt_->calls().last().defaultAnswer, PromptAnswer::Sim);
}

}  // namespace
}  // namespace qvx::teste
