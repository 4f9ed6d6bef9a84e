#pragma once
// The owning lists of the document trees now stand in the fiscal core, shared with the CF-e.
#include "fiscal/core/lista_propria.h"
