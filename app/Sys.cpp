#include "app/Sys.h"

namespace Sys {
bool isVistaOrLater()
{
    return false;
}
} // namespace Sys
