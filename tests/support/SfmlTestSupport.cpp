#include "SfmlTestSupport.h"

namespace qwtest {}  // namespace qwtest
