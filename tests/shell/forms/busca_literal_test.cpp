// A search text holding like's special characters ("%", "_", "\") finds itself in the
// lists' and the picker's grid search, at the start and anywhere, instead of acting as a
// wildcard.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/frm_modelo_consulta_tabela_unica.h"
#include "shell/forms/grade_model.h"
#include "shell/rec_proj.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

// Runs each search text through the list, which looks anywhere, and through the picker in both its
// modes, and compares the descriptions found with the expected ones. The table holds, beside each
// literal match, a near miss that only a wildcard reading would find.
const QString kSelect = QStringLiteral("select lit_001, lit_002 from tst_literal");
const QStringList kDescricoes{QStringLiteral("Código"), QStringLiteral("Descrição")};

class BuscaLiteral : public ::testing::Test {
protected:
    void SetUp() override
    {
        // '500' would match "50%" as a wildcard, 'AXB' would match "a_b", and 'CD' would match
        // "c\d" if the backslash were taken as an escape. The rows starting with X match only when
        // searching anywhere.
        test::execSql(QStringLiteral(
            "create table if not exists tst_literal (lit_001 integer primary key, lit_002 varchar(20) not null);"
            "delete from tst_literal;"
            "insert into tst_literal values (1, '50%'), (2, '500'), (3, 'A_B'), (4, 'AXB'), (5, 'C\\D'),"
            " (6, 'CD'), (7, 'X50% OFF'), (8, 'XA_B');"));
        RecProj = Projeto{};
        RecProj.iEmp = 1;
    }

    static QStringList descricoes(const QAbstractItemModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, 1)).toString();
        out.sort();
        return out;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
};

// Both expected lists must be written in sorted order, because descricoes sorts what it reads.
struct Caso {
    const char* texto;
    QStringList noInicio;
    QStringList emQualquerParte;
};

// The lone "%" starts no description, so the prefix list is empty; as a wildcard it would return
// all eight rows.
const Caso kCasos[] = {
    {"50%", {"50%"}, {"50%", "X50% OFF"}},
    {"a_b", {"A_B"}, {"A_B", "XA_B"}},
    {"c\\d", {"C\\D"}, {"C\\D"}},
    {"%", {}, {"50%", "X50% OFF"}},
};

TEST_F(BuscaLiteral, ListAndPickerMatchTheTextAsTyped)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.texto);
        TfrmModeloConsultaTabelaUnica lista(nullptr, kSelect, {0, 1}, {1}, kDescricoes, 1, QString());
        lista.edBusca->setText(QString::fromUtf8(c.texto));
        lista.btPesquisar->click();
        EXPECT_EQ(descricoes(*lista.dsConsulta), c.emQualquerParte);

        TfrmBuscaRegistro picker(nullptr, kSelect, {0, 1}, kDescricoes, 0, 1, QString());
        // One picker serves both modes, so the box is set explicitly on each pass.
        for (const bool contem : {false, true}) {
            picker.ckTermoParcialBusca->setChecked(contem);
            picker.edBusca->setText(QString::fromUtf8(c.texto));
            picker.btPesquisar->click();
            EXPECT_EQ(descricoes(*picker.dsConsulta), contem ? c.emQualquerParte : c.noInicio) << "contem=" << contem;
        }
    }
    EXPECT_TRUE(prompt_->calls().isEmpty());
}

}  // namespace
}  // namespace qvx
