#pragma once
// The print queue's tests: a terminal printing to a file (the kitchen) and to the loopback
// network printer (the bar), sales and items written as the ordering screens leave them, and
// the items' queue flags read back.
#include <QFile>

#include "platform/escpos/porta_tcp.h"
#include "restaurant/cozinha/fila_cozinha.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "support/impressora_loopback.h"

namespace qvx::teste {

using restaurante::ConfigFilaCozinha;
using restaurante::FilaCozinha;

class FilaCozinhaTeste : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCOZINHA"), 1, settings::caminhoConfiguracaoTerminal());
        GravaIntegerConfig(QStringLiteral("CXMODOIMPBAR"), 1, settings::caminhoConfiguracaoTerminal());
        GravaStringConfig(QStringLiteral("CAMIMPBAR1"), QStringLiteral("BAR-TERRACO"), settings::caminhoConfiguracaoTerminal());
        arquivoCozinha_ = terminal_.path(QStringLiteral("cozinha.prn"));
        perfil(QStringLiteral("COZINHA"), arquivoCozinha_);
        perfil(QStringLiteral("BAR"), QString::fromStdString(bar_.nomePorta()));
    }

    // A text printer that prints the tags as written, one connection per print.
    static void perfil(const QString& lugar, const QString& porta)
    {
        PerfilImpressora p;
        p.MODELO = 0;
        p.PORTA = porta;
        p.COLUNAS = 40;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(lugar), p);
    }

    // An ESC/POS network printer (it confirms each job by its status answer), one connection
    // per print.
    static void perfilEscPos(const QString& lugar, const std::string& porta)
    {
        PerfilImpressora p;
        p.MODELO = int(escpos::PosModelo::ppEscPosEpson);
        p.PORTA = QString::fromStdString(porta);
        p.COLUNAS = 48;
        p.CONTROLEPORTA = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(lugar), p);
    }

    // The queue tests keep several tables open at once: sale 1 on table 5 (tab 40) as the other
    // restaurant tests have it, each next sale on the next table, one live sale a table.
    static void venda(int id, const QString& tipo)
    {
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_026) "
                           "values (:id, 1, :tipo::varchar, 8, 12, case when :tipo::varchar = 'M' then 4 + :id end, "
                           "  case when :tipo::varchar = 'C' then 39 + :id end)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("tipo"), tipo}});
    }

    static void item(int venda, int ite, int mat, int setor, double qtd, bool fila = true, int sit = 4)
    {
        test::testConnection().exec(
            QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_013, "
                           "  quantidade_impressao, ite_011, sit_001) values (1, :venda, :ite, :mat, :qtd, :setor, "
                           "  :qtd, :fila, :sit)"),
            {{QStringLiteral("venda"), venda}, {QStringLiteral("ite"), ite}, {QStringLiteral("mat"), mat},
             {QStringLiteral("qtd"), qtd}, {QStringLiteral("setor"), setor},
             {QStringLiteral("fila"), fila ? QStringLiteral("S") : QStringLiteral("N")}, {QStringLiteral("sit"), sit}});
    }

    // "item:ite_011ite_008:quantidade_impressao" of a sale's items.
    static QString estado(int venda)
    {
        return test::texto(QStringLiteral("select string_agg(ite_001 || ':' || ite_011 || ite_008 || ':' || "
                                          "  quantidade_impressao::float8, ' ' order by ite_001) "
                                          "from vendaitem where ven_001 = :v"),
                           {{QStringLiteral("v"), venda}});
    }

    QString cozinha() const { return QString::fromLatin1(test::readFile(arquivoCozinha_)); }
    static int tickets(const QString& texto) { return int(texto.count(QStringLiteral("</corte_total>"))); }
    QList<QString> bar() const
    {
        QList<QString> t;
        for (const std::string& j : bar_.trabalhos())
            t << QString::fromLatin1(QByteArray::fromStdString(j));
        return t;
    }

    void passa(FilaCozinha& fila)
    {
        fila.ImprimePedidoProducao(restaurante::LerConfigFilaCozinha());
        bar_.esperaTrabalhos(esperadosBar_, 300);
    }

    test::ImpressoraLoopback bar_;
    size_t esperadosBar_ = 0;
    QString arquivoCozinha_;
};

// While it lives, the network printers' ports made meanwhile wait `statusMs` for the status
// answer and `fechamentoMs` for the printer's close instead of two seconds each.
class EsperasDaPorta {
public:
    EsperasDaPorta(int statusMs, int fechamentoMs)
    {
        escpos::PortaTcp::esperaStatusPadraoMs = statusMs;
        escpos::PortaTcp::esperaFechamentoPadraoMs = fechamentoMs;
    }
    ~EsperasDaPorta()
    {
        escpos::PortaTcp::esperaStatusPadraoMs = escpos::PortaTcp::kEsperaStatusMs;
        escpos::PortaTcp::esperaFechamentoPadraoMs = escpos::PortaTcp::kEsperaFechamentoMs;
    }
    EsperasDaPorta(const EsperasDaPorta&) = delete;
    EsperasDaPorta& operator=(const EsperasDaPorta&) = delete;
};

// A minute each: a job that ended at the answer, or a wait cut short, cannot then pass for a
// wait that ran out. kSemEsperaDaPortaMs rules that minute out ten times over and is tens of
// times what such a job takes on a quiet machine, so no busy machine reaches it.
class EsperasDaPortaLongas : public EsperasDaPorta {
public:
    EsperasDaPortaLongas() : EsperasDaPorta(60000, 60000) {}
};
inline constexpr qint64 kSemEsperaDaPortaMs = 6000;

}  // namespace qvx::teste
