// Another terminal's session frozen inside its transaction, holding a row every closing needs:
// the company's row (every NFC-e number), the table sale's row, the cash session's row. The
// closing on this terminal answers within seconds with the "tente novamente" message,
// nothing of it is written, and once the row is free it closes once.

#include "fechamento_nfce_fixture.h"

#include <QElapsedTimer>

#include "sales/caixa/sessao_caixa.h"
#include "shell/db/db_error.h"
#include "shell/protecao.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

// A closing that met a held row ends with the lock's own time-out (4 s) and its message
// (kEmUso, which says it was that wait that ended): the bound only rules out a wait without
// end, and is ten times that time-out, so a busy machine does not reach it.
constexpr qint64 kLimiteMs = 40000;
const QString kEmUso = QStringLiteral("Um registro desta operação está em uso em outro terminal; a operação não foi "
                                      "concluída. Aguarde um instante e tente novamente.");

class LinhasPresas : public FechamentoNFCe {
protected:
    static restaurante::ResultadoFechamentoMesa fecha(const restaurante::FechamentoMesa& f)
    {
        return restaurante::GravaFechamentoMesa(f, [id = f.id_venda](EmissorFiscal& e, const QString& rota) {
            return restaurante::EmiteDocumentoMesa(e, rota, id, false, true);
        });
    }

    // What a closing of sale `id` left: its cash lines, live closings and fiscal attempts.
    static QString rastro(int id)
    {
        return texto(QStringLiteral("select concat_ws('|', "
                                    " (select count(*) from caixaitem where id_venda = %1), "
                                    " (select count(*) from encerravenda where ven_001 = %1 "
                                    "    and sit_001 is distinct from 2), "
                                    " (select count(*) from nfce_emissao where id_venda = %1), "
                                    " (select sit_001 from venda where ven_001 = %1))")
                         .arg(id));
    }

    ::qvx::db::Connection outro;
};

TEST_F(LinhasPresas, AClosingMeetingARowHeldElsewhereAnswersWithinSecondsAndClosesOnceWhenItIsFree)
{
    outro.open(testDatabaseSettings());
    const struct {
        const char* nome;
        const char* prende;  // %1: the sale
    } casos[] = {
        {"the company's numbering row", "select 1 from empresas where emp_001 = 1 for update"},
        {"the table sale's row", "select 1 from venda where ven_001 = %1 and emp_001 = 1 for update"},
    };
    int id = 300;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const restaurante::FechamentoMesa f = mesaComTaxa(++id);
        const QString antes = rastro(id);
        prompt->clear();
        {
            ::qvx::db::Transaction preso(outro);
            outro.exec(QString::fromLatin1(caso.prende).arg(id));
            QElapsedTimer t;
            t.start();
            QString erro;
            try {
                const auto r = fecha(f);
                EXPECT_NE(r.desfecho, DesfechoFechamentoMesa::Encerrada);
            } catch (const ::qvx::db::DbError& e) {
                erro = TextoDoErro(e);
            }
            EXPECT_LE(t.elapsed(), kLimiteMs);
            const QString dito = erro.isEmpty() ? prompt->texts().join(QLatin1Char('|')) : erro;
            EXPECT_TRUE(dito.endsWith(kEmUso)) << dito.toStdString();
            EXPECT_TRUE(autoridade.respostas.empty()) << "nothing reached the authority";
        }
        EXPECT_EQ(rastro(id), antes) << "nothing of the closing stays";

        prompt->clear();
        const auto r = fecha(f);
        EXPECT_EQ(r.desfecho, DesfechoFechamentoMesa::Encerrada) << prompt->texts().join(" | ").toStdString();
        EXPECT_EQ(rastro(id), QStringLiteral("1|1|1|1"));
        autoridade.respostas.clear();
    }
}

TEST_F(LinhasPresas, TheCashClosingMeetingItsSessionHeldElsewhereAnswersWithinSeconds)
{
    outro.open(testDatabaseSettings());
    const caixa::FechamentoSessaoCaixa fechamento{1, 1, 7, caixa::Manha, {}, {}};
    {
        ::qvx::db::Transaction preso(outro);
        outro.exec(QStringLiteral("select 1 from caixa where id_caixa = 1 and id_empresa = 1 for update"));
        QElapsedTimer t;
        t.start();
        QString erro;
        try {
            caixa::FechaSessaoCaixa(testConnection(), fechamento);
        } catch (const ::qvx::db::DbError& e) {
            erro = TextoDoErro(e);
        }
        EXPECT_LE(t.elapsed(), kLimiteMs);
        EXPECT_EQ(erro, kEmUso);
    }
    EXPECT_EQ(texto(QStringLiteral("select id_situacao from caixa where id_caixa = 1")), QStringLiteral("4"));
    EXPECT_TRUE(caixa::FechaSessaoCaixa(testConnection(), fechamento));
    EXPECT_EQ(texto(QStringLiteral("select id_situacao from caixa where id_caixa = 1")), QStringLiteral("1"));
}

}  // namespace
}  // namespace qvx::test
