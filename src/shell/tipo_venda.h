#pragma once
// The kind of a sale (venda.ven_024) and the label the lists show for it.

#include <QString>

namespace qvx {

enum class TipoVenda { Pdv, Balcao, Mesa, Comanda, Delivery, Outro };

// "P", "B", "M", "C", "D"; empty for Outro.
QString CodigoTipoVenda(TipoVenda tipo);
// Any code but the five known ones is Outro.
TipoVenda TipoVendaDoCodigo(const QString& codigo);
// "PDV", "Balcão", "Mesa", "Comanda", "Delivery", "Outro".
QString TextoTipoVenda(TipoVenda tipo);
inline QString TextoTipoVenda(const QString& codigo) { return TextoTipoVenda(TipoVendaDoCodigo(codigo)); }

}  // namespace qvx
