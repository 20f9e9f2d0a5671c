/*
 * Strips the directories from a path: "a/b" gives "b", "a/" gives nothing.
 */
#include "cli/ReviewOption.h"

namespace lenta::cli {

std::string_view RecordingNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace lenta::cli
