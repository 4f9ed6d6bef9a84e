// The control factory: each catalogue row becomes the control of its kind, named so that
// upper-casing the name gives the key, with the row's caption, entries, range and limits.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <limits>

#include "shell/configuracao/chaves_configuracao.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/fabrica_controles.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "support/qt_print.h"

namespace qvx::configuracao {
namespace {

// Builds a control from each row of the settings catalogue under one parent widget and compares it
// with that row, then builds one page's controls by the page's name. The switch picks the checks
// by the row's kind, and the cast in each case proves the class of the widget. The link back from
// control to row is compared by address, so it must lead to the catalogue's own entry and not to
// an equal copy. The helper here turns a combo box into a list, so one comparison covers its
// entries' texts, number and order.
QStringList itens(const QComboBox& lista)
{
    QStringList t;
    for (int i = 0; i < lista.count(); ++i)
        t << lista.itemText(i);
    return t;
}

TEST(FabricaControles, EveryRowBecomesTheControlOfItsKind)
{
    QWidget raiz;
    for (const ChaveConfiguracao& c : chavesConfiguracao()) {
        SCOPED_TRACE(c.chave.toStdString());
        QWidget* w = criaControle(c, &raiz);
        EXPECT_EQ(w->objectName().toUpper(), c.chave);
        EXPECT_EQ(chaveDoControle(*w), &c);
        EXPECT_EQ(w->isEnabled(), !c.desabilitado);
        switch (c.tipo) {
        case TipoControle::CaixaMarcacao:
            ASSERT_TRUE(qobject_cast<QCheckBox*>(w));
            EXPECT_EQ(qobject_cast<QCheckBox*>(w)->text(), c.legenda);
            break;
        case TipoControle::Edit:
        case TipoControle::EditMascarado: {
            auto* e = qobject_cast<QLineEdit*>(w);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->echoMode() == QLineEdit::Password, c.secreta());
            // A limit of 0 means the row sets none, and the edit keeps Qt's default maximum of
            // 32767 characters.
            EXPECT_EQ(e->maxLength(), c.limiteTexto ? c.limiteTexto : 32767);
            break;
        }
        case TipoControle::EditArquivo:
        case TipoControle::EditPasta:
            EXPECT_TRUE(qobject_cast<EditCaminho*>(w));
            break;
        case TipoControle::EditNumero: {
            auto* n = qobject_cast<QDoubleSpinBox*>(w);
            ASSERT_TRUE(n);
            EXPECT_EQ(n->minimum(), 0.0);
            break;
        }
        case TipoControle::SpinEdit: {
            auto* s = qobject_cast<QSpinBox*>(w);
            ASSERT_TRUE(s);
            // Without a range the whole int span is expected, so Qt's own default of 0 to 99 must
            // have been widened.
            EXPECT_EQ(s->minimum(), c.faixa ? c.faixa->minimo : std::numeric_limits<int>::min());
            EXPECT_EQ(s->maximum(), c.faixa ? c.faixa->maximo : std::numeric_limits<int>::max());
            break;
        }
        case TipoControle::GrupoOpcoes: {
            auto* g = qobject_cast<GrupoOpcoes*>(w);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->title(), c.legenda);
            EXPECT_EQ(g->count(), c.entradas.size());
            break;
        }
        case TipoControle::ListaPorPosicao:
        case TipoControle::ListaPorTexto: {
            auto* l = qobject_cast<QComboBox*>(w);
            ASSERT_TRUE(l);
            EXPECT_EQ(itens(*l), c.entradas);
            EXPECT_EQ(l->isEditable(), c.aceitaDigitado);
            // A list kept by position opens on entry 0; one kept by text, or one with no entries,
            // opens with nothing chosen, which Qt reports as -1.
            EXPECT_EQ(l->currentIndex(), c.tipo == TipoControle::ListaPorPosicao && !c.entradas.isEmpty() ? 0 : -1);
            break;
        }
        }
    }
    // Sharing the parent is not enough: an edit the factory did not make has no row.
    QLineEdit alheio(&raiz);
    EXPECT_EQ(chaveDoControle(alheio), nullptr);
}

TEST(FabricaControles, APageGetsItsOwnControlsOnly)
{
    QWidget raiz;
    const QVector<QWidget*> email = criaControlesDaPagina(QStringLiteral("pgConfigNFCEQVXEmail"), &raiz);
    QStringList nomes;
    for (const QWidget* w : email)
        nomes << w->objectName();
    EXPECT_EQ(nomes, QStringList({"edtSmtpHost", "edtSmtpPort", "edtSmtpUser", "edtSmtpPass"}));
    EXPECT_TRUE(criaControlesDaPagina(QStringLiteral("pgEmpresa"), &raiz).isEmpty());  // the company row's page
}

}  // namespace
}  // namespace qvx::configuracao
