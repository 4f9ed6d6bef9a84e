// The point of sale and the counter sale at 1024x768, a sale with items on screen: every
// control the cashier types in or reads stays inside the window, and the grid shows its
// titled columns. With QVX_CAPTURA_TELAS set to a folder the two screens are also saved
// there as PNG pictures (docs/ holds the ones of the last layout change).
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>

#include "sales/balcao/frm_venda_balcao.h"
#include "sales/pdv/pdv_fixture.h"
#include "shell/screens/screen_registry.h"

namespace qvx::pdv::teste {
namespace {

class Telas1024 : public PdvFixture {
protected:
    void SetUp() override
    {
        PdvFixture::SetUp();
        execSql(QStringLiteral("update usuarios set b_acesso_venda_balcao = true where usu_001 = 7;"
                               "insert into clientes (cli_001, emp_001, cli_002, cli_003) values "
                               "  (1, 1, 'MARIA SILVA', 'MARIA SILVA');"));
    }

    // Every titled column shows its title and its widest value whole (as wide as the view's
    // own measure of its contents), and the columns together fit the grid without a
    // horizontal scroll.
    static void confereLarguras(QTableView& grade, int colunasTituladas)
    {
        auto& vista = static_cast<QAbstractItemView&>(grade);
        int total = 0;
        for (int c = 0; c < colunasTituladas; ++c) {
            total += grade.columnWidth(c);
            const QString titulo = grade.model()->headerData(c, Qt::Horizontal).toString();
            if (titulo == QLatin1String("Produto"))
                continue;  // the description takes the room left
            EXPECT_GE(grade.columnWidth(c), grade.horizontalHeader()->sectionSizeHint(c)) << titulo.toStdString();
            EXPECT_GE(grade.columnWidth(c), vista.sizeHintForColumn(c)) << titulo.toStdString();
        }
        EXPECT_LE(total, grade.viewport()->width());
    }

    // Shown at 1024x768: the controls lie inside the window and the grid's titled columns
    // are shown; the picture is saved when asked.
    static void confere(QDialog& tela, const QList<QWidget*>& controles, int colunasTituladas, const char* arquivo)
    {
        tela.setWindowState(Qt::WindowNoState);
        tela.resize(1024, 768);
        tela.show();
        EXPECT_LE(tela.minimumSizeHint().width(), 1024);
        EXPECT_LE(tela.minimumSizeHint().height(), 768);
        const QRect janela(QPoint(0, 0), tela.size());
        for (QWidget* w : controles) {
            const QRect onde(w->mapTo(&tela, QPoint(0, 0)), w->size());
            EXPECT_TRUE(janela.contains(onde)) << w->objectName().toStdString();
        }
        auto* grade = tela.findChild<QTableView*>(QStringLiteral("grItens"));
        ASSERT_NE(grade, nullptr);
        for (int c = 0; c < colunasTituladas; ++c)
            EXPECT_FALSE(grade->isColumnHidden(c)) << c;
        EXPECT_TRUE(grade->isColumnHidden(colunasTituladas));
        confereLarguras(*grade, colunasTituladas);
        const QString pasta = qEnvironmentVariable("QVX_CAPTURA_TELAS");
        if (!pasta.isEmpty()) {
            EXPECT_TRUE(tela.grab().save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
        }
        tela.hide();
    }
};

TEST_F(Telas1024, ThePointOfSaleFitsWithASaleOnScreen)
{
    auto f = abre();
    ASSERT_NE(f, nullptr);
    digita(*f, QStringLiteral("3*1234"));
    digita(*f, QStringLiteral("5678"));
    ASSERT_EQ(f->qrVendaItem->rowCount(), 2);
    confere(*f, {f->edCodigo, f->edQuantidade, f->edValorUnitario, f->lbValorTotal, f->lbTotalVenda, f->lbStatus}, 5,
            "tela_pdv_1024.png");
}

// A value wider than the ones before widens its column at the refresh that brings it.
TEST_F(Telas1024, AWiderValueWidensItsColumn)
{
    auto f = abre();
    ASSERT_NE(f, nullptr);
    digita(*f, QStringLiteral("1234"));
    f->setWindowState(Qt::WindowNoState);
    f->resize(1024, 768);
    f->show();
    auto* grade = f->findChild<QTableView*>(QStringLiteral("grItens"));
    ASSERT_NE(grade, nullptr);
    const int total = 4;
    const int antes = grade->columnWidth(total);
    digita(*f, QStringLiteral("99999*1234"));
    ASSERT_EQ(f->qrVendaItem->rowCount(), 2);
    EXPECT_EQ(grade->model()->index(1, total).data().toString(), "999.990,00");
    EXPECT_GT(grade->columnWidth(total), antes);
    confereLarguras(*grade, 5);
    f->hide();
}

TEST_F(Telas1024, TheCounterSaleFitsWithASaleOnScreen)
{
    std::unique_ptr<balcao::TfrmVendaBalcao> f(balcao::TfrmVendaBalcao::Create(nullptr));
    ASSERT_NE(f, nullptr);
    for (const char* codigo : {"3*1234", "0005678"}) {
        f->edCodigo->setText(QString::fromLatin1(codigo));
        f->SaiCodigo();
        f->InsereVendaItem();
    }
    ASSERT_EQ(f->qrVendaItem->rowCount(), 2);
    confere(*f,
            {f->edCodigo, f->edQuantidade, f->edValorUnitario, f->edObservacaoItem, f->lbValorTotal, f->lbTotalItens,
             f->lbSenha},
            6, "tela_venda_balcao_1024.png");
}

}  // namespace
}  // namespace qvx::pdv::teste
