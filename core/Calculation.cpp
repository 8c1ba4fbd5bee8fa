#include "Calculation.h"

namespace core {

std::uint8_t A = 0;
std::uint8_t B = 0;

}  // namespace core
