#pragma once
// A batch of NF-e events: writes the request envEvento, reads an event, a processed event or
// a reply back into the batch, and fills itself from the INI form of the batch.

#include <cstdint>
#include <string>

#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/signature.h"
#include "fiscal/nfe/eventos/evento_nfe.h"

namespace qvx {

class TInfEventoCollectionItem {
public:
    TInfEvento InfEvento;
    TSignature signature;      // read from a signed event
    TRetInfEvento RetInfEvento;  // the authority's result for this event
};
using TInfEventoCollection = TListaPropria<TInfEventoCollectionItem>;

class TEventoNFe {
public:
    static constexpr std::string_view kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

    TGerador Gerador;
    std::int64_t idLote = 0;  // up to 15 digits
    TInfEventoCollection Evento;
    std::string Versao;  // of envEvento, evento, detEvento and verEvento

    // Writes the batch into Gerador (its text cleared, its alerts kept) and sets each
    // event's id. True when the writer holds no alert; the text is written all the same.
    bool GerarXML();

    // Appends the event of the file or text (an evento, a procEventoNFe, or a text that also
    // holds a retEvento); the result of the reply reader.
    bool LerXML(const std::string& CaminhoArquivo);
    bool LerXMLFromString(const std::string& AXML);

    // File name of the batch for the type; EventoException for a type without one.
    std::string ObterNomeArquivo(TpcnTpEvento tpEvento) const;

    // Replaces the events by those of the INI text (or of the INI file so named). With CCe
    // every event is a correction letter. Raises EventoException when the text is neither
    // INI text nor the name of an existing file.
    bool LerFromIni(const std::string& AIniString, bool CCe);

private:
    void gerarEvento(TInfEventoCollectionItem& item);
    void gerarAutor(const TInfEvento& evento);
    void gerarDetalhe(const TInfEvento& evento, const std::string& modelo);
    void gerarEPEC(const TInfEvento& evento, const std::string& modelo);
    void gerarValoresEPEC(const TDetEvento& det);
    void gerarIdentificacaoDestinatario(const TDestinatario& dest);
    std::string dataHoraComFuso(TDateTime dataHora, std::string_view fusoLido, int codigoUF) const;
};

}  // namespace qvx
