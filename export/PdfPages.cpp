/*
 * Draws numbered pages, with optional lead pages before them, into a PDF. Too few pages for two
 * parts go straight to `out` as one document; otherwise each part fills a string of its own, and
 * the strings are joined once every thread has ended without a failure.
 */
#include "export/PdfPages.h"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/PdfJoin.h"
#include "export/VectorFile.h"

namespace lenta {

std::vector<int64_t> PdfPartStarts(int64_t count, int threads) {
  // Rounding down leaves each part at least kMinPagesPerPart pages: 25 pages on 8 threads make 3
  // parts. Fewer than 8 pages, or none, still make one part.
  const int64_t parts = std::clamp<int64_t>(count / kMinPagesPerPart, 1, std::max(threads, 1));
  std::vector<int64_t> starts;
  starts.reserve(static_cast<size_t>(parts));
  // Part sizes differ by at most one page: 25 pages in 3 parts start at 0, 8 and 16.
  for (int64_t p = 0; p < parts; ++p) starts.push_back(p * count / parts);
  return starts;
}

namespace {

// Pages [from, to) into `document`, whose first page is the current one
// unless `fresh` is false.
void DrawRange(VectorDocument& document, double widthPt, double heightPt, int64_t from, int64_t to, bool fresh,
               const std::function<void(VectorSink&, int64_t)>& drawPage) {
  for (int64_t k = from; k < to; ++k) {
    // After lead pages the current page is the last of them, so even the first numbered page needs
    // a new one.
    if (k > from || !fresh) document.NextPage(widthPt, heightPt);
    drawPage(document.Page(), k);
  }
}

// The parts joined in order, written to `out`.
void JoinParts(const std::vector<std::string>& parts, OutputFile& out) {
  try {
    JoinPdfs(parts, [&out](std::string_view bytes) { out.Write(bytes); });
  } catch (const PdfJoinError& e) {
    Error error(ErrorKind::InOut, std::string("the document cannot be written: ") + e.what());
    error.SetId(MessageId::DocumentFailure, e.what());
    throw error;
  }
}

}  // namespace

void WritePdfPages(OutputFile& out, int threads, double widthPt, double heightPt, int64_t count,
                   const std::function<void(VectorSink&, int64_t)>& drawPage, const PdfLeadPages* lead) {
  const std::vector<int64_t> starts = PdfPartStarts(count, threads);
  if (starts.size() == 1) {
    VectorDocument document(PictureFormat::Pdf, out, lead != nullptr ? lead->WidthPt : widthPt,
                            lead != nullptr ? lead->HeightPt : heightPt);
    if (lead != nullptr) lead->Draw(document);
    DrawRange(document, widthPt, heightPt, 0, count, lead == nullptr, drawPage);
    document.Finish();
    return;
  }
  // The lead pages, as many as a long table needs, are a part of their own
  // beside the parts of the numbered pages.
  const size_t leadParts = lead != nullptr ? 1 : 0;
  // Sized before the threads start and not resized after, since each thread writes to its own
  // element here and in `failures`.
  std::vector<std::string> parts(leadParts + starts.size());
  std::vector<std::exception_ptr> failures(parts.size());
  auto drawPart = [&](size_t part) {
    try {
      if (part < leadParts) {
        VectorDocument document(parts[part], lead->WidthPt, lead->HeightPt);
        lead->Draw(document);
        document.Finish();
        return;
      }
      const size_t p = part - leadParts;
      const int64_t to = p + 1 < starts.size() ? starts[p + 1] : count;
      VectorDocument document(parts[part], widthPt, heightPt);
      DrawRange(document, widthPt, heightPt, starts[p], to, true, drawPage);
      document.Finish();
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is kept for the
      // calling thread.
      failures[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> workers;
    for (size_t part = 1; part < parts.size(); ++part) workers.emplace_back(drawPart, part);
    // The calling thread draws part 0 itself; the closing brace then joins the workers, so the
    // code below sees finished parts.
    drawPart(0);
  }
  // The earliest part's failure is the one reported, whichever thread failed first.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  JoinParts(parts, out);
}

}  // namespace lenta
