#pragma once
// PDF documents held in memory joined into one by QPDF: their pages in
// order, the first one's catalogue and metadata, the streams copied as they
// are. Built as C++17, the language QPDF's headers keep to under clang.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lenta {

// What QPDF could not read or write, in its words.
class PdfJoinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The joined document's bytes go to `write`, whose exceptions pass on as
// they are; QPDF's failures throw PdfJoinError.
void JoinPdfs(const std::vector<std::string>& documents, const std::function<void(std::string_view)>& write);

}  // namespace lenta
