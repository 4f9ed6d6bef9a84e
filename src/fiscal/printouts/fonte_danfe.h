#pragma once
// The font options of the DANFE page layouts, shared by the event and voiding printouts.

#include <QFont>

#include "fiscal/core/component/qvx_component.h"

namespace qvx {

enum TNomeFonte : int { nfTimesNewRoman, nfCourierNew, nfArial };

class TFonte : public TQvxComponent {
public:
    explicit TFonte(TQvxComponent* AOwner = nullptr) : TQvxComponent(AOwner) { SetName("Fonte"); }

    TNomeFonte Nome = nfTimesNewRoman;
    bool Negrito = false;  // data fields in bold
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;  // below 1 means 7
    int TamanhoFonteDemaisCampos = 8;

    // A report font of the typeface chosen, Courier New one point smaller.
    QFont Criar(double pontos, bool negrito = false) const;
};

}  // namespace qvx
