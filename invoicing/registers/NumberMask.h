#pragma once
// The printed number lives in the foundation now, where the VAT register reads it too.
#include "foundation/registers/NumberMask.h"
