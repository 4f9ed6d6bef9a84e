#pragma once
// The login state: one process-wide record that every screen reads. Each field has one
// writer (the login, the start-up, the cash-session lookup, the settings form).

#include <QDateTime>
#include <QString>

namespace qvx {

struct Projeto {
    int iEmp = 0;
    QString sEmp;
    QString sEmpFantasia;
    int iUsuario = 0;
    int iVendedorIfood = 0;
    QString sUsuario;
    QString sUsuarioCaixa;
    QString sLoginUsuario;
    QString sInfoDevSistema1;
    QString sInfoDevSistema2;
    QString sSoftwareHouse;
    QString sCnpjContabil;
    bool isUsuarioMaster = false;
    bool isUsuarioAdmin = false;
    int iIDCaixa = 0;
    QDateTime dCaixaDataAbertura;
    QDateTime dCaixaHoraAbertura;
    int MailPort = 0;
    QString MailHost;
    QString MailUsername;
    QString MailPassword;  // secret: never logged or shown
    int iCupomNotaFiscal = 0;
    double dPorcentagemIfood = 0.0;
};

extern Projeto RecProj;

// The maker's display name and banner that the login puts in the login state.
inline const QString kNomeSoftwareHouse = QStringLiteral("Quorvix");
QString bannerSistema(const QString& enderecoWeb);

// The support user is recognised by his stored login alone.
inline const QString kLoginSuporte = QStringLiteral("QRVX");

// The company row kept open by the main window from start-up on.
inline const QString kSqlEmpresa = QStringLiteral(
    "select emp_001 , emp_002 , emp_003 , emp_004 , emp_005, emp_006 , emp_007 , emp_008, emp_011 , emp_012, "
    "cep_002, cep_003 , cep_004,\n"
    "emp_013, emp_014,ramo_atividade,tempo_espera_delivery, cupom_nota_fiscal, porcentagem_ifood, cnpj_contabil\n"
    "from empresas\n"
    "where emp_001 = :EMP");

}  // namespace qvx
