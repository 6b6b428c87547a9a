// The headless platform: no key may be waited for.
#include "host/headless.h"

namespace tabulon {

std::optional<KeyPress> HeadlessPlatform::waitKey() {
  throw NoKeyboard{};
}

}  // namespace tabulon
