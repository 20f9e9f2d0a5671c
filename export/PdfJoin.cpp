/*
 * Takes the first document as the base, appends the pages of the later ones to it and streams the
 * result to a callback. What the callback throws is kept aside, so that it can be told from QPDF's
 * own failures afterwards.
 */
#include "export/PdfJoin.h"

#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace lenta {

void JoinPdfs(const std::vector<std::string>& documents, const std::function<void(std::string_view)>& write) {
  if (documents.empty()) return;
  std::exception_ptr writeFailure;
  try {
    QPDF joined;
    // QPDF reads from this memory without copying it, so `documents` must stay unchanged until the
    // write below is done.
    joined.processMemoryFile("part 1", documents[0].data(), documents[0].size());
    QPDFPageDocumentHelper pages(joined);
    // Copied pages refer to their document's objects until it is written.
    std::vector<std::unique_ptr<QPDF>> others;
    for (size_t p = 1; p < documents.size(); ++p) {
      auto& other = others.emplace_back(std::make_unique<QPDF>());
      const std::string name = "part " + std::to_string(p + 1);
      other->processMemoryFile(name.c_str(), documents[p].data(), documents[p].size());
      // False adds the page at the end, which keeps the parts in order.
      for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*other).getAllPages()) pages.addPage(page, false);
    }
    Pl_Function sink("output", nullptr, [&](unsigned char const* data, size_t length) {
      try {
        write(std::string_view(reinterpret_cast<const char*>(data), length));
      } catch (...) {
        writeFailure = std::current_exception();
        throw;
      }
    });
    QPDFWriter writer(joined);
    writer.setOutputPipeline(&sink);
    // The parts' streams are compressed already: copied, not decoded again.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
  } catch (const std::exception& e) {
    // Set only when `write` threw: the caller then gets that exception, not a PdfJoinError.
    if (writeFailure) std::rethrow_exception(writeFailure);
    throw PdfJoinError(e.what());
  }
}

}  // namespace lenta
