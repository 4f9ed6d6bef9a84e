// The product list's search finds "%", "_" and "\" as typed, at the start and anywhere,
// instead of taking them for wildcards.

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>

#include "registers/produtos/cadastros_fixture.h"
#include "registers/produtos/frm_cons_produto.h"

namespace qvx::cadastros {
namespace {

class BuscaLiteralProdutos : public test::CadastrosProduto {
protected:
    static QStringList linhas(TfrmConsProduto& f)
    {
        QStringList r;
        auto* m = f.cxGrid1->model();
        for (int i = 0; i < m->rowCount(); ++i)
            r.append(m->index(i, 1).data().toString());
        return r;
    }
};

TEST_F(BuscaLiteralProdutos, DescriptionSearchMatchesTheTextAsTyped)
{
    produto(1, "1", "50% DESCONTO");
    produto(2, "2", "500 ML");
    produto(3, "3", "A_B");
    produto(4, "4", "AXB");
    produto(5, "5", "CAFE 50%");
    produto(6, "6", "XA_B");
    produto(7, "7", "C\\D");
    produto(8, "8", "CD");
    struct Caso {
        const char* texto;
        QStringList noInicio, emQualquerParte;
    };
    const Caso casos[] = {
        {"50%", {"50% DESCONTO"}, {"50% DESCONTO", "CAFE 50%"}},
        {"a_b", {"A_B"}, {"A_B", "XA_B"}},
        {"c\\d", {"C\\D"}, {"C\\D"}},
        {"_", {}, {"A_B", "XA_B"}},
    };
    TfrmConsProduto f;
    for (const Caso& c : casos) {
        for (const bool parcial : {false, true}) {
            SCOPED_TRACE(std::string(c.texto) + (parcial ? " em qualquer parte" : " no início"));
            f.ckTermoParcialBusca->setChecked(parcial);
            f.edBusca->setText(QString::fromUtf8(c.texto));
            f.btPesquisarClick();
            EXPECT_EQ(linhas(f), parcial ? c.emQualquerParte : c.noInicio);
        }
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

}  // namespace
}  // namespace qvx::cadastros
