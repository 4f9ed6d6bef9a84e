/*
 * Asks the tax authority for the state of one access key through the NF-e component and reduces
 * the outcome to a ConsultaSefazImportacao. The terminal's profile is read first, then the query
 * runs, and last the component's reply object is interpreted. A std::exception from the profile or
 * the query goes to the log with its own text, while the caller gets a short sentence fit for the
 * user.
 */
#include "backoffice/nota_entrada/consulta_sefaz_importacao.h"

#include <QFileInfo>
#include <exception>

#include "backoffice/nota_saida/componente_nfe_saida.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/nfe_consulta.h"
#include "shell/ufuncoes.h"

namespace qvx::backoffice {
namespace {

ConsultaSefazImportacao csSemResposta(const QString& motivo)
{
    ConsultaSefazImportacao r;
    r.estado = ConsultaSefazImportacao::Estado::SemResposta;
    r.motivo = motivo;
    return r;
}

}  // namespace

void RegistraDetalheImportacao(const QString& detalhe)
{
    const QString pasta = const_sat::PATH_LOG_QVX;
    // An unset or absent log folder drops the entry silently; the folder is not created here.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return;
    try {
        GravarLog(pasta, QStringLiteral("Importação NF-e"), detalhe);
    } catch (const std::exception&) {
        // a log that cannot be written changes nothing of the import
    }
}

ConsultaSefazImportacao ConsultaChaveNaSefaz(const QString& chave)
{
    ComponenteNFeSaida componente;
    try {
        const issuing::PerfilNFCe perfil = issuing::LerPerfilNFCe();
        // With neither a PFX nor a certificate serial number the default result goes back,
        // NaoConsultada; this is no failure, so nothing is logged.
        if (perfil.certificadoPFX.trimmed().isEmpty() && perfil.numeroSerieCertificado.trimmed().isEmpty())
            return {};
        componente.aplicaPerfil();
    } catch (const std::exception& e) {
        RegistraDetalheImportacao(QStringLiteral("Consulta da chave %1: %2").arg(chave, QString::fromUtf8(e.what())));
        return csSemResposta(QStringLiteral("a configuração da NF-e deste terminal não pôde ser carregada"));
    }
    TQvxNFe& nfe = componente.QvxNFe1();
    TNFeConsulta& consulta = nfe.WebServices().Consulta;
    try {
        nfe.Consultar(chave.toStdString());
    } catch (const std::exception& e) {
        RegistraDetalheImportacao(QStringLiteral("Consulta da chave %1: %2").arg(chave, QString::fromUtf8(e.what())));
        // An exception alone does not discard the reply: if cStat was already filled, the code
        // below still reads it, and the result can even be Respondeu.
        if (consulta.cStat == 0)
            return csSemResposta(QStringLiteral("a SEFAZ não respondeu à consulta da chave de acesso"));
    }
    const SituacaoDaChave situacao = LeSituacaoDaChave(LeituraDaConsulta(consulta));
    // A cStat of 0 means no reply came; another code here is an answer that says nothing of the
    // document, so its number and reason go into the sentence.
    if (situacao == SituacaoDaChave::SemResposta)
        return csSemResposta(consulta.cStat == 0
                                 ? QStringLiteral("a SEFAZ não respondeu à consulta da chave de acesso")
                                 : QStringLiteral("a SEFAZ respondeu à consulta %1 – %2")
                                       .arg(consulta.cStat)
                                       .arg(QString::fromStdString(consulta.XMotivo)));
    ConsultaSefazImportacao r;
    r.estado = ConsultaSefazImportacao::Estado::Respondeu;
    r.cstat = consulta.cStat;
    r.situacao = situacao;
    r.motivo = QString::fromStdString(consulta.XMotivo);
    r.digest = QString::fromStdString(consulta.protNFe.digVal);
    return r;
}

}  // namespace qvx::backoffice
