#pragma once
// Districts of a company with their delivery fee (table bairro). Numbers are per company:
// a new district gets its company's highest number plus one when it is stored.

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "registers/comum/recusa.h"
#include "shell/situacoes.h"

namespace qvx {
class Registro;
class RegistroCadastro;
}

namespace qvx::cadastros {

struct Bairro {
    int bai_001 = 0;
    int emp_001 = 0;
    QString bai_002;                // name
    std::optional<double> bai_003;  // delivery fee; nothing while not typed
    int sit_001 = situacao::kAtivo;
    int usu_001_1 = 0;
    QDateTime dat_001_1;
};

// A new district of the login company: the proposed number, the user and the server's time.
Bairro novoBairro();
// "Descrição não informada!", then "Taxa não informada!".
Verificacao verificaBairro(const Bairro& bairro);
std::optional<Bairro> carregaBairro(int idBairro, int idEmpresa);
// The district's columns, the fee rounded to cents (nothing typed stays empty).
QVariantMap valoresBairro(const Bairro& bairro);
Bairro bairroDoRegistro(const Registro& registro);
// The district register's record: table bairro, one district of the company by bai_001 and
// id_empresa, its number taken again as it is inserted.
void preparaRegistroBairro(RegistroCadastro& registro);
// A new district takes its number as it is stored; returns the stored number.
int insereBairro(const Bairro& bairro);
void atualizaBairro(const Bairro& bairro);

}  // namespace qvx::cadastros
