#pragma once
// The exception of the NF-e component's document collection and services; the component's
// own operations raise the framework's EQvxDFeException through GerarException.

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {

class EQvxNFeException : public EQvxDFeException {
public:
    using EQvxDFeException::EQvxDFeException;
};

}  // namespace qvx
