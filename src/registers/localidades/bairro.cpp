/*
 * Moves a district between the Bairro struct, the form's record and the table. valoresBairro and
 * bairroDoRegistro are the two directions of that conversion, and preparaRegistroBairro sets up
 * the record for the form and the functions here alike. Loading, inserting and updating each open
 * a record of their own through abreBairro.
 */
#include "registers/localidades/bairro.h"

#include "platform/rounding.h"
#include "registers/comum/campos_cadastro.h"
#include "shell/forms/registro_cadastro.h"
#include "shell/funcao_db.h"
#include "shell/rec_proj.h"

namespace qvx::cadastros {

Bairro novoBairro()
{
    Bairro b;
    b.emp_001 = RecProj.iEmp;
    // The company must already be set, as the number is looked up within it.
    b.bai_001 = NovoId(QStringLiteral("bairro"), QStringLiteral("bai_001"), b.emp_001, QStringLiteral("emp_001"));
    b.usu_001_1 = RecProj.iUsuario;
    b.dat_001_1 = DataServer();
    return b;
}

// Stops at the first problem and names the control to return to, which the form uses to place the
// focus.
Verificacao verificaBairro(const Bairro& bairro)
{
    if (bairro.bai_002.trimmed().isEmpty())
        return Recusa{QStringLiteral("Descrição não informada!"), QStringLiteral("edBairro")};
    // Tests whether a fee is present, not its amount: a fee of 0 passes.
    if (!bairro.bai_003)
        return Recusa{QStringLiteral("Taxa não informada!"), QStringLiteral("edTaxa")};
    return std::nullopt;
}

QVariantMap valoresBairro(const Bairro& bairro)
{
    return {{QStringLiteral("bai_001"), bairro.bai_001},
            {QStringLiteral("emp_001"), bairro.emp_001},
            {QStringLiteral("bai_002"), bairro.bai_002},
            {QStringLiteral("bai_003"), bairro.bai_003 ? QVariant(roundCents(*bairro.bai_003)) : QVariant()},
            {QStringLiteral("sit_001"), bairro.sit_001},
            {QStringLiteral("usu_001_1"), bairro.usu_001_1},
            {QStringLiteral("dat_001_1"), bairro.dat_001_1.isValid() ? QVariant(bairro.dat_001_1) : QVariant()}};
}

Bairro bairroDoRegistro(const Registro& registro)
{
    Bairro b;
    b.bai_001 = registro.inteiro(QStringLiteral("bai_001"));
    b.emp_001 = registro.inteiro(QStringLiteral("emp_001"));
    b.bai_002 = registro.texto(QStringLiteral("bai_002")).trimmed();
    // An empty column must stay without a value; read as a number it could not be told from a free
    // delivery.
    if (!registro.vazio(QStringLiteral("bai_003")))
        b.bai_003 = registro.numero(QStringLiteral("bai_003"));
    b.sit_001 = registro.inteiro(QStringLiteral("sit_001"));
    b.usu_001_1 = registro.inteiro(QStringLiteral("usu_001_1"));
    b.dat_001_1 = registro.valor(QStringLiteral("dat_001_1")).toDateTime();
    return b;
}

void preparaRegistroBairro(RegistroCadastro& registro)
{
    registro.setTabela(QStringLiteral("bairro"), {QStringLiteral("bai_001"), QStringLiteral("emp_001")});
    // The parameter is named id_empresa although the column is emp_001, so whoever opens the
    // record has to set it under that name.
    registro.setSql(QStringLiteral("select bai_001, emp_001, bai_002, bai_003, sit_001, usu_001_1, dat_001_1 "
                                   "from bairro where bai_001 = :bai_001 and emp_001 = :id_empresa"));
    registro.numeraAoInserir(QStringLiteral("bai_001"), QStringLiteral("emp_001"));
}

namespace {

// The district's record opened on `bai_001` of `emp_001` (none: an empty record).
void abreBairro(RegistroCadastro& registro, int bai_001, int emp_001)
{
    preparaRegistroBairro(registro);
    registro.params().set(QStringLiteral("bai_001"), bai_001);
    registro.params().set(QStringLiteral("id_empresa"), emp_001);
    registro.abrir();
}

}  // namespace

std::optional<Bairro> carregaBairro(int idBairro, int idEmpresa)
{
    RegistroCadastro registro;
    abreBairro(registro, idBairro, idEmpresa);
    if (registro.isEmpty())
        return std::nullopt;
    return bairroDoRegistro(registro.registro());
}

int insereBairro(const Bairro& bairro)
{
    RegistroCadastro registro;
    // Number 0 opens the record without a district, ready for the insert.
    abreBairro(registro, 0, bairro.emp_001);
    registro.inserir();
    aplicaValores(registro, valoresBairro(bairro));
    // Set after the struct's values, so a new district starts active whatever sit_001 the caller
    // passed.
    registro.setValor(QStringLiteral("sit_001"), situacao::kAtivo);
    // If salvar gives nothing back, the empty map turns into 0, so 0 means no number was stored.
    return registro.salvar().value_or(QVariantMap()).value(QStringLiteral("bai_001")).toInt();
}

// Does nothing when the district does not exist.
void atualizaBairro(const Bairro& bairro)
{
    RegistroCadastro registro;
    abreBairro(registro, bairro.bai_001, bairro.emp_001);
    if (registro.isEmpty())
        return;
    registro.editar();
    const QVariantMap valores = valoresBairro(bairro);
    // Only name and fee are taken from the struct; situation, user and date keep their stored
    // values.
    for (const char* coluna : {"bai_002", "bai_003"})
        registro.setValor(QString::fromLatin1(coluna), valores.value(QString::fromLatin1(coluna)));
    registro.salvar();
}

}  // namespace qvx::cadastros
