/*
 * Maps the option and the setting's text to a back end; the first match wins.
 */
#include "platform/window/front_end.h"

#include <strings.h>

namespace blax {

std::optional<FrontEnd> chooseFrontEnd(bool windowOption, const char* setting) {
  if (windowOption) return FrontEnd::kWindow;
  // The null test must stay first, as the others read through `setting`.
  if (setting == nullptr || *setting == '\0' || strcasecmp(setting, "terminal") == 0)
    return FrontEnd::kTerminal;
  if (strcasecmp(setting, "window") == 0) return FrontEnd::kWindow;
  return std::nullopt;
}

}  // namespace blax
