#pragma once
// The scale models, in the order of the settings form's list: a terminal stores the
// position, and the scale takes it unchanged.

#include <QString>
#include <QStringList>

namespace qvx::dispositivos {

enum class ModeloBalanca {
    balNenhum,
    balFilizola,
    balToledo,
    balToledo2090,
    balToledo2180,
    balUrano,
    balLucasTec,
    balMagna,
    balDigitron,
    balMagellan,
    balUranoPOP,
    balLider,
    balRinnert,
    balMuller,
    balSaturno,
    balAFTS,
    balGenerica,
    balLibratek,
    balMicheletti,
    balAlfa,
    balToledo9091_8530_8540,
    balWeightechWT1000,
    balMarelCG62XL,
    balWeightechWT3000_ABS,
    balToledo2090N,
    balToledoBCS21,
    balPrecision,
    balDigitron_UL,
};

// The model names, one per position.
const QStringList& NomesModelosBalanca();

}  // namespace qvx::dispositivos
