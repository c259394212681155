// Scilab 6's C interface, as the gateway sees it. Its symbols come from the Scilab process that
// loads us; addfunction.h declares C functions without saying so, hence the extern "C".
#pragma once

#include "api_scilab.h"
#include "Scierror.h"
#include "sciprint.h"
#include "c_gateway_prototype.h"
extern "C" {
#include "addfunction.h"
}
