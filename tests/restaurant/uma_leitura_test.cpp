// One reading of what a person types into a number: every field that takes a number (the
// quantities of every selling screen, the table's item, the outgoing invoice's item, the cash
// opening, count and supply, payables and receivables) and the code field's "quantity*code"
// on every screen that reads it, typed on the main keys and on the numeric keypad, or pasted;
// each number taken exactly as meant or refused naming the field. A decimal point is never a
// thousands dot: "0.500" is no 500.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "backoffice/contas/frm_contas_pagar_inclusao.h"
#include "backoffice/contas/frm_contas_receber_inclusao.h"
#include "backoffice/nota_saida/frm_detalhe_nota_saida_item.h"
#include "platform/brformat.h"
#include "restaurant/entrega/frm_controle_delivery_detalhe_venda.h"
#include "restaurant/itens/itens_acoes.h"
#include "restaurant/mesas/frm_controle_mesa.h"
#include "restaurant/toque/frm_venda_balcao_touch.h"
#include "restaurant/toque/frm_venda_touch_insercao.h"
#include "restaurant/toque/frm_vendabalcaotouchbalanca.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/balcao/regras_balcao.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/frm_caixa_digita_valor.h"
#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sales/pdv/codigo_pdv.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/protecao.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/widgets/campo_numero.h"
#include "telas_de_venda_fixture.h"

namespace qvx::teste {
namespace {

using namespace restaurante;

QString lidoSoNumeros(const QString& nome)
{
    return QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56.").arg(nome);
}
QString lidoVirgula(const QString& nome, const QString& texto)
{
    return QStringLiteral("O campo \"%1\" não aceita \"%2\": a vírgula separa os decimais (2,50) e o ponto só os "
                          "milhares (1.234,56).")
        .arg(nome, texto);
}
QString lidoNegativo(const QString& nome) { return QStringLiteral("O campo \"%1\" não aceita números negativos.").arg(nome); }
QString lidoMaximo(const QString& nome) { return QStringLiteral("O campo \"%1\" comporta no máximo ").arg(nome); }

// The keys of `texto` pressed in `campo`; a "." marked as the keypad's is sent with the
// keypad modifier, as a US keyboard's numeric keypad sends its decimal key.
void teclas(QWidget* campo, const QString& texto, bool pontoDoTeclado)
{
    for (const QChar c : texto) {
        if (c == QLatin1Char('.') && pontoDoTeclado)
            QTest::keyClick(campo, Qt::Key_Period, Qt::KeypadModifier);
        else
            QTest::keyClick(campo, c.toLatin1());
    }
}

enum class Via { Teclado, TecladoNumerico, Colado, ShiftInsert };

struct Leitura {
    const char* nome;
    Via via;
    QString texto;
    std::optional<double> valor;                      // taken, as this number
    std::function<QString(const QString&)> recusa;    // else refused so (the field's name given)
    bool soOInicio = false;                           // the refusal's text starts so (a limit follows)
    int casas = 0;                                    // a field of fewer decimals refuses it as such
};

QList<Leitura> leituras()
{
    const auto virgula = [](const char* t) {
        return [t](const QString& nome) { return lidoVirgula(nome, QString::fromLatin1(t)); };
    };
    return {
        {"0,5 digitado", Via::Teclado, QStringLiteral("0,5"), 0.5, {}},
        {"1.234,5 digitado", Via::Teclado, QStringLiteral("1.234,5"), 1234.5, {}},
        // refused at the dot, as the key is typed
        {"0.500 digitado", Via::Teclado, QStringLiteral("0.500"), std::nullopt, virgula("0.")},
        {"2.50 digitado", Via::Teclado, QStringLiteral("2.50"), std::nullopt, virgula("2.50")},
        {"0.5 do teclado numérico", Via::TecladoNumerico, QStringLiteral("0.5"), 0.5, {}},
        {"0.500 do teclado numérico", Via::TecladoNumerico, QStringLiteral("0.500"), 0.5, {}, false, 3},
        {"150,00 colado com a quebra de linha", Via::Colado, QStringLiteral("150,00\n"), 150.0, {}},
        {"12,5 colado entre espaços", Via::Colado, QStringLiteral("  12,5\t"), 12.5, {}},
        {"1.234,56 colado", Via::Colado, QStringLiteral("1.234,56\r\n"), 1234.56, {}},
        {"0.500 colado", Via::Colado, QStringLiteral("0.500"), std::nullopt, virgula("0.500")},
        {"menos Unicode colado", Via::Colado, QStringLiteral("\u22125"), std::nullopt, lidoSoNumeros},
        {"algarismos largos colados", Via::Colado, QStringLiteral("\uFF11\uFF12"), std::nullopt, lidoSoNumeros},
        {"espaço sem quebra colado", Via::Colado, QStringLiteral("150,00\u00A0"), std::nullopt, lidoSoNumeros},
        {"milhar com espaço sem quebra colado", Via::Colado, QStringLiteral("1\u00A0234,00"), std::nullopt,
         lidoSoNumeros},
        {"-5 colado", Via::Colado, QStringLiteral("-5"), std::nullopt, lidoNegativo},
        {"14 algarismos colados", Via::Colado, QStringLiteral("12345678901234"), std::nullopt, lidoMaximo, true},
        {"150,00 com Shift+Insert", Via::ShiftInsert, QStringLiteral("150,00\n"), 150.0, {}},
        {"0.500 com Shift+Insert", Via::ShiftInsert, QStringLiteral("0.500"), std::nullopt, virgula("0.500")},
    };
}

// `texto` reaching `campo` the way the row says, over the whole text of the field.
void leva(CampoNumero& campo, const Leitura& l)
{
    campo.setFocus();
    campo.selectAll();
    switch (l.via) {
    case Via::Teclado: teclas(&campo, l.texto, false); break;
    case Via::TecladoNumerico: teclas(&campo, l.texto, true); break;
    case Via::Colado:
        QGuiApplication::clipboard()->setText(l.texto);
        QTest::keyClick(&campo, Qt::Key_V, Qt::ControlModifier);
        break;
    case Via::ShiftInsert:
        QGuiApplication::clipboard()->setText(l.texto);
        QTest::keyClick(&campo, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    }
}

class UmaLeitura : public TelasDeVenda {
protected:
    // The cashier identified where the screen asks for it (the cash opening).
    void identificaCaixa()
    {
        modal_.answer([](QDialog& d) {
            auto* senha = qobject_cast<TfrmConfirmacaoSenha*>(&d);
            if (!senha)
                return int(QDialog::Rejected);
            senha->Tag = 1;
            senha->idUsuario = 7;
            return int(QDialog::Accepted);
        });
    }
    void SetUp() override
    {
        TelasDeVenda::SetUp();
        configura(QStringLiteral("CKBALCAOMODOTOUCH"), false);
        test::execSql(QStringLiteral("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001) "
                                     "values (1, 1, 'DINHEIRO', 1, 4) on conflict do nothing"));
    }
    static void mostra(QWidget& tela)
    {
        tela.resize(1024, 768);
        tela.show();
        QApplication::setActiveWindow(&tela);
        QApplication::processEvents();
    }
    // An outgoing invoice of the delivery customer, for its item editor.
    static int notaSaida()
    {
        return test::inteiro(QStringLiteral(
            "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop, serie, finalidade, "
            "  tipo_consumidor, ind_pres, ind_pag, transp_modalidade) "
            "values (1, 2, 7, 1, '5102', 1, 0, 'NAO', 0, 0, 9) returning id_nota_saida"));
    }
};

struct CampoDaTela {
    const char* onde;
    std::function<QWidget*()> abre;
    const char* campo;  // the number editor's object name
    const char* nome;   // the name its refusals give
};

TEST_F(UmaLeitura, EveryNumberFieldTakesATypedOrPastedTextAsMeantOrRefusesItByName)
{
    const QList<CampoDaTela> campos = {
        {"PDV", [] { return static_cast<QWidget*>(pdv::TfrmPDV::Create(nullptr)); }, "edQuantidade", "Quantidade"},
        {"balcão", [] { return static_cast<QWidget*>(balcao::TfrmVendaBalcao::Create(nullptr)); }, "edQuantidade",
         "Quantidade"},
        {"balcão touch",
         [] {
             configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
             return static_cast<QWidget*>(TfrmVendaBalcaoTouch::Create(nullptr));
         },
         "edQuantidade", "Quantidade"},
        {"delivery",
         [] { return static_cast<QWidget*>(TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 2, false, false)); },
         "edQuantidade", "Qtde."},
        {"venda touch (inserção)",
         [] {
             venda(11, QStringLiteral("M"));
             return static_cast<QWidget*>(TfrmVendaTouchInsercao::Create(nullptr, 11, 7));
         },
         "edQuantidade", "Quantidade"},
        {"item da mesa", [] { return static_cast<QWidget*>(TfrmControleMesa::Create(nullptr, QStringLiteral("M"))); },
         "edQuantidade", "Qtde."},
        {"item da NF-e", [] { return static_cast<QWidget*>(new backoffice::TfrmDetalheNotaSaidaItem(nullptr, 0, notaSaida())); },
         "edQuantidade", "Quantidade"},
        {"contagem do caixa",
         [] { return static_cast<QWidget*>(new caixa::TfrmCaixaDigitaValor(nullptr, QStringLiteral("Dinheiro"))); },
         "edValor", "Dinheiro"},
        {"suprimento",
         [this] {
             identificaCaixa(); return static_cast<QWidget*>(caixa::TfrmCaixaLancaMovimento::Cria(nullptr, QStringLiteral("E")).release()); },
         "edValor", "Valor"},
        {"contas a pagar", [] { return static_cast<QWidget*>(new backoffice::TfrmContasPagarInclusao(nullptr, 7)); },
         "edValor", "Valor"},
        {"contas a receber", [] { return static_cast<QWidget*>(new backoffice::TfrmContasareceberinclusao(nullptr)); },
         "edValorNota", "Valor da nota"},
        // last: it needs the session closed
        {"abertura de caixa",
         [this] {
             identificaCaixa();
             test::execSql(QStringLiteral("update caixa set id_situacao = 5 where id_caixa = 1"));
             RecProj.iIDCaixa = 0;
             return static_cast<QWidget*>(caixa::TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("A")).release());
         },
         "edValorDinheiro", "Dinheiro"},
    };
    for (const CampoDaTela& c : campos) {
        std::unique_ptr<QWidget> tela(c.abre());
        ASSERT_TRUE(tela) << c.onde << " " << mensagens().join(QLatin1Char('|')).toStdString();
        mostra(*tela);
        auto* campo = tela->findChild<CampoNumero*>(QString::fromLatin1(c.campo));
        ASSERT_TRUE(campo) << c.onde << " " << c.campo;
        // a field the screen opens only once a product is read takes its numbers alike
        campo->setEnabled(true);
        campo->setReadOnly(false);
        const QString nome = QString::fromUtf8(c.nome);
        for (const Leitura& l : leituras()) {
            const std::string onde = std::string(c.onde) + ": " + l.nome;
            if ((l.valor && *l.valor > campo->maximum()) || campo->decimals() < l.casas)
                continue;
            leva(*campo, l);
            const QString motivo = campo->motivoRecusa();
            if (l.valor) {
                EXPECT_EQ(campo->valor(), l.valor) << onde << " " << motivo.toStdString();
                EXPECT_EQ(motivo, QString()) << onde;
                // the number the form records is the one the field shows
                EXPECT_EQ(br::parseNumber(campo->lineEdit()->text()), l.valor)
                    << onde << " shows " << campo->lineEdit()->text().toStdString();
                continue;
            }
            const QString esperada = l.recusa(nome);
            if (l.soOInicio)
                EXPECT_TRUE(motivo.startsWith(esperada)) << onde << " " << motivo.toStdString();
            else
                EXPECT_EQ(motivo, esperada) << onde;
            // a paste refused is said at once, beside the field
            if (l.via == Via::Colado || l.via == Via::ShiftInsert) {
                EXPECT_EQ(campo->mensagemRecusa(), motivo) << onde;
            }
            EXPECT_FALSE(campo->valor()) << onde;
            try {
                campo->value();
                ADD_FAILURE() << onde << ": a number was given for a refused text";
            } catch (const RecusaNumero& r) {
                EXPECT_EQ(r.mensagem(), motivo) << onde;
            }
        }
        EXPECT_EQ(modal_.pending(), 0) << c.onde;
        mensagens();
    }
}

// The table item's quantity changed from its action ("Alterar Quant.", typed in the question's
// line edit): the same reading, the item kept as it was when refused.
TEST_F(UmaLeitura, TheTableItemsQuantityIsReadAsEveryQuantityIs)
{
    const struct {
        const char* texto;
        std::optional<double> quantidade;
        QString recusa;
    } casos[] = {
        {"0,500", 0.5, {}},
        {"1,5\n", 1.5, {}},
        {"0.500", std::nullopt, lidoVirgula(QStringLiteral("Quantidade"), QStringLiteral("0.500"))},
        {"2.50", std::nullopt, lidoVirgula(QStringLiteral("Quantidade"), QStringLiteral("2.50"))},
        {"\xef\xbc\x91", std::nullopt, lidoSoNumeros(QStringLiteral("Quantidade"))},
    };
    for (const auto& c : casos) {
        ItemVendaAcao item;
        item.qtdevenda = item.qtdevenda_old = 2;
        item.vlrvenda = 10;
        const std::optional<QString> recusa = AplicaQuantidade(item, QString::fromUtf8(c.texto));
        if (c.quantidade) {
            EXPECT_FALSE(recusa) << c.texto << " " << recusa.value_or(QString()).toStdString();
            EXPECT_DOUBLE_EQ(item.qtdevenda, *c.quantidade) << c.texto;
        } else {
            EXPECT_EQ(recusa, c.recusa) << c.texto;
            EXPECT_DOUBLE_EQ(item.qtdevenda, 2.0) << c.texto;
        }
    }
}

// The quantity typed before "*" in the code field of every screen that reads it: the keypad's
// decimal key types the comma there, and the screens' one reading takes "0,500" as half a
// unit and refuses "0.500" by the field's name.
TEST_F(UmaLeitura, TheCodeFieldsQuantityIsReadAsTheQuantityFieldReadsIt)
{
    const pdv::ConfigEtiqueta etiqueta;
    const struct {
        const char* onde;
        std::function<QWidget*()> abre;
        std::function<pdv::Interpretacao(const QString&)> le;
    } telas[] = {
        {"PDV", [] { return static_cast<QWidget*>(pdv::TfrmPDV::Create(nullptr)); },
         [&](const QString& t) { return pdv::InterpretaCodigo(t, etiqueta, 0); }},
        {"balcão", [] { return static_cast<QWidget*>(balcao::TfrmVendaBalcao::Create(nullptr)); },
         [&](const QString& t) { return balcao::InterpretaCodigoBalcao(t, etiqueta); }},
        {"balcão touch",
         [] {
             configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
             return static_cast<QWidget*>(TfrmVendaBalcaoTouch::Create(nullptr));
         },
         [&](const QString& t) { return balcao::InterpretaCodigoBalcao(t, etiqueta); }},
        {"delivery",
         [] { return static_cast<QWidget*>(TfrmControleDeliveryDetalheVenda::Create(nullptr, 0, 2, false, false)); },
         [&](const QString& t) { return balcao::InterpretaCodigoBalcao(t, etiqueta); }},
        {"venda touch (inserção)",
         [] {
             venda(10, QStringLiteral("M"));
             return static_cast<QWidget*>(TfrmVendaTouchInsercao::Create(nullptr, 10, 7));
         },
         [&](const QString& t) { return balcao::InterpretaCodigoBalcao(t, etiqueta); }},
    };
    const struct {
        const char* digitado;
        bool tecladoNumerico;
        const char* mostrado;
        std::optional<double> quantidade;
    } casos[] = {
        {"0.500*101", true, "0,500*101", 0.5},
        {"1.5*101", true, "1,5*101", 1.5},
        {"0,500*101", false, "0,500*101", 0.5},
        {"0.500*101", false, "0.500*101", std::nullopt},
        {"2.50*101", false, "2.50*101", std::nullopt},
    };
    for (const auto& t : telas) {
        std::unique_ptr<QWidget> tela(t.abre());
        ASSERT_TRUE(tela) << t.onde << " " << mensagens().join(QLatin1Char('|')).toStdString();
        mostra(*tela);
        auto* codigo = tela->findChild<QLineEdit*>(QStringLiteral("edCodigo"));
        ASSERT_TRUE(codigo) << t.onde;
        for (const auto& c : casos) {
            const std::string onde = std::string(t.onde) + ": " + c.digitado + (c.tecladoNumerico ? " (teclado numérico)" : "");
            codigo->setFocus();
            codigo->clear();
            teclas(codigo, QString::fromLatin1(c.digitado), c.tecladoNumerico);
            ASSERT_EQ(codigo->text(), QString::fromLatin1(c.mostrado)) << onde;
            const pdv::Interpretacao lido = t.le(codigo->text());
            if (c.quantidade) {
                ASSERT_TRUE(lido.codigo) << onde << " " << lido.erro.toStdString();
                EXPECT_DOUBLE_EQ(lido.codigo->quantidade, *c.quantidade) << onde;
                EXPECT_EQ(lido.codigo->codigo, QStringLiteral("101")) << onde;
            } else {
                EXPECT_FALSE(lido.codigo) << onde;
                const QString quantidade = QString::fromLatin1(c.digitado).section(QLatin1Char('*'), 0, 0);
                EXPECT_EQ(lido.erro, lidoVirgula(QStringLiteral("Quantidade"), quantidade)) << onde;
            }
        }
        codigo->clear();
        mensagens();
    }
    // a thousand written the Brazilian way is a thousand at the point of sale; the counter's
    // screens read it within their quantity field's limit, and refuse it as the field does
    const pdv::Interpretacao mil = pdv::InterpretaCodigo(QStringLiteral("1.000*101"), etiqueta, 0);
    ASSERT_TRUE(mil.codigo);
    EXPECT_DOUBLE_EQ(mil.codigo->quantidade, 1000.0);
    EXPECT_EQ(balcao::InterpretaCodigoBalcao(QStringLiteral("1.000*101"), etiqueta).erro,
              QStringLiteral("O campo \"Quantidade\" comporta no máximo 999,000."));
    EXPECT_DOUBLE_EQ(balcao::InterpretaCodigoBalcao(QStringLiteral("999*101"), etiqueta).codigo->quantidade, 999.0);
}

// At the point of sale and the counter the code typed on the keypad sells half a unit, and
// typed on the main keys is refused by name with nothing sold.
TEST_F(UmaLeitura, TheKeypadsQuantityIsSoldAsTypedAndTheMainKeysDotIsRefused)
{
    std::unique_ptr<pdv::TfrmPDV> pdv(pdv::TfrmPDV::Create(nullptr));
    ASSERT_TRUE(pdv) << mensagens().join(QLatin1Char('|')).toStdString();
    mostra(*pdv);
    pdv->edCodigo->setFocus();
    teclas(pdv->edCodigo, QStringLiteral("0.500*101"), false);
    QTest::keyClick(pdv->edCodigo, Qt::Key_Return);
    EXPECT_EQ(mensagens(), QStringList{lidoVirgula(QStringLiteral("Quantidade"), QStringLiteral("0.500"))});
    EXPECT_EQ(test::texto(QStringLiteral("select count(*) from vendaitem")), QStringLiteral("0"));
    pdv->edCodigo->clear();
    teclas(pdv->edCodigo, QStringLiteral("0.500*101"), true);
    QTest::keyClick(pdv->edCodigo, Qt::Key_Return);
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(test::texto(QStringLiteral("select string_agg(ite_002::float8 || ':' || ite_005::float8, ' ') "
                                         "from vendaitem where sit_001 = 4")),
              QStringLiteral("0.5:15"));
}

// The cash opening's amount pasted from a spreadsheet cell ("150,00" and its line end) opens
// the session with 150,00; a paste the field refuses opens nothing and says why.
TEST_F(UmaLeitura, ACashOpeningPastedFromACellOpensWithTheAmountShown)
{
    test::execSql(QStringLiteral("update caixa set id_situacao = 5 where id_caixa = 1"));
    RecProj.iIDCaixa = 0;
    identificaCaixa();
    std::unique_ptr<caixa::TfrmCaixaAberturaFechamento> recusada =
        caixa::TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("A"));
    ASSERT_TRUE(recusada) << mensagens().join(QLatin1Char('|')).toStdString();
    mostra(*recusada);
    leva(*recusada->edValorDinheiro, {"", Via::Colado, QStringLiteral("\u2212150,00"), std::nullopt, {}});
    recusada->btConfirmaClick();
    EXPECT_TRUE(mensagens().contains(lidoSoNumeros(QStringLiteral("Dinheiro"))));
    EXPECT_EQ(test::texto(QStringLiteral("select count(*) from caixa where id_situacao = 4")), QStringLiteral("0"));
    recusada.reset();

    identificaCaixa();
    std::unique_ptr<caixa::TfrmCaixaAberturaFechamento> tela =
        caixa::TfrmCaixaAberturaFechamento::Cria(nullptr, QStringLiteral("A"));
    ASSERT_TRUE(tela);
    mostra(*tela);
    leva(*tela->edValorDinheiro, {"", Via::Colado, QStringLiteral("150,00\n"), 150.0, {}});
    EXPECT_EQ(tela->edValorDinheiro->lineEdit()->text(), QStringLiteral("150,00"));
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // the opening's printout shown
    tela->btConfirmaClick();
    EXPECT_EQ(test::texto(QStringLiteral("select valor_inicial::float8 from caixa where id_situacao = 4")),
              QStringLiteral("150"))
        << mensagens().join(QLatin1Char('|')).toStdString();
}

// The screen's text and number fields a person can type in: shown, enabled, editable; the
// line edit inside a number field or a combo is its owner's.
QList<QWidget*> camposDaTela(QWidget& tela)
{
    QList<QWidget*> campos;
    for (QWidget* w : tela.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&tela) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        const bool dentroDeOutro = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                                   qobject_cast<QComboBox*>(w->parentWidget());
        if (auto* l = qobject_cast<QLineEdit*>(w); l && !l->isReadOnly() && !dentroDeOutro)
            campos << w;
        else if (auto* n = qobject_cast<QAbstractSpinBox*>(w); n && !n->isReadOnly())
            campos << w;
        else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
            campos << w;
    }
    return campos;
}

void esvazia(QWidget* campo)
{
    if (auto* l = qobject_cast<QLineEdit*>(campo))
        l->clear();
    else if (auto* n = qobject_cast<QAbstractSpinBox*>(campo))
        n->clear();
    else if (auto* c = qobject_cast<QComboBox*>(campo))
        c->setEditText(QString());
}

// The table screen's keys that ask about the table, pressed from each of its fields, those in
// its panels (product, waiter, observation, quantity) as the number field beside the map: the
// question has "Não" focused, so the Enter that ends the field's typing never reopens or
// cancels the table. From the screen's button it keeps "Sim".
TEST_F(UmaLeitura, TheTableScreensQuestionsFromAKeyInAnyFieldHaveNaoFocused)
{
    const struct {
        const char* tecla;
        int situacao;  // of the table's sale: pre-billed (21) or open (8)
        QKeyCombination combinacao;
        const char* acao;
        const char* pergunta;
    } casos[] = {
        {"Ctrl+A", 21, QKeyCombination(Qt::ControlModifier, Qt::Key_A), "acReabrirMesa",
         "A mesa encontra-se fechada, deseja reabrir a mesa selecionada?"},
        {"Ctrl+W", 8, QKeyCombination(Qt::ControlModifier, Qt::Key_W), "acCancelaMesa", "Deseja cancelar"},
    };
    venda(10, QStringLiteral("M"));
    for (const auto& c : casos) {
        test::execSql(QStringLiteral("update venda set sit_001 = %1 where ven_001 = 10").arg(c.situacao));
        std::unique_ptr<TfrmControleMesa> tela(TfrmControleMesa::Create(nullptr, QStringLiteral("M")));
        ASSERT_TRUE(tela) << mensagens().join(QLatin1Char('|')).toStdString();
        mostra(*tela);
        tela->edNumero->setText(QStringLiteral("5"));
        if (c.situacao == 21)
            prompt_->answer(PromptAnswer::Nao);  // reopen it? not now
        tela->NumeroExit();
        QApplication::processEvents();
        mensagens();
        prompt_->clear();
        QAction* acao = tela->acao(c.acao);
        ASSERT_TRUE(acao && acao->isEnabled()) << c.tecla;
        const QList<QWidget*> campos = camposDaTela(*tela);
        int noPainel = 0;
        int tentados = 0;
        for (QWidget* campo : campos) {
            esvazia(campo);
            campo->setFocus();
            if (QApplication::focusWidget() != campo)
                continue;  // a page out of sight
            ++tentados;
            noPainel += campo->parentWidget() != tela.get();
            const std::string onde = std::string(c.tecla) + " em " + campo->objectName().toStdString();
            prompt_->answer(PromptAnswer::Nao);
            QTest::keyClick(campo, c.combinacao.key(), c.combinacao.keyboardModifiers());
            ASSERT_EQ(prompt_->calls().size(), 1) << onde << " " << mensagens().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(prompt_->calls().last().text.startsWith(QString::fromUtf8(c.pergunta)))
                << onde << " " << prompt_->calls().last().text.toStdString();
            EXPECT_EQ(prompt_->calls().last().defaultAnswer, PromptAnswer::Nao) << onde;
            EXPECT_EQ(test::inteiro(QStringLiteral("select sit_001 from venda where ven_001 = 10")), c.situacao) << onde;
            prompt_->clear();
        }
        EXPECT_GE(noPainel, 3) << c.tecla << ": the product, waiter and observation fields sit in panels";
        EXPECT_GT(tentados, noPainel) << c.tecla << ": the number field beside the map too";
        // the same action from its button, no field in use, asks with "Sim" focused
        tela->setFocus();
        prompt_->answer(PromptAnswer::Nao);
        acao->trigger();
        ASSERT_EQ(prompt_->calls().size(), 1) << c.tecla;
        EXPECT_EQ(prompt_->calls().last().defaultAnswer, PromptAnswer::Sim) << c.tecla;
        prompt_->clear();
    }
}

// The touch counter's scale dialog, for a product sold by the kilo on a terminal without a
// scale of its own: the amount it shows is the amount its line charges, 0,450 × 49,90 =
// 22,455 rounded once as the line rounds it.
TEST_F(UmaLeitura, TheTouchScaleDialogShowsTheAmountItsLineCharges)
{
    test::execSql(QStringLiteral(
        "insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'PESADOS');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, mat_021, sit_001, uni_001, "
        "  b_peso_balanca, tara_balanca) values (30, 1, 'QUEIJO', '301301', 49.90, 3, 1, 4, 1, true, 0)"));
    configura(QStringLiteral("CKBALCAOMODOTOUCH"), true);
    std::unique_ptr<TfrmVendaBalcaoTouch> tela(TfrmVendaBalcaoTouch::Create(nullptr));
    ASSERT_TRUE(tela) << mensagens().join(QLatin1Char('|')).toStdString();
    mostra(*tela);
    int categoria = -1;
    for (int i = 0; i < tela->categorias().size(); ++i)
        if (tela->categorias()[i].descricao == QStringLiteral("PESADOS"))
            categoria = i;
    ASSERT_GE(categoria, 0);
    QString mostrado;
    QString recusaDoPonto;
    modal_.answerAs<TfrmVendabalcaotouchbalanca>([&](TfrmVendabalcaotouchbalanca& d) {
        d.show();
        // "0.500" on the main keys is refused as a decimal point, never as 500 kg above the limit
        d.edPeso->setFocus();
        d.edPeso->selectAll();
        teclas(d.edPeso, QStringLiteral("0.500"), false);
        recusaDoPonto = d.edPeso->motivoRecusa();
        d.edPeso->lineEdit()->clear();
        for (const char* t : {"0", ".", "4", "5", "0"})
            d.Tecla(QString::fromLatin1(t));
        d.Tecla(QStringLiteral("Enter"));
        mostrado = d.edValortotalpagar->lineEdit()->text();
        d.Confirma();
    });
    tela->TocaCategoria(categoria);
    tela->TocaProduto(0);
    EXPECT_EQ(recusaDoPonto, lidoVirgula(QStringLiteral("Peso"), QStringLiteral("0.")));
    EXPECT_EQ(mostrado, QStringLiteral("22,46"));
    EXPECT_EQ(test::texto(QStringLiteral("select ite_002::float8 || ':' || ite_005::float8 from vendaitem "
                                         "where mat_001 = 30 and sit_001 = 4")),
              QStringLiteral("0.45:22.46"))
        << mensagens().join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace qvx::teste
