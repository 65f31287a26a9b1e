// Stands in until the ODBC engine is built.
#include "platform/Motor.h"

namespace tamblor {
std::shared_ptr<Motor> CrearMotorOdbc() { return nullptr; }
}  // namespace tamblor
