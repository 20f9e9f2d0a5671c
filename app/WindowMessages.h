#pragma once
// The window's own words for the errors it shows. The messages of the
// system itself (the recording's load, the readings, the chart's
// arithmetic) stay as they are; the program's own messages, and every
// message of the window's own features, are shown in Russian.
#include <string>

#include "data/Error.h"

namespace lenta {

// The text the window shows for an error: one of the program's own messages
// (Error::Id) in Russian, any other as it stands.
std::string WindowMessage(const Error& error);

// An error of one of the window's own features (saving the view, printing,
// the limits table) in the window's words: WindowMessage, and the
// platform's input/output messages in Russian too, for there they are the
// window's and not the system's. Kind, code and line stay.
Error FeatureError(const Error& error);

}  // namespace lenta
