#include "backoffice/envio_nota_saida.h"

#include <QDir>
#include <QFile>

#include "backoffice/nota_saida.h"
#include "backoffice/regras_nota_saida.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/nfe/webservices/web_services.h"
#include <QDebug>

namespace qvx::backoffice {
namespace {

struct DatasDocumentoNFe {
    QDate emissao, saida;
};

DatasDocumentoNFe enDatas(const TNFe& nfe)
{
    DatasDocumentoNFe d;
    d.emissao = issuing::DataHoraQt(nfe.Ide.dEmi).date();
    d.saida = nfe.Ide.dSaiEnt == DataHoraOrigem ? d.emissao : issuing::DataHoraQt(nfe.Ide.dSaiEnt).date();
    return d;
}

// Records the authorisation; a failure keeps the key for the next send and says so.
ResultadoEnvioNFe enRegistra(db::Connection& conexao, int id, int empresa, int usuario, const QString& chave,
                             const DatasDocumentoNFe& datas, DesfechoEnvioNFe desfecho)
{
    ResultadoEnvioNFe r;
    r.chave = chave;
    r.cStat = 100;
    try {
        AutorizaNFE(conexao, id, empresa, chave, datas.emissao, datas.saida, usuario);
        r.desfecho = desfecho;
    } catch (const std::exception& e) {
        r.desfecho = DesfechoEnvioNFe::FalhaRegistro;
        r.mensagem = QStringLiteral("A NF-e foi autorizada (chave %1), mas não foi possível registrá-la: %2\r\n"
                                    "Ela será registrada no próximo envio desta nota.")
                         .arg(chave, QString::fromUtf8(e.what()));
        qWarning().noquote() << r.mensagem;
    }
    return r;
}

void enDescarta(db::Connection& conexao, int id, int empresa, const QString& pasta, const QString& chave)
{
    LimpaEnvioNFe(conexao, id, empresa);
    QFile::remove(ArquivoEnvioNFe(pasta, chave));
}

}  // namespace

QString ArquivoEnvioNFe(const QString& pasta_xml, const QString& chave)
{
    return QDir(pasta_xml).filePath(chave + QStringLiteral("-nfe.xml"));
}

ResultadoEnvioNFe EnviarNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id, int empresa, int usuario,
                                  const std::function<void()>& gerar, const QString& pasta_xml)
{
    TNotasFiscais& notas = nfe.NotasFiscais();
    EnvioPendenteNFe pendente;
    {
        // Under the row's lock: still unsent, and either the send in flight to settle or a new
        // document recorded before anything leaves, so two terminals never send two documents.
        db::Transaction t(conexao);
        const QString recusa = RecusaAcaoNotaSaida(AcaoNotaSaida::Enviar, TravaNotaSaida(conexao, id, empresa));
        if (!recusa.isEmpty())
            throw ErroNotaSaida(recusa);
        pendente = LeEnvioPendenteNFe(conexao, id, empresa);
        if (pendente.chave.isEmpty()) {
            notas.Clear();
            gerar();
            if (notas.Count() != 1)
                throw ErroNotaSaida(QStringLiteral("Erro ao gerar NFe!"));
            notas.Assinar();
            NotaFiscal& nota = notas[0];
            const QString chave = QString::fromStdString(nota.NumID());
            QDir().mkpath(pasta_xml);
            QFile arquivo(ArquivoEnvioNFe(pasta_xml, chave));
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || arquivo.write(QByteArray::fromStdString(nota.XMLAssinado())) < 0 || !arquivo.flush())
                throw ErroNotaSaida(QStringLiteral("Não foi possível gravar o XML da NF-e em %1!").arg(arquivo.fileName()));
            arquivo.close();
            RegistraEnvioNFe(conexao, id, empresa, chave, issuing::DataHoraQt(nota.NFe().Ide.dEmi));
        }
        t.commit();
    }

    if (!pendente.chave.isEmpty()) {
        // An earlier send had no answer: ask what became of that very document.
        const QString arquivo = ArquivoEnvioNFe(pasta_xml, pendente.chave);
        notas.Clear();
        if (QFile::exists(arquivo))
            notas.LoadFromFile(arquivo.toStdString(), false);
        try {
            nfe.Consultar(pendente.chave.toStdString());
        } catch (const std::exception& e) {
            return {DesfechoEnvioNFe::SemResposta, pendente.chave, 0,
                    QStringLiteral("Não foi possível consultar a NF-e enviada antes (chave %1): %2")
                        .arg(pendente.chave, QString::fromUtf8(e.what()))};
        }
        const int cStat = nfe.WebServices().Consulta.cStat;
        if (cStat == 100 || cStat == 150) {
            DatasDocumentoNFe datas{pendente.emissao.date(), pendente.emissao.date()};
            if (notas.Count() == 1)
                datas = enDatas(notas[0].NFe());
            return enRegistra(conexao, id, empresa, usuario, pendente.chave, datas,
                              DesfechoEnvioNFe::AutorizadaPorConsulta);
        }
        if (cStat != 217)  // anything but "not in the authority's database" leaves it pending
            return {DesfechoEnvioNFe::SemResposta, pendente.chave, cStat,
                    QString::fromStdString(nfe.WebServices().Consulta.XMotivo)};
        // never arrived: this send starts afresh
        enDescarta(conexao, id, empresa, pasta_xml, pendente.chave);
        return EnviarNotaSaida(conexao, nfe, id, empresa, usuario, gerar, pasta_xml);
    }

    NotaFiscal& nota = notas[0];
    const QString chave = QString::fromStdString(nota.NumID());
    const DatasDocumentoNFe datas = enDatas(nota.NFe());
    QString falha;
    try {
        nfe.Enviar(std::to_string(id), false, true);
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    if (nota.Confirmada())
        return enRegistra(conexao, id, empresa, usuario, chave, datas, DesfechoEnvioNFe::Autorizada);
    // the document's answer: its protocol's, or in a synchronous batch the batch's own
    const int cStat = nota.cStat() > 0 ? nota.cStat() : nfe.WebServices().Enviar.cStat;
    // a rejection (2xx, 4xx to 9xx) burns nothing: the number is sent again in a new document;
    // a denial (110, 301 to 303) uses the number and keeps its XML, and a batch still in
    // process (103 to 105) is settled by the query
    const bool denegada = cStat == 110 || (cStat >= 301 && cStat <= 303);
    if (cStat >= 200 && !denegada) {
        enDescarta(conexao, id, empresa, pasta_xml, chave);
        const QString motivo = QString::fromStdString(nota.Msg());
        return {DesfechoEnvioNFe::Rejeitada, chave, cStat, motivo.isEmpty() ? falha : motivo};
    }
    return {DesfechoEnvioNFe::SemResposta, chave, 0,
            QStringLiteral("Sem resposta da SEFAZ (chave %1): %2\r\nO próximo envio consultará esta NF-e.")
                .arg(chave, falha)};
}

}  // namespace qvx::backoffice
