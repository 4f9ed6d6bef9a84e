// Every route that prices a line, through its own insertion routine and then its own NFC-e:
// the point of sale and the counter (their screens), the touch counter, the table (the
// waiter's entry, a line grown by a second order), the touch table's half-and-half (through
// the batch writer), the delivery, each with the lines whose quantity × price has half a
// cent and a promotion of 10 % (1,5 × 12,99); then a pizza in thirds on the table and a
// half-and-half at 70 % on the delivery, their parts priced by the composition's routine, so
// that a share or a unit price the item's columns cannot hold shows as an invented vOutro or
// vDesc. The document the loopback authority received
// is parsed: each stored line (ite_005) is its vProd less its vDesc, the stored discount is
// its vDesc, and no vDesc or vOutro appears that the sale did not store.

#include "fechamentos_nfce.h"

#include <functional>

#include "restaurant/entrega/pedido_entrega.h"
#include "restaurant/itens/lote_itens.h"
#include "restaurant/itens/preco_item_fracionado.h"
#include "restaurant/mesas/pedido_mesa.h"
#include "restaurant/toque/balcao_touch.h"
#include "restaurant/toque/insercao_touch.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/pdv/frm_pdv.h"

namespace qvx::test {
namespace {

using restaurante::DesfechoFechamentoMesa;

// Products: 3 a cheese by weight at 3,33, 4 a wine at 12,99 whose category (2) is on a
// promotion of 10 % for every sale kind and day, 5 and 6 pizzas of 39,99 and 40,01, 7 olives
// by weight at 4,00 and 3,33 wholesale from one kilo (half a kilo rounds to one), 8, 9 and 10
// pizzas of 40,00, 11 a sweet pizza of 40,00 of its own category (3).
constexpr int kQueijo = 3, kVinho = 4, kPizzaA = 5, kPizzaB = 6, kPizzaC = 8, kPizzaD = 9, kPizzaE = 10, kPizzaDoce = 11;

// One line of the document as the authority received it.
struct LinhaDocumento {
    std::string vProd, vDesc, vOutro;
};

std::vector<LinhaDocumento> linhasDoDocumento(const std::string& nfe)
{
    std::vector<LinhaDocumento> linhas;
    static const std::regex det("<det nItem=\"[0-9]+\">(.*?)</det>");
    for (auto it = std::sregex_iterator(nfe.begin(), nfe.end(), det); it != std::sregex_iterator(); ++it) {
        const std::string d = (*it)[1].str();
        linhas.push_back({achado(d, "<vProd>([^<]*)</vProd>"), achado(d, "<vDesc>([^<]*)</vDesc>"),
                          achado(d, "<vOutro>([^<]*)</vOutro>")});
    }
    return linhas;
}

std::string centavos(long long c)
{
    char t[32];
    std::snprintf(t, sizeof t, "%lld.%02lld", c / 100, c % 100);
    return t;
}

class LinhasDasRotas : public FechamentosNFCe {
protected:
    void SetUp() override
    {
        FechamentosNFCe::SetUp();
        if (IsSkipped())
            return;
        environment::setComputerName(QStringLiteral("CAIXA01"));
        execSql(QStringLiteral(
            "update usuarios set b_acesso_venda_pdv = true, b_acesso_venda_balcao = true where usu_001 = 7;"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL'), (2, 1, 'VINHOS'), (3, 1, 'DOCES');"
            "insert into desc_tamanho_material (id_empresa) values (1);"
            "update materiais set cat_001 = 1, sit_001 = 4;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, cat_001, sit_001, ncm, "
            "  cfop_consumidor, orm_codigo, cst_consumidor, icms, pis_codigo_saida, cof_codigo_saida) values "
            "  (3, 1, 'QUEIJO KG', '3003', 3.33, 1, 1, 4, '04069000', '5102', 0, 0, 18, 49, 49),"
            "  (4, 1, 'VINHO TINTO', '4004', 12.99, 1, 2, 4, '22042100', '5102', 0, 0, 18, 49, 49),"
            "  (5, 1, 'PIZZA MUSSARELA', '5005', 39.99, 1, 1, 4, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (6, 1, 'PIZZA PORTUGUESA', '6006', 40.01, 1, 1, 4, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (7, 1, 'AZEITONA KG', '7007', 4.00, 1, 1, 4, '20057000', '5102', 0, 0, 18, 49, 49),"
            "  (8, 1, 'PIZZA CALABRESA', '8008', 40.00, 1, 1, 4, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (9, 1, 'PIZZA FRANGO', '9009', 40.00, 1, 1, 4, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (10, 1, 'PIZZA ATUM', '1010', 40.00, 1, 1, 4, '21069090', '5102', 0, 0, 18, 49, 49),"
            "  (11, 1, 'PIZZA CHOCOLATE', '1111', 40.00, 1, 3, 4, '21069090', '5102', 0, 0, 18, 49, 49);"
            "update materiais set b_venda_atacado = true, quantidade_atacado = 1, valor_atacado = 3.33 where mat_001 = 7;"
            "insert into promocao (id_empresa, id_categoria, desconto, tipo_mesa, tipo_comanda, tipo_delivery, "
            "  tipo_balcao, tipo_pdv, dia_seg, dia_ter, dia_qua, dia_qui, dia_sex, dia_sab, dia_dom) "
            "  values (1, 2, 10, true, true, true, true, true, true, true, true, true, true, true, true);"));
    }
    void TearDown() override
    {
        environment::resetComputerName();
        FechamentosNFCe::TearDown();
    }

    static int vendaAbertaDoTipo(char tipo)
    {
        static int proxima = 700;
        const int id = ++proxima;
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, ven_025, ven_009) "
                               "  values (%1, 1, '%2', 8, %1, %1 - 100, 0)")
                    .arg(id)
                    .arg(QLatin1Char(tipo)));
        return id;
    }

    // The sale closed in cash for its total, through the point of sale's closing or the one
    // the table, the counter and the delivery share; true when issued.
    bool fecha(int venda)
    {
        const double total = numero(QStringLiteral("select ven_009 from venda where ven_001 = %1").arg(venda));
        const QString tipo = texto(QStringLiteral("select ven_024 from venda where ven_001 = %1").arg(venda));
        if (!QStringList{QStringLiteral("M"), QStringLiteral("B"), QStringLiteral("D")}.contains(tipo))
            return fechaPdv(venda, total);
        restaurante::FechamentoMesa f = vendaAberta(venda, tipo.at(0).toLatin1(), {}, false);
        f.valores.valor_venda = total;
        f.itens = {inteiro(QStringLiteral("select count(*) from vendaitem where ven_001 = %1 and sit_001 = 4").arg(venda)),
                   total};
        fechamento::ParcelasPagamentos p;
        p.insereParcela(1, QStringLiteral("Dinheiro"), total, {}, true, false, false);
        f.parcelas = p.linhas();
        restaurante::CalculaValorPago(f.valores, p);
        return fechaMesa(f).desfecho == DesfechoFechamentoMesa::Encerrada;
    }

    // The sale's live lines as their document must state them: the line's value and the
    // discount it stored, in cents, in item order.
    static std::vector<LinhaDocumento> linhasGravadas(int venda)
    {
        const db::Result r = testConnection().exec(
            QStringLiteral("select (round(ite_005 * 100))::int8, (round(coalesce(desconto, 0) * 100))::int8 "
                           "from vendaitem where ven_001 = :v and emp_001 = 1 and sit_001 = 4 order by ite_001"),
            {{QStringLiteral("v"), venda}});
        std::vector<LinhaDocumento> linhas;
        for (int i = 0; i < r.rowCount(); ++i) {
            const long long linha = r.value(i, 0).toLongLong(), desconto = r.value(i, 1).toLongLong();
            linhas.push_back({centavos(linha + desconto), desconto ? centavos(desconto) : std::string(), {}});
        }
        return linhas;
    }
};

// The entry as the touch screens hand it to the batch writer.
restaurante::LoteItens loteDasEntradas(int venda, const restaurante::EntradasTouch& e)
{
    restaurante::LoteItens lote;
    lote.id_venda = venda;
    lote.itens = e.itensLote();
    lote.opcionais = e.opcionaisLote();
    lote.enfileirar = false;
    return lote;
}

// A line asked of a route: the product, its category, the quantity and the unit price.
struct LinhaPedida {
    int material, categoria;
    double quantidade, unitario;
};
// Half a kilo of cheese at 3,33 (1,665 on the till), one and a half wines on the promotion.
constexpr LinhaPedida kPesado{kQueijo, 1, 0.5, 3.33}, kPromocao{kVinho, 2, 1.5, 12.99};

// Each line through the route's own writer: the sale, or 0 when the route refused one.
int lanca(int venda, std::initializer_list<LinhaPedida> linhas, const std::function<bool(int, const LinhaPedida&)>& grava)
{
    for (const LinhaPedida& l : linhas)
        if (!grava(venda, l))
            return 0;
    return venda;
}

ParteItemFracionado metade(int nro, int material, double unitario, int categoria = 1)
{
    ParteItemFracionado p;
    p.nro_item = nro;
    p.id_material = material;
    p.id_categoria = categoria;
    p.valor_unit_ref = unitario;
    return p;
}

// The parts as the composition dialogs price them, by `regras`.
QList<ParteItemFracionado> composicao(QList<ParteItemFracionado> partes, const restaurante::RegrasItemFracionado& regras)
{
    restaurante::RecalculaItemFracionado(partes, {}, {}, regras);
    return partes;
}

TEST_F(LinhasDasRotas, EveryRoutesStoredLineIsItsDocumentsLine)
{
    emPdv();
    const auto noPdv = [] {
        ModalScope modais;
        std::unique_ptr<pdv::TfrmPDV> f(pdv::TfrmPDV::Create(nullptr));
        if (!f)
            return 0;
        for (const char* c : {"0,5*3003", "0,5*7007", "1,5*4004"}) {
            f->edCodigo->setText(QString::fromLatin1(c));
            f->EntraCodigo();
        }
        return f->id_venda();
    };
    const struct {
        const char* rota;
        std::function<int()> vende;
        std::vector<std::string> vProd;  // the document's vProd of each line, as a shop would reckon it
    } rotas[] = {
        {"PDV: 0,5 x 3,33 pesado, 0,5 x 3,33 no atacado, 1,5 x 12,99 a 10 %", noPdv, {"1.67", "1.67", "19.49"}},
        {"balcão: 0,5 x 3,33, 1,5 x 12,99 a 10 %",
         [] {
             ModalScope modais;
             std::unique_ptr<balcao::TfrmVendaBalcao> f(balcao::TfrmVendaBalcao::Create(nullptr));
             if (!f)
                 return 0;
             for (const char* c : {"0,5*3003", "1,5*4004"}) {
                 f->edCodigo->setText(QString::fromLatin1(c));
                 f->SaiCodigo();
                 f->InsereVendaItem();
             }
             return f->id_venda();
         },
         {"1.67", "19.49"}},
        {"balcão touch: 0,5 x 3,33 pesado, 1,5 x 12,99 a 10 %",
         [] {
             return lanca(restaurante::IniciaVendaBalcaoTouch(7, testConnection()), {kPesado, kPromocao},
                          [](int venda, const LinhaPedida& l) {
                              restaurante::ItemBalcaoTouch item;
                              item.id_material = l.material;
                              item.id_categoria = l.categoria;
                              item.quantidade = l.quantidade;
                              item.valor_unit = l.unitario;
                              return restaurante::GravaItemBalcaoTouch(venda, item) > 0;
                          });
         },
         {"1.67", "19.49"}},
        {"mesa: 0,5 x 3,33 pedido duas vezes na mesma linha, 1,5 x 12,99 a 10 %",
         [] {
             return lanca(vendaAbertaDoTipo('M'), {kPesado, kPesado, kPromocao}, [](int venda, const LinhaPedida& l) {
                 restaurante::ProdutoMesa p;
                 p.quantidade = l.quantidade;
                 p.valor_unit = l.unitario;
                 restaurante::ItemPedidoMesa item;
                 item.id_material = l.material;
                 item.id_categoria = l.categoria;
                 item.quantidade = l.quantidade;
                 item.valor_unit = l.unitario;
                 item.valor_total = p.valor_total();
                 restaurante::AplicaPromocaoMesa(QStringLiteral("M"), item);
                 return restaurante::GravaItemMesa(venda, item, true);
             });
         },
         {"3.33", "19.49"}},
        {"mesa touch: meia 39,99 e meia 40,01, 1,5 x 12,99 a 10 %",
         [] {
             const int venda = vendaAbertaDoTipo('M');
             const auto promocao = [](int categoria) -> std::optional<double> {
                 double p = 0;
                 return BuscaPromocao(QStringLiteral("M"), categoria, p) ? std::optional(p) : std::nullopt;
             };
             QList<ParteItemFracionado> partes{metade(1, kPizzaA, 39.99), metade(2, kPizzaB, 40.01)};
             restaurante::RecalculaItemFracionado(partes, {}, {}, {});
             restaurante::EntradasTouch e;
             restaurante::AdicionaFracionadoTouch(e, partes, 0, {}, promocao);
             // a whole item as the insertion screen prices it
             restaurante::EntradaTouch vinho;
             vinho.id_material = kPromocao.material;
             vinho.quantidade = kPromocao.quantidade;
             vinho.valor_unitario = kPromocao.unitario;
             const restaurante::ValoresEntradaTouch v = restaurante::CalculaEntradaTouch(
                 kPromocao.quantidade, kPromocao.unitario, 0, promocao(kPromocao.categoria));
             vinho.desconto = v.desconto;
             vinho.valor_total = v.total;
             e.adiciona(vinho, {});
             return restaurante::GravaLoteItens(loteDasEntradas(venda, e)) ? venda : 0;
         },
         {"20.00", "20.01", "19.49"}},
        // each third stored 0,333 or 0,334, and priced on it: 13,32 + 13,32 + 13,36 = 40,00
        {"mesa: pizza em terços a 40,00",
         [] {
             const int venda = vendaAbertaDoTipo('M');
             const QList<ParteItemFracionado> partes =
                 composicao({metade(1, kPizzaC, 40), metade(2, kPizzaD, 40), metade(3, kPizzaE, 40)}, {});
             return restaurante::GravaFracionadoMesa(venda, restaurante::ItensDoFracionadoMesa(partes, QStringLiteral("M"), 0))
                        ? venda
                        : 0;
         },
         {"13.32", "13.32", "13.36"}},
        // 39,99 x 0,7 x 2 = 55,986: a unit price of 55,99, and the half is reckoned on it
        {"entrega: meia a 70 % de categorias diferentes, 39,99 e 40,00",
         [] {
             const int venda = vendaAbertaDoTipo('D');
             const QList<ParteItemFracionado> partes =
                 composicao({metade(1, kPizzaA, 39.99), metade(2, kPizzaDoce, 40, 3)}, {false, true});
             return restaurante::InsereFracionadoEntrega(venda, partes) > 0 ? venda : 0;
         },
         {"28.00", "28.00"}},
        {"entrega: 0,5 x 3,33, 1,5 x 12,99 a 10 %",
         [] {
             return lanca(vendaAbertaDoTipo('D'), {kPesado, kPromocao}, [](int venda, const LinhaPedida& l) {
                 restaurante::ItemPedidoEntrega item;
                 item.mat_001 = l.material;
                 item.id_categoria = l.categoria;
                 item.quantidade = l.quantidade;
                 item.valor_unitario = l.unitario;
                 return !restaurante::InsereItemEntrega(venda, item).recusa;
             });
         },
         {"1.67", "19.49"}},
    };
    for (const auto& r : rotas) {
        SCOPED_TRACE(r.rota);
        prompt->clear();
        const int venda = r.vende();
        ASSERT_GT(venda, 0) << textos();
        const std::vector<LinhaDocumento> gravadas = linhasGravadas(venda);
        ASSERT_TRUE(fecha(venda)) << textos();
        std::string nfe;
        {
            std::lock_guard trava(autoridade.mutex);
            nfe = autoridade.ultimaNFe;
        }
        const std::vector<LinhaDocumento> documento = linhasDoDocumento(nfe);
        ASSERT_EQ(documento.size(), gravadas.size()) << nfe;
        ASSERT_EQ(documento.size(), r.vProd.size());
        for (std::size_t i = 0; i < documento.size(); ++i) {
            SCOPED_TRACE("linha " + std::to_string(i + 1));
            EXPECT_EQ(documento[i].vProd, r.vProd[i]) << "quantity x price rounded once";
            EXPECT_EQ(gravadas[i].vProd, documento[i].vProd) << "stored line + its discount = vProd";
            EXPECT_EQ(gravadas[i].vDesc, documento[i].vDesc) << "stored discount = vDesc";
            EXPECT_EQ(documento[i].vOutro, "") << "no surcharge nobody chose";
        }
        // the promotion's discount is 10 % of the line's value, 19,49: 1,95
        if (r.vProd.back() == "19.49") {
            EXPECT_EQ(documento.back().vDesc, "1.95");
        }
        confereUmaNFCeAutorizada(venda);
    }
}

}  // namespace
}  // namespace qvx::test
