#pragma once
// Code pages of the receipt printers (index = the profile's PAGINADECODIGO) and the
// conversion of the program's text into the bytes the printer expects.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvx::escpos {

enum class PosPaginaCodigo { pcNone = 0, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

// "pcNone", "pc437", ... in the order of the enumeration.
QStringList nomesPaginasCodigo();
// The code page of a stored index; throws EPosPrinterErro for an index outside the list.
PosPaginaCodigo paginaCodigoDoIndice(int indice);

// The text in the bytes of the code page. A character the page lacks is written as its
// base letter when the page has that ("ŕ" as "r"), else as "?". pcNone writes plain ASCII
// (accents dropped), pcUTF8 writes UTF-8.
QByteArray converterTexto(const QString& texto, PosPaginaCodigo pagina);

// The character table number that selects the page on an ESC/POS printer (ESC t n);
// nothing for pcNone and pcUTF8, which leave the printer's table alone.
std::optional<int> tabelaEscPos(PosPaginaCodigo pagina);

}  // namespace qvx::escpos
