// The sale's customer dialog: loading a customer of the company by number or through the
// picker, the sale's CPF kept, the CPF check, and the customer register opened from it.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "sales/seletores/frm_pdv_cliente.h"
#include "seletores.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/forms/grade_model.h"
#include "shell/screens/screen_registry.h"

namespace qvx {
namespace {

using test::execSql;

// Drives the sale's customer dialog against four seeded customers: two that the picker lists, one
// with another status and one of another company. A test builds the dialog from a customer number,
// a CPF and a name, then acts on it through its fields, buttons and keys. Loading a customer fills
// a read-only panel, and it fills the CPF and name only where the sale has none. Confirming copies
// the fields to id_cliente, cpf and nome_cliente and sets the Tag to 1, while cancelling leaves it
// at 0. Nested dialogs are answered by handlers that must be set on modal_ before the action that
// opens them.
class PdvCliente : public teste::Seletores {
protected:
    void SetUp() override
    {
        Seletores::SetUp();
        // The rows differ where the tests need it. Customer 1 has its city as text in cidade_desc,
        // customer 2 only through cid_001, customer 3 has sit_001 3 instead of 4, and customer 4
        // belongs to company 2. Customer 2 also has an empty CPF.
        execSql(QStringLiteral(
            "insert into cidades (cid_001, cid_002, est_001) values (9001, 'CIDADE DO CADASTRO', 1) on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cep_004, cli_008, cli_009, cep_003, "
            "  cidade_desc, cep_002, cli_007, cli_012, cid_001, sit_001) values "
            "  (1, 1, 'MARIA DA SILVA', '529.982.247-25', 'RUA DAS FLORES', '12', 'APTO 3', 'CENTRO', 'CURITIBA', "
            "   '80000-000', 'PERTO DA PRAÇA', '4133334444', null, 4),"
            "  (2, 1, 'JOSÉ SOUZA', '', null, null, null, null, null, null, null, '4199998888', 9001, 4),"
            "  (3, 1, 'ANTIGO CLIENTE', '111.444.777-35', null, null, null, null, null, null, null, null, null, 3),"
            "  (4, 2, 'CLIENTE DA OUTRA EMPRESA', '390.533.447-05', null, null, null, null, 'SANTOS', null, null, "
            "   null, null, 4)"));
    }
    // The registry is a single shared instance, so a screen registered by one test would still be
    // there for the next. The creator registered below also holds a reference to a local variable
    // of its test, which must not be used once that test has ended.
    void TearDown() override { ScreenRegistry::instance().unregister(QStringLiteral("TfrmDetalheCliente")); }

    // Acts as the user typing and leaving the field. In Qt, setText alone does not emit
    // editingFinished, so without the explicit signal the dialog's checks and the customer's
    // loading would not run.
    static void sai(QLineEdit* campo, const QString& texto)
    {
        campo->setText(texto);
        Q_EMIT campo->editingFinished();
    }

    // Returns the customer panel in a fixed order that the expected lists below must follow.
    // Joined without a separator, the result is empty only if all nine fields are empty.
    static QStringList painel(const TfrmPDVCliente& d)
    {
        QStringList valores;
        for (QLineEdit* e : {d.edNomeCliente, d.edEndereco, d.edNumero, d.edComplemento, d.edBairro, d.edCidade,
                             d.edCEP, d.edReferencia, d.edCPFCliente})
            valores << e->text();
        return valores;
    }
};

TEST_F(PdvCliente, ACustomerOfTheCompanyFillsTheEmptyCpfAndTheReadOnlyPanel)
{
    TfrmPDVCliente d(nullptr, 0, QString(), QString());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Venda - Cliente"));
    sai(d.edCliente, QStringLiteral("1"));
    EXPECT_TRUE(prompt_->calls().isEmpty()) << mensagens().join('\n').toStdString();
    EXPECT_EQ(d.edCPF->text(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(d.edNome->text(), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(painel(d), (QStringList{"MARIA DA SILVA", "RUA DAS FLORES", "12", "APTO 3", "CENTRO", "CURITIBA",
                                      "80000-000", "PERTO DA PRAÇA", "529.982.247-25"}));
    for (QLineEdit* e : {d.edNomeCliente, d.edCPFCliente})
        EXPECT_TRUE(e->isReadOnly());

    // Changing the name after the load shows that confirming takes what stands in the field and
    // not the name of the customer's row.
    d.edNome->setText(QStringLiteral("MARIA S."));
    d.btConfirma->click();
    EXPECT_EQ(d.Tag(), 1);
    EXPECT_EQ(d.id_cliente, 1);
    EXPECT_EQ(d.cpf, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(d.nome_cliente, QStringLiteral("MARIA S.")) << "the fields as typed";
}

TEST_F(PdvCliente, ANumberTheCompanyHasNoCustomerForClearsTheCustomerCpfAndName)
{
    // 4 exists but in company 2, 99 does not exist, and abc is no number. 1x must be refused as a
    // whole: reading only its leading digit would load customer 1.
    for (const char* digitado : {"4", "99", "abc", "1x"}) {
        TfrmPDVCliente d(nullptr, 0, QStringLiteral("123"), QStringLiteral("FULANO"));
        sai(d.edCliente, QStringLiteral("1"));
        // The CPF, the name and the panel all hold something before the bad number is entered, so
        // the empty values expected below prove that they were cleared.
        d.edCPF->setText(QStringLiteral("529.982.247-25"));
        // mensagens() hands over the messages gathered so far and empties the list. Dropping them
        // here leaves only those caused by the bad number for the comparison below.
        mensagens();
        sai(d.edCliente, QString::fromLatin1(digitado));
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Cliente não encontrado!")}) << digitado;
        EXPECT_EQ(d.edCliente->text(), QString()) << digitado;
        EXPECT_EQ(d.edCPF->text(), QString()) << digitado;
        EXPECT_EQ(d.edNome->text(), QString()) << digitado;
        EXPECT_EQ(painel(d).join(QString()), QString()) << digitado;
        d.btConfirma->click();
        EXPECT_EQ(d.id_cliente, 0) << digitado;
    }
}

TEST_F(PdvCliente, TheSalesCpfIsKeptWhenACustomerWithAnotherIsChosen)
{
    // The sale brings its own CPF and name, both different from those of customer 1. Loading at
    // creation fills the panel but must leave these two alone.
    TfrmPDVCliente d(nullptr, 1, QStringLiteral("111.444.777-35"), QStringLiteral("COMPRADOR"));
    EXPECT_EQ(d.edCliente->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edNomeCliente->text(), QStringLiteral("MARIA DA SILVA")) << "loaded at creation";
    EXPECT_EQ(d.edCPF->text(), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(d.edNome->text(), QStringLiteral("COMPRADOR"));

    // The picker runs modally inside the key press below, so its answer has to be set first. Row 1
    // is the second listed customer, number 2.
    modal_.answerAs<TfrmBuscaRegistro>([](TfrmBuscaRegistro& busca) {
        busca.cxGrid1->setCurrentIndex(busca.dsConsulta->index(1, 0));
        busca.Confirma();
    });
    QTest::keyClick(d.edCliente, Qt::Key_F2);
    EXPECT_EQ(d.edCliente->text(), QStringLiteral("2"));
    EXPECT_EQ(d.edNomeCliente->text(), QStringLiteral("JOSÉ SOUZA"));
    d.btConfirma->click();
    EXPECT_EQ(d.id_cliente, 2);
    EXPECT_EQ(d.cpf, QStringLiteral("111.444.777-35"));
    EXPECT_EQ(d.nome_cliente, QStringLiteral("COMPRADOR"));
}

TEST_F(PdvCliente, ThePickerListsTheCompanysActiveCustomersWithTheirCity)
{
    TfrmPDVCliente d(nullptr, 0, QString(), QString());
    QStringList linhas;
    QString sql;
    // The handler runs while the picker is open and copies what it sees into variables of the
    // test, because the picker's grid should not be read after it closes. The columns taken are
    // number, name, phone and city.
    modal_.answerAs<TfrmBuscaRegistro>([&](TfrmBuscaRegistro& busca) {
        sql = busca.sqlAtual();
        for (int r = 0; r < busca.dsConsulta->rowCount(); ++r)
            linhas << busca.dsConsulta->valor(r, 0).toString() + "|" + busca.dsConsulta->valor(r, 2).toString() + "|"
                          + busca.dsConsulta->valor(r, 3).toString() + "|" + busca.dsConsulta->valor(r, 4).toString();
        EXPECT_EQ(busca.cbCampoFiltro->currentText(), QStringLiteral("Nome"));
        busca.edBusca->setText(QStringLiteral("JOS"));
        busca.Pesquisar();
        EXPECT_EQ(busca.dsConsulta->rowCount(), 1) << "a search keeps the company's filter";
        busca.reject();
    });
    d.btBuscaCliente->click();
    // Customer 1 shows the city text of its own row, and customer 2, which has none, the name
    // found in cidades through 9001. Customer 3 is left out for its status and customer 4 for its
    // company.
    EXPECT_EQ(linhas, (QStringList{"1|MARIA DA SILVA|4133334444|CURITIBA", "2|JOSÉ SOUZA|4199998888|CIDADE DO CADASTRO"}));
    EXPECT_TRUE(sql.contains(QStringLiteral(":emp_busca"))) << "the company is bound: " << sql.toStdString();
    EXPECT_EQ(d.edCliente->text(), QString()) << "cancelled: nothing loaded";
}

TEST_F(PdvCliente, AnInvalidCpfIsWarnedAboutAndKeptAsTyped)
{
    struct Caso {
        const char* cpf;
        bool valido;
    };
    // Check digits decide, not the shape: 123.456.789 would need 09 and not 00, and
    // 11.222.333/0001 needs 81 and not 80. Punctuation is optional, a CNPJ is accepted as well,
    // and an empty or blank field counts as no CPF.
    for (const Caso& c : {Caso{"123.456.789-00", false}, Caso{"abc", false}, Caso{"11.222.333/0001-80", false},
                          Caso{"529.982.247-25", true}, Caso{"52998224725", true}, Caso{"11.222.333/0001-81", true},
                          Caso{"", true}, Caso{"   ", true}}) {
        TfrmPDVCliente d(nullptr, 0, QString(), QString());
        sai(d.edCPF, QString::fromLatin1(c.cpf));
        sai(d.edNome, QStringLiteral("CONSUMIDOR"));
        // An invalid number gives two messages, one on leaving the CPF and one on leaving the
        // name, since the CPF is checked again there.
        const QStringList esperado =
            c.valido ? QStringList{} : QStringList{QStringLiteral("CPF/CNPJ inválido"), QStringLiteral("CPF/CNPJ inválido")};
        EXPECT_EQ(mensagens(), esperado) << c.cpf << ": on leaving the CPF and the name";
        d.btConfirma->click();
        // The warning does not block the sale: confirming still gives Tag 1 and returns the text
        // untouched, even the three blanks.
        EXPECT_EQ(d.cpf, QString::fromLatin1(c.cpf));
        EXPECT_EQ(d.Tag(), 1);
    }
}

TEST_F(PdvCliente, EmptyingTheFieldUnloadsTheCustomerButKeepsCpfAndName)
{
    // With no CPF or name from the sale, customer 1 fills both at creation. That is why they have
    // values to keep below.
    TfrmPDVCliente d(nullptr, 1, QString(), QString());
    // An empty number is a deliberate choice of no customer, so unlike an unknown number it brings
    // no message and leaves the CPF and name in place.
    sai(d.edCliente, QString());
    EXPECT_TRUE(prompt_->calls().isEmpty());
    EXPECT_EQ(painel(d).join(QString()), QString());
    EXPECT_EQ(d.edCPF->text(), QStringLiteral("529.982.247-25"));
    d.btConfirma->click();
    EXPECT_EQ(d.id_cliente, 0);
    EXPECT_EQ(d.nome_cliente, QStringLiteral("MARIA DA SILVA"));
}

TEST_F(PdvCliente, CancelReturnsTagZero)
{
    TfrmPDVCliente d(nullptr, 1, QString(), QString());
    d.btCancelar->click();
    EXPECT_EQ(d.Tag(), 0);
    // Escape must end like the cancel button, here in a dialog that had no customer loaded.
    TfrmPDVCliente esc(nullptr, 0, QString(), QString());
    esc.show();
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_EQ(esc.Tag(), 0);
}

TEST_F(PdvCliente, TheCustomerRegisterOpensForANewCustomerAndTheSavedOneIsLoaded)
{
    TfrmPDVCliente d(nullptr, 0, QString(), QString());
    // Nothing is registered under the screen's name yet, so the button can only tell the user that
    // the screen is unavailable.
    d.btCadastraCliente->click();
    EXPECT_EQ(mensagens(), QStringList{textoTelaIndisponivel(QStringLiteral("Cadastro de Clientes"))})
        << "until the register is built";

    // Filled by the creator below, so that the test can see the arguments the dialog passed to the
    // register.
    ScreenArgs recebidos;
    ScreenRegistry::instance().registerScreen(QStringLiteral("TfrmDetalheCliente"),
                                              [&recebidos](QWidget* owner, const ScreenArgs& args) -> QDialog* {
                                                  recebidos = args;
                                                  return new QDialog(owner);
                                              });
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // closed without saving
    d.btCadastraCliente->click();
    EXPECT_EQ(recebidos.value(QStringLiteral("id")).toInt(), 0) << "a new customer";
    EXPECT_EQ(d.edCliente->text(), QString());

    // Plays the part of the register when a customer is saved: it inserts the row, leaves the new
    // number in the property "id" and accepts. The dialog takes the number from that property, so
    // a real register screen has to set it before it closes.
    modal_.answer([](QDialog& tela) {
        execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_004) "
                               "values (5, 1, 'NOVO CLIENTE', '390.533.447-05')"));
        tela.setProperty("id", 5);
        return int(QDialog::Accepted);
    });
    d.btCadastraCliente->click();
    EXPECT_TRUE(prompt_->calls().isEmpty()) << mensagens().join('\n').toStdString();
    EXPECT_EQ(d.edCliente->text(), QStringLiteral("5"));
    EXPECT_EQ(d.edNomeCliente->text(), QStringLiteral("NOVO CLIENTE"));
    // The CPF is filled because it was still empty: neither the unavailable screen nor the
    // rejected one had loaded anything.
    EXPECT_EQ(d.edCPF->text(), QStringLiteral("390.533.447-05"));
    d.btConfirma->click();
    EXPECT_EQ(d.id_cliente, 5);
}

}  // namespace
}  // namespace qvx
