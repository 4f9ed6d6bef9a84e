// The rights of a screen that stays open, changed on another terminal's connection while it
// is open: the access taken away, the user deactivated, the user dismissed. The next new sale,
// switch of kind or closing is refused with "Acesso negado para o usuário CAIXA!" and leaves
// the sale as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>

#include "restaurant/entrega/frm_controle_delivery.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "restaurant/toque/frm_venda_touch.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/caixa/frm_caixa_status.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/rec_proj.h"
#include "telas_de_venda_fixture.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

using test::execSql;

// Checks that a sale screen looks up the user's rights again at the moment of an act, and does not
// rely on what it found when it was opened. One test crosses a table of screen acts with a table
// of ways to lose a right. Each round gives back every right, opens and prepares the screen, takes
// the right away through a second database connection, and then acts. The act must give the one
// refusal message and leave the screen or the database as it was. Screens pass through the table
// as untyped pointers, so one loop serves unrelated form classes.
const QString kAcessoNegado = QStringLiteral("Acesso negado para o usuário CAIXA!");

class DireitosNoAto : public TelasDeVenda {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and then a second session is opened on the same database.
        // A change made through it reaches the screen by way of the tables, as one from another
        // terminal would.
        TelasDeVenda::SetUp();
        outro_.open(test::testDatabaseSettings());
    }
    // Counts whatever is not in state 1, so a sale in any other state counts as open here.
    static int vendasAbertas() { return test::inteiro(QStringLiteral("select count(*) from venda where sit_001 <> 1")); }
    static bool fechada(int venda)
    {
        return test::inteiro(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)) == 1;
    }

    db::Connection outro_;
};

// The screen, opened with every right; the act it is refused once a right is lost; whether
// the act left everything as it was.
struct Ato {
    const char* tela;
    const char* direito;  // the screen's access flag
    // The pointer is untyped, so each row supplies a deleter that casts back to the concrete form.
    // Deleting through void* would not run the form's destructor.
    std::function<std::shared_ptr<void>()> abre;
    std::function<void(void*)> prepara;  // with every right still held
    std::function<void(void*)> age;
    // Receives the round's label, because one test runs all the rounds and a bare failure would
    // not say which.
    std::function<void(void*, const std::string&)> nadaMudou;
};

// An unchecked cast: T must be the exact class that the same row's abre created.
template <class T>
T& como(void* p)
{
    return *static_cast<T*>(p);
}

TEST_F(DireitosNoAto, TheNextActOfAnOpenScreenReadsTheRightsAgain)
{
    // The expected count is absolute. A sale that an earlier round left in a state other than 1
    // would make the new-sale rows fail.
    const int antes = 0;
    const Ato atos[] = {
        {"venda touch: comandas", "b_acesso_venda_comanda",
         [] { return std::shared_ptr<void>(TfrmVendaTouch::Create(nullptr), [](void* p) { delete static_cast<TfrmVendaTouch*>(p); }); },
         [](void*) {}, [](void* t) { como<TfrmVendaTouch>(t).ExibirComandas(); },
         [](void* t, const std::string& onde) {
             // A refused switch to the comandas leaves the kind of sale on "M".
             EXPECT_EQ(como<TfrmVendaTouch>(t).tipoVendaSelecionada, QStringLiteral("M")) << onde;
         }},
        {"PDV: nova venda", "b_acesso_venda_pdv",
         [] { return std::shared_ptr<void>(pdv::TfrmPDV::Create(nullptr), [](void* p) { delete static_cast<pdv::TfrmPDV*>(p); }); },
         [](void*) {}, [](void* t) { como<pdv::TfrmPDV>(t).NovaVenda(); },
         [=](void* t, const std::string& onde) {
             EXPECT_EQ(como<pdv::TfrmPDV>(t).id_venda(), 0) << onde;
             EXPECT_EQ(vendasAbertas(), antes) << onde;
         }},
        {"PDV: fechamento", "b_acesso_venda_pdv",
         [] { return std::shared_ptr<void>(pdv::TfrmPDV::Create(nullptr), [](void* p) { delete static_cast<pdv::TfrmPDV*>(p); }); },
         [](void* t) { como<pdv::TfrmPDV>(t).NovaVenda(); },
         [](void* t) { como<pdv::TfrmPDV>(t).Fechamento(); },
         [](void* t, const std::string& onde) {
             // The sale opened in prepara must still be held by the screen. This also ensures that
             // fechada is asked about a real sale and not about number 0.
             EXPECT_GT(como<pdv::TfrmPDV>(t).id_venda(), 0) << onde;
             EXPECT_FALSE(fechada(como<pdv::TfrmPDV>(t).id_venda())) << onde;
         }},
        {"balcão: nova venda", "b_acesso_venda_balcao",
         [] {
             // Set before the form is created, and set again in each balcão row, because the touch
             // row needs the opposite value and the rows share one configuration.
             configura(QStringLiteral("CKBALCAOMODOTOUCH"), false);
             return std::shared_ptr<void>(balcao::TfrmVendaBalcao::Create(nullptr),
                                          [](void* p) { delete static_cast<balcao::TfrmVendaBalcao*>(p); });
         },
         [](void*) {}, [](void* t) { como<balcao::TfrmVendaBalcao>(t).AberturaVenda(); },
         [=](void* t, const std::string& onde) {
             EXPECT_EQ(como<balcao::TfrmVendaBalcao>(t).id_venda(), 0) << onde;
             EXPECT_EQ(vendasAbertas(), antes) << onde;
         }},
        {"balcão: fechamento", "b_acesso_venda_balcao",
         [] {
             configura(QStringLiteral("CKBALCAOMODOTOUCH"), false);
             return std::shared_ptr<void>(balcao::TfrmVendaBalcao::Create(nullptr),
                                          [](void* p) { delete static_cast<balcao::TfrmVendaBalcao*>(p); });
         },
         [](void* t) { como<balcao::TfrmVendaBalcao>(t).AberturaVenda(); },
         [](void* t) { como<balcao::TfrmVendaBalcao>(t).FecharVenda(); },
         [](void* t, const std::string& onde) {
             EXPECT_GT(como<balcao::TfrmVendaBalcao>(t).id_venda(), 0) << onde;
             EXPECT_FALSE(fechada(como<balcao::TfrmVendaBalcao>(t).id_venda())) << onde;
         }},
        {"balcão touch: nova venda", "b_acesso_venda_balcao",
         [] {
             configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
             return std::shared_ptr<void>(TfrmVendaBalcaoTouch::Create(nullptr),
                                          [](void* p) { delete static_cast<TfrmVendaBalcaoTouch*>(p); });
         },
         [](void*) {}, [](void* t) { como<TfrmVendaBalcaoTouch>(t).AberturaVenda(); },
         [=](void* t, const std::string& onde) {
             EXPECT_EQ(como<TfrmVendaBalcaoTouch>(t).id_venda(), 0) << onde;
             EXPECT_EQ(vendasAbertas(), antes) << onde;
         }},
        {"delivery: novo pedido", "b_acesso_venda_delivery",
         [] { return std::shared_ptr<void>(TfrmControleDelivery::Create(nullptr),
                                           [](void* p) { delete static_cast<TfrmControleDelivery*>(p); }); },
         [](void*) {}, [](void* t) { como<TfrmControleDelivery>(t).CriaVendaDelivery(2); },
         [this](void*, const std::string& onde) {
             EXPECT_EQ(modal_.pending(), 0) << onde;
             // The refusal has to come before the order is written, so no sale of kind 'D' may
             // exist.
             EXPECT_EQ(test::inteiro(QStringLiteral("select count(*) from venda where ven_024 = 'D'")), 0) << onde;
         }},
        {"caixa status: impressão", "b_acesso_caixa",
         [] {
             // Cria returns an owning pointer. release hands the form over to the shared pointer,
             // which then becomes its sole owner.
             auto f = caixa::TfrmCaixaStatus::Cria(nullptr);
             return std::shared_ptr<void>(f.release(), [](void* p) { delete static_cast<caixa::TfrmCaixaStatus*>(p); });
         },
         [](void*) {}, [](void* t) { como<caixa::TfrmCaixaStatus>(t).ImprimirResumido(); },
         [this](void*, const std::string& onde) { EXPECT_EQ(modal_.pending(), 0) << onde; }},
    };
    // Each loss hits user 7 in a different column. Just the first depends on the screen, by its
    // access flag.
    const struct {
        const char* nome;
        const char* sql;  // %1: the screen's access flag
    } perdas[] = {
        {"acesso retirado", "update usuarios set %1 = false where usu_001 = 7"},
        {"usuário inativado", "update usuarios set sit_001 = 3 where usu_001 = 7"},
        {"usuário demitido", "update usuarios set dat_001_3 = current_date where usu_001 = 7"},
    };
    for (const Ato& ato : atos) {
        for (const auto& perda : perdas) {
            const std::string onde = std::string(ato.tela) + " / " + perda.nome;
            // Must undo the loss of the round before, or the next screen would start without its
            // right.
            todosOsDireitos();
            std::shared_ptr<void> tela = ato.abre();
            ASSERT_TRUE(tela) << onde << " " << mensagens().join(QLatin1Char('|')).toStdString();
            ato.prepara(tela.get());
            // Empties the message list, so that what opening and preparing showed is not counted
            // as the act's answer.
            mensagens();
            const QString sql = QString::fromLatin1(perda.sql);
            // The flag is filled in just where the text has a place for it, for instance "update
            // usuarios set b_acesso_caixa = false where usu_001 = 7". No transaction is opened, so
            // the change is committed before the act runs.
            outro_.exec(sql.contains(QLatin1String("%1")) ? sql.arg(QString::fromLatin1(ato.direito)) : sql);
            ato.age(tela.get());
            // The whole list is compared: a silent refusal, a repeated one or a further message
            // fails as well.
            EXPECT_EQ(mensagens(), QStringList{kAcessoNegado}) << onde;
            ato.nadaMudou(tela.get(), onde);
            mensagens();
        }
    }
}

}  // namespace
}  // namespace qvx::teste
