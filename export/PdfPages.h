#pragma once
// A PDF of many pages drawn on several threads: the pages are cut into
// contiguous parts, each part drawn by cairo into a document of its own in
// memory, and the parts joined in order by QPDF into the one document, its
// metadata that of the first part. cairo writes one document on one thread;
// its compressing and number formatting are most of a long print's time.
#include <cstdint>
#include <functional>
#include <vector>

#include "chart/VectorSink.h"

namespace lenta {

class OutputFile;
class VectorDocument;

// Fewer pages than this to a part are drawn as one document.
inline constexpr int64_t kMinPagesPerPart = 8;

// Pages drawn before the numbered pages, in the first part: the size of the
// first of them, in points, and what draws them on the document, ending on
// the last of them.
struct PdfLeadPages {
  double WidthPt = 0;
  double HeightPt = 0;
  std::function<void(VectorDocument&)> Draw;
};

// The parts `count` pages are cut into on at most `threads` threads: the
// first page of each, ascending from 0.
std::vector<int64_t> PdfPartStarts(int64_t count, int threads);

// Writes to `out` (not committing it) the lead pages if any, then pages 0 to
// count - 1, each widthPt x heightPt points, drawn by `drawPage(sink, k)`,
// which runs on several threads at once when `threads` > 1 and must then
// only read what it shares; the lead pages are then drawn on a thread of
// their own beside them. Passes on what a page's drawing throws.
void WritePdfPages(OutputFile& out, int threads, double widthPt, double heightPt, int64_t count,
                   const std::function<void(VectorSink&, int64_t)>& drawPage, const PdfLeadPages* lead = nullptr);

}  // namespace lenta
