// The rules of the company row on the settings form: the document mask, the address and
// account lookups with their pickers, and the controls that follow other values.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/empresa_configuracao.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/configuracao/texto_utf8.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/ufuncoes.h"

namespace qvx::configuracao {
namespace {

// Document kinds of emp_012 and their masks.
QString mascaraDoDocumento(int tipo)
{
    // Kinds 1 and 2 are the CNPJ and CPF entries of the emp_012 list in criaPaginaEmpresa; kind 3
    // and unknown codes get an empty mask.
    switch (tipo) {
    case 1: return QStringLiteral("99.999.999/9999-99");
    case 2: return QStringLiteral("999.999.999-99");
    default: return {};
    }
}

// tipo_calculo_juros: the late fee as a fixed amount, or as a percentage.
constexpr int kJurosMoraValor = 3;
// Both codes must match entries 3 and 4 of the list built in criaPaginaFinanceiro.
constexpr int kJurosMoraPercentual = 4;

}  // namespace

// Dispatches on the name of the changed column. The three enabling rules come before the edit
// test, so the controls also follow a row that is not being edited; the lookups after it write to
// the row.
void TfrmConfiguracao::valorEmpresaAlterado(const QString& campo)
{
    if (campo == QLatin1String("tipo_calculo_juros"))
        return habilitaJuros();
    if (campo == QLatin1String("b_utiliza_margem_preco_prazo"))
        return habilitaMargem();
    if (campo == QLatin1String("b_utiliza_controle_ambiente"))
        return btVincularMesas->setEnabled(qrEmpresa.logico(campo));
    // the lookups answer the user's changes, not the loading of the row
    if (!qrEmpresa.emEdicao())
        return;
    // The mask depends on both the kind and the number, so a change of either one applies it
    // again.
    if (campo == QLatin1String("emp_012") || campo == QLatin1String("emp_004"))
        aplicaMascaraDocumento();
    else if (campo == QLatin1String("cep_002"))
        aplicaCep();
    else if (campo == QLatin1String("cid_001"))
        aplicaCidade();
    else if (campo == QLatin1String("id_conta_padrao_cpagar_nfe"))
        aplicaConta();
}

void TfrmConfiguracao::aplicaMascaraDocumento()
{
    if (qrEmpresa.vazio(QStringLiteral("emp_004")))
        return;
    QString documento = qrEmpresa.texto(QStringLiteral("emp_004"));
    // documento is changed in place and then written back; kind 2, for example, uses
    // 999.999.999-99.
    Ajusta_Valor_Mask(documento, mascaraDoDocumento(qrEmpresa.inteiro(QStringLiteral("emp_012"))), true);
    qrEmpresa.setValor(QStringLiteral("emp_004"), documento);
}

// A postal code that is not found leaves the address as it stands, so it can still be typed by
// hand.
void TfrmConfiguracao::aplicaCep()
{
    const auto endereco = enderecoDoCepEmpresa(qrEmpresa.texto(QStringLiteral("cep_002")));
    if (!endereco)
        return;
    qrEmpresa.setValor(QStringLiteral("cid_001"), endereco->cid_001);
    qrEmpresa.setValor(QStringLiteral("cid_002"), endereco->cid_002);
    qrEmpresa.setValor(QStringLiteral("cep_004"), endereco->cep_004);
}

// Keeps the name, state, country and IBGE code in step with cid_001. An empty code clears those
// four; a code that finds no city is itself cleared too, so it does not stay in the row.
void TfrmConfiguracao::aplicaCidade()
{
    const auto limpa = [this](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            qrEmpresa.setValor(QString::fromLatin1(c), QVariant());
    };
    if (qrEmpresa.vazio(QStringLiteral("cid_001")))
        return limpa({"cid_002", "est_003", "pai_002", "cod_ibge"});
    const auto cidade = cidadeEmpresa(qrEmpresa.inteiro(QStringLiteral("cid_001")));
    if (!cidade)
        return limpa({"cid_001", "cid_002", "est_003", "pai_002", "cod_ibge"});
    qrEmpresa.setValor(QStringLiteral("cid_002"), cidade->cid_002);
    qrEmpresa.setValor(QStringLiteral("est_003"), cidade->est_003);
    qrEmpresa.setValor(QStringLiteral("pai_002"), cidade->pai_002);
    qrEmpresa.setValor(QStringLiteral("cod_ibge"), cidade->cod_ibge);
    if (cidade->cod_ibge.trimmed().isEmpty())
        avisar(s("A cidade selecionada não possui código de IBGE. Este é um campo obrigatório para SAT e NFCe!"));
}

void TfrmConfiguracao::aplicaConta()
{
    const QString campo = QStringLiteral("id_conta_padrao_cpagar_nfe");
    if (qrEmpresa.vazio(campo))
        return qrEmpresa.setValor(QStringLiteral("conta_descricao"), QVariant());
    const auto descricao = contaAPagar(qrEmpresa.inteiro(campo), RecProj.iEmp);
    if (!descricao) {
        // Only the code is cleared here; the empty-code branch above is what clears
        // conta_descricao.
        qrEmpresa.setValor(campo, QVariant());
        return;
    }
    qrEmpresa.setValor(QStringLiteral("conta_descricao"), *descricao);
}

// At most one field is enabled: type 3 opens the fixed amount, type 4 the percentage, and types 1
// and 2 neither. The stored values are not touched.
void TfrmConfiguracao::habilitaJuros()
{
    const int tipo = qrEmpresa.inteiro(QStringLiteral("tipo_calculo_juros"));
    controleEmpresa(QStringLiteral("juros_mora_valor"))->setEnabled(tipo == kJurosMoraValor);
    controleEmpresa(QStringLiteral("juros_mora_percent"))->setEnabled(tipo == kJurosMoraPercentual);
}

void TfrmConfiguracao::habilitaMargem()
{
    controleEmpresa(QStringLiteral("margem_preco_prazo"))
        ->setEnabled(qrEmpresa.logico(QStringLiteral("b_utiliza_margem_preco_prazo")));
}

// Checks the path as it stands in the control, saved or not. If the file is missing the box is
// unticked; should that bring the call back, marcado is false and it ends at once.
void TfrmConfiguracao::verificaPgDump(bool marcado)
{
    if (!marcado)
        return;
    const QString caminho = controleComo<EditCaminho>(QStringLiteral("EDCAMINHOPGDUMP"))->text();
    if (QFile::exists(caminho))
        return;
    avisar(s("Não foi possível acessar o aplicativo pg_dump no caminho:") + QStringLiteral("\n") + caminho +
           QStringLiteral("!"));
    controleComo<QCheckBox>(QStringLiteral("CKBACKUPAUTOMATICO"))->setChecked(false);
}

// --- pickers ---------------------------------------------------------------------------

void TfrmConfiguracao::escolhe(QWidget* foco, const QString& sql, const QList<int>& visiveis,
                               const QStringList& captions, int retorno, const QString& filtro,
                               const db::Params& params, const std::function<void(const QVariant&)>& aplica)
{
    // Shared by the pickers. visiveis and retorno are column positions in the select counted from
    // 0, captions pair with visiveis one to one, and visiveis must not be empty because its first
    // entry is also passed to the dialog.
    foco->setFocus();
    TfrmBuscaRegistro busca(this, sql, visiveis, captions, retorno, visiveis.first(), filtro, 0, 0, false, {},
                            params);
    executarModal(busca);
    // Tag 1 marks a chosen record; with another value aplica is not called and the field keeps its
    // content.
    if (busca.Tag() == 1)
        aplica(busca.valor_retorno);
}

void TfrmConfiguracao::BuscaCep()
{
    // Position 0, cep_001, is left out of the grid, and position 1 returns cep_002, the column
    // aplicaCep looks up. The left joins keep postal codes that have no city.
    escolhe(controleEmpresa(QStringLiteral("cep_002")),
            QStringLiteral("select c.cep_001, c.cep_002, c.cep_004, c.cep_003, d.cid_002, e.est_003, p.pai_002 from ceps c "
                           "left join cidades d on d.cid_001 = c.cid_001 left join estados e on e.est_001 = d.est_001 "
                           "left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3, 4, 5, 6}, {QStringLiteral("CEP"), s("Endereço"), QStringLiteral("Bairro"), QStringLiteral("Cidade"),
                                 QStringLiteral("Estado"), QStringLiteral("Pais")},
            1, {}, {}, [this](const QVariant& v) { qrEmpresa.setValor(QStringLiteral("cep_002"), v); });
}

void TfrmConfiguracao::BuscaCidade()
{
    // cid_001 is returned from position 0 though the grid does not show it. The inner join leaves
    // out cities without a state.
    escolhe(controleEmpresa(QStringLiteral("cid_001")),
            QStringLiteral("select d.cid_001, d.cid_002, e.est_003, p.pai_002 from cidades d "
                           "join estados e on e.est_001 = d.est_001 left join paises p on p.pai_001 = e.pai_001"),
            {1, 2, 3}, {QStringLiteral("Cidade"), QStringLiteral("Estado"), QStringLiteral("Pais")}, 0, {}, {},
            [this](const QVariant& v) { qrEmpresa.setValor(QStringLiteral("cid_001"), v); });
}

void TfrmConfiguracao::BuscaConta()
{
    // :emp is bound to the current company, so its accounts alone are offered, further limited by
    // b_pagar and situation 4.
    escolhe(controleEmpresa(QStringLiteral("id_conta_padrao_cpagar_nfe")),
            QStringLiteral("select id_conta, descricao, cast(fn_situacoes(id_situacao) as varchar(100)) as status "
                           "from conta"),
            {0, 1, 2}, {s("Código"), QStringLiteral("Conta"), QStringLiteral("Status")}, 0,
            QStringLiteral("id_empresa = :emp and b_pagar and id_situacao = 4"), {{QStringLiteral("emp"), RecProj.iEmp}},
            [this](const QVariant& v) { qrEmpresa.setValor(QStringLiteral("id_conta_padrao_cpagar_nfe"), v); });
}

void TfrmConfiguracao::BuscaCfop()
{
    // The CFOP belongs to a catalogue control and not to the company row, so the chosen code goes
    // straight into the edit.
    auto* edit = controleComo<QLineEdit>(QStringLiteral("EDNFECFOPSAIDAPADRAO"));
    escolhe(edit, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1},
            {QStringLiteral("CFOP"), s("Descrição")}, 0, {}, {},
            [edit](const QVariant& v) { edit->setText(v.toString()); });
}

}  // namespace qvx::configuracao
